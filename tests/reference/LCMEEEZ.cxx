/*
 * Evaluates e+e-Z production, with the Z either kept as a final particle or decayed to a fermion
 * pair. DSigmaDX fills fP, fM and fK for the event, then FullAmplitude turns them into wave
 * functions and AmpEEtoEEZ sums eight diagrams. fNoDecay must keep one value throughout, as it
 * selects the filled slots, the Z wave, the colour and the phase-space factor.
 */
#include "reference/LCMEEEZ.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEEEZ::DSigmaDX()
{
   Double_t betaf = 1.;
   if (!fNoDecay) {
      fP[2] = fLortzZf1;
      fP[3] = fLortzZf2;
      fM[2] = fP[2].GetMass();
      fM[3] = fP[3].GetMass();
      betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
      if (betaf <= 0.) return 0.;
   } else {
      // Slot 2 holds the Z itself here; slot 3 keeps its old content, and the amplitude does not
      // read it on this path.
      fP[2] = fLortzZ;
      fM[2] = fP[2].GetMass();
   }
   fP[0] = fLortzE1;
   fP[1] = fLortzE2;
   fM[0] = fM[1] = kM_e;

   Double_t betaE = Beta(fM[0] * fM[0] / fQ2EE, fM[1] * fM[1] / fQ2EE);
   if (betaE <= 0.) return 0.;
   Double_t betax = fNoDecay ? Beta(fM[2] * fM[2] / fQ2EEZ, fQ2EE / fQ2EEZ) : Beta(fQ2Z / fQ2EEZ, fQ2EE / fQ2EEZ);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2EEZ;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Double_t color = fNoDecay ? 1. : f3Ptr->GetColor();
   Double_t amp2 = Modulus2(FullAmplitude()) * color;

   // Two two-body splits without the decay, three with it.
   static const Double_t kFactNoDecay = PhaseSpaceFactor(2);
   static const Double_t kFactDecay = PhaseSpaceFactor(3);
   Double_t dPhase = (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE;
   return CrossSection(1., s, betae, amp2, dPhase);
}

Complex_t LCMEEEZ::FullAmplitude()
{
   HELFermion em = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELFermion e  = HelOutgoingFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion eb = HelOutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
   if (fNoDecay) {
      HELVector zf(fP[2], fM[2], fHelFinal[2], +1);
      return AmpEEtoEEZ(em, ep, e, eb, zf);
   }
   HELFermion f  = HelOutgoingFermion(fP[2], fM[2], fHelFinal[2]);
   HELFermion fb = HelOutgoingAntiFermion(fP[3], fM[3], fHelFinal[3]);
   // The pair current takes the place of the Z polarisation vector and includes the Z propagator,
   // so the same AmpEEtoEEZ serves both cases.
   HELVector  zf = HelPairCurrent(fb, f, ZCouplings(f3Ptr), fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
   return AmpEEtoEEZ(em, ep, e, eb, zf);
}

// t-channel photon (a1, a2) or Z (z1, z2) between the electron and the
// positron line, with the Z radiated from each of the four legs.
Complex_t LCMEEEZ::AmpEEtoEEZ(const HELFermion &em, const HELFermion &ep, const HELFermion &e,
                              const HELFermion &eb, const HELVector &zf)
{
   const Double_t me = kM_e;
   const Double_t game = 0.;
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   const Double_t gae = (-kGe) * qe;

   const Double_t ebm = TMath::Abs(em.GetFourMomentum()(0));
   const Double_t e1 = TMath::Abs(e.GetFourMomentum()(0));
   const Double_t e2 = TMath::Abs(eb.GetFourMomentum()(0));

   // The photon currents come from energies and the stored fSh, fCh and fPhi values rather than
   // from the spinors, so those members must already match fP.
   HELVector a1(ebm, e1, fSh1, fCh1, fPhi1, fHelInitial[0], fHelFinal[0], +1, kGe, me);
   HELVector z1 = HelPairCurrent(em, e, gz, mz, gamz);
   HELVector a2(ebm, e2, fSh2, fCh2, fPhi2, fHelInitial[1], fHelFinal[1], -1, kGe, me);
   HELVector z2 = HelPairCurrent(eb, ep, gz, mz, gamz);

   // Each leg couples to the Z first; the resulting line then meets the current from the other
   // beam: a1 or z1 on the positron side, a2 or z2 on the electron side.
   HELFermion ebv(eb, zf, gz.fL, gz.fR, me, game);
   HELFermion epv(ep, zf, gz.fL, gz.fR, me, game);
   HELFermion ev(e, zf, gz.fL, gz.fR, me, game);
   HELFermion emv(em, zf, gz.fL, gz.fR, me, game);

   HELVertex amp1(ebv, ep, a1, gae, gae);
   HELVertex amp2(ebv, ep, z1, gz.fL, gz.fR);
   HELVertex amp3(eb, epv, a1, gae, gae);
   HELVertex amp4(eb, epv, z1, gz.fL, gz.fR);
   HELVertex amp5(em, ev, a2, gae, gae);
   HELVertex amp6(em, ev, z2, gz.fL, gz.fR);
   HELVertex amp7(emv, e, a2, gae, gae);
   HELVertex amp8(emv, e, z2, gz.fL, gz.fR);
   // Floating-point addition is not associative, so this left-to-right grouping fixes the last
   // bits.
   return ((((((amp1 + amp2) + amp3) + amp4) + amp5) + amp6) + amp7) + amp8;
}

} // namespace mirelta_reference
