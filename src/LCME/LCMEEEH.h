#ifndef MIRELTA_LCMEEEH_H
#define MIRELTA_LCMEEEH_H
//*************************************************************************
//* lcme::LCMEEEH
//*   e+e- -> e+e- H by Z fusion: each beam lepton emits a t-channel Z and
//*   the two fuse into the Higgs, through the Standard Model Z-Z-H vertex or
//*   a general one (SetAnomalous). Final-state slots: 0 electron,
//*   1 positron, 2 Higgs. Helicities are given as lepton-pair indices:
//*   -2 (-,-), -1 (-,+), 1 (+,-), 2 (+,+) for (e-, e+). Optionally
//*   (SetDiagrams) with Higgs-strahlung, e+e- -> Z* -> Z H with Z -> e+e-,
//*   added coherently: the complete e+e-H final state.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEEEH : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEEEH)
   LCMEEEH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 3; }
   Int_t GetNumberOfHelicities() const override { return 2; }

   MIRELTA_LCME_HIGGS_SETTERS
   // The general vertex with couplings (a1 gZ mZ, a2/v, a3/v); (1, 0, 0) is
   // the Standard Model.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3)
   {
      iAnomalous = kTRUE;
      fA1 = a1;
      fA2 = a2;
      fA3 = a3;
      NewEvent(); // the vertices of the event's wave functions change
   }
   // Back to the Standard Model vertex, to the bit (the general vertex of
   // SetAnomalous(1, 0, 0) has the same value, to rounding).
   void     SetStandardVertex()
   {
      iAnomalous = kFALSE;
      fA1 = 1.;
      fA2 = 0.;
      fA3 = 0.;
      NewEvent();
   }

   // The diagrams evaluated, an or of these (default kZFusion).
   enum EDiagrams {
      kZFusion = 1,        // e- -> e- Z, e+ -> e+ Z, Z Z -> H
      kHiggsStrahlung = 2, // e+e- -> Z* -> Z H, Z -> e+e-
      kComplete = kZFusion | kHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   // The whole polarised sum of the event of final-state momenta p (slot
   // order; one event, or a pack of them), every wave function computed
   // once: for the batch evaluation, with the Higgs line shape off and no
   // helicity terms recorded. The Z-Z-H vertex is chosen once for the
   // whole sum.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OnHiggsVertex(iAnomalous, [&](auto general) { return HelicitySum<general>(p); });
   }

   Double_t GetQ2EEH() const { return Derived(fQ2EEH); }
   MIRELTA_LCME_FRAME_GETTERS(Q2EE, CosTheta, Phi)
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the description and the state, for subclasses that replace the amplitude
   MIRELTA_LCME_DESCRIBED_MEMBERS;
   void      Initialize() override;

   //--- the description: momenta (e-, e+, H)
   HelicityLayout Helicities() const { return Layout(kAllBeamPairs, kPerCombination, {kLeptonPairAxis}); }
   Int_t EventMomenta(hel::Momentum *p) const
   {
      p[0] = Plain(fLortzE1);
      p[1] = Plain(fLortzE2);
      p[2] = Plain(fLortzH);
      return 3;
   }
   Bool_t    GeneralHiggsVertex() const { return iAnomalous; }
   Bool_t    HasLineShape() const { return fPropagator; }
   Complex_t LineShaped(const Complex_t &amp, const hel::Momentum *p)
   {
      const Double_t mh = SignedMass(p[2]);
      return amp * GetHiggsPropagator(mh * mh);
   }
   Bool_t Unchecked(const hel::Momentum *p, Int_t n, Double_t &value) const
   {
      const auto sum = [&](auto general) { return UncheckedSum<general>(p); };
      return ExactUnchecked(p, n, {}, iAnomalous, {fA1, fA2, fA3}, sum, value);
   }
   // The diagrams chosen, from the Z currents of the electron line (z1), the
   // positron line (z2), the beams (zs) and the final pair (zf): Z fusion,
   // and Higgs-strahlung with the relative minus sign of the odd
   // permutation of the four leptons. General: the general Z-Z-H vertex.
   template <Bool_t General, typename R>
   hel::ComplexOf<R> Diagrams(const hel::VectorT<R> &z1, const hel::VectorT<R> &z2, const hel::VectorT<R> &zs,
                              const hel::VectorT<R> &zf, const hel::ScalarT<R> &hs) const;
   template <Bool_t General, typename R>
   hel::ComplexOf<R> ZZH(const hel::VectorT<R> &a, const hel::VectorT<R> &b, const hel::ScalarT<R> &hs) const
   {
      return ZZHVertex<General>(a, b, hs, fZBosonPtr->GetMass(), fA1, fA2, fA3);
   }
   // SumOnLanes with the Standard Model's Z-Z-H vertex or (General) the
   // general one.
   template <Bool_t General, typename R>
   R HelicitySum(const hel::MomentumT<R> *p) const
   {
      return OwnSum<General>(*this, p);
   }
   template <Bool_t General>
   Double_t  UncheckedSum(const hel::Momentum *p) const; // HelicitySum<General>(p), with plain complex products

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzE1;       // final electron
   TLorentzVector fLortzE2;       // final positron
   TLorentzVector fLortzH;        // Higgs
   GENPDTZBoson  *fZBosonPtr;     // Z entry (owned)
   Int_t          fHelInitial[2]; // helicities of beam e-, e+
   Int_t          fHelFinal[3];   // helicities of Higgs (0), final e-, final e+
   ANL4DVector    fK[2];          // beam momenta
   ANL4DVector    fP[3];          // Higgs, electron, positron momenta
   Double_t       fM[3];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2EEH;         // s
   Double_t       fQ2EE;          // q^2 of the final e+e- pair
   Double_t       fCosTheta;      // cos(theta) of the pair in the final-state frame
   Double_t       fPhi;           // phi of the pair
   Double_t       fCosThetaF;     // cos(theta) of the electron in the pair frame
   Double_t       fPhiF;          // phi of the electron in the pair frame
   Bool_t         iAnomalous;     // general Z-Z-H vertex
   Double_t       fA1;            // metric coupling of the general vertex, in units of gZ mZ
   Double_t       fA2;            // momentum-dependent coupling, in units of 1/v
   Double_t       fA3;            // parity-odd coupling, in units of 1/v
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)

   ClassDefOverride(LCMEEEH, 3) // Matrix Element for e+e- -> EEH process
};

