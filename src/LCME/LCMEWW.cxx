#include "LCME/LCMEWW.h"

#include <iostream>

ClassImp(lcme::LCMEWW)

namespace lcme {

LCMEWW::LCMEWW()
   : LCMEBase(), fWmDecayMode(0), fWpDecayMode(0), fWmBosonPtr(new GENPDTWBoson()),
     fWmModePtr(nullptr), f1Ptr(nullptr), f2Ptr(nullptr), fWpBosonPtr(new GENPDTWBoson()), fWpModePtr(nullptr), f3Ptr(nullptr),
     f4Ptr(nullptr), fZBosonPtr(new GENPDTZBoson()), fHelInitial{0, 0}, fHelFinal{0, 0, 0, 0}, fM{0., 0., 0., 0.}, fQ2WW(0.),
     fCosTheta(0.), fPhi(0.), fQ2Wm(0.), fCosThetaWmF(0.), fPhiWmF(0.), fQ2Wp(0.), fCosThetaWpF(0.), fPhiWpF(0.)
{
}

LCMEWW::LCMEWW(const char *, const char *, Double_t polE, Double_t polP, Int_t) : LCMEWW()
{
   SetBeamPol(polE, polP);
   std::cout << "Init LCMEWW" << std::endl;
   Initialize();
}

LCMEWW::~LCMEWW()
{
   delete fWmBosonPtr;
   delete fWpBosonPtr;
   delete fZBosonPtr;
}

LCMEWW::LCMEWW(const LCMEWW &me) : LCMEWW()
{
   CopyObject(Class(), &me, this);
}

LCMEWW &LCMEWW::operator=(const LCMEWW &me)
{
   if (this != &me) CopyObject(Class(), &me, this);
   return *this;
}

void LCMEWW::Streamer(TBuffer &b)
{
   StreamObject(b, Class(), this);
}

LCMEBase::DecayChoice LCMEWW::WmChoice(Int_t mode)
{
   return {fWmBosonPtr, mode, "W-", "set W- decay mode to be ", fWmDecayMode, fWmModePtr, f1Ptr, f2Ptr};
}

LCMEBase::DecayChoice LCMEWW::WpChoice(Int_t mode)
{
   return {fWpBosonPtr, mode, "W+", "set W+ decay mode to be ", fWpDecayMode, fWpModePtr, f3Ptr, f4Ptr};
}

void LCMEWW::AfterReading()
{
   RestoreBoson(fWmBosonPtr, "the W- entry");
   RestoreBoson(fWpBosonPtr, "the W+ entry");
   BindDecayChoices("lcme::LCMEWW", {WmChoice(fWmDecayMode), WpChoice(fWpDecayMode)});
}

void LCMEWW::Initialize()
{
   if (!fWmBosonPtr) fWmBosonPtr = new GENPDTWBoson();
   if (!fWpBosonPtr) fWpBosonPtr = new GENPDTWBoson();
   if (!fZBosonPtr) fZBosonPtr = new GENPDTZBoson();
}

void LCMEWW::SetWDecayMode(Int_t iDecayMode1, Int_t iDecayMode2)
{
   SelectDecayModes(
      "lcme::LCMEWW::SetWDecayMode",
      {WmChoice(iDecayMode1),
       WpChoice(iDecayMode2)});
}

void LCMEWW::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   KeepEvent(1, IsExactly(*this), [&] {
      Keep(fLortzWmf1, vLortz[0]);
      Keep(fLortzWmf2, vLortz[1]);
      Keep(fLortzWpf1, vLortz[2]);
      Keep(fLortzWpf2, vLortz[3]);
      SetComponents(fLortzWm, Plain(fLortzWmf1) + Plain(fLortzWmf2));
      SetComponents(fLortzWp, Plain(fLortzWpf1) + Plain(fLortzWpf2));
   });
}

void LCMEWW::DeriveKinematics(Int_t)
{
   RestFrameVariables(Plain(fLortzWmf1), Plain(fLortzWmf2), fQ2Wm, fCosThetaWmF, fPhiWmF);
   RestFrameVariables(Plain(fLortzWpf1), Plain(fLortzWpf2), fQ2Wp, fCosThetaWpF, fPhiWpF);
   RestFrameVariables(Plain(fLortzWm), Plain(fLortzWp), fQ2WW, fCosTheta, fPhi);
   const TLorentzVector *kept[4] = {&fLortzWmf1, &fLortzWmf2, &fLortzWpf1, &fLortzWpf2};
   for (Int_t i = 0; i < 4; ++i) {
      SetComponents(fP[i], Plain(*kept[i]));
      fM[i] = fP[i].GetMass();
   }
   SetBeamMomenta(fQ2WW, fK);
}

