/*
 * Evaluates ZH production with the Z decaying to a fermion pair. DSigmaDX reads fP, fM and fK
 * without filling them, so they must be set for the event beforehand. The decay current and the
 * beam current, each with its Z propagator, meet the Higgs at one vertex.
 */
#include "reference/LCMEZH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEZH::DSigmaDX()
{
   Double_t betaf = Beta(fM[1] * fM[1] / fQ2Z, fM[2] * fM[2] / fQ2Z);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2ZH, fQ2Z / fQ2ZH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2ZH;
   Double_t betae = BeamVelocity(s);
   Double_t color = f3Ptr->GetColor();

   Complex_t amp = FullAmplitude();
   // Applied to the amplitude, so the propagator enters the result as its squared modulus.
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   Double_t amp2 = Modulus2(amp) * color;

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEZH::FullAmplitude()
{
   Double_t gamz = fZBosonPtr->GetWidth();
   ChiralCouplings gz = ZCouplings(f3Ptr);
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   // Helicity slots start at the fermion, so fP[1] goes with fHelFinal[0].
   HELFermion f  = HelOutgoingFermion(fP[1], fM[1], fHelFinal[0]);
   HELFermion fb = HelOutgoingAntiFermion(fP[2], fM[2], fHelFinal[1]);
   HELVector  zf = HelPairCurrent(fb, f, gz, kM_z, gamz);
   return AmpEEtoZH(em, ep, hs, zf);
}

Complex_t LCMEZH::AmpEEtoZH(const HELFermion &em, const HELFermion &ep, const HELScalar &h, const HELVector &zf)
{
   Double_t gamz = fZBosonPtr->GetWidth();
   HELVector zs = HelPairCurrent(em, ep, ElectronZCouplings(), kM_z, gamz);

   return HelZZHVertex(zs, zf, h, fZBosonPtr->GetMass(), iAnomalous, fA1, fA2, fA3);
}

} // namespace mirelta_reference
