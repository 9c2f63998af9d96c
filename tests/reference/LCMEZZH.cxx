/*
 * Evaluates the production of two decaying Z bosons and a Higgs for one helicity combination.
 * DSigmaDX checks the velocity factor of every split, sets the beams and weights the squared
 * amplitude; FullAmplitude builds the external lines and two Z currents, which AmpEEtoZZH joins to
 * the Higgs and the electron line.
 */
#include "reference/LCMEZZH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEZZH::DSigmaDX()
{
   Double_t betaz1f = Beta(fM[1] * fM[1] / fQ2Z1, fM[2] * fM[2] / fQ2Z1);
   if (betaz1f <= 0.) return 0.;
   Double_t betaz2f = Beta(fM[3] * fM[3] / fQ2Z2, fM[4] * fM[4] / fQ2Z2);
   if (betaz2f <= 0.) return 0.;
   // The splits are nested: the whole system gives the Higgs and the Z pair, the pair gives two Z
   // bosons, and each Z gives two fermions. That makes the four factors in dPhase and the argument
   // 4 of PhaseSpaceFactor.
   Double_t betaz = Beta(fQ2Z1 / fQ2ZZ, fQ2Z2 / fQ2ZZ);
   if (betaz <= 0.) return 0.;
   Double_t betah = Beta(fQ2H / fQ2ZZH, fQ2ZZ / fQ2ZZH);
   if (betah <= 0.) return 0.;
   Double_t s = fQ2ZZH;
   Double_t betae = BeamVelocity(s);
   // This must come before FullAmplitude, which reads the beam momenta from fK.
   SetBeamMomenta(s, fK);

   Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();
   Complex_t amp = FullAmplitude();
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);
   Double_t amp2 = Modulus2(amp) * color;

   static const Double_t kFact = PhaseSpaceFactor(4);
   Double_t dPhase = kFact * betah * betaz * betaz1f * betaz2f;
   return CrossSection(0.5, s, betae, amp2, dPhase); // identical Z bosons
}

Complex_t LCMEZZH::FullAmplitude()
{
   Double_t gamz = fZ1BosonPtr->GetWidth();
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   // The Higgs takes slot 0, so the fermion pairs sit in slots 1, 2 and 3, 4.
   HELScalar  hs(fP[0], +1);
   HELFermion f1 = HelOutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELFermion f2 = HelOutgoingAntiFermion(fP[2], fM[2], fHelFinal[2]);
   HELVector  z1 = HelPairCurrent(f2, f1, ZCouplings(f1Ptr), kM_z, gamz);
   HELFermion f3 = HelOutgoingFermion(fP[3], fM[3], fHelFinal[3]);
   HELFermion f4 = HelOutgoingAntiFermion(fP[4], fM[4], fHelFinal[4]);
   HELVector  z2 = HelPairCurrent(f4, f3, ZCouplings(f3Ptr), kM_z, gamz);
   return AmpEEtoZZH(em, ep, z1, z2, hs);
}

// Z-pair production by electron exchange with the Higgs radiated off one Z:
// z1star and z2star are the Z bosons before they radiate it.
Complex_t LCMEZZH::AmpEEtoZZH(const HELFermion &em, const HELFermion &ep, const HELVector &z1, const HELVector &z2,
                              const HELScalar &hs)
{
   const ChiralCouplings ge = ElectronZCouplings();
   const Double_t gamz = fZ1BosonPtr->GetWidth();
   const Double_t gzzh = kGz * kM_z;
   HELVector z2star(z2, hs, gzzh, kM_z, gamz);
   HELVector z1star(z1, hs, gzzh, kM_z, gamz);
   // Each diagram holds exactly one starred Z, so the Higgs is attached once. Two choices of
   // radiating Z times two orders along the electron line give four terms.
   Complex_t ampz1z2s = HelTwoBosonLine(em, ep, z1, z2star, ge, kM_e);
   Complex_t ampz2z1s = HelTwoBosonLine(em, ep, z2, z1star, ge, kM_e);
   Complex_t ampz1sz2 = HelTwoBosonLine(em, ep, z1star, z2, ge, kM_e);
   Complex_t ampz2sz1 = HelTwoBosonLine(em, ep, z2star, z1, ge, kM_e);
   // Floating-point addition is not associative, so regrouping this sum could change its last bits
   // and upset the bitwise comparison.
   return ((ampz1z2s + ampz2z1s) + ampz1sz2) + ampz2sz1;
}

} // namespace mirelta_reference
