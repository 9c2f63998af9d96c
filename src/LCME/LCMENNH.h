#ifndef MIRELTA_LCMENNH_H
#define MIRELTA_LCMENNH_H
//*************************************************************************
//* lcme::LCMENNH
//*   e+e- -> nu_e nubar_e H by W fusion: the electron and the positron each
//*   emit a W, and the two W bosons fuse into the Higgs. Final-state slots:
//*   0 neutrino, 1 antineutrino, 2 Higgs. Optionally (SetDiagrams) with
//*   Higgs-strahlung, e+e- -> Z* -> Z H with Z -> nu_e nubar_e, added
//*   coherently: the complete nu_e nubar_e H final state. Optionally
//*   (SetNeutrinoFlavours(3)) summed over the three neutrino flavours:
//*   nu_mu and nu_tau come from the Higgs-strahlung alone and add
//*   incoherently, so that with both diagrams the sum is the physical
//*   sigma(e+e- -> nu nubar H).
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMENNH : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMENNH)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMENNH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 3; }
   // vHel[0] electron, vHel[1] neutrino helicity; with three flavours,
   // vHel[2] the neutrino's generation (1 nu_e, 2 nu_mu, 3 nu_tau).
   Int_t GetNumberOfHelicities() const override { return fFlavours == 3 ? 3 : 2; }

   MIRELTA_LCME_HIGGS_SETTERS
   // The general W-W-H vertex of the W fusion, in the form of the general
   // Z-Z-H vertex of ZH and EEH: couplings (a1 gW mW, a2/v, a3/v); (1, 0, 0)
   // is the Standard Model, to the bit.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3) { SetHiggsVertex(a1, a2, a3, iAnomalous, fA1, fA2, fA3); }

   // The diagrams evaluated, an or of these (default kWFusion).
   enum EDiagrams {
      kWFusion = 1,        // e- -> nu_e W, e+ -> nubar_e W, W W -> H
      kHiggsStrahlung = 2, // e+e- -> Z* -> Z H, Z -> nu_e nubar_e
      kComplete = kWFusion | kHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }
   // The neutrino flavours summed over: 1 (nu_e, the default) or 3; any
   // other number is reported and changes nothing.
   void  SetNeutrinoFlavours(Int_t n);
   Int_t GetNeutrinoFlavours() const { return fFlavours; }

   // The polarised |M|^2 of GetMatrixElement2() from the final-state momenta
   // p[0..2] (slot order), on lanes R: one event (Double_t) or a pack of
   // events, with the one-event operations in the same order in every lane.
   // For the batch evaluation: the Higgs line shape is off and no helicity
   // terms are recorded. The W-W-H vertex is chosen once for the whole sum.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OnHiggsVertex(iAnomalous, [&](auto general) { return HelicitySum<general>(p); });
   }

   Double_t GetQ2NNH() const { return Derived(fQ2NNH); }
   MIRELTA_LCME_FRAME_GETTERS(Q2NN, CosTheta, Phi)
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   Complex_t AmpEEtoNNH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &hs);
   Complex_t HiggsStrahlung(const hel::Scalar &hs);
   template <Bool_t General>
   Double_t  UncheckedSum(const hel::Momentum *p) const; // HelicitySum<General>(p), with plain complex products
   // SumOnLanes with the Standard Model's W-W-H vertex or (General) the
   // general one.
   template <Bool_t General, typename R>
   R HelicitySum(const hel::MomentumT<R> *p) const;
   // W fusion: the W of the electron line (w1) and of the positron line (w2)
   // meet at the Higgs.
   template <Bool_t General, typename R>
   hel::ComplexOf<R> WFusion(const hel::VectorT<R> &w1, const hel::VectorT<R> &w2, const hel::ScalarT<R> &hs) const
   {
      return WWHVertex<General>(w1, w2, hs, fWBosonPtr->GetMass(), fA1, fA2, fA3);
   }
   // Higgs-strahlung from the s-channel Z zs, the Z zf going into the
   // neutrino pair.
   template <typename R>
   hel::ComplexOf<R> ZHDiagram(const hel::VectorT<R> &zs, const hel::VectorT<R> &zf, const hel::ScalarT<R> &hs) const
   {
      return ZZHVertex<kFALSE>(zs, zf, hs, fZBosonPtr->GetMass(), 1., 0., 0.);
   }
   // The amplitude of the chosen diagrams; the two pair the four external
   // fermions differently (e- with nu_e and e+ with nubar_e, or e- with e+
   // and nu_e with nubar_e): an odd permutation, hence the relative minus
   // sign. wfusion() and strahlung() give each diagram.
   template <typename R, typename F, typename S>
   hel::ComplexOf<R> Diagrams(F &&wfusion, S &&strahlung) const
   {
      if (fDiagrams == kHiggsStrahlung) return -strahlung();
      if (fDiagrams == kWFusion) return wfusion();
      return wfusion() - strahlung();
   }
   // The same for a neutrino of another flavour than nu_e: the
   // Higgs-strahlung alone, if it is among the diagrams.
   template <typename R, typename S>
   hel::ComplexOf<R> OtherFlavour(S &&strahlung) const
   {
      if (fDiagrams & kHiggsStrahlung) return -strahlung();
      return hel::ComplexOf<R>(0.);
   }

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fWBosonPtr, "the W entry");
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzN1;       // neutrino
   TLorentzVector fLortzN2;       // antineutrino
   TLorentzVector fLortzH;        // Higgs
   GENPDTWBoson  *fWBosonPtr;     // W entry, for the W mass and width (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[3];   // helicities of Higgs (0), neutrino, antineutrino
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[3];          // Higgs, neutrino, antineutrino momenta
   Double_t       fM[3];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2NNH;         // s
   Double_t       fQ2NN;          // q^2 of the neutrino pair
   Double_t       fCosTheta;      // cos(theta) of the neutrino pair in the final-state frame
   Double_t       fPhi;           // phi of the neutrino pair
   Double_t       fCosThetaF;     // cos(theta) of the neutrino in the pair frame
   Double_t       fPhiF;          // phi of the neutrino in the pair frame
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)
   GENPDTZBoson  *fZBosonPtr;     // Z entry, for the Higgs-strahlung diagram (owned)
   Int_t          fFlavours;      // neutrino flavours summed over: 1 or 3
   Int_t          fGeneration;    //! the neutrino generation of the helicity term being evaluated
   Bool_t         iAnomalous;     // general W-W-H vertex
   Double_t       fA1;            // metric coupling of the general vertex, in units of gW mW
   Double_t       fA2;            // momentum-dependent coupling, in units of 1/v
   Double_t       fA3;            // parity-odd coupling, in units of 1/v

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm; //! e- by helicity
   EventCache<hel::Fermion, 2> fEp; //! e+ by helicity
   EventCache<hel::Vector, 4>  fW1; //! W of the electron line by (e-, nu) helicities
   EventCache<hel::Vector, 4>  fW2; //! W of the positron line by (nubar, e+) helicities
   EventCache<hel::Vector, 4>  fZs; //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4>  fZf; //! Z of the neutrino pair by (nu, nubar) helicities

   ClassDefOverride(LCMENNH, 5) // Matrix Element for e+e- -> NNH process
};

