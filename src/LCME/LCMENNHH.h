#ifndef MIRELTA_LCMENNHH_H
#define MIRELTA_LCMENNHH_H
//*************************************************************************
//* lcme::LCMENNHH
//*   e+e- -> nu_e nubar_e H H by W fusion: the triple-Higgs diagram, the
//*   WWHH contact term and W exchange between the two Higgs emissions.
//*   Final-state slots: 0 neutrino, 1 antineutrino, 2 and 3 the Higgs bosons.
//*   Optionally (SetDiagrams) with double Higgs-strahlung, e+e- -> Z H H
//*   with Z -> nu_e nubar_e, added coherently.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMENNHH : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMENNHH)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMENNHH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 4; }

   // The polarised |M|^2 of GetMatrixElement2() from the final-state momenta
   // p[0..3] (slot order), on lanes R: one event (Double_t) or a pack of
   // events, with the one-event operations in the same order in every lane.
   // For the batch evaluation: the Higgs line shapes are off and no
   // helicity terms are recorded. The W-W-H vertex is chosen once for the
   // whole sum.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OnHiggsVertex(iAnomalous, [&](auto general) { return HelicitySum<general>(p); });
   }
   Int_t GetNumberOfHelicities() const override { return 2; }

   // The Higgs mass of the triple coupling and of the internal Higgs line.
   MIRELTA_LCME_HIGGS_SETTERS
   // The general W-W-H vertex at every W-W-H vertex of the W fusion (the
   // triple-Higgs diagram and both vertices of the W exchange), as in
   // LCMENNH: couplings (a1 gW mW, a2/v, a3/v); (1, 0, 0) is the Standard
   // Model, to the bit. The W W H H contact term is the Standard Model's.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3) { SetHiggsVertex(a1, a2, a3, iAnomalous, fA1, fA2, fA3); }

   // The diagrams evaluated, an or of these (default kWFusion).
   enum EDiagrams {
      kWFusion = 1,              // W fusion into H H
      kDoubleHiggsStrahlung = 2, // e+e- -> Z H H, Z -> nu_e nubar_e
      kComplete = kWFusion | kDoubleHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   Double_t GetQ2NNHH() const { return Derived(fQ2NNHH); }
   Double_t GetQ2NN() const { return Derived(fQ2NN); }
   MIRELTA_LCME_FRAME_GETTERS(Q2HH, CosTheta, Phi)
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }
   Double_t GetCosThetaH() const { return Derived(fCosThetaH); }
   Double_t GetPhiH() const { return Derived(fPhiH); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      ApplyParameters() override;
   Complex_t AmpEEtoNNHH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &h1, const hel::Scalar &h2,
                         Int_t slot1);
   Complex_t DoubleHiggsStrahlung(const hel::Scalar &h1, const hel::Scalar &h2);
   template <Bool_t General>
   Double_t  UncheckedSum(const hel::Momentum *p) const; // HelicitySum<General>(p), with plain complex products
   // SumOnLanes with the Standard Model's W-W-H vertex or (General) the
   // general one.
   template <Bool_t General, typename R>
   R HelicitySum(const hel::MomentumT<R> *p) const;
   // W fusion into the Higgs pair: the triple-Higgs diagram, the W W H H
   // contact term and W exchange between the two emissions in both orders;
   // w1h1 and w1h2 are the electron line's W after emitting h1 or h2.
   template <Bool_t General, typename R>
   hel::ComplexOf<R> WFusion(const hel::VectorT<R> &w1, const hel::VectorT<R> &w2, const hel::ScalarT<R> &h1,
                             const hel::ScalarT<R> &h2, const hel::VectorT<R> &w1h1, const hel::VectorT<R> &w1h2) const
   {
      const Double_t mw = fWBosonPtr->GetMass();
      const Double_t mh = fMass;
      const Double_t gamh = 0.;
      const Double_t gwwhh = Gw() * Gw() / 2.;
      const Double_t v = 2. * mw / Gw();
      const Double_t ghhh = ((-3. * mh) * mh) / v;
      const hel::ScalarT<R> hh = hel::ScalarScalarToScalar(h1, h2, ghhh, mh, gamh); // triple Higgs
      auto wwh = [&](const hel::VectorT<R> &a, const hel::VectorT<R> &b, const hel::ScalarT<R> &h) {
         return WWHVertex<General>(a, b, h, mw, fA1, fA2, fA3);
      };
      const hel::ComplexOf<R> amp1 = wwh(w1, w2, hh);
      const hel::ComplexOf<R> amp2 = hel::VertexVVSS(w1, w2, h1, h2, gwwhh); // contact term
      hel::ComplexOf<R> amp3 = wwh(w1h1, w2, h2);                            // W exchange
      amp3 = amp3 + wwh(w1h2, w2, h1);
      return (amp1 + amp2) + amp3;
   }
   // The electron line's W after emitting the Higgs h.
   template <Bool_t General, typename R>
   hel::VectorT<R> WAfterHiggs(const hel::VectorT<R> &w1, const hel::ScalarT<R> &h) const
   {
      return VVHCurrent<General>(w1, h, Gw(), fWBosonPtr->GetMass(), fWBosonPtr->GetWidth(), fA1, fA2, fA3);
   }
   // The amplitude of the chosen diagrams: W fusion pairs e- with nu_e and
   // e+ with nubar_e, Higgs-strahlung the beams with each other, an odd
   // permutation, hence the relative sign. wfusion() and strahlung() give
   // each diagram.
   template <typename R, typename F, typename S>
   hel::ComplexOf<R> Diagrams(F &&wfusion, S &&strahlung) const
   {
      if (fDiagrams == kDoubleHiggsStrahlung) return -strahlung();
      if (fDiagrams == kWFusion) return wfusion();
      return wfusion() - strahlung();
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
   TLorentzVector fLortzH1;       // first Higgs
   TLorentzVector fLortzH2;       // second Higgs
   GENPDTWBoson  *fWBosonPtr;     // W entry, for the W mass and width (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[4];   // helicities of neutrino, antineutrino, Higgs bosons (0)
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[4];          // neutrino, antineutrino, first Higgs, second Higgs
   Double_t       fM[4];          // their masses
   Double_t       fMass;          // Higgs mass of the triple coupling and the internal Higgs line
   Double_t       fQ2NNHH;        // s
   Double_t       fQ2NN;          // q^2 of the neutrino pair
   Double_t       fQ2HH;          // q^2 of the Higgs pair
   Double_t       fCosTheta;      // cos(theta) of the neutrino pair in the final-state frame
   Double_t       fPhi;           // phi of the neutrino pair
   Double_t       fCosThetaF;     // cos(theta) of the neutrino in the pair frame
   Double_t       fPhiF;          // phi of the neutrino in the pair frame
   Double_t       fCosThetaH;     // cos(theta) of the first Higgs in the HH frame
   Double_t       fPhiH;          // phi of the first Higgs in the HH frame
   Bool_t         fPropagator;    // multiply by the line shapes of both Higgs bosons
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)
   GENPDTZBoson  *fZBosonPtr;     // Z entry, for double Higgs-strahlung (owned)
   Bool_t         iAnomalous;     // general W-W-H vertex
   Double_t       fA1;            // metric coupling of the general vertex, in units of gW mW
   Double_t       fA2;            // momentum-dependent coupling, in units of 1/v
   Double_t       fA3;            // parity-odd coupling, in units of 1/v

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;   //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;   //! e+ by helicity
   EventCache<hel::Vector, 4>  fW1;   //! W of the electron line by (e-, nu) helicities
   EventCache<hel::Vector, 4>  fW2;   //! W of the positron line by (nubar, e+) helicities
   EventCache<hel::Vector, 4>  fW1H1; //! that W after emitting the first Higgs
   EventCache<hel::Vector, 4>  fW1H2; //! that W after emitting the second Higgs
   EventCache<hel::Vector, 4>  fZs;   //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4>  fZf;   //! Z of the neutrino pair by (nu, nubar) helicities
   EventCache<hel::Vector, 4>  fZf1;  //! that Z before it radiates the first Higgs
   EventCache<hel::Vector, 4>  fZf2;  //! that Z before it radiates the second Higgs

   ClassDefOverride(LCMENNHH, 4) // Matrix Element for e+e- -> NNHH process
};

