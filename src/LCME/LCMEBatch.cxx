#include "LCME/LCMEBatch.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#if defined(__x86_64__)
#include "LCME/LCMEBatchLanes.h"
// SSE2 is part of every x86-64: its entries are built with this unit.
MIRELTA_BATCH_ENTRIES(sse2, sse2)

namespace lcme {
namespace batch {
// The entries of the units built for AVX2 and AVX-512.
#define MIRELTA_DECLARE_BATCH_ENTRIES(set)                                                                       \
   namespace set {                                                                                               \
   void ZH(const LCMEZH &, Long64_t, const Double_t *, Double_t *);                                              \
   void ZHH(const LCMEZHH &, Long64_t, const Double_t *, Double_t *);                                            \
   void NNH(const LCMENNH &, Long64_t, const Double_t *, Double_t *);                                            \
   void FF(const LCMEFF &, Long64_t, const Double_t *, Double_t *);                                              \
   void NNHH(const LCMENNHH &, Long64_t, const Double_t *, Double_t *);                                          \
   void TT(const LCMETT &, Long64_t, const Double_t *, Double_t *);                                              \
   void WW(const LCMEWW &, Long64_t, const Double_t *, Double_t *);                                              \
   void ZZ(const LCMEZZ &, Long64_t, const Double_t *, Double_t *);                                              \
   void ZZH(const LCMEZZH &, Long64_t, const Double_t *, Double_t *);                                            \
   void ZZZ(const LCMEZZZ &, Long64_t, const Double_t *, Double_t *);                                            \
   }
MIRELTA_DECLARE_BATCH_ENTRIES(avx2)
MIRELTA_DECLARE_BATCH_ENTRIES(avx512)
} // namespace batch
} // namespace lcme
#endif

namespace lcme {
namespace batch {

namespace {

const char *const kNames[] = {"scalar", "sse2", "avx2", "avx512"};

EInstructionSet Widest()
{
#if defined(__x86_64__)
   __builtin_cpu_init();
   if (__builtin_cpu_supports("avx512f")) return kAVX512;
   if (__builtin_cpu_supports("avx2")) return kAVX2;
   return kSSE2;
#else
   return kScalar;
#endif
}

// The widest set, or the one MIRELTA_SIMD names if the processor has it.
EInstructionSet Choose()
{
   const EInstructionSet widest = Widest();
   const char *asked = std::getenv("MIRELTA_SIMD");
   if (!asked || !*asked) return widest;
   for (Int_t set = kScalar; set <= kAVX512; ++set) {
      if (std::strcmp(asked, kNames[set]) != 0) continue;
      if (set <= widest) return static_cast<EInstructionSet>(set);
      std::cerr << "lcme::batch: MIRELTA_SIMD=" << asked << " is not supported by this processor; using "
                << kNames[widest] << std::endl;
      return widest;
   }
   std::cerr << "lcme::batch: MIRELTA_SIMD=" << asked << " is not one of scalar, sse2, avx2, avx512; using "
             << kNames[widest] << std::endl;
   return widest;
}

} // namespace

EInstructionSet Chosen()
{
   static const EInstructionSet set = Choose();
   return set;
}

const char *Name(EInstructionSet set)
{
   return kNames[set];
}

Int_t Width(EInstructionSet set)
{
   static const Int_t kWidths[] = {1, 2, 4, 8};
   return kWidths[set];
}

namespace {
// Runs the entry of the chosen set, if there is one.
template <typename Process, typename Entry>
Bool_t Dispatch(const Process &process, Long64_t n, const Double_t *momenta, Double_t *out, Entry sse2, Entry avx2,
                Entry avx512)
{
   Entry entry = nullptr;
   switch (Chosen()) {
   case kAVX512: entry = avx512; break;
   case kAVX2: entry = avx2; break;
   case kSSE2: entry = sse2; break;
   default: return kFALSE;
   }
   entry(process, n, momenta, out);
   return kTRUE;
}
} // namespace

#if defined(__x86_64__)
#define MIRELTA_DISPATCH(Process) Dispatch(process, n, momenta, out, &sse2::Process, &avx2::Process, &avx512::Process)
#else
#define MIRELTA_DISPATCH(Process) ((void)process, (void)n, (void)momenta, (void)out, kFALSE)
#endif

Bool_t OnLanes(const LCMEZH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(ZH);
}

Bool_t OnLanes(const LCMEZHH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(ZHH);
}

Bool_t OnLanes(const LCMENNH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(NNH);
}

Bool_t OnLanes(const LCMENNHH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(NNHH);
}

Bool_t OnLanes(const LCMEFF &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(FF);
}

Bool_t OnLanes(const LCMETT &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(TT);
}

Bool_t OnLanes(const LCMEWW &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(WW);
}

Bool_t OnLanes(const LCMEZZ &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(ZZ);
}

Bool_t OnLanes(const LCMEZZH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(ZZH);
}

Bool_t OnLanes(const LCMEZZZ &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   return MIRELTA_DISPATCH(ZZZ);
}

} // namespace batch
} // namespace lcme
