#include "LCME/LCMEEEZ.h"

#include <iostream>

ClassImp(lcme::LCMEEEZ)

namespace lcme {

LCMEEEZ::LCMEEEZ()
   : LCMEBase(), fZDecayMode(0), fZBosonPtr(NewBoson<GENPDTZBoson>()), fZModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2EEZ(0.), fQ2EE(0.),
     fCosTheta(0.), fPhi(0.), fCosThetaE(0.), fPhiE(0.), fQ2Z(0.), fCosThetaF(0.), fPhiF(0.), fPhi1(0.), fPhi2(0.),
     fSh1(0.), fCh1(0.), fSh2(0.), fCh2(0.), fNoDecay(kFALSE)
{
}

LCMEEEZ::LCMEEEZ(const char *, const char *, Double_t polE, Double_t polP, Bool_t iNoDecay) : LCMEEEZ()
{
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEEEZ without Z decay" << std::endl;
   fNoDecay = iNoDecay;
   Initialize();
}

LCMEEEZ::~LCMEEEZ()
{
   delete fZBosonPtr;
}

LCMEEEZ::LCMEEEZ(const LCMEEEZ &me) : LCMEEEZ()
{
   CopyObject(Class(), &me, this);
}

LCMEEEZ &LCMEEEZ::operator=(const LCMEEEZ &me)
{
   if (this != &me) CopyObject(Class(), &me, this);
   return *this;
}

void LCMEEEZ::Streamer(TBuffer &b)
{
   StreamObject(b, Class(), this);
}

LCMEBase::DecayChoice LCMEEEZ::ZChoice(Int_t mode)
{
   return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr};
}

void LCMEEEZ::AfterReading()
{
   RestoreBoson(fZBosonPtr, "the Z entry");
   BindDecayChoices("lcme::LCMEEEZ", {ZChoice(fZDecayMode)});
}

void LCMEEEZ::ApplyParameters()
{
   RenewBoson(fZBosonPtr);
   AfterReading();
}

void LCMEEEZ::Initialize()
{
   if (!fZBosonPtr) fZBosonPtr = NewBoson<GENPDTZBoson>();
}

void LCMEEEZ::SetZDecayMode(Int_t iDecayMode)
{
   if (fNoDecay) {
      std::cerr << "nothing to do with Z decay" << std::endl;
      return;
   }
   SelectDecayModes("lcme::LCMEEEZ::SetZDecayMode",
                    {ZChoice(iDecayMode)});
}

void LCMEEEZ::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzZf1, vLortz[2]);
      Keep(fLortzZf2, vLortz[3]);
      SetComponents(fLortzZ, Plain(fLortzZf1) + Plain(fLortzZf2));
   });
}

void LCMEEEZ::DeriveFromMomentumFinal()
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaE, fPhiE);
   RestFrameVariables(Plain(fLortzZf1), Plain(fLortzZf2), fQ2Z, fCosThetaF, fPhiF);
   RestFrameVariables(ee, Plain(fLortzZ), fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
   SetFinalMomenta();
}

void LCMEEEZ::SetMomentumFinalNoDecay(TLorentzVector *vLortz)
{
   if (!IsGiven(vLortz, "SetMomentumFinalNoDecay", 3, "final-state momenta")) return;
   KeepEvent(2, IsExactly(*this), [&] {
      Keep(fLortzE1, vLortz[0]);
      Keep(fLortzE2, vLortz[1]);
      Keep(fLortzZ, vLortz[2]);
   });
}

void LCMEEEZ::DeriveFromMomentumFinalNoDecay()
{
   const hel::Momentum ee = Plain(fLortzE1) + Plain(fLortzE2);
   RestFrameVariables(Plain(fLortzE1), Plain(fLortzE2), fQ2EE, fCosThetaE, fPhiE);
   RestFrameVariables(ee, Plain(fLortzZ), fQ2EEZ, fCosTheta, fPhi);
   SetLeptonAngles();
   SetFinalMomenta();
}

