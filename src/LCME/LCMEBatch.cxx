/*
 * Picks the instruction set for evaluating batches on packs and forwards each OnLanes call to the
 * entry compiled for that set. Chosen settles the set once, from what the processor supports and
 * what MIRELTA_SIMD asks for, and Dispatch turns it into one of three function pointers. The SSE2
 * entries are instantiated in this unit, while the AVX2 and AVX-512 ones are just declared here
 * and linked from their own units. Where no pack set applies, OnLanes returns false and the output
 * stays untouched.
 */
#include "LCME/LCMEBatch.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#if defined(__x86_64__)
#include "LCME/LCMEBatchLanes.h"
// SSE2 is part of every x86-64: its entries are built with this unit.
#define MIRELTA_BATCH_ARCH sse2
MIRELTA_BATCH_ENTRIES(sse2)

namespace lcme {
namespace batch {
// The entries of the units built for AVX2 and AVX-512.
#define MIRELTA_DECLARE_ENTRY(Name, Class, NFinal, Sum) void Name(const Class &, Long64_t, const Double_t *, Double_t *);
#define MIRELTA_DECLARE_BATCH_ENTRIES(set)       \
   namespace set {                               \
   MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_DECLARE_ENTRY) \
   }
MIRELTA_DECLARE_BATCH_ENTRIES(avx2)
MIRELTA_DECLARE_BATCH_ENTRIES(avx512)
namespace avx2 {
MIRELTA_DECLARE_BATCH_ENTRIES(plain)
}
namespace avx512 {
MIRELTA_DECLARE_BATCH_ENTRIES(plain)
}
} // namespace batch
} // namespace lcme
#endif

namespace lcme {
namespace batch {

namespace {

// Indexed by EInstructionSet, so the order must follow the enum.
const char *const kNames[] = {"scalar", "sse2", "avx2", "avx512"};

EInstructionSet Widest()
{
#if defined(__x86_64__)
   __builtin_cpu_init();
   // Tested widest first, because a processor with AVX-512F also reports AVX2.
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
      // The enum ascends with width, so this comparison tells whether the processor has the set:
      // with widest kAVX2 (2), "sse2" (1) is accepted and "avx512" (3) falls through to the
      // message.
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
   // The static is initialised on the first call, so later changes to MIRELTA_SIMD have no effect
   // and a message about it appears at most once.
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
   // Scalar has no entry; returning before the call keeps `out` as it was.
   default: return kFALSE;
   }
   entry(process, n, momenta, out);
   return kTRUE;
}
} // namespace

#if defined(__x86_64__)
// The wide sets enter through their plain variants, which redo a group of packs with the
// recovering entry when needed; SSE2 has a single variant.
#define MIRELTA_DISPATCH(Process) \
   Dispatch(process, n, momenta, out, &sse2::Process, &avx2::plain::Process, &avx512::plain::Process)
#else
#define MIRELTA_DISPATCH(Process) ((void)process, (void)n, (void)momenta, (void)out, kFALSE)
#endif

#define MIRELTA_DEFINE_ON_LANES(Name, Class, NFinal, Sum)                                        \
   Bool_t OnLanes(const Class &process, Long64_t n, const Double_t *momenta, Double_t *out) \
   {                                                                                        \
      return MIRELTA_DISPATCH(Name);                                                        \
   }
MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_DEFINE_ON_LANES)

} // namespace batch
} // namespace lcme