template <Bool_t General, typename R>
hel::ComplexOf<R> LCMEEEH::Diagrams(const hel::VectorT<R> &z1, const hel::VectorT<R> &z2, const hel::VectorT<R> &zs,
                                    const hel::VectorT<R> &zf, const hel::ScalarT<R> &hs) const
{
   if (fDiagrams == kHiggsStrahlung) return -ZZH<General>(zs, zf, hs);
   if (fDiagrams == kZFusion) return ZZH<General>(z1, z2, hs);
   return ZZH<General>(z1, z2, hs) - ZZH<General>(zs, zf, hs);
}

template <typename R>
LCMEBase::TermFactors<R> LCMEEEH::Factors(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> ee = p[0] + p[1];
   const R q2ee = ee.Mag2(), s = (ee + p[2]).Mag2(), mh = SignedMass(p[2]);
   const R betaf = VelocityFactor(kM_e * kM_e / q2ee, kM_e * kM_e / q2ee);
   const R betax = VelocityFactor(mh * mh / s, q2ee / s);
   const typename hel::Lanes<R>::Mask inside((betaf > R(0.)) & (betax > R(0.)));
   static const Double_t kFact = PhaseSpaceFactor(2);
   return {inside, FluxFactor(1., s, BeamVelocity(s)), 1., kFact * betax * betaf};
}

// Every beam pair with every final pair, from the Z currents of every pair
// of leptons.
template <Bool_t General, typename R, typename Visit>
void LCMEEEH::Amplitudes(const hel::MomentumT<R> *p, Visit &&visit) const
{
   const R s = ((p[0] + p[1]) + p[2]).Mag2();
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const ChiralCouplings gze = ElectronZCouplings();
   const hel::ScalarT<R> hs = OutgoingScalar(p[2]);
   hel::FermionT<R> em[2], ep[2], e[2], eb[2]; // by helicity slot
   BeamSpinors(k, em, ep);
   OutgoingFermions(p[0], R(kM_e), e);
   OutgoingAntiFermions(p[1], R(kM_e), eb);
   hel::VectorT<R> z1[2][2], z2[2][2], zs[2][2], zf[2][2];
   for (Int_t a = 0; a < 2; ++a)
      for (Int_t b = 0; b < 2; ++b) {
         z1[a][b] = PairCurrent(em[a], e[b], gze, mz, gamz);  // (e- in, e- out)
         z2[a][b] = PairCurrent(eb[a], ep[b], gze, mz, gamz); // (e+ out, e+ in)
         if (fDiagrams & kHiggsStrahlung) {
            zs[a][b] = PairCurrent(em[a], ep[b], gze, mz, gamz); // (e-, e+) beams
            zf[a][b] = PairCurrent(eb[b], e[a], gze, mz, gamz);  // (e-, e+) final
         }
      }
   for (Int_t beams : kLeptonPairAxis.fValue) {
      Int_t hb[2];
      LeptonPairHelicities(beams, hb);
      const Int_t be = FermionSlot(hb[0]), bp = FermionSlot(hb[1]);
      for (Int_t pair : kLeptonPairAxis.fValue) {
         Int_t hf[2];
         LeptonPairHelicities(pair, hf);
         const Int_t fe = FermionSlot(hf[0]), fp = FermionSlot(hf[1]);
         const Int_t vHel[2] = {beams, pair};
         visit(vHel, Diagrams<General>(z1[be][fe], z2[fp][bp], zs[be][bp], zf[fe][fp], hs));
      }
   }
}

} // namespace lcme

#endif
