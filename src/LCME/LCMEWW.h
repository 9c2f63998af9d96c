#ifndef MIRELTA_LCMEWW_H
#define MIRELTA_LCMEWW_H
//*************************************************************************
//* lcme::LCMEWW
//*   e+e- -> W- W+ with both W bosons decaying: s-channel photon and Z into
//*   the triple gauge-boson vertex, and t-channel neutrino exchange. The W
//*   bosons are off-shell currents of their decay fermions. Final-state
//*   slots, for W decay modes with daughters (d1, d2) in the W+ table:
//*     0 anti-d1 of the W- mode, 1 d2 of the W- mode (e.g. nubar, l-),
//*     2 d1 of the W+ mode,      3 anti-d2 of the W+ mode (e.g. nu, l+).
//*   With SetNoDecay(kTRUE) both W bosons are external, each summed over
//*   its three polarisations: slots 0 W-, 1 W+; variables cos(theta), phi.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEWW : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEWW)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMEWW(const char *name, const char *title, Double_t polE, Double_t polP, Int_t iNoDecay);

   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 2 : 4; }
   // vHel[0] electron; undecayed, vHel[1] and vHel[2] the W- and W+ helicities.
   Int_t GetNumberOfHelicities() const override { return fNoDecay ? 3 : 1; }

   // Decay channels of the W- and the W+, 1 to 9 in the order of the W table.
   void SetWDecayMode(Int_t iDecayMode1, Int_t iDecayMode2);
   // Both W bosons undecayed (external, of the momenta in slots 0 and 1), or
   // decaying in their chosen channels (the default).
   void   SetNoDecay(Bool_t noDecay);
   Bool_t GetNoDecay() const { return fNoDecay; }

   // The couplings of the W-W-photon and W-W-Z vertices (hel::VertexWWV);
   // the Standard Model couplings, the default, give its result to the bit.
   void SetTripleGaugeCouplings(const hel::TripleGaugeCouplings &photon, const hel::TripleGaugeCouplings &z);
   const hel::TripleGaugeCouplings &GetPhotonCouplings() const { return fPhotonCouplings; }
   const hel::TripleGaugeCouplings &GetZCouplings() const { return fZCouplings; }
   Bool_t HasStandardCouplings() const { return fPhotonCouplings.IsStandardModel() && fZCouplings.IsStandardModel(); }

   // The whole polarised sum of the event of final-state momenta p (one
   // event, or a pack of them), every wave function computed once: for the
   // batch evaluation, with both W decaying in their chosen channels and no
   // helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;

   MIRELTA_LCME_FRAME_GETTERS(Q2WW, CosTheta, Phi)
   MIRELTA_LCME_FRAME_GETTERS(Q2Wm, CosThetaWmF, PhiWmF)
   MIRELTA_LCME_FRAME_GETTERS(Q2Wp, CosThetaWpF, PhiWpF)

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      AfterReading() override;
   // the W- channel, for choosing or rebuilding
   DecayChoice WmChoice(Int_t mode) { return {fWmBosonPtr, mode, "W-", "set W- decay mode to be ", fWmDecayMode, fWmModePtr, f1Ptr, f2Ptr}; }
   // the W+ channel, for choosing or rebuilding
   DecayChoice WpChoice(Int_t mode) { return {fWpBosonPtr, mode, "W+", "set W+ decay mode to be ", fWpDecayMode, fWpModePtr, f3Ptr, f4Ptr}; }
   Complex_t AmpEEtoWW(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &wm,
                       const hel::Vector &wp) const;
   // The two diagrams, for the W currents w.wm, w.wp.
   template <typename R>
   hel::ComplexOf<R> Diagrams(const hel::FermionT<R> &em, const hel::FermionT<R> &ep,
                              const hel::detail::PhotonZPropagators<R> &a, const hel::detail::TripleGaugeLegs<R> &w,
                              const hel::detail::OffShellLine<R> &t) const;
   template <typename R>
   hel::ComplexOf<R> NeutrinoExchange(const hel::FermionT<R> &em, const hel::FermionT<R> &ep,
                                      const hel::VectorT<R> &wm, const hel::VectorT<R> &wp,
                                      const hel::detail::OffShellLine<R> &t) const;
   // The same with the general W-W-photon and W-W-Z vertices.
   Complex_t GeneralDiagrams(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &wm,
                             const hel::Vector &wp) const;
   template <typename R>
   hel::detail::PhotonZPropagators<R> SChannel(const hel::FermionT<R> &em, const hel::FermionT<R> &ep) const;
   template <typename R>
   static hel::detail::OffShellLine<R> TChannel(const hel::FermionT<R> &em, const hel::VectorT<R> &wm);
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fWmBosonPtr, "the W- entry");
      f(fWpBosonPtr, "the W+ entry");
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzWm;       // W-
   TLorentzVector fLortzWp;       // W+
   TLorentzVector fLortzWmf1;     // slot 0
   TLorentzVector fLortzWmf2;     // slot 1
   TLorentzVector fLortzWpf1;     // slot 2
   TLorentzVector fLortzWpf2;     // slot 3
   Int_t          fWmDecayMode;   // chosen W- decay mode
   Int_t          fWpDecayMode;   // chosen W+ decay mode
   GENPDTWBoson  *fWmBosonPtr;    // W entry for the W- (owned)
   GENDecayMode  *fWmModePtr;     //! its chosen mode
   GENPDTEntry   *f1Ptr;          //! first daughter of that mode
   GENPDTEntry   *f2Ptr;          //! second daughter of that mode
   GENPDTWBoson  *fWpBosonPtr;    // W entry for the W+ (owned)
   GENDecayMode  *fWpModePtr;     //! its chosen mode
   GENPDTEntry   *f3Ptr;          //! first daughter of that mode
   GENPDTEntry   *f4Ptr;          //! second daughter of that mode
   GENPDTZBoson  *fZBosonPtr;     // Z entry, for the Z width (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[4];   // helicities of the four fermions, in slot order
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[4];          // final-state momenta in slot order
   Double_t       fM[4];          // their masses
   Double_t       fQ2WW;          // s
   Double_t       fCosTheta;      // cos(theta) of the W- in the WW frame
   Double_t       fPhi;           // phi of the W- in the WW frame
   Double_t       fQ2Wm;          // q^2 of the W-
   Double_t       fCosThetaWmF;   // cos(theta) of slot 0 in the W- frame
   Double_t       fPhiWmF;        // phi of slot 0 in the W- frame
   Double_t       fQ2Wp;          // q^2 of the W+
   Double_t       fCosThetaWpF;   // cos(theta) of slot 2 in the W+ frame
   Double_t       fPhiWpF;        // phi of slot 2 in the W+ frame
   Bool_t         fNoDecay;       // both W bosons external
   hel::TripleGaugeCouplings fPhotonCouplings; // of the W-W-photon vertex
   hel::TripleGaugeCouplings fZCouplings;      // of the W-W-Z vertex

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm; //! e- by helicity
   EventCache<hel::Fermion, 2> fEp; //! e+ by helicity
   EventCache<hel::Vector, 4>  fWm; //! W- current by its daughters' helicities
   EventCache<hel::Vector, 4>  fWp; //! W+ current by its daughters' helicities

   ClassDefOverride(LCMEWW, 4) // Matrix Element for e+e- -> WW process
};

