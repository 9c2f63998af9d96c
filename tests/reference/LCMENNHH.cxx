#include "reference/LCMENNHH.h"

#include <iostream>

namespace mirelta_reference {

LCMENNHH::LCMENNHH()
   : ReferenceBase(), fWBosonPtr(new GENPDTWBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0},
     fM{0., 0., 0., 0.}, fMass(0.), fQ2NNHH(0.), fQ2NN(0.), fQ2HH(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.),
     fPhiF(0.), fCosThetaH(0.), fPhiH(0.), fPropagator(kFALSE)
{
}

LCMENNHH::LCMENNHH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMENNHH()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMENNHH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMENNHH::~LCMENNHH()
{
   delete fWBosonPtr;
}




void LCMENNHH::AfterReading()
{
   RestoreBoson(fWBosonPtr, "the W entry");
}

void LCMENNHH::Initialize()
{
   if (!fWBosonPtr) fWBosonPtr = new GENPDTWBoson();
   fWBosonPtr->DebugPrint("");
}

void LCMENNHH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzN1 = vLortz[0];
   fLortzN2 = vLortz[1];
   fLortzH1 = vLortz[2];
   fLortzH2 = vLortz[3];
   TLorentzVector nn = fLortzN1 + fLortzN2;
   GetVariablesInRestFrame(fLortzN1, fLortzN2, fQ2NN, fCosThetaF, fPhiF);
   TLorentzVector hh = fLortzH1 + fLortzH2;
   GetVariablesInRestFrame(fLortzH1, fLortzH2, fQ2HH, fCosThetaH, fPhiH);
   GetVariablesInRestFrame(nn, hh, fQ2NNHH, fCosTheta, fPhi);
}

// vHel[0]: electron helicity. The neutrino is left-handed, the antineutrino
// right-handed.
void LCMENNHH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = -1;
   fHelFinal[1] = +1;
   fHelFinal[2] = fHelFinal[3] = 0;
}

Double_t LCMENNHH::GetMatrixElement2()
{
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

// vHel[1] is the neutrino helicity; only -1 couples.
Double_t LCMENNHH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (vHel[1] != -1) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMENNHH::DSigmaDX()
{
   fP[2] = fLortzH1;
   fM[2] = fP[2].GetMass();
   fP[3] = fLortzH2;
   fM[3] = fP[3].GetMass();
   Double_t betah = Beta(fM[2] * fM[2] / fQ2HH, fM[3] * fM[3] / fQ2HH);
   if (betah <= 0.) return 0.;
   fP[0] = fLortzN1;
   fP[1] = fLortzN2;
   fM[0] = fM[1] = 0.;
   Double_t betaf = 1.;
   Double_t betax = Beta(fQ2NN / fQ2NNHH, fQ2HH / fQ2NNHH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2NNHH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (fPropagator) {
      Complex_t p2 = GetHiggsPropagator(fM[3] * fM[3]);
      Complex_t p1 = GetHiggsPropagator(fM[2] * fM[2]);
      amp = amp * (p1 * p2);
   }

   static const Double_t kFact = PhaseSpaceFactor(3);
   Double_t dPhase = kFact * betax * betaf * betah;
   return CrossSection(0.5, s, betae, Modulus2(amp), dPhase); // identical Higgs bosons
}

Complex_t LCMENNHH::FullAmplitude()
{
   HELFermion em  = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = IncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  h1(fP[2], +1);
   HELScalar  h2(fP[3], +1);
   HELFermion ne  = OutgoingFermion(fP[0], fM[0], fHelFinal[0]);
   HELFermion neb = OutgoingAntiFermion(fP[1], fM[1], fHelFinal[1]);
   return AmpEEtoNNHH(em, ep, ne, neb, h1, h2);
}

Complex_t LCMENNHH::AmpEEtoNNHH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne,
                                const HELFermion &neb, const HELScalar &h1, const HELScalar &h2)
{
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass();
   const Double_t gamw = fWBosonPtr->GetWidth();
   const Double_t mh = fMass;
   const Double_t gamh = 0.;
   const Double_t gwwh = kGw * mw;
   const Double_t gwwhh = kGw * kGw / 2.;
   const Double_t v = 2. * mw / kGw;
   const Double_t ghhh = ((-3. * mh) * mh) / v;

   HELVector w1 = PairCurrent(em, ne, gw, mw, gamw);
   HELVector w2 = PairCurrent(neb, ep, gw, mw, gamw);
   // Triple-Higgs diagram.
   HELScalar hh(h1, h2, ghhh, mh, gamh);
   HELVertex amp1(w1, w2, hh, gwwh);
   // W W H H contact term.
   HELVertex amp2(w1, w2, h1, h2, gwwhh);
   // W exchange between the two Higgs emissions, both orders.
   HELVector w1h1(w1, h1, gwwh, mw, gamw);
   Complex_t amp3 = HELVertex(w1h1, w2, h2, gwwh);
   HELVector w1h2(w1, h2, gwwh, mw, gamw);
   amp3 = amp3 + HELVertex(w1h2, w2, h1, gwwh);
   return (amp1 + amp2) + amp3;
}

} // namespace mirelta_reference
