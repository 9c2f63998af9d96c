#include "reference/LCMENNH.h"

#include <iostream>

namespace mirelta_reference {

LCMENNH::LCMENNH()
   : ReferenceBase(), fWBosonPtr(new GENPDTWBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0},
     fM{0., 0., 0.}, fMass(0.), fQ2NNH(0.), fQ2NN(0.), fCosTheta(0.), fPhi(0.), fCosThetaF(0.), fPhiF(0.),
     fPropagator(kFALSE)
{
}

LCMENNH::LCMENNH(const char *, const char *, Double_t massHiggs, Double_t polE, Double_t polP) : LCMENNH()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMENNH " << std::endl;
   SetMass(massHiggs);
   Initialize();
}

LCMENNH::~LCMENNH()
{
   delete fWBosonPtr;
}




void LCMENNH::AfterReading()
{
   RestoreBoson(fWBosonPtr, "the W entry");
}

void LCMENNH::Initialize()
{
   if (!fWBosonPtr) fWBosonPtr = new GENPDTWBoson();
   fWBosonPtr->DebugPrint("");
}

void LCMENNH::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   fLortzN1 = vLortz[0];
   fLortzN2 = vLortz[1];
   fLortzH  = vLortz[2];
   GetVariablesInRestFrame(fLortzN1, fLortzN2, fQ2NN, fCosThetaF, fPhiF);
   TLorentzVector nn = fLortzN1 + fLortzN2;
   GetVariablesInRestFrame(nn, fLortzH, fQ2NNH, fCosTheta, fPhi);
}

// vHel[0]: electron helicity. The neutrinos are left-handed, the
// antineutrino right-handed.
void LCMENNH::SetHelicities(Int_t *vHel)
{
   OppositeHelicities(vHel[0], fHelInitial);
   fHelFinal[0] = 0;
   fHelFinal[1] = -1;
   fHelFinal[2] = +1;
}

Double_t LCMENNH::GetMatrixElement2()
{
   return SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis});
}

// vHel[1] is the neutrino helicity; only -1 couples.
Double_t LCMENNH::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (vHel[1] != -1) return 0.;
   SetHelicities(vHel);
   return DSigmaDX();
}

Double_t LCMENNH::DSigmaDX()
{
   fP[0] = fLortzH;
   fM[0] = fP[0].GetMass();
   fP[1] = fLortzN1;
   fP[2] = fLortzN2;
   fM[1] = fM[2] = 0.;

   Double_t betaf = 1.;
   Double_t betax = Beta(fM[0] * fM[0] / fQ2NNH, fQ2NN / fQ2NNH);
   if (betax <= 0.) return 0.;
   Double_t s = fQ2NNH;
   Double_t betae = BeamVelocity(s);
   SetBeamMomenta(s, fK);

   Complex_t amp = FullAmplitude();
   if (fPropagator) amp = amp * GetHiggsPropagator(fM[0] * fM[0]);

   static const Double_t kFact = PhaseSpaceFactor(2);
   Double_t dPhase = kFact * betax * betaf;
   return CrossSection(1., s, betae, Modulus2(amp), dPhase);
}

Complex_t LCMENNH::FullAmplitude()
{
   HELFermion em  = IncomingElectron(fK[0], fHelInitial[0]);
   HELFermion ep  = IncomingPositron(fK[1], fHelInitial[1]);
   HELScalar  hs(fP[0], +1);
   HELFermion ne  = OutgoingFermion(fP[1], fM[1], fHelFinal[1]);
   HELFermion neb = OutgoingAntiFermion(fP[2], fM[2], fHelFinal[2]);
   return AmpEEtoNNH(em, ep, ne, neb, hs);
}

Complex_t LCMENNH::AmpEEtoNNH(const HELFermion &em, const HELFermion &ep, const HELFermion &ne,
                              const HELFermion &neb, const HELScalar &hs)
{
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass();
   const Double_t gamw = fWBosonPtr->GetWidth();
   const Double_t gwwh = kGw * mw;
   HELVector w1 = PairCurrent(em, ne, gw, mw, gamw);
   HELVector w2 = PairCurrent(neb, ep, gw, mw, gamw);
   return HELVertex(w1, w2, hs, gwwh);
}

} // namespace mirelta_reference
