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
   MIRELTA_LCME_CLASS(LCMEZH)
   LCMEZH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 2 : 3; }
   // vHel[0] electron, vHel[1] the fermion's (or the undecayed Z's) helicity.
   Int_t GetNumberOfHelicities() const override { return 2; }

   // Decay channel of the Z, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode);
   // The Z undecayed (an external Z of the momentum given in slot 0), or
   // decaying in its chosen channel (the default).
   void   SetNoDecay(Bool_t noDecay);
   Bool_t GetNoDecay() const { return fNoDecay; }

   MIRELTA_LCME_HIGGS_SETTERS
   // The general Z-Z-H vertex with couplings (a1 gZ mZ, a2/v, a3/v), as in
   // LCMEEEH; (1, 0, 0) is the Standard Model and keeps its vertex, so that
   // it gives the Standard Model to the bit.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3) { SetHiggsVertex(a1, a2, a3, iAnomalous, fA1, fA2, fA3); }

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
   MIRELTA_LCME_FRAME_GETTERS(Q2Z, CosTheta, Phi)
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the description and the state, for subclasses that replace the amplitude
   MIRELTA_LCME_DESCRIBED_MEMBERS;
   void      AfterReading() override;
   // the Z channel, for choosing or rebuilding
   DecayChoice ZChoice(Int_t mode) { return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr}; }

   //--- the description: momenta (f, fbar, H), or (Z, H) undecayed
   HelicityLayout Helicities() const
   {
      return Layout(kAnnihilation, kGroupedByBeams, {fNoDecay ? kVectorAxis : kFermionAxis});
   }
   Int_t EventMomenta(hel::Momentum *p) const;
   template <Bool_t General, typename Visit>
   void UndecayedAmplitudes(const hel::Momentum *p, Visit &&visit) const;
   Bool_t      HasChannels() const { return fNoDecay || f3Ptr; }
   const char *ChannelSetter() const { return "SetZDecayMode"; }
   Bool_t      GeneralHiggsVertex() const { return iAnomalous; }
   Bool_t      HasLineShape() const { return fPropagator; }
   Complex_t   LineShaped(const Complex_t &amp, const hel::Momentum *p);
   Bool_t      OnPacks() const { return !fNoDecay; } // the packs hold three momenta an event
   Bool_t      Unchecked(const hel::Momentum *p, Int_t n, Double_t &value) const;
   template <Bool_t General>
   Double_t  UncheckedSum(const hel::Momentum *p) const; // HelicitySum<General>(p), with plain complex products
   // SumOnLanes with the Standard Model's Z-Z-H vertex or (General) the
   // general one.
   template <Bool_t General, typename R>
   R HelicitySum(const hel::MomentumT<R> *p) const
   {
      return OwnSum<General>(*this, p);
   }
   // The one diagram: the s-channel Z zs radiating h and turning into zf.
   template <Bool_t General, typename R>
   hel::ComplexOf<R> Diagram(const hel::VectorT<R> &zs, const hel::ScalarT<R> &h, const hel::VectorT<R> &zf) const
   {
      return ZZHVertex<General>(zs, zf, h, fZBosonPtr->GetMass(), fA1, fA2, fA3);
   }
   // The s-channel Z of the beams em, ep.
   template <typename R>
   hel::VectorT<R> SChannelZ(const hel::FermionT<R> &em, const hel::FermionT<R> &ep) const
   {
      return PairCurrent(em, ep, ElectronZCouplings(), MassZ(), fZBosonPtr->GetWidth());
   }

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZBosonPtr, "the Z entry");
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

   ClassDefOverride(LCMEZH, 3) // Matrix Element for e+e- -> ZH process
};

template <typename R>
LCMEBase::TermFactors<R> LCMEZH::Factors(const hel::MomentumT<R> *p) const
{
   const Int_t higgs = fNoDecay ? 1 : 2;
   const hel::MomentumT<R> z = fNoDecay ? p[0] : p[0] + p[1];
   const R q2z = z.Mag2(), s = (z + p[higgs]).Mag2();
   const R mh = SignedMass(p[higgs]);
   const R betax = VelocityFactor(mh * mh / s, q2z / s);
   const R fx = FluxFactor(1., s, BeamVelocity(s));
   if (fNoDecay) {
      static const Double_t kFactZ = PhaseSpaceFactor(1);
      return {betax > R(0.), fx, 1., kFactZ * betax};
   }
   const R m[2] = {SignedMass(p[0]), SignedMass(p[1])};
   const R betaf = PairVelocity(m, q2z);
   static const Double_t kFact = PhaseSpaceFactor(2);
   const typename hel::Lanes<R>::Mask inside((betaf > R(0.)) & (betax > R(0.)));
   return {inside, fx, f3Ptr->GetColor(), kFact * betax * betaf};
}

// The s-channel Z radiating the Higgs and decaying into the fermion pair.
template <Bool_t General, typename R, typename Visit>
void LCMEZH::Amplitudes(const hel::MomentumT<R> *p, Visit &&visit) const
{
   if constexpr (std::is_same<R, Double_t>::value)
      if (fNoDecay) return UndecayedAmplitudes<General>(p, visit);
   const hel::MomentumT<R> z = p[0] + p[1];
   const R s = (z + p[2]).Mag2();
   const R m[2] = {SignedMass(p[0]), SignedMass(p[1])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   const hel::ScalarT<R> h = OutgoingScalar(p[2]);
   hel::VectorT<R> zf[2]; // by the fermion's helicity -1, +1
   DecayCurrents(p, m, f3Ptr, MassZ(), fZBosonPtr->GetWidth(), zf);
   ForEachBeam(kAnnihilation, k, [&](Int_t b, const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const hel::VectorT<R> zs = SChannelZ(em, ep);
      for (Int_t i = 0; i < 2; ++i) {
         const Int_t vHel[2] = {b, kFermionAxis.fValue[i]};
         visit(vHel, Diagram<General>(zs, h, zf[i]));
      }
   });
}

// The same with an external Z of each polarisation.
template <Bool_t General, typename Visit>
void LCMEZH::UndecayedAmplitudes(const hel::Momentum *p, Visit &&visit) const
{
   const Double_t s = (p[0] + p[1]).Mag2(), mz = SignedMass(p[0]);
   hel::Momentum k[2];
   BeamMomenta(s, k);
   const hel::Scalar h = OutgoingScalar(p[1]);
   hel::Vector z[3]; // by helicity slot
   for (Int_t i = 0; i < 3; ++i) z[i] = hel::ExternalVector(p[0], mz, kVectorAxis.fValue[i], +1);
   ForEachBeam(kAnnihilation, k, [&](Int_t b, const hel::Fermion &em, const hel::Fermion &ep) {
      const hel::Vector zs = SChannelZ(em, ep);
      for (Int_t i = 0; i < 3; ++i) {
         const Int_t vHel[2] = {b, kVectorAxis.fValue[i]};
         visit(vHel, Diagram<General>(zs, h, z[i]));
      }
   });
}

} // namespace lcme

#endif
