#ifndef MIRELTA_LCMEFF_H
#define MIRELTA_LCMEFF_H
//*************************************************************************
//* lcme::LCMEFF
//*   e+e- -> f fbar, the final pair chosen by its channel in the Z table
//*   (SetFermion: 1 nu_e ... 11 b, as SetZDecayMode elsewhere), with the
//*   fermion's mass: s-channel photon and Z; for nu_e also the t-channel W;
//*   for the electron (Bhabha scattering) also the t-channel photon and Z.
//*   The t-channel diagrams pair the external fermions otherwise than the
//*   s-channel ones: an odd permutation, hence the relative minus sign.
//*   Final-state slots: 0 fermion, 1 antifermion. Phase-space variables:
//*   cos(theta), phi of the fermion in the centre-of-mass frame.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEFF : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEFF)
   LCMEFF(const char *name, const char *title, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 2; }
   // vHel[0] the beams (e- helicity; for Bhabha scattering the lepton-pair
   // index of both beams, -2 to 2), vHel[1] the fermion's, vHel[2] the
   // antifermion's helicity: massive fermions take all four combinations.
   Int_t GetNumberOfHelicities() const override { return 3; }

   // The final fermion by its channel in the Z table, 1 to 11.
   void  SetFermion(Int_t zMode);
   Int_t GetFermion() const { return fZDecayMode; }
   // Whether the t-channel diagrams belong to the final state chosen.
   Bool_t IsBhabha() const { return fZDecayMode == kElectronMode; }
   Bool_t IsElectronNeutrino() const { return fZDecayMode == kNuEMode; }

   // The whole polarised sum of the event of final-state momenta p (one
   // event, or a pack of them), every wave function computed once: for the
   // batch evaluation, with the fermion chosen and no helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const
   {
      return OwnSum<kFALSE>(*this, p);
   }

   MIRELTA_LCME_FRAME_GETTERS(Q2FF, CosTheta, Phi)

protected: // the description and the state, for subclasses that replace the amplitude
   MIRELTA_LCME_DESCRIBED_MEMBERS;
   static const Int_t kNuEMode = 1;     // nu_e in the Z table
   static const Int_t kElectronMode = 4; // e in the Z table
   void      AfterReading() override;
   // the final fermion, for choosing or rebuilding
   DecayChoice FermionChoice(Int_t mode) { return {fZBosonPtr, mode, "f", "set the final fermion to Z channel ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr}; }

   //--- the description: momenta (f, fbar)
   HelicityLayout Helicities() const
   {
      return Layout(IsBhabha() ? kAllBeamPairs : kAnnihilation, kGroupedByBeams, {kFermionAxis, kFermionAxis});
   }
   Int_t EventMomenta(hel::Momentum *p) const
   {
      p[0] = Plain(fLortzF);
      p[1] = Plain(fLortzFb);
      return 2;
   }
   Bool_t      HasChannels() const { return f3Ptr; }
   const char *ChannelSetter() const { return "SetFermion"; }
   Bool_t      Unchecked(const hel::Momentum *p, Int_t n, Double_t &value) const
   {
      return ExactUnchecked(p, n, {}, [&] { return UncheckedSum(p); }, value);
   }
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products
   // The amplitude of the beams em, ep (with their photon and Z currents
   // `beams`) into the fermion f and the antifermion fb.
   template <typename R>
   hel::ComplexOf<R> Amplitude(const PhotonZCurrents<R> &beams, const hel::FermionT<R> &em,
                               const hel::FermionT<R> &ep, const hel::FermionT<R> &f,
                               const hel::FermionT<R> &fb) const;
   template <typename R>
   PhotonZCurrents<R> BeamCurrents(const hel::FermionT<R> &em, const hel::FermionT<R> &ep) const
   {
      return LCMEBase::BeamCurrents(em, ep, fZBosonPtr->GetMass(), fZBosonPtr->GetWidth());
   }

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZBosonPtr, "the Z entry");
      f(fWBosonPtr, "the W entry");
   }

   TLorentzVector fLortzF;        // fermion
   TLorentzVector fLortzFb;       // antifermion
   Int_t          fZDecayMode;    // the final fermion's Z channel
   GENDecayMode  *fZModePtr;      //! its mode in the Z table
   GENPDTEntry   *f3Ptr;          //! the fermion
   GENPDTEntry   *f4Ptr;          //! the antifermion
   GENPDTZBoson  *fZBosonPtr;     // the Z entry (owned)
   GENPDTWBoson  *fWBosonPtr;     // the W entry, for nu_e (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[2];   // helicities of fermion, antifermion
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[2];          // fermion, antifermion momenta
   Double_t       fM[2];          // their masses
   Double_t       fQ2FF;          // s
   Double_t       fCosTheta;      // cos(theta) of the fermion
   Double_t       fPhi;           // phi of the fermion

   ClassDefOverride(LCMEFF, 1) // Matrix Element for e+e- -> f fbar process
};

