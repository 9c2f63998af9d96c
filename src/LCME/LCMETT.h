#ifndef MIRELTA_LCMETT_H
#define MIRELTA_LCMETT_H
//*************************************************************************
//* lcme::LCMETT
//*   e+e- -> t tbar by the s-channel photon and Z, with t -> b W+ and
//*   tbar -> bbar W- and both W bosons decaying. The tops and the W bosons
//*   are off-shell lines with their widths in the propagators, so the spin
//*   correlations between production and decay are complete. The top width
//*   is the parameter set's (tree-level t -> b W unless given); the t-b-W
//*   vertex carries |V_tb|, as that width does. No QCD corrections.
//*   Final-state slots, for W decay modes with daughters (d1, d2) in the W+
//*   table:
//*     0 b,    1 d1 of the W+ mode,      2 anti-d2 of the W+ mode (nu, l+),
//*     3 bbar, 4 anti-d1 of the W- mode, 5 d2 of the W- mode      (nubar, l-).
//*   With SetNoDecay(kTRUE) the tops are external and on shell, each summed
//*   over its two helicities: slots 0 t, 1 tbar; variables cos(theta), phi.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMETT : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMETT)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMETT(const char *name, const char *title, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 2 : 6; }
   // vHel[0] the electron; vHel[1] and vHel[2] the helicities of the b and
   // the bbar, or undecayed those of the t and the tbar. The W daughters
   // are left-handed fermions and right-handed antifermions.
   Int_t GetNumberOfHelicities() const override { return 3; }

   // Decay channels of the W+ (of the top) and the W- (of the antitop), 1 to
   // 9 in the order of the W table.
   void SetWDecayMode(Int_t iDecayModeWp, Int_t iDecayModeWm);
   // The tops undecayed (external, on shell, of the momenta in slots 0 and
   // 1), or decaying in the chosen W channels (the default).
   void   SetNoDecay(Bool_t noDecay);
   Bool_t GetNoDecay() const { return fNoDecay; }
   // The whole polarised sum of the event of final-state momenta p (one
   // event, or a pack of them), every wave function computed once: for the
   // batch evaluation, with the W channels chosen, the tops decaying and no
   // helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;

   Double_t GetTopMass() const { return fParameters.MT(); }
   Double_t GetTopWidth() const { return fParameters.WidthT(); }

   Double_t GetQ2TT() const { return Derived(fQ2TT); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); } // of the t in the t tbar frame
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetQ2T() const { return Derived(fQ2T); }
   Double_t GetCosThetaTB() const { return Derived(fCosThetaTB); } // of the b in the t frame
   Double_t GetPhiTB() const { return Derived(fPhiTB); }
   Double_t GetQ2Wp() const { return Derived(fQ2Wp); }
   Double_t GetCosThetaWpF() const { return Derived(fCosThetaWpF); } // of slot 1 in the W+ frame
   Double_t GetPhiWpF() const { return Derived(fPhiWpF); }
   Double_t GetQ2Tb() const { return Derived(fQ2Tb); }
   Double_t GetCosThetaTbB() const { return Derived(fCosThetaTbB); } // of the bbar in the tbar frame
   Double_t GetPhiTbB() const { return Derived(fPhiTbB); }
   Double_t GetQ2Wm() const { return Derived(fQ2Wm); }
   Double_t GetCosThetaWmF() const { return Derived(fCosThetaWmF); } // of slot 4 in the W- frame
   Double_t GetPhiWmF() const { return Derived(fPhiWmF); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   static const Double_t kTopCharge;
   static const Double_t kTopIsospin;
   void      AfterReading() override;
   // the W+ channel, for choosing or rebuilding
   DecayChoice WpChoice(Int_t mode) { return {fWpBosonPtr, mode, "W+", "set W+ decay mode to be ", fWpDecayMode, fWpModePtr, f1Ptr, f2Ptr}; }
   // the W- channel, for choosing or rebuilding
   DecayChoice WmChoice(Int_t mode) { return {fWmBosonPtr, mode, "W-", "set W- decay mode to be ", fWmDecayMode, fWmModePtr, f3Ptr, f4Ptr}; }
   static const Double_t kQuarkColors; // the top pair's colour factor, with no QCD correction
   // The colour factor of the W decays, with their quark mixing.
   Double_t  DecayColor() const;
   // The velocity factors of t -> b W+, W+ -> slots 1 2 and the same of the
   // tbar, for the masses m of the slots and the q^2 of the t, W+, tbar, W-.
   template <typename R>
   static R DecayVelocities(const R *m, R q2t, R q2wp, R q2tb, R q2wm)
   {
      const R bt = VelocityFactor(m[0] * m[0] / q2t, q2wp / q2t), bwp = PairVelocity(m + 1, q2wp);
      const R btb = VelocityFactor(m[3] * m[3] / q2tb, q2wm / q2tb), bwm = PairVelocity(m + 4, q2wm);
      return ((bt * bwp) * btb) * bwm;
   }
   // The off-shell top after the b (barred spinor) meets the W+, and the
   // off-shell antitop after the bbar (column spinor) meets the W-.
   template <typename R>
   hel::FermionT<R> TopLine(const hel::FermionT<R> &b, const hel::VectorT<R> &w) const
   {
      const Double_t gtbw = WCouplings().fL * kVkm[2][2];
      return hel::OffShellFermion(b, w, gtbw, 0., fParameters.MT(), fParameters.WidthT());
   }
   // The W decaying into the antifermion af and the fermion f, left-handed.
   template <typename R>
   hel::VectorT<R> WCurrent(const hel::MomentumT<R> &pf, R mf, const hel::MomentumT<R> &paf, R maf) const
   {
      return PairCurrent(OutgoingAntiFermion(paf, maf, +1), OutgoingFermion(pf, mf, -1), WCouplings(), MassW(),
                         fWpBosonPtr->GetWidth());
   }
   // The beams' photon and Z (of either helicity) closed by the top pair.
   template <typename R>
   hel::ComplexOf<R> Annihilation(const PhotonZCurrents<R> &beams, const hel::FermionT<R> &tb,
                                  const hel::FermionT<R> &t) const
   {
      return ClosePhotonAndZ(beams, tb, t, kTopCharge, ZCouplings(kTopCharge, kTopIsospin));
   }
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fWpBosonPtr, "the W+ entry");
      f(fWmBosonPtr, "the W- entry");
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzT;        // t
   TLorentzVector fLortzTb;       // tbar
   TLorentzVector fLortzWp;       // W+
   TLorentzVector fLortzWm;       // W-
   TLorentzVector fLortzB;        // slot 0
   TLorentzVector fLortzWpf1;     // slot 1
   TLorentzVector fLortzWpf2;     // slot 2
   TLorentzVector fLortzBb;       // slot 3
   TLorentzVector fLortzWmf1;     // slot 4
   TLorentzVector fLortzWmf2;     // slot 5
   Int_t          fWpDecayMode;   // chosen W+ decay mode
   Int_t          fWmDecayMode;   // chosen W- decay mode
   GENPDTWBoson  *fWpBosonPtr;    // W entry for the W+ (owned)
   GENDecayMode  *fWpModePtr;     //! its chosen mode
   GENPDTEntry   *f1Ptr;          //! first daughter of that mode
   GENPDTEntry   *f2Ptr;          //! second daughter of that mode
   GENPDTWBoson  *fWmBosonPtr;    // W entry for the W- (owned)
   GENDecayMode  *fWmModePtr;     //! its chosen mode
   GENPDTEntry   *f3Ptr;          //! first daughter of that mode
   GENPDTEntry   *f4Ptr;          //! second daughter of that mode
   GENPDTZBoson  *fZBosonPtr;     // Z entry of the s channel (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[6];   // helicities in slot order
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[6];          // final-state momenta in slot order
   Double_t       fM[6];          // their masses
   Double_t       fQ2TT;          // s
   Double_t       fCosTheta;      // cos(theta) of the t in the t tbar frame
   Double_t       fPhi;           // phi of the t in the t tbar frame
   Double_t       fQ2T;           // q^2 of the t
   Double_t       fCosThetaTB;    // cos(theta) of the b in the t frame
   Double_t       fPhiTB;         // phi of the b in the t frame
   Double_t       fQ2Wp;          // q^2 of the W+
   Double_t       fCosThetaWpF;   // cos(theta) of slot 1 in the W+ frame
   Double_t       fPhiWpF;        // phi of slot 1 in the W+ frame
   Double_t       fQ2Tb;          // q^2 of the tbar
   Double_t       fCosThetaTbB;   // cos(theta) of the bbar in the tbar frame
   Double_t       fPhiTbB;        // phi of the bbar in the tbar frame
   Double_t       fQ2Wm;          // q^2 of the W-
   Double_t       fCosThetaWmF;   // cos(theta) of slot 4 in the W- frame
   Double_t       fPhiWmF;        // phi of slot 4 in the W- frame
   Bool_t         fNoDecay;       // the tops external

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm; //! e- by helicity
   EventCache<hel::Fermion, 2> fEp; //! e+ by helicity
   EventCache<hel::Vector, 1>  fWp; //! W+ current
   EventCache<hel::Vector, 1>  fWm; //! W- current
   EventCache<hel::Fermion, 2> fT;  //! t line (or external t) by the b's (t's) helicity
   EventCache<hel::Fermion, 2> fTb; //! tbar line (or external tbar) by the bbar's (tbar's) helicity

   ClassDefOverride(LCMETT, 1) // Matrix Element for e+e- -> t tbar process
};

// SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis,
// kFermionAxis}): the b and bbar helicities of each beam combination.
template <typename R>
R LCMETT::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> wp = p[1] + p[2], wm = p[4] + p[5], t = p[0] + wp, tb = p[3] + wm;
   const R s = (t + tb).Mag2(), q2t = t.Mag2(), q2tb = tb.Mag2();
   R m[6];
   for (Int_t i = 0; i < 6; ++i) m[i] = SignedMass(p[i]);
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betat = VelocityFactor(q2t / s, q2tb / s), decays = DecayVelocities(m, q2t, wp.Mag2(), q2tb, wm.Mag2());
   const auto inside = (betat > R(0.)) & (decays > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(5);
   const R dphase = kFact * betat * decays, fx = FluxFactor(1., s, BeamVelocity(s));
   const Double_t color = kQuarkColors * DecayColor();

   const hel::VectorT<R> wpc = WCurrent(p[1], m[1], p[2], m[2]), wmc = WCurrent(p[5], m[5], p[4], m[4]);
   hel::FermionT<R> b[2], bb[2], top[2], antitop[2]; // by helicity slot
   OutgoingFermions(p[0], m[0], b);
   OutgoingAntiFermions(p[3], m[3], bb);
   for (Int_t i = 0; i < 2; ++i) {
      top[i] = TopLine(b[i], wpc);
      antitop[i] = TopLine(bb[i], wmc);
   }
   return SumGroupedByBeams(k, [&](const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const PhotonZCurrents<R> beams = BeamCurrents(em, ep, fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
      R group(0.);
      for (Int_t i = 0; i < 2; ++i)
         for (Int_t j = 0; j < 2; ++j) {
            const R amp2 = Modulus2(Annihilation(beams, antitop[j], top[i]));
            const R value = TermValue(inside, fx, amp2, color, dphase);
            group = group + value;
         }
      return group;
   });
}

} // namespace lcme

#endif
