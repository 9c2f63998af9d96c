#ifndef MIRELTA_LCMEBATCHLANES_H
#define MIRELTA_LCMEBATCHLANES_H
//*************************************************************************
//* The batch loop of one instruction set: events gathered into packs, one
//* lane each, evaluated by the process's SumOnLanes and scattered back. A
//* last, partly filled pack repeats its last event in the spare lanes.
//*
//* Included only by the translation units of one instruction set each
//* (LCMEBatch*.cxx), which define that set's entries with
//* MIRELTA_BATCH_ENTRIES (or, with plain products, MIRELTA_BATCH_PLAIN_ENTRIES),
//* MIRELTA_BATCH_ARCH naming its xsimd architecture.
//*************************************************************************

#include <algorithm>

#include "LCME/LCMEBatch.h"
#include "LCME/LCMEPacks.h"
#include "hellib/HELLanes.h"

namespace lcme {
namespace batch {

template <typename B, typename Process, Int_t NFinal>
void RunOnLanes(const Process &process, Long64_t n, const Double_t *momenta, Double_t *out)
{
   ForEachPack<B, NFinal>(n, momenta, [&](const hel::MomentumT<B> *p, Long64_t first, Int_t filled) {
      alignas(64) Double_t result[B::size];
      process.SumOnLanes(p).store_aligned(result);
      std::copy(result, result + filled, out + first);
   });
}

// The same with plain complex products (a unit of MIRELTA_PLAIN_PACK_PRODUCTS),
// every kernel compiled into it: a group of packs whose evaluation raised a
// flag or gave a value that is not finite is evaluated again by
// `recovering`, the entry with C99's products, so that every value has that
// entry's bits. The flags are read once per group: reading them waits for
// every operation in flight, which would keep consecutive packs from
// overlapping.
template <typename B, typename Process, Int_t NFinal, typename Entry>
MIRELTA_FLATTEN void RunOnPlainLanes(const Process &process, Long64_t n, const Double_t *momenta, Double_t *out,
                                     Entry recovering)
{
   constexpr Long64_t kGroup = 8 * static_cast<Long64_t>(B::size);
   for (Long64_t first = 0; first < n; first += kGroup) {
      const Long64_t events = std::min(kGroup, n - first);
      const Double_t *group = momenta + first * NFinal * 4;
      Bool_t exact;
      {
         const LCMEBase::FloatingPointWatch watch;
         auto finite = xsimd::batch_bool<Double_t, typename B::arch_type>(true);
         ForEachPack<B, NFinal>(events, group, [&](const hel::MomentumT<B> *p, Long64_t at, Int_t filled) {
            alignas(64) Double_t result[B::size];
            const B value = process.SumOnLanes(p);
            finite = finite & xsimd::isfinite(value);
            value.store_aligned(result);
            std::copy(result, result + filled, out + first + at);
         });
         exact = !watch.Raised() && xsimd::all(finite);
      }
      if (!exact) recovering(process, events, group, out + first);
   }
}

} // namespace batch
} // namespace lcme

// The entry of one process on the packs of the instruction set
// MIRELTA_BATCH_ARCH (an xsimd architecture), which the unit defines.
#define MIRELTA_BATCH_ENTRY(Name, Class, NFinal, Sum)                                                           \
   void Name(const Class &process, Long64_t n, const Double_t *momenta, Double_t *out)                    \
   {                                                                                                       \
      RunOnLanes<xsimd::batch<Double_t, xsimd::MIRELTA_BATCH_ARCH>, Class, NFinal>(process, n, momenta, out); \
   }

// The entries of every process with packs, in namespace lcme::batch::<set>.
#define MIRELTA_BATCH_ENTRIES(set)                                                                         \
   namespace lcme {                                                                                        \
   namespace batch {                                                                                       \
   namespace set {                                                                                         \
   MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_BATCH_ENTRY)                                                             \
   }                                                                                                       \
   }                                                                                                       \
   }

// The entries with plain products, in namespace lcme::batch::<set>::plain,
// each falling back on lcme::batch::<set>'s for a pack that needs it.
#define MIRELTA_BATCH_PLAIN_ENTRY(Name, Class, NFinal, Sum)                                                     \
   void Name(const Class &process, Long64_t n, const Double_t *momenta, Double_t *out)                    \
   {                                                                                                       \
      RunOnPlainLanes<xsimd::batch<Double_t, xsimd::MIRELTA_BATCH_ARCH>, Class, NFinal>(process, n, momenta, \
                                                                                         out, &set_::Name); \
   }
#define MIRELTA_DECLARE_RECOVERING_ENTRY(Name, Class, NFinal, Sum) \
   void Name(const Class &, Long64_t, const Double_t *, Double_t *);
#define MIRELTA_BATCH_PLAIN_ENTRIES(set)                                                                   \
   namespace lcme {                                                                                        \
   namespace batch {                                                                                       \
   namespace set {                                                                                         \
   MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_DECLARE_RECOVERING_ENTRY)                                                \
   namespace plain {                                                                                       \
   namespace set_ = ::lcme::batch::set;                                                                    \
   MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_BATCH_PLAIN_ENTRY)                                                       \
   }                                                                                                       \
   }                                                                                                       \
   }                                                                                                       \
   }

#endif
