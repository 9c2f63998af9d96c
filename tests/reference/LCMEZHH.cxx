/*
 * Evaluates ZHH production with the Z decaying to a fermion pair. DSigmaDX treats the event as a Z
 * recoiling against a Higgs pair, loads fP, fM and fK, and returns zero for a closed split.
 * FullAmplitude builds the waves, and AmpEEtoZHH sums the diagrams that link the beam current zs
 * to the decay current zf.
 */
#include "reference/LCMEZHH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEZHH::DSigmaDX()
{
   fP[0] = fLortzH1;
   fM[0] = fP[0].GetMass();
   fP[1] = fLortzH2;
   fM[1] = fP[1].GetMass();
   Double_t betah = Beta(fM[0] * fM[0] / fQ2HH, fM[1] * fM[1] / fQ2HH);
   if (betah <= 0.) return 0.;
   fP[2] = fLortzZf1;
   fP[3] = fLortzZf2;
   fM[2] = fP[2].GetMass();
   fM[3] = fP[3].GetMass();
   Double_t betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fQ2Z / fQ2ZHH, fQ2HH / fQ2ZHH);
   // A closed split returns before the beams are set, so fK then still holds its earlier values.
   if (betax <= 0.) return 0.;
   Double_t s = fQ2ZHH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   // One colour factor covers the pair, because a Z decays to matching colour and anticolour.
   Double_t color = f3Ptr->GetColor();
   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      Complex_t p2 = GetHiggsPropagator(fM[1] * fM[1]);
      Complex_t p1 = GetHiggsPropagator(fM[0] * fM[0]);
      amp = amp * (p1 * p2);
   }
   Double_t amp2 = Modulus2(amp) * color;

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betax * betaf * betah;
   return CrossSection(0.5, s, betae, amp2, dPhase); // identical Higgs bosons
}

Complex_t LCMEZHH::FullAmplitude()
{
   Double_t gamz = fZBosonPtr->GetWidth();
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  h1(fP[0], +1);
   HELScalar  h2(fP[1], +1);
   HELFermion f  = HelOutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion fb = HelOutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   HELVector  zf = HelPairCurrent(fb, f, ZCouplings(f3Ptr), kM_z, gamz);
   return AmpEEtoZHH(em, ep, h1, h2, zf);
}

Complex_t LCMEZHH::AmpEEtoZHH(const HELFermion &em, const HELFermion &ep, const HELScalar &h1, const HELScalar &h2,
                              const HELVector &zf)
{
   const Double_t gamz = fZBosonPtr->GetWidth();
   HELVector zs = HelPairCurrent(em, ep, ElectronZCouplings(), kM_z, gamz);

   // v follows from the W mass and coupling: 160 / 0.65 is about 246 for a mass of 80.
   const Double_t v = 2. * kM_w / kGw;
   const Double_t ghhh = ((-(fMass * fMass)) / v) * 3.;
   const Double_t gzzh = kGz * kM_z;
   const Double_t gzzhh = kGz * kGz / 2.;

   // Higgs self-coupling: Z* -> Z H*, H* -> H H.
   HELScalar hh(h1, h2, ghhh, fMass, 0.);
   HELVertex amp1(zs, zf, hh, gzzh);
   // Z Z H H contact term.
   HELVertex amp2(zs, zf, h1, h2, gzzhh);
   // Each Higgs radiated off the decaying Z.
   HELVector vz1(zf, h1, gzzh, kM_z, gamz);
   // vz1 already includes the h1 emission, so h2 is attached at the beam-side vertex; amp4 swaps
   // the two.
   HELVertex amp3(zs, vz1, h2, gzzh);
   HELVector vz2(zf, h2, gzzh, kM_z, gamz);
   HELVertex amp4(zs, vz2, h1, gzzh);
   return ((amp1 + amp2) + amp3) + amp4;
}

} // namespace mirelta_reference
