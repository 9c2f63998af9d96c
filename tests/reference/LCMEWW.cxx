/*
 * Evaluates W pair production with both W bosons decaying to fermion pairs. DSigmaDX checks that
 * the three splits are open, then combines the amplitude with colour, mixing and phase space. It
 * does not fill fP, fM or fK itself, so they must hold the current event before the call.
 * FullAmplitude turns each decay into a W current, and AmpEEtoWW attaches both currents to the
 * beams.
 */
#include "reference/LCMEWW.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEWW::DSigmaDX()
{
   Double_t betam = Beta(fM[0] * fM[0] / fQ2Wm, fM[1] * fM[1] / fQ2Wm);
   if (betam <= 0.) return 0.;
   Double_t betap = Beta(fM[2] * fM[2] / fQ2Wp, fM[3] * fM[3] / fQ2Wp);
   if (betap <= 0.) return 0.;
   Double_t betaw = Beta(fQ2Wm / fQ2WW, fQ2Wp / fQ2WW);
   if (betaw <= 0.) return 0.;
   Double_t s = fQ2WW;
   Double_t betae = BeamVelocity(s);
   Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();

   Complex_t amp = FullAmplitude();
   Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   // The mixing factors belong to the amplitude and so enter squared: 0.97 for each W gives
   // 0.9409, then about 0.885.
   Double_t mix = vmvp * vmvp;
   Double_t amp2 = Modulus2(amp) * color * mix;

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betaw * betam * betap;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEWW::FullAmplitude()
{
   const ChiralCouplings gw = WCouplings();
   const Double_t gamw = fWmBosonPtr->GetWidth();
   HELFermion em  = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = HelIncomingPositron(fK[1], fHelInitial[1]);
   // The antifermion comes first in the W- pair but second in the W+ pair; slots 0 to 3 follow
   // that order.
   HELFermion f1b = HelOutgoingAntiFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion f2  = HelOutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELVector  wm  = HelPairCurrent(f1b, f2, gw, kM_w, gamw);
   HELFermion f3  = HelOutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion f4b = HelOutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   HELVector  wp  = HelPairCurrent(f4b, f3, gw, kM_w, gamw);
   return AmpEEtoWW(em, ep, wm, wp);
}

// s-channel photon and Z into the WWV vertex, plus t-channel neutrino exchange.
Complex_t LCMEWW::AmpEEtoWW(const HELFermion &em, const HELFermion &ep, const HELVector &wm, const HELVector &wp)
{
   const Double_t qe = -1.;
   const Double_t gae = -qe * kGe;
   const ChiralCouplings gze = ElectronZCouplings();
   const ChiralCouplings gw = WCouplings();
   const Double_t gwwv = kGw;
   // w3 carries photon and Z exchange together, so one vertex covers both.
   HELVector  w3(em, ep, gae, gae, gze.fL, gze.fR, kM_z, fZBosonPtr->GetWidth());
   HELVertex  amps(wm, wp, w3, gwwv);
   HELFermion ne(em, wm, gw.fL, gw.fR, 0., 0.);
   HELVertex  ampt(ne, ep, wp, gw.fL, gw.fR);
   return amps + ampt;
}

} // namespace mirelta_reference
