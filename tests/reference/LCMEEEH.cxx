/*
 * Evaluates the e+e-H differential cross section through Z fusion. DSigmaDX copies the generated
 * momenta into fP and fM, sets the beams in fK, and only then asks FullAmplitude for the helicity
 * amplitude, which reads those arrays. AmpEEtoEEH joins the two Z currents with the Higgs at one
 * vertex.
 */
#include "reference/LCMEEEH.h"

#include <iostream>

namespace mirelta_reference {

Double_t LCMEEEH::DSigmaDX()
{
   ANL4DVector ph(fLortzH);
   fP[0] = ph;
   fM[0] = ph.GetMass();
   fP[1] = fLortzE1;
   fP[2] = fLortzE2;
   fM[1] = fM[2] = kM_e;

   // Zero is returned before fK is set when the electron pair, or then the pair plus Higgs, has no
   // open phase space.
   Double_t betaf = Beta(fM[1] * fM[1] / fQ2EE, fM[2] * fM[2] / fQ2EE);
   if (betaf <= 0.) return 0.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2EEH, fQ2EE / fQ2EEH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2EEH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (GetPropagator()) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, Modulus2(amp), dPhase);
}

Complex_t LCMEEEH::FullAmplitude()
{
   HELFermion em  = HelIncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = HelIncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   HELFermion ne  = HelOutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELFermion neb = HelOutgoingAntiFermion(fP[2], fM[2], fHelFinal[2]);
   return AmpEEtoEEH(em, ep, ne, neb, hs);
}

// Z fusion: the Z of the electron line and the Z of the positron line.
Complex_t LCMEEEH::AmpEEtoEEH(const HELFermion &em, const HELFermion &ep, const HELFermion &e, const HELFermion &eb,
                              const HELScalar &hs)
{
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const ChiralCouplings gze = ElectronZCouplings();
   HELVector z1 = HelPairCurrent(em, e, gze, mz, gamz);
   // The outgoing positron takes the incoming-fermion place, since fermion flow runs against an
   // antiparticle's momentum.
   HELVector z2 = HelPairCurrent(eb, ep, gze, mz, gamz);
   return HelZZHVertex(z1, z2, hs, mz, iAnomalous, fA1, fA2, fA3);
}

} // namespace mirelta_reference