// The photon and Z propagators of the annihilating beams em, ep (of either
// helicity).
template <typename R>
hel::detail::PhotonZPropagators<R> LCMEWW::SChannel(const hel::FermionT<R> &em, const hel::FermionT<R> &ep) const
{
   const Double_t qe = -1.;
   const Double_t gae = -qe * Ge();
   const ChiralCouplings gze = ElectronZCouplings();
   return hel::detail::PhotonZPropagators<R>(ep.p - em.p, gae, gae, gze.fL, gze.fR, MassZ(), fZBosonPtr->GetWidth());
}

// The neutrino between the electron em (of either helicity) and the W- wm.
template <typename R>
hel::detail::OffShellLine<R> LCMEWW::TChannel(const hel::FermionT<R> &em, const hel::VectorT<R> &wm)
{
   return hel::detail::OffShellLine<R>(em.p, wm.p, em.incoming, 0., 0.);
}

// s-channel photon and Z (propagators a) into the WWV vertex, plus t-channel
// neutrino exchange (the neutrino's momentum factors t).
template <typename R>
hel::ComplexOf<R> LCMEWW::Diagrams(const hel::FermionT<R> &em, const hel::FermionT<R> &ep,
                                   const hel::detail::PhotonZPropagators<R> &a,
                                   const hel::detail::TripleGaugeLegs<R> &w, const hel::detail::OffShellLine<R> &t) const
{
   const Double_t gwwv = Gw();
   hel::VectorT<R> w3 = hel::PhotonZCurrent(a, em, ep);
   hel::ComplexOf<R> amps = hel::VertexVVV(w, w3, gwwv);
   return amps + NeutrinoExchange(em, ep, w.wm, w.wp, t);
}