// Only vHel[0] is read: massless fermions couple to a W only as left-handed
// fermions and right-handed antifermions.
void LCMEWW::SetHelicities(Int_t *vHel)
{
   static const Int_t kFHelComb[4] = {+1, -1, -1, +1};
   OppositeHelicities(vHel[0], fHelInitial);
   for (Int_t i = 0; i < 4; ++i) fHelFinal[i] = kFHelComb[i];
}

Double_t LCMEWW::GetMatrixElement2()
{
   if (!HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode")) return 0.;
   if (HasOwnSum()) {
      const hel::Momentum p[4] = {Plain(fLortzWmf1), Plain(fLortzWmf2), Plain(fLortzWpf1), Plain(fLortzWpf2)};
      return OwnSum(p);
   }
   return SumOverHelicities(kAnnihilation, kPerCombination, {});
}

// The whole polarised sum in one function, where it is this class's own
// sum: a subclass that replaces the amplitude or a caller collecting the
// helicity terms take the sum term by term through GetMatrixElement2(vHel).
Bool_t LCMEWW::HasOwnSum() const
{
   return IsExactly(*this) && f1Ptr && f3Ptr && !IsRecordingTerms();
}

// SumOverHelicities(kAnnihilation, kPerCombination, {}): the final
// fermions are left-handed, the antifermions right-handed (SetHelicities).
Double_t LCMEWW::OwnSum(const hel::Momentum *p) const
{
   const hel::Momentum wm = p[0] + p[1], wp = p[2] + p[3];
   const Double_t q2m = wm.Mag2(), q2p = wp.Mag2(), s = (wm + wp).Mag2();
   const Double_t m[4] = {SignedMass(p[0]), SignedMass(p[1]), SignedMass(p[2]), SignedMass(p[3])};
   hel::Momentum k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const Double_t betam = PairVelocity(m, q2m), betap = PairVelocity(m + 2, q2p);
   const Double_t betaw = Beta(q2m / s, q2p / s);
   const Bool_t inside = betam > 0. && betap > 0. && betaw > 0.;
   static const Double_t kFact = PhaseSpaceFactor(3);
   const Double_t dphase = kFact * betaw * betam * betap, fx = FluxFactor(1., s, BeamVelocity(s));
   const Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();
   const Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   const Double_t mix = vmvp * vmvp;

   const ChiralCouplings gw = WCouplings();
   const Double_t gamw = fWmBosonPtr->GetWidth();
   hel::Fermion em[2], ep[2]; // by helicity slot
   BeamSpinors(k, em, ep);
   const hel::Vector wmf = PairCurrent(OutgoingAntiFermion(p[0], m[0], +1), OutgoingFermion(p[1], m[1], -1), gw,
                                       kM_w, gamw);
   const hel::Vector wpf = PairCurrent(OutgoingAntiFermion(p[3], m[3], +1), OutgoingFermion(p[2], m[2], -1), gw,
                                       kM_w, gamw);
   const hel::detail::TripleGaugeLegs legs(wmf, wpf);
   const hel::detail::PhotonZPropagators schannel = SChannel(em[0], ep[0]);
   const hel::detail::OffShellLine<Double_t> tchannel = TChannel(em[0], wmf);
   Double_t sigma = 0.;
   for (Int_t b = -1; b <= 1; b += 2) {
      Int_t hel[2];
      OppositeHelicities(b, hel);
      auto amp2 = [&] {
         return Modulus2(Diagrams(em[FermionSlot(hel[0])], ep[FermionSlot(hel[1])], schannel, legs, tchannel));
      };
      Double_t value = 0.;
      if (fMEType == 1 && inside)
         value = CrossSection(fx, amp2() * color * mix, dphase);
      else if (fMEType == 2)
         value = amp2();
      sigma = sigma + value * (ElectronWeight(hel[0]) * PositronWeight(hel[1]));
   }
   return sigma;
}

Double_t LCMEWW::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!HasDecayChannels({f1Ptr, f3Ptr}, "lcme::LCMEWW::GetMatrixElement2", "SetWDecayMode")) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Modulus2(FullAmplitude());
   return 0.;
}

namespace {
Bool_t IsGeneration(Int_t g) { return g >= 1 && g <= 3; }
} // namespace

// Quarks of no generation (only a damaged file makes them) do not mix.
Double_t LCMEWW::MixingFactor(Int_t mode, const GENPDTEntry *d1, const GENPDTEntry *d2)
{
   if (mode <= 3) return 1.;
   if (!IsGeneration(d1->GetGenNo()) || !IsGeneration(d2->GetGenNo())) return 0.;
   return kVkm[d1->GetGenNo() - 1][d2->GetGenNo() - 1];
}

