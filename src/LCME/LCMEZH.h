#ifndef MIRELTA_LCMEZH_H
#define MIRELTA_LCMEZH_H
//*************************************************************************
//* lcme::LCMEZH
//*   e+e- -> Z H -> f fbar H, Higgs-strahlung: one diagram, the s-channel Z
//*   radiating the Higgs. Final-state slots: 0 fermion, 1 antifermion,
//*   2 Higgs. Phase-space variables: q^2 of the pair, cos(theta), phi of the
//*   pair in the ZH frame, cos(theta_f), phi_f of the fermion in the pair
//*   frame. With SetNoDecay(kTRUE) the Z is an external boson, summed over
//*   its three polarisations: slots 0 Z, 1 Higgs; variables cos(theta), phi.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZH : public LCMEBase {
public:
   LCMEZH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMEZH();
   LCMEZH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEZH(const LCMEZH &me);
   LCMEZH &operator=(const LCMEZH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 2 : 3; }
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

   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   // The general Z-Z-H vertex with couplings (a1 gZ mZ, a2/v, a3/v), as in
   // LCMEEEH; (1, 0, 0) is the Standard Model and keeps its vertex, so that
   // it gives the Standard Model to the bit.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3) { SetHiggsVertex(a1, a2, a3, iAnomalous, fA1, fA2, fA3); }
   Bool_t   GetPropagator() const { return fPropagator; }

   // The polarised |M|^2 of GetMatrixElement2() from the final-state momenta
   // p[0..2] (slot order), on lanes R: one event (Double_t) or a pack of
   // events, with the one-event operations in the same order in every lane.
   // For the batch evaluation: the channel is chosen, the Higgs line shape
   // is off and no helicity terms are recorded. The Z-Z-H vertex is chosen
   // once for the whole sum.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OnHiggsVertex(iAnomalous, [&](auto general) { return HelicitySum<general>(p); });
   }

   Double_t GetQ2ZH() const { return Derived(fQ2ZH); }
   Double_t GetQ2Z() const { return Derived(fQ2Z); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   DecayChoice ZChoice(Int_t mode); // the Z channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;
   Complex_t AmpEEtoZH(const hel::Vector &zs, const hel::Scalar &h, const hel::Vector &zf);
   Bool_t    BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out) override;
   Bool_t    HasOwnSum() const; // GetMatrixElement2() is SumOnLanes
   template <Bool_t General>
   Double_t  UncheckedSum(const hel::Momentum *p) const; // HelicitySum<General>(p), with plain complex products
   // SumOnLanes with the Standard Model's Z-Z-H vertex or (General) the
   // general one.
   template <Bool_t General, typename R>
   R HelicitySum(const hel::MomentumT<R> *p) const;
   // The one diagram: the s-channel Z zs radiating h and turning into zf.
   template <Bool_t General, typename R>
   hel::ComplexOf<R> Diagram(const hel::VectorT<R> &zs, const hel::ScalarT<R> &h, const hel::VectorT<R> &zf) const
   {
      return ZZHVertex<General>(zs, zf, h, fZBosonPtr->GetMass(), fA1, fA2, fA3);
   }

   TLorentzVector fLortzZf1;      // fermion from the Z decay
   TLorentzVector fLortzZf2;      // antifermion from the Z decay
   TLorentzVector fLortzH;        // Higgs
   Int_t          fZDecayMode;    // chosen Z decay mode (1-based)
   GENDecayMode  *fZModePtr;      //! chosen mode, in the Z entry's table
   GENPDTEntry   *f3Ptr;          //! its fermion
   GENPDTEntry   *f4Ptr;          //! its antifermion
   GENPDTZBoson  *fZBosonPtr;     // the Z entry (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[2];   // helicities of fermion, antifermion
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[3];          // Higgs, fermion, antifermion momenta
   Double_t       fM[3];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2ZH;          // s
   Double_t       fQ2Z;           // q^2 of the fermion pair
   Double_t       fCosTheta;      // cos(theta) of the pair in the ZH frame
   Double_t       fPhi;           // phi of the pair in the ZH frame
   Double_t       fCosThetaF;     // cos(theta) of the fermion in the pair frame
   Double_t       fPhiF;          // phi of the fermion in the pair frame
   Bool_t         iAnomalous;     // general ZZH vertex
   Double_t       fA1;            // metric coupling of the general vertex, in units of gZ mZ
   Double_t       fA2;            // momentum-dependent coupling, in units of 1/v
   Double_t       fA3;            // parity-odd coupling, in units of 1/v
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Bool_t         fNoDecay;       // the Z is an external boson

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm; //! e- by helicity
   EventCache<hel::Fermion, 2> fEp; //! e+ by helicity
   EventCache<hel::Vector, 4>  fZs; //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Fermion, 2> fF;  //! fermion by helicity
   EventCache<hel::Fermion, 2> fFb; //! antifermion by helicity
   EventCache<hel::Vector, 4>  fZf; //! the decaying Z by (fermion, antifermion) helicities

   ClassDefOverride(LCMEZH, 3) // Matrix Element for e+e- -> ZH process
};

template <Bool_t General, typename R>
R LCMEZH::HelicitySum(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> &pf = p[0], &pfb = p[1], &ph = p[2];
   const hel::MomentumT<R> z = pf + pfb;
   const R q2z = z.Mag2(), s = (z + ph).Mag2();
   const R mh = SignedMass(ph), m[2] = {SignedMass(pf), SignedMass(pfb)};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   const Double_t gamz = fZBosonPtr->GetWidth();

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betaf = PairVelocity(m, q2z);
   const R betax = VelocityFactor(mh * mh / s, q2z / s);
   static const Double_t kFact = PhaseSpaceFactor(2);
   const R dphase = kFact * betax * betaf, fx = FluxFactor(1., s, BeamVelocity(s));
   const auto inside = (betaf > R(0.)) & (betax > R(0.));
   const Double_t color = f3Ptr->GetColor();

   const hel::ScalarT<R> h = OutgoingScalar(ph);
   hel::VectorT<R> zf[2]; // by the fermion's helicity -1, +1
   DecayCurrents(p, m, f3Ptr, MassZ(), gamz, zf);
   // SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis})
   return SumGroupedByBeams(k, [&](const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const hel::VectorT<R> zs = PairCurrent(em, ep, ElectronZCouplings(), MassZ(), gamz);
      R group(0.);
      for (Int_t i = 0; i < 2; ++i) {
         const R amp2 = Modulus2(Diagram<General>(zs, h, zf[i]));
         const R value = TermValue(inside, fx, amp2, color, dphase);
         group = group + value;
      }
      return group;
   });
}

} // namespace lcme

#endif