// What each momentum setter (numbered as in KeepEvent) derives.
void LCMEEEZ::DeriveKinematics(Int_t setter)
{
   if (setter == 1)
      DeriveFromMomentumFinal();
   else if (setter == 2)
      DeriveFromMomentumFinalNoDecay();
}

// Half-angle sines and cosines of the scattered leptons, for the beam-photon
// currents.
void LCMEEEZ::SetLeptonAngles()
{
   Double_t c1 = fLortzE1.CosTheta();
   fSh1  = TMath::Sqrt((1. - c1) / 2.);
   fCh1  = TMath::Sqrt((1. + c1) / 2.);
   fPhi1 = fLortzE1.Phi();
   Double_t c2 = fLortzE2.CosTheta();
   fSh2  = TMath::Sqrt((1. - c2) / 2.);
   fCh2  = TMath::Sqrt((1. + c2) / 2.);
   fPhi2 = fLortzE2.Phi();
}

void LCMEEEZ::SetHelicities(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsFermionHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   OppositeHelicities(listed ? vHel[2] : -1, fHelFinal + 2);
}

void LCMEEEZ::SetHelicitiesNoDecay(Int_t *vHel)
{
   LeptonPairHelicities(vHel[0], fHelInitial);
   Bool_t listed = IsLeptonPairIndex(vHel[1]) && IsVectorHelicity(vHel[2]);
   LeptonPairHelicities(listed ? vHel[1] : -2, fHelFinal);
   fHelFinal[2] = listed ? vHel[2] : -1;
}

Double_t LCMEEEZ::GetMatrixElement2()
{
   if (!fNoDecay && !HasDecayChannels({f3Ptr}, "lcme::LCMEEEZ::GetMatrixElement2", "SetZDecayMode")) return 0.;
   if (HasOwnSum()) return OwnSum();
   return SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis, fNoDecay ? kVectorAxis : kFermionAxis});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude or a caller collecting the
// helicity terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEEEZ::HasOwnSum() const
{
   return IsExactly(*this) && (fNoDecay || f3Ptr) && !IsRecordingTerms();
}

// SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis, the
// Z's axis}) with DSigmaDX's terms. Each lepton line is closed by the photon
// and the Z of the other line: its spinor products serve every helicity of
// that other line.
Double_t LCMEEEZ::OwnSum()
{
   UpdateKinematics();
   // DSigmaDX's factors of the event: zero outside phase space.
   Double_t betaf = 1.;
   if (!fNoDecay) betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
   const Double_t betaE = Beta(fM[0] * fM[0] / fQ2EE, fM[1] * fM[1] / fQ2EE);
   const Double_t betax = fNoDecay ? Beta(fM[2] * fM[2] / fQ2EEZ, fQ2EE / fQ2EEZ) : Beta(fQ2Z / fQ2EEZ, fQ2EE / fQ2EEZ);
   const Bool_t inside = (fNoDecay || betaf > 0.) && betaE > 0. && betax > 0.;
   static const Double_t kFactNoDecay = PhaseSpaceFactor(2), kFactDecay = PhaseSpaceFactor(3);
   const Double_t dphase = (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE;
   const Double_t fx = FluxFactor(1., fQ2EEZ, BeamVelocity(fQ2EEZ)), color = fNoDecay ? 1. : f3Ptr->GetColor();

   const Double_t me = kM_e, game = 0., mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   const Double_t gae = (-Ge()) * qe;

   // The leptons by helicity slot, and the Z by its fermion's helicity or its own.
   hel::Fermion em[2], ep[2], e[2], eb[2];
   const hel::Momentum k[2] = {Plain(fK[0]), Plain(fK[1])};
   BeamSpinors(k, em, ep);
   OutgoingFermions(Plain(fP[0]), fM[0], e);
   OutgoingAntiFermions(Plain(fP[1]), fM[1], eb);
   const HelicityAxis &zaxis = fNoDecay ? kVectorAxis : kFermionAxis;
   hel::Vector zf[3];
   if (fNoDecay) {
      for (Int_t n = 0; n < zaxis.fN; ++n) zf[n] = hel::ExternalVector(Plain(fP[2]), fM[2], zaxis.fValue[n], +1);
   } else {
      const hel::Momentum pz[2] = {Plain(fP[2]), Plain(fP[3])};
      DecayCurrents(pz, fM + 2, f3Ptr, mz, gamz, zf);
   }

   // The photon and Z of each line, by (beam, scattered) helicity slots.
   const Double_t ebm = TMath::Abs(em[0].p(0)), e1 = TMath::Abs(e[0].p(0)), e2 = TMath::Abs(eb[0].p(0));
   hel::Vector a1[2][2], z1[2][2], a2[2][2], z2[2][2];
   for (Int_t b = 0; b < 2; ++b)
      for (Int_t f = 0; f < 2; ++f) {
         const Int_t hb = kFermionAxis.fValue[b], h = kFermionAxis.fValue[f];
         a1[b][f] = hel::BeamPhotonCurrent(ebm, e1, fSh1, fCh1, fPhi1, hb, h, +1, Ge(), me);
         z1[b][f] = PairCurrent(em[b], e[f], gz, mz, gamz);
         a2[b][f] = hel::BeamPhotonCurrent(ebm, e2, fSh2, fCh2, fPhi2, hb, h, -1, Ge(), me);
         z2[b][f] = PairCurrent(eb[f], ep[b], gz, mz, gamz);
      }

   // Each lepton after emitting the Z, and the spinor products of the four
   // lines, by (beam, scattered, Z) slots.
   typedef hel::FermionBilinears<Double_t> Line;
   const Bool_t right = gae != 0. || gz.fR != 0.;
   auto after = [&](const hel::Fermion &f, const hel::Vector &z) {
      return hel::OffShellFermion(f, z, gz.fL, gz.fR, me, game);
   };
   Line lines[4][2][2][3];
   for (Int_t b = 0; b < 2; ++b)
      for (Int_t f = 0; f < 2; ++f)
         for (Int_t n = 0; n < zaxis.fN; ++n) {
            lines[0][b][f][n] = Line(after(eb[f], zf[n]), ep[b], right);
            lines[1][b][f][n] = Line(eb[f], after(ep[b], zf[n]), right);
            lines[2][b][f][n] = Line(em[b], after(e[f], zf[n]), right);
            lines[3][b][f][n] = Line(after(em[b], zf[n]), e[f], right);
         }

   Double_t sigma = 0.;
   for (Int_t ib = 0; ib < kLeptonPairAxis.fN; ++ib) {
      Int_t hb[2], hl[2];
      LeptonPairHelicities(kLeptonPairAxis.fValue[ib], hb);
      const Double_t weight = ElectronWeight(hb[0]) * PositronWeight(hb[1]);
      const Int_t b1 = FermionSlot(hb[0]), b2 = FermionSlot(hb[1]);
      for (Int_t il = 0; il < kLeptonPairAxis.fN; ++il) {
         LeptonPairHelicities(kLeptonPairAxis.fValue[il], hl);
         const Int_t f1 = FermionSlot(hl[0]), f2 = FermionSlot(hl[1]);
         for (Int_t n = 0; n < zaxis.fN; ++n) {
            Double_t value = 0.;
            if (inside) {
               const Complex_t amp = Diagrams(lines[0][b2][f2][n], lines[1][b2][f2][n], lines[2][b1][f1][n],
                                              lines[3][b1][f1][n], a1[b1][f1], z1[b1][f1], a2[b2][f2], z2[b2][f2],
                                              gae, gz);
               value = CrossSection(fx, Modulus2(amp) * color, dphase);
            }
            sigma = sigma + value * weight;
         }
      }
   }
   return sigma;
}

Double_t LCMEEEZ::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (fNoDecay) {
      SetHelicitiesNoDecay(vHel);
   } else {
      if (!HasDecayChannels({f3Ptr}, "lcme::LCMEEEZ::GetMatrixElement2", "SetZDecayMode")) return 0.;
      SetHelicities(vHel);
   }
   return DSigmaDX();
}