// The beams annihilate; the pair comes from the photon or the Z. For
// Bhabha scattering each beam also scatters; for nu_e the electron turns
// into the neutrino, the positron into the antineutrino, through a W.
template <typename R>
hel::ComplexOf<R> LCMEFF::Amplitude(const PhotonZCurrents<R> &beams, const hel::FermionT<R> &em,
                                    const hel::FermionT<R> &ep, const hel::FermionT<R> &f,
                                    const hel::FermionT<R> &fb) const
{
   const ChiralCouplings ge = ElectronZCouplings();
   const hel::ComplexOf<R> s = ClosePhotonAndZ(beams, fb, f, f3Ptr->GetCharge(), ZCouplings(f3Ptr));
   if (IsBhabha())
      return s - ClosePhotonAndZ(PhotonAndZCurrents(em, f, -1., ge, fZBosonPtr->GetMass(), fZBosonPtr->GetWidth()),
                                 fb, ep, -1., ge);
   if (IsElectronNeutrino()) {
      const ChiralCouplings gw = WCouplings();
      const hel::VectorT<R> w = PairCurrent(em, f, gw, fWBosonPtr->GetMass(), fWBosonPtr->GetWidth());
      return s - hel::VertexFFV(fb, ep, w, gw.fL, gw.fR);
   }
   return s;
}

template <typename R>
LCMEBase::TermFactors<R> LCMEFF::Factors(const hel::MomentumT<R> *p) const
{
   const R s = (p[0] + p[1]).Mag2();
   const R m[2] = {SignedMass(p[0]), SignedMass(p[1])};
   const R beta = PairVelocity(m, s);
   static const Double_t kFact = PhaseSpaceFactor(1);
   return {beta > R(0.), FluxFactor(1., s, BeamVelocity(s)), f3Ptr->GetColor(), kFact * beta};
}

// Every beam pair (for Bhabha scattering all four), then the fermion's and
// the antifermion's helicity.
template <Bool_t, typename R, typename Visit>
void LCMEFF::Amplitudes(const hel::MomentumT<R> *p, Visit &&visit) const
{
   const R s = (p[0] + p[1]).Mag2();
   const R m[2] = {SignedMass(p[0]), SignedMass(p[1])};
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);
   hel::FermionT<R> f[2], fb[2]; // by helicity slot
   OutgoingFermions(p[0], m[0], f);
   OutgoingAntiFermions(p[1], m[1], fb);
   ForEachBeam(Helicities().fBeams, k, [&](Int_t b, const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      const PhotonZCurrents<R> beams = BeamCurrents(em, ep);
      for (Int_t i = 0; i < 2; ++i)
         for (Int_t j = 0; j < 2; ++j) {
            const Int_t vHel[3] = {b, kFermionAxis.fValue[i], kFermionAxis.fValue[j]};
            visit(vHel, Amplitude(beams, em, ep, f[i], fb[j]));
         }
   });
}

} // namespace lcme

#endif