// The t-channel neutrino between the e- em and the W- wm, and the e+ ep and
// the W+ wp (the neutrino's momentum factors t).
template <typename R>
hel::ComplexOf<R> LCMEWW::NeutrinoExchange(const hel::FermionT<R> &em, const hel::FermionT<R> &ep,
                                           const hel::VectorT<R> &wm, const hel::VectorT<R> &wp,
                                           const hel::detail::OffShellLine<R> &t) const
{
   const ChiralCouplings gw = WCouplings();
   hel::FermionT<R> ne = hel::OffShellFermion(t, em, wm, gw.fL, gw.fR, 0.);
   return hel::VertexFFV(ne, ep, wp, gw.fL, gw.fR);
}

// SumOverHelicities(kAnnihilation, kPerCombination, {}): the final
// fermions are left-handed, the antifermions right-handed (SetHelicities).
template <typename R>
R LCMEWW::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> wm = p[0] + p[1], wp = p[2] + p[3];
   const R q2m = wm.Mag2(), q2p = wp.Mag2(), s = (wm + wp).Mag2();
   const R m[4] = {SignedMass(p[0]), SignedMass(p[1]), SignedMass(p[2]), SignedMass(p[3])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betam = PairVelocity(m, q2m), betap = PairVelocity(m + 2, q2p);
   const R betaw = VelocityFactor(q2m / s, q2p / s);
   const auto inside = ((betam > R(0.)) & (betap > R(0.))) & (betaw > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(3);
   const R dphase = kFact * betaw * betam * betap, fx = FluxFactor(1., s, BeamVelocity(s));
   const Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();
   const Double_t vmvp = MixingFactor(fWmDecayMode, f1Ptr, f2Ptr) * MixingFactor(fWpDecayMode, f3Ptr, f4Ptr);
   const Double_t mix = vmvp * vmvp;

   const ChiralCouplings gw = WCouplings();
   const Double_t gamw = fWmBosonPtr->GetWidth();
   hel::FermionT<R> em[2], ep[2]; // by helicity slot
   BeamSpinors(k, em, ep);
   const hel::VectorT<R> wmf = PairCurrent(OutgoingAntiFermion(p[0], m[0], +1), OutgoingFermion(p[1], m[1], -1), gw,
                                           MassW(), gamw);
   const hel::VectorT<R> wpf = PairCurrent(OutgoingAntiFermion(p[3], m[3], +1), OutgoingFermion(p[2], m[2], -1), gw,
                                           MassW(), gamw);
   const hel::detail::TripleGaugeLegs<R> legs(wmf, wpf);
   const hel::detail::PhotonZPropagators<R> schannel = SChannel(em[0], ep[0]);
   const hel::detail::OffShellLine<R> tchannel = TChannel(em[0], wmf);
   R sigma(0.);
   for (Int_t b = -1; b <= 1; b += 2) {
      Int_t hel[2];
      OppositeHelicities(b, hel);
      auto amp2 = [&] {
         return Modulus2(Diagrams(em[FermionSlot(hel[0])], ep[FermionSlot(hel[1])], schannel, legs, tchannel));
      };
      R value(0.);
      if (fMEType == 1)
         value = InsideCrossSection(inside, fx, [&] { return amp2() * color * mix; }, dphase);
      else if (fMEType == 2)
         value = amp2();
      sigma = sigma + value * (ElectronWeight(hel[0]) * PositronWeight(hel[1]));
   }
   return sigma;
}

} // namespace lcme

#endif
