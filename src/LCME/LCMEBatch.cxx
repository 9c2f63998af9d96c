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
namespace avx2 {
void ZH(const LCMEZH &, Long64_t, const Double_t *, Double_t *);
}
namespace avx512 {
void ZH(const LCMEZH &, Long64_t, const Double_t *, Double_t *);
}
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

Bool_t OnLanes(const LCMEZH &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   switch (Chosen()) {
#if defined(__x86_64__)
   case kAVX512: avx512::ZH(process, n, momenta, out); return kTRUE;
   case kAVX2: avx2::ZH(process, n, momenta, out); return kTRUE;
   case kSSE2: sse2::ZH(process, n, momenta, out); return kTRUE;
#endif
   default: return kFALSE;
   }
}

} // namespace batch
} // namespace lcme
