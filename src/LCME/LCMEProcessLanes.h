#ifndef MIRELTA_LCMEPROCESSLANES_H
#define MIRELTA_LCMEPROCESSLANES_H
//*************************************************************************
//* The polarised sum of lcme::LCMEProcess on a lane type R, one event or a
//* pack of events, and the batch loop of its packs: the events gathered
//* into packs, one lane each (a last, partly filled pack repeats its last
//* event), evaluated and scattered back. Included by LCMEProcess.cxx and
//* by the units of the packs of one instruction set each
//* (LCMEProcessAVX2.cxx, LCMEProcessAVX512.cxx), which include HELLanes.h.
//*************************************************************************

#include <algorithm>
#include <cmath>

#include "LCME/LCMEPacks.h"
#include "LCME/LCMEProcess.h"
#include "model/Amplitudes.h"

namespace lcme {

// SumOverHelicities(kAllBeamPairs, kPerCombination, ...) of the terms of
// GetMatrixElement2(vHel), each in the evaluation of its own single-
// helicity value.
template <typename R>
R LCMEProcess::SumOnLanes(const hel::MomentumT<R> *p, model::Workspace<R> &w, const SumFactors &factors) const
{
   const R s = TotalMass2(p, GetNumberOfFinalStates());
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   const R fx = FluxFactor(1., s, BeamVelocity(s));
   const R symmetry(factors.symmetry);
   R sigma(0.);
   Evaluated().ForEachConfiguration(k, p, w, [&](int pair, const R &amp2) {
      const R value = fMEType == 1 ? CrossSection(fx, amp2, symmetry) : fMEType == 2 ? amp2 : R(0.);
      sigma = sigma + value * factors.weight[pair];
   });
   return sigma;
}

template <typename B>
void LCMEProcess::SumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out) const
{
   model::Workspace<B> w;
   SumsOnPacks(n, momenta, out, w);
}

template <typename B>
void LCMEProcess::SumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out, model::Workspace<B> &w) const
{
   constexpr Int_t kWidth = static_cast<Int_t>(B::size);
   const Int_t nfinal = GetNumberOfFinalStates();
   const SumFactors factors = Factors();
   auto sum = [&](const hel::MomentumT<B> *p, Long64_t first, Int_t filled) {
      alignas(64) Double_t result[kWidth];
      SumOnLanes(p, w, factors).store_aligned(result);
      std::copy(result, result + filled, out + first);
   };
   batch::ForEachPack<B, kMaxFinal>(n, nfinal, momenta, sum);
}

// The same in a unit of plain complex products (MIRELTA_PLAIN_PACK_PRODUCTS),
// every kernel compiled into it: a group of packs whose evaluation raised a
// flag or gave a value that is not finite is evaluated again by
// `recovering`, the entry with C99's products, so that every value has that
// entry's bits. The flags are read once per group.
template <typename B, typename Entry>
MIRELTA_FLATTEN void LCMEProcess::PlainSumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out,
                                                   Entry recovering) const
{
   constexpr Long64_t kGroup = 8 * static_cast<Long64_t>(B::size);
   const Int_t nfinal = GetNumberOfFinalStates();
   model::Workspace<B> w;
   for (Long64_t first = 0; first < n; first += kGroup) {
      const Long64_t events = std::min(kGroup, n - first);
      const Double_t *group = momenta + first * nfinal * 4;
      Bool_t exact;
      {
         const FloatingPointWatch watch;
         SumsOnPacks(events, group, out + first, w);
         exact = !watch.Raised() && std::all_of(out + first, out + first + events, [](Double_t x) { return std::isfinite(x); });
      }
      if (!exact) recovering(*this, events, group, out + first);
   }
}

} // namespace lcme

// The batch entry of the packs of the xsimd architecture `arch`, in
// namespace lcme::process_packs::set.
#define MIRELTA_PROCESS_PACKS_ENTRY(set, arch)                                                     \
   namespace lcme {                                                                                \
   namespace process_packs {                                                                       \
   namespace set {                                                                                 \
   void Sums(const LCMEProcess &process, Long64_t n, const Double_t *momenta, Double_t *out)      \
   {                                                                                               \
      process.SumsOnPacks<xsimd::batch<Double_t, xsimd::arch>>(n, momenta, out);                   \
   }                                                                                               \
   }                                                                                               \
   }                                                                                               \
   }

// The entry with plain products, in namespace lcme::process_packs::set::plain,
// falling back on lcme::process_packs::set's for a group that needs it.
#define MIRELTA_PROCESS_PLAIN_PACKS_ENTRY(set, arch)                                               \
   namespace lcme {                                                                                \
   namespace process_packs {                                                                       \
   namespace set {                                                                                 \
   void Sums(const LCMEProcess &, Long64_t, const Double_t *, Double_t *);                         \
   namespace plain {                                                                               \
   void Sums(const LCMEProcess &process, Long64_t n, const Double_t *momenta, Double_t *out)      \
   {                                                                                               \
      process.PlainSumsOnPacks<xsimd::batch<Double_t, xsimd::arch>>(n, momenta, out, &set::Sums);  \
   }                                                                                               \
   }                                                                                               \
   }                                                                                               \
   }                                                                                               \
   }

#endif
