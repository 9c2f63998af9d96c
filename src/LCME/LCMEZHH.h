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
   MIRELTA_LCME_CLASS(LCMEZHH)
   LCMEZHH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return fNoDecay ? 3 : 4; }
   // vHel[0] electron, vHel[1] the fermion's (or the undecayed Z's) helicity.
   Int_t GetNumberOfHelicities() const override { return 2; }

   // Decay channel of the Z, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode);
   // The Z undecayed (an external Z of the momentum given in slot 0), or
   // decaying in its chosen channel (the default).
   void   SetNoDecay(Bool_t noDecay);
   Bool_t GetNoDecay() const { return fNoDecay; }

   // The Higgs mass of the self-coupling and of the internal Higgs line.
   MIRELTA_LCME_HIGGS_SETTERS

   // The whole polarised sum of the event of final-state momenta p (slot
   // order; one event, or a pack of them), every wave function computed
   // once: for the batch evaluation, with the channel chosen, the Z
   // decaying, the Higgs line shapes off and no helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OwnSum<kFALSE>(*this, p);
   }

   Double_t GetQ2ZHH() const { return Derived(fQ2ZHH); }
   Double_t GetQ2Z() const { return Derived(fQ2Z); }
   MIRELTA_LCME_FRAME_GETTERS(Q2HH, CosTheta, Phi)
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }
   Double_t GetCosThetaH() const { return Derived(fCosThetaH); }
   Double_t GetPhiH() const { return Derived(fPhiH); }

protected: // the description and the state, for subclasses that replace the amplitude
   MIRELTA_LCME_DESCRIBED_MEMBERS;
   void      AfterReading() override;
   void      ApplyParameters() override;
   // the Z channel, for choosing or rebuilding
   DecayChoice ZChoice(Int_t mode) { return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr}; }

   //--- the description: momenta (f, fbar, H1, H2), undecayed (Z, 0, H1, H2)
   HelicityLayout Helicities() const
   {
      return Layout(kAnnihilation, kGroupedByBeams, {fNoDecay ? kVectorAxis : kFermionAxis});
   }
   Int_t EventMomenta(hel::Momentum *p) const
   {
      p[0] = Plain(fLortzZf1);
      p[1] = Plain(fLortzZf2);
      p[2] = Plain(fLortzH1);
      p[3] = Plain(fLortzH2);
      return 4;
   }
   Bool_t      HasChannels() const { return fNoDecay || f3Ptr; }
   const char *ChannelSetter() const { return "SetZDecayMode"; }
   Bool_t      HasLineShape() const { return fPropagator; }
   Complex_t   LineShaped(const Complex_t &amp, const hel::Momentum *p);
   Bool_t      OnPacks() const { return !fNoDecay; } // the packs hold four momenta an event
   Bool_t      Unchecked(const hel::Momentum *p, Int_t n, Double_t &value) const
   {
      return ExactUnchecked(p, n, {fMass}, [&] { return UncheckedSum(p); }, value);
   }
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products
   // The decaying Z by its fermion's helicity -1, +1 (zf), or undecayed by
   // its own -1, 0, +1: the external lines of the description.
   template <typename R>
   Int_t DecayingZ(const hel::MomentumT<R> *p, const R *mf, hel::VectorT<R> *zf) const;

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZBosonPtr, "the Z entry");
   }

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

   ClassDefOverride(LCMEZHH, 3) // Matrix Element for e+e- -> ZHH process
};

template <typename R>
LCMEBase::TermFactors<R> LCMEZHH::Factors(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> z = p[0] + p[1], hh = p[2] + p[3];
   const R q2z = z.Mag2(), q2hh = hh.Mag2(), s = (z + hh).Mag2();
   const R mf[2] = {SignedMass(p[0]), SignedMass(p[1])}, mh[2] = {SignedMass(p[2]), SignedMass(p[3])};
   const R betah = PairVelocity(mh, q2hh), betax = VelocityFactor(q2z / s, q2hh / s);
   const R fx = FluxFactor(0.5, s, BeamVelocity(s)); // identical Higgs bosons
   if (fNoDecay) {
      static const Double_t kFactZ = PhaseSpaceFactor(2);
      const typename hel::Lanes<R>::Mask inside((betah > R(0.)) & (betax > R(0.)));
      return {inside, fx, 1., kFactZ * betax * betah};
   }
   const R betaf = PairVelocity(mf, q2z);
   const typename hel::Lanes<R>::Mask inside(((betah > R(0.)) & (betaf > R(0.))) & (betax > R(0.)));
   static const Double_t kFact = PhaseSpaceFactor(3);
   return {inside, fx, f3Ptr->GetColor(), kFact * betax * betaf * betah};
}

template <typename R>
Int_t LCMEZHH::DecayingZ(const hel::MomentumT<R> *p, const R *mf, hel::VectorT<R> *zf) const
{
   if constexpr (std::is_same<R, Double_t>::value)
      if (fNoDecay) {
         for (Int_t i = 0; i < 3; ++i) zf[i] = hel::ExternalVector(p[0], mf[0], kVectorAxis.fValue[i], +1);
         return 3;
      }
   DecayCurrents(p, mf, f3Ptr, MassZ(), fZBosonPtr->GetWidth(), zf);
   return 2;
}

// The s-channel Z turning into the decaying one: the Higgs self-coupling,
// the contact term and each Higgs radiated off the decaying Z.
template <Bool_t, typename R, typename Visit>
void LCMEZHH::Amplitudes(const hel::MomentumT<R> *p, Visit &&visit) const
{
   const R s = ((p[0] + p[1]) + (p[2] + p[3])).Mag2();
   const R mf[2] = {SignedMass(p[0]), SignedMass(p[1])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   const Double_t gamz = fZBosonPtr->GetWidth();
   const hel::ScalarT<R> h1 = OutgoingScalar(p[2]), h2 = OutgoingScalar(p[3]);
   hel::VectorT<R> zf[3], zf1[3], zf2[3]; // by helicity slot; before it radiates either Higgs
   const Int_t nz = DecayingZ(p, mf, zf);
   for (Int_t i = 0; i < nz; ++i) {
      zf1[i] = ZBeforeHiggs(zf[i], h1, gamz);
      zf2[i] = ZBeforeHiggs(zf[i], h2, gamz);
   }
   const HelicityAxis &axis = Helicities().fAxes[0];
   ForEachBeam(kAnnihilation, k, [&](Int_t b, const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const hel::VectorT<R> zs = PairCurrent(em, ep, ElectronZCouplings(), MassZ(), gamz);
      for (Int_t i = 0; i < nz; ++i) {
         const Int_t vHel[2] = {b, axis.fValue[i]};
         visit(vHel, DoubleHiggsStrahlung(zs, zf[i], zf1[i], zf2[i], h1, h2, fMass));
      }
   });
}

} // namespace lcme

#endif