template <Bool_t General, typename R>
R LCMENNHH::HelicitySum(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> nn = p[0] + p[1], hh = p[2] + p[3];
   const R q2nn = nn.Mag2(), q2hh = hh.Mag2(), s = (nn + hh).Mag2();
   const R mh[2] = {SignedMass(p[2]), SignedMass(p[3])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betah = PairVelocity(mh, q2hh);
   const Double_t betaf = 1.;
   const R betax = VelocityFactor(q2nn / s, q2hh / s);
   const auto inside = (betah > R(0.)) & (betax > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(3);
   const R dphase = kFact * betax * betaf * betah, fx = FluxFactor(0.5, s, BeamVelocity(s));

   const hel::ScalarT<R> h1 = OutgoingScalar(p[2]), h2 = OutgoingScalar(p[3]);
   const ChiralCouplings gw = WCouplings();
   const Double_t mw = fWBosonPtr->GetMass(), gamw = fWBosonPtr->GetWidth();
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   auto term = [&](const hel::FermionT<R> &e, const hel::FermionT<R> &eb, const hel::FermionT<R> &nu,
                   const hel::FermionT<R> &nub) {
      auto wfusion = [&] {
         const hel::VectorT<R> w1 = PairCurrent(e, nu, gw, mw, gamw), w2 = PairCurrent(nub, eb, gw, mw, gamw);
         return WFusion<General>(w1, w2, h1, h2, WAfterHiggs<General>(w1, h1), WAfterHiggs<General>(w1, h2));
      };
      auto strahlung = [&] {
         const hel::VectorT<R> zs = PairCurrent(e, eb, ElectronZCouplings(), mz, gamz);
         const hel::VectorT<R> zf = PairCurrent(nub, nu, ZCouplings(0., 0.5), mz, gamz);
         return LCMEBase::DoubleHiggsStrahlung(zs, zf, ZBeforeHiggs(zf, h1, gamz), ZBeforeHiggs(zf, h2, gamz), h1, h2,
                                               fMass);
      };
      const hel::ComplexOf<R> amp = Diagrams<R>(wfusion, strahlung);
      return InsideCrossSection(inside, fx, [&] { return Modulus2(amp); }, dphase);
   };
   return SumWithNeutrinoPair(k, p[0], p[1], term);
}

} // namespace lcme

#endif