template <Bool_t General, typename R>
R LCMENNH::HelicitySum(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> &pn = p[0], &pnb = p[1], &ph = p[2];
   const hel::MomentumT<R> nn = pn + pnb;
   const R q2nn = nn.Mag2(), s = (nn + ph).Mag2();
   const R mh = SignedMass(ph);
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const Double_t betaf = 1.;
   const R betax = VelocityFactor(mh * mh / s, q2nn / s);
   static const Double_t kFact = PhaseSpaceFactor(2);
   const R dphase = kFact * betax * betaf, fx = FluxFactor(1., s, BeamVelocity(s));
   const auto inside = betax > R(0.);

   const hel::ScalarT<R> hs = OutgoingScalar(ph);
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass(), gamw = fWBosonPtr->GetWidth();
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   auto strahlung = [&](const hel::FermionT<R> &e, const hel::FermionT<R> &eb, const hel::FermionT<R> &nu,
                        const hel::FermionT<R> &nub) {
      return ZHDiagram(PairCurrent(e, eb, ElectronZCouplings(), mz, gamz),
                       PairCurrent(nub, nu, ZCouplings(0., 0.5), mz, gamz), hs);
   };
   auto sigma = [&](const hel::ComplexOf<R> &amp) {
      return InsideCrossSection(inside, fx, [&] { return Modulus2(amp); }, dphase);
   };
   auto term = [&](const hel::FermionT<R> &e, const hel::FermionT<R> &eb, const hel::FermionT<R> &nu,
                   const hel::FermionT<R> &nub) {
      return sigma(Diagrams<R>(
         [&] { return WFusion<General>(PairCurrent(e, nu, gw, mw, gamw), PairCurrent(nub, eb, gw, mw, gamw), hs); },
         [&] { return strahlung(e, eb, nu, nub); }));
   };
   if (fFlavours != 3) return SumWithNeutrinoPair(k, pn, pnb, term);
   // nu_mu and nu_tau: the same Higgs-strahlung amplitude, added after nu_e
   // in the order of the term-by-term sum.
   return SumWithNeutrinoPair(k, pn, pnb,
                              [&](const hel::FermionT<R> &e, const hel::FermionT<R> &eb, const hel::FermionT<R> &nu,
                                  const hel::FermionT<R> &nub) {
                                 const R other = sigma(OtherFlavour<R>([&] { return strahlung(e, eb, nu, nub); }));
                                 return (term(e, eb, nu, nub) + other) + other;
                              });
}

} // namespace lcme

#endif