void LCMEEEZ::SetFinalMomenta()
{
   if (!fNoDecay) {
      SetComponents(fP[2], Plain(fLortzZf1));
      SetComponents(fP[3], Plain(fLortzZf2));
      fM[2] = fP[2].GetMass();
      fM[3] = fP[3].GetMass();
   } else {
      SetComponents(fP[2], Plain(fLortzZ));
      fM[2] = fP[2].GetMass();
   }
   SetComponents(fP[0], Plain(fLortzE1));
   SetComponents(fP[1], Plain(fLortzE2));
   fM[0] = fM[1] = kM_e;
   SetBeamMomenta(fQ2EEZ, fK);
}

Double_t LCMEEEZ::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betaf = 1.;
      if (!fNoDecay) {
         betaf = Beta(fM[2] * fM[2] / fQ2Z, fM[3] * fM[3] / fQ2Z);
         if (betaf <= 0.) return {};
      }
      Double_t betaE = Beta(fM[0] * fM[0] / fQ2EE, fM[1] * fM[1] / fQ2EE);
      if (betaE <= 0.) return {};
      Double_t betax = fNoDecay ? Beta(fM[2] * fM[2] / fQ2EEZ, fQ2EE / fQ2EEZ) : Beta(fQ2Z / fQ2EEZ, fQ2EE / fQ2EEZ);
      if (betax <= 0.) return {};
      // Two two-body splits without the decay, three with it.
      static const Double_t kFactNoDecay = PhaseSpaceFactor(2);
      static const Double_t kFactDecay = PhaseSpaceFactor(3);
      return {kTRUE, fQ2EEZ, BeamVelocity(fQ2EEZ), (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE,
              fNoDecay ? 1. : f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Double_t amp2 = Modulus2(FullAmplitude()) * k.fColor;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMEEEZ::FullAmplitude()
{
   UpdateKinematics();
   if (fNoDecay) {
      const Int_t slot = VectorSlot(fHelFinal[2]);
      const hel::Vector &zf =
         Reuse(fZf, slot, [&] { return hel::ExternalVector(Plain(fP[2]), fM[2], fHelFinal[2], +1); });
      return AmpEEtoEEZ(zf, slot);
   }
   const Int_t hf = fHelFinal[2], hfb = fHelFinal[3];
   const Int_t slot = PairSlot(hf, hfb);
   const hel::Vector &zf = Reuse(fZf, slot, [&] {
      return PairCurrent(OutgoingAntiFermion(Plain(fP[3]), fM[3], hfb), OutgoingFermion(Plain(fP[2]), fM[2], hf),
                         ZCouplings(f3Ptr), fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
   });
   return AmpEEtoEEZ(zf, slot);
}

// t-channel photon (a1, a2) or Z (z1, z2) between the electron and the
// positron line, with the Z radiated from each of the four legs.
Complex_t LCMEEEZ::AmpEEtoEEZ(const hel::Vector &zf, Int_t slotz)
{
   const Double_t me = kM_e;
   const Double_t game = 0.;
   const Double_t mz = fZBosonPtr->GetMass();
   const Double_t gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   const Double_t gae = (-Ge()) * qe;
   const Int_t hb1 = fHelInitial[0], hb2 = fHelInitial[1], h1 = fHelFinal[0], h2 = fHelFinal[1];

   const hel::Fermion &em = Reuse(fEm, FermionSlot(hb1), [&] { return IncomingElectron(Plain(fK[0]), hb1); });
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hb2), [&] { return IncomingPositron(Plain(fK[1]), hb2); });
   const hel::Fermion &e = Reuse(fE, FermionSlot(h1), [&] { return OutgoingFermion(Plain(fP[0]), fM[0], h1); });
   const hel::Fermion &eb = Reuse(fEb, FermionSlot(h2), [&] { return OutgoingAntiFermion(Plain(fP[1]), fM[1], h2); });

   const Double_t ebm = TMath::Abs(em.p(0));
   const Double_t e1 = TMath::Abs(e.p(0));
   const Double_t e2 = TMath::Abs(eb.p(0));

   const Int_t line1 = PairSlot(hb1, h1), line2 = PairSlot(hb2, h2);
   const hel::Vector &a1 = Reuse(fA1, line1, [&] {
      return hel::BeamPhotonCurrent(ebm, e1, fSh1, fCh1, fPhi1, hb1, h1, +1, Ge(), me);
   });
   const hel::Vector &z1 = Reuse(fZ1, line1, [&] { return PairCurrent(em, e, gz, mz, gamz); });
   const hel::Vector &a2 = Reuse(fA2, line2, [&] {
      return hel::BeamPhotonCurrent(ebm, e2, fSh2, fCh2, fPhi2, hb2, h2, -1, Ge(), me);
   });
   const hel::Vector &z2 = Reuse(fZ2, line2, [&] { return PairCurrent(eb, ep, gz, mz, gamz); });

   // Each lepton after emitting the Z.
   auto slot = [slotz](Int_t h) {
      Int_t s = FermionSlot(h);
      return s < 0 || slotz < 0 ? -1 : 4 * s + slotz;
   };
   auto after = [&](const hel::Fermion &f) { return hel::OffShellFermion(f, zf, gz.fL, gz.fR, me, game); };
   const hel::Fermion &ebv = Reuse(fEbV, slot(h2), [&] { return after(eb); });
   const hel::Fermion &epv = Reuse(fEpV, slot(hb2), [&] { return after(ep); });
   const hel::Fermion &ev = Reuse(fEV, slot(h1), [&] { return after(e); });
   const hel::Fermion &emv = Reuse(fEmV, slot(hb1), [&] { return after(em); });

   // Each line closed by the photon and by the Z, from one set of its
   // spinor products.
   typedef hel::FermionBilinears<Double_t> Line;
   const Bool_t right = gae != 0. || gz.fR != 0.;
   return Diagrams(Line(ebv, ep, right), Line(eb, epv, right), Line(em, ev, right), Line(emv, e, right), a1, z1, a2,
                   z2, gae, gz);
}

// The eight diagrams from the spinor products of the four lines: the
// scattered positron after emitting the Z with the positron beam (ebvep),
// the scattered positron with the beam after emitting it (ebepv), the same
// two for the electron line (emev, emve); each closed by the photon and
// the Z of the other line.
Complex_t LCMEEEZ::Diagrams(const hel::FermionBilinears<Double_t> &ebvep, const hel::FermionBilinears<Double_t> &ebepv,
                            const hel::FermionBilinears<Double_t> &emev, const hel::FermionBilinears<Double_t> &emve,
                            const hel::Vector &a1, const hel::Vector &z1, const hel::Vector &a2,
                            const hel::Vector &z2, Double_t gae, const ChiralCouplings &gz)
{
   Complex_t amp1 = hel::VertexFFV(ebvep, a1, gae, gae);
   Complex_t amp2 = hel::VertexFFV(ebvep, z1, gz.fL, gz.fR);
   Complex_t amp3 = hel::VertexFFV(ebepv, a1, gae, gae);
   Complex_t amp4 = hel::VertexFFV(ebepv, z1, gz.fL, gz.fR);
   Complex_t amp5 = hel::VertexFFV(emev, a2, gae, gae);
   Complex_t amp6 = hel::VertexFFV(emev, z2, gz.fL, gz.fR);
   Complex_t amp7 = hel::VertexFFV(emve, a2, gae, gae);
   Complex_t amp8 = hel::VertexFFV(emve, z2, gz.fL, gz.fR);
   return ((((((amp1 + amp2) + amp3) + amp4) + amp5) + amp6) + amp7) + amp8;
}

} // namespace lcme
