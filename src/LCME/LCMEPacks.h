#ifndef MIRELTA_LCMEPACKS_H
#define MIRELTA_LCMEPACKS_H
//*************************************************************************
//* lcme::batch::ForEachPack
//*   Events of final-state momenta (E, px, py, pz per particle, event after
//*   event) gathered into packs of the lane type B, one event a lane, for
//*   the pack evaluations of the hand-written classes and of process
//*   strings. A last, partly filled pack repeats its last event in the
//*   spare lanes.
//*************************************************************************

#include <algorithm>

#include "hellib/HELLanes.h"

namespace lcme {
namespace batch {

// Hands each pack of the n events of `momenta`, nfinal particles each (at
// most MaxFinal), to evaluate(p, first, filled), filled of its lanes
// events from `first` on.
template <typename B, Int_t MaxFinal, typename Evaluate>
inline void ForEachPack(Long64_t n, Int_t nfinal, const Double_t *momenta, Evaluate &&evaluate)
{
   constexpr Int_t kWidth = static_cast<Int_t>(B::size);
   alignas(64) Double_t lanes[MaxFinal][4][kWidth];
   for (Long64_t first = 0; first < n; first += kWidth) {
      const Int_t filled = static_cast<Int_t>(std::min<Long64_t>(kWidth, n - first));
      for (Int_t l = 0; l < kWidth; ++l) {
         const Double_t *event = momenta + (first + std::min(l, filled - 1)) * nfinal * 4;
         for (Int_t k = 0; k < nfinal; ++k)
            for (Int_t mu = 0; mu < 4; ++mu) lanes[k][mu][l] = event[4 * k + mu];
      }
      hel::MomentumT<B> p[MaxFinal];
      for (Int_t k = 0; k < nfinal; ++k)
         for (Int_t mu = 0; mu < 4; ++mu) p[k].v[mu] = B::load_aligned(lanes[k][mu]);
      evaluate(p, first, filled);
   }
}

// The same for a process of NFinal particles.
template <typename B, Int_t NFinal, typename Evaluate>
inline void ForEachPack(Long64_t n, const Double_t *momenta, Evaluate &&evaluate)
{
   ForEachPack<B, NFinal>(n, NFinal, momenta, evaluate);
}

} // namespace batch
} // namespace lcme

#endif