Double_t LCMEWW::DSigmaDX()
{
   UpdateKinematics();
   const EventFactors &k = Reuse(fFactors, 0, [&]() -> EventFactors {
      Double_t betam = Beta(fM[0] * fM[0] / fQ2Wm, fM[1] * fM[1] / fQ2Wm);
      if (betam <= 0.) return {};
      Double_t betap = Beta(fM[2] * fM[2] / fQ2Wp, fM[3] * fM[3] / fQ2Wp);
      if (betap <= 0.) return {};
      Double_t betaw = Beta(fQ2Wm / fQ2WW, fQ2Wp / fQ2WW);
      if (betaw <= 0.) return {};
      static const Double_t kFact = PhaseSpaceFactor(3);
      return {kTRUE, fQ2WW, BeamVelocity(fQ2WW), kFact * betaw * betam * betap, f1Ptr->GetColor() * f3Ptr->GetColor()};
   });
   if (!k.fInside) return 0.;

   Complex_t amp = FullAmplitude();
   Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   Double_t mix = vmvp * vmvp;
   Double_t amp2 = Modulus2(amp) * k.fColor * mix;
   return CrossSection(1., k.fS, k.fBetaE, amp2, k.fDPhase);
}

Complex_t LCMEWW::FullAmplitude()
{
   UpdateKinematics();
   const ChiralCouplings gw = WCouplings();
   const Double_t gamw = fWmBosonPtr->GetWidth();
   const Int_t he = fHelInitial[0], hp = fHelInitial[1];
   const Int_t *h = fHelFinal;
   const hel::Fermion &em = Reuse(fEm, FermionSlot(he), [&] { return IncomingElectron(Plain(fK[0]), he); });
   const hel::Fermion &ep = Reuse(fEp, FermionSlot(hp), [&] { return IncomingPositron(Plain(fK[1]), hp); });
   const hel::Vector &wm = Reuse(fWm, PairSlot(h[0], h[1]), [&] {
      hel::Fermion f1b = OutgoingAntiFermion(Plain(fP[0]), fM[0], h[0]);
      hel::Fermion f2 = OutgoingFermion(Plain(fP[1]), fM[1], h[1]);
      return PairCurrent(f1b, f2, gw, kM_w, gamw);
   });
   const hel::Vector &wp = Reuse(fWp, PairSlot(h[2], h[3]), [&] {
      hel::Fermion f3 = OutgoingFermion(Plain(fP[2]), fM[2], h[2]);
      hel::Fermion f4b = OutgoingAntiFermion(Plain(fP[3]), fM[3], h[3]);
      return PairCurrent(f4b, f3, gw, kM_w, gamw);
   });
   return AmpEEtoWW(em, ep, wm, wp);
}

Complex_t LCMEWW::AmpEEtoWW(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &wm,
                            const hel::Vector &wp) const
{
   return Diagrams(em, ep, SChannel(em, ep), hel::detail::TripleGaugeLegs(wm, wp), TChannel(em, wm));
}

// The photon and Z propagators of the annihilating beams em, ep (of either
// helicity).
hel::detail::PhotonZPropagators LCMEWW::SChannel(const hel::Fermion &em, const hel::Fermion &ep) const
{
   const Double_t qe = -1.;
   const Double_t gae = -qe * kGe;
   const ChiralCouplings gze = ElectronZCouplings();
   return hel::detail::PhotonZPropagators(ep.p - em.p, gae, gae, gze.fL, gze.fR, kM_z, fZBosonPtr->GetWidth());
}

// The neutrino between the electron em (of either helicity) and the W- wm.
hel::detail::OffShellLine<Double_t> LCMEWW::TChannel(const hel::Fermion &em, const hel::Vector &wm)
{
   return hel::detail::OffShellLine<Double_t>(em.p, wm.p, em.incoming, 0., 0.);
}

// s-channel photon and Z (propagators a) into the WWV vertex, plus t-channel
// neutrino exchange (the neutrino's momentum factors t).
Complex_t LCMEWW::Diagrams(const hel::Fermion &em, const hel::Fermion &ep, const hel::detail::PhotonZPropagators &a,
                           const hel::detail::TripleGaugeLegs &w, const hel::detail::OffShellLine<Double_t> &t) const
{
   const hel::Vector &wm = w.wm, &wp = w.wp;
   const ChiralCouplings gw = WCouplings();
   const Double_t gwwv = kGw;
   hel::Vector w3 = hel::PhotonZCurrent(a, em, ep);
   Complex_t amps = hel::VertexVVV(w, w3, gwwv);
   hel::Fermion ne = hel::OffShellFermion(t, em, wm, gw.fL, gw.fR, 0.);
   Complex_t ampt = hel::VertexFFV(ne, ep, wp, gw.fL, gw.fR);
   return amps + ampt;
}

} // namespace lcme
