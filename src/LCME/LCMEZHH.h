#ifndef MIRELTA_LCMEZHH_H
#define MIRELTA_LCMEZHH_H
//*************************************************************************
//* lcme::LCMEZHH
//*   e+e- -> Z H H -> f fbar H H, double Higgs-strahlung: the Higgs self-
//*   coupling, the ZZHH contact term and Higgs radiation off the decaying Z.
//*   Final-state slots: 0 fermion, 1 antifermion, 2 and 3 the Higgs bosons.
//*   With SetNoDecay(kTRUE) the Z is an external boson, summed over its
//*   three polarisations: slots 0 Z, 1 and 2 the Higgs bosons.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZHH : public LCMEBase {
public:
   LCMEZHH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMEZHH();
   LCMEZHH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEZHH(const LCMEZHH &me);
   LCMEZHH &operator=(const LCMEZHH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 3 : 4; }
   // vHel[0] electron, vHel[1] the fermion's (or the undecayed Z's) helicity.
   Int_t GetNumberOfHelicities() const override { return 2; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // Decay channel of the Z, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode);
   // The Z undecayed (an external Z of the momentum given in slot 0), or
   // decaying in its chosen channel (the default).
   void   SetNoDecay(Bool_t noDecay);
   Bool_t GetNoDecay() const { return fNoDecay; }

   // The Higgs mass of the self-coupling and of the internal Higgs line.
   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Bool_t   GetPropagator() const { return fPropagator; }

   // The whole polarised sum of the event of final-state momenta p (slot
   // order; one event, or a pack of them), every wave function computed
   // once: for the batch evaluation, with the channel chosen, the Z
   // decaying, the Higgs line shapes off and no helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;

   Double_t GetQ2ZHH() const { return Derived(fQ2ZHH); }
   Double_t GetQ2Z() const { return Derived(fQ2Z); }
   Double_t GetQ2HH() const { return Derived(fQ2HH); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }
   Double_t GetCosThetaH() const { return Derived(fCosThetaH); }
   Double_t GetPhiH() const { return Derived(fPhiH); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   DecayChoice ZChoice(Int_t mode); // the Z channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;
   Complex_t AmpEEtoZHH(const hel::Vector &zs, const hel::Scalar &h1, const hel::Scalar &h2, const hel::Vector &zf,
                        Int_t slotf);
   Bool_t    BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out) override;
   Bool_t    HasOwnSum() const; // GetMatrixElement2() is SumOnLanes
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products

   TLorentzVector fLortzZf1;      // fermion from the Z decay
   TLorentzVector fLortzZf2;      // antifermion from the Z decay
   TLorentzVector fLortzH1;       // first Higgs
   TLorentzVector fLortzH2;       // second Higgs
   Int_t          fZDecayMode;    // chosen Z decay mode
   GENDecayMode  *fZModePtr;      //! chosen mode
   GENPDTEntry   *f3Ptr;          //! its fermion
   GENPDTEntry   *f4Ptr;          //! its antifermion
   GENPDTZBoson  *fZBosonPtr;     // Z entry (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[4];   // helicities in the order of fP (0 for the Higgs bosons)
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[4];          // first Higgs, second Higgs, fermion, antifermion
   Double_t       fM[4];          // their masses
   Double_t       fMass;          // Higgs mass of the self-coupling and the internal Higgs line
   Double_t       fQ2ZHH;         // s
   Double_t       fQ2Z;           // q^2 of the fermion pair
   Double_t       fQ2HH;          // q^2 of the Higgs pair
   Double_t       fCosTheta;      // cos(theta) of the fermion pair in the ZHH frame
   Double_t       fPhi;           // phi of the fermion pair
   Double_t       fCosThetaF;     // cos(theta) of the fermion in the pair frame
   Double_t       fPhiF;          // phi of the fermion in the pair frame
   Double_t       fCosThetaH;     // cos(theta) of the first Higgs in the HH frame
   Double_t       fPhiH;          // phi of the first Higgs in the HH frame
   Bool_t         fPropagator;    // multiply by the line shapes of both Higgs bosons
   Bool_t         fNoDecay;       // the Z is an external boson

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Vector, 4> fZs;  //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4> fZf;  //! the decaying Z by (fermion, antifermion) helicities
   EventCache<hel::Vector, 4> fZf1; //! that Z before it radiates the first Higgs
   EventCache<hel::Vector, 4> fZf2; //! that Z before it radiates the second Higgs

   ClassDefOverride(LCMEZHH, 3) // Matrix Element for e+e- -> ZHH process
};

// SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis})
template <typename R>
R LCMEZHH::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> z = p[0] + p[1], hh = p[2] + p[3];
   const R q2z = z.Mag2(), q2hh = hh.Mag2(), s = (z + hh).Mag2();
   const R mf[2] = {SignedMass(p[0]), SignedMass(p[1])}, mh[2] = {SignedMass(p[2]), SignedMass(p[3])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betah = PairVelocity(mh, q2hh), betaf = PairVelocity(mf, q2z), betax = VelocityFactor(q2z / s, q2hh / s);
   const auto inside = ((betah > R(0.)) & (betaf > R(0.))) & (betax > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(3);
   const R dphase = kFact * betax * betaf * betah, fx = FluxFactor(0.5, s, BeamVelocity(s));
   const Double_t color = f3Ptr->GetColor();

   // The decaying Z by its fermion's helicity -1, +1, and before it
   // radiates either Higgs.
   const Double_t gamz = fZBosonPtr->GetWidth();
   const hel::ScalarT<R> h1 = OutgoingScalar(p[2]), h2 = OutgoingScalar(p[3]);
   hel::VectorT<R> zf[2], zf1[2], zf2[2];
   DecayCurrents(p, mf, f3Ptr, MassZ(), gamz, zf);
   for (Int_t i = 0; i < 2; ++i) {
      zf1[i] = ZBeforeHiggs(zf[i], h1, gamz);
      zf2[i] = ZBeforeHiggs(zf[i], h2, gamz);
   }

   return SumGroupedByBeams(k, [&](const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const hel::VectorT<R> zs = PairCurrent(em, ep, ElectronZCouplings(), MassZ(), gamz);
      R group(0.);
      for (Int_t i = 0; i < 2; ++i) {
         const R value = InsideCrossSection(
            inside, fx,
            [&] { return Modulus2(DoubleHiggsStrahlung(zs, zf[i], zf1[i], zf2[i], h1, h2, fMass)) * color; }, dphase);
         group = group + value;
      }
      return group;
   });
}

} // namespace lcme

#endif
