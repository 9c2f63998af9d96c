#ifndef MIRELTA_LCMEZZH_H
#define MIRELTA_LCMEZZH_H
//*************************************************************************
//* lcme::LCMEZZH
//*   e+e- -> Z Z H with both Z bosons decaying: the four electron-exchange
//*   diagrams of Z-pair production with the Higgs radiated from one of the
//*   two Z lines. Final-state slots: 0, 1 = f fbar of Z1, 2, 3 = f fbar of
//*   Z2, 4 = Higgs. With SetNoDecay(1) Z2 is an external boson (slots 0, 1
//*   = f fbar of Z1, 2 = Z2, 3 = Higgs), with SetNoDecay(2) both are
//*   (0 = Z1, 1 = Z2, 2 = Higgs), each summed over its polarisations.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZH : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEZZH)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMEZZH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 5 - fNoDecay; }
   // vHel[0] electron; vHel[1], vHel[2] the helicities of the fermions of
   // Z1 and Z2, or of the undecayed Z bosons themselves.
   Int_t GetNumberOfHelicities() const override { return 3; }

   // Decay channels, 1 to 11 in the order of the Z decay table (of Z1 alone
   // when Z2 is undecayed).
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2);
   void SetZDecayMode(Int_t iDecayMode1);
   // 0 both Z bosons decay (the default), 1 Z2 is undecayed, 2 neither
   // decays; another value is reported and changes nothing.
   void  SetNoDecay(Int_t noDecay);
   Int_t GetNoDecay() const { return fNoDecay; }

   MIRELTA_LCME_HIGGS_SETTERS

   MIRELTA_LCME_FRAME_GETTERS(Q2ZZH, CosTheta, Phi)
   MIRELTA_LCME_FRAME_GETTERS(Q2ZZ, CosThetaZ, PhiZ)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z1, CosThetaZ1F, PhiZ1F)
   Double_t GetQ2Z2() const { return Derived(fQ2Z2); }
   Double_t GetCosThetaZ2F() const { return Derived(fCosThetaZ2F); }
   // The whole polarised sum of the event of final-state momenta p (slot
   // order; one event, or a pack of them), every wave function computed
   // once: for the batch evaluation, with both Z decaying in their chosen
   // channels, the Higgs line shape off and no helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;
   Double_t GetPhiZ2F() const { return Derived(fPhiZ2F); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      AfterReading() override;
   Bool_t    HasChannels() const; // the channels of the decaying Z bosons are chosen
   // the Z1 channel, for choosing or rebuilding
   DecayChoice Z1Choice(Int_t mode) { return {fZ1BosonPtr, mode, "Z1", "set Z1 decay mode to be ", fZ1DecayMode, fZ1ModePtr, f1Ptr, f2Ptr}; }
   // the Z2 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode) { return {fZ2BosonPtr, mode, "Z2", "set Z2 decay mode to be ", fZ2DecayMode, fZ2ModePtr, f3Ptr, f4Ptr}; }
   Complex_t AmpEEtoZZH(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2, const hel::Scalar &hs,
                        Int_t slot1, Int_t slot2);
   // The four diagrams, from the products of the positron with the electron
   // after emitting Z1 (l1), Z2 (l2), Z1 before it radiates the Higgs (l1s,
   // the current z1s) and Z2 before it does (l2s, z2s).
   template <typename R>
   hel::ComplexOf<R> Diagrams(const hel::FermionBilinears<R> &l1, const hel::FermionBilinears<R> &l2,
                              const hel::FermionBilinears<R> &l1s, const hel::FermionBilinears<R> &l2s,
                              const hel::VectorT<R> &z1, const hel::VectorT<R> &z2, const hel::VectorT<R> &z1s,
                              const hel::VectorT<R> &z2s) const;
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZ1BosonPtr, "the Z1 entry");
      f(fZ2BosonPtr, "the Z2 entry");
   }

   TLorentzVector fLortzZ1f1;     // fermion of Z1
   TLorentzVector fLortzZ1f2;     // antifermion of Z1
   TLorentzVector fLortzZ2f1;     // fermion of Z2
   TLorentzVector fLortzZ2f2;     // antifermion of Z2
   TLorentzVector fLortzZ1;       // Z1
   TLorentzVector fLortzZ2;       // Z2
   TLorentzVector fLortzH;        // Higgs
   Int_t          fZ1DecayMode;   // chosen Z1 decay mode
   Int_t          fZ2DecayMode;   // chosen Z2 decay mode
   GENDecayMode  *fZ1ModePtr;     //! Z1's chosen mode
   GENDecayMode  *fZ2ModePtr;     //! Z2's chosen mode
   GENPDTEntry   *f1Ptr;          //! fermion of Z1's mode
   GENPDTEntry   *f2Ptr;          //! antifermion of Z1's mode
   GENPDTEntry   *f3Ptr;          //! fermion of Z2's mode
   GENPDTEntry   *f4Ptr;          //! antifermion of Z2's mode
   GENPDTZBoson  *fZ1BosonPtr;    // Z entry of Z1 (owned)
   GENPDTZBoson  *fZ2BosonPtr;    // Z entry of Z2 (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[5];   // helicities in the order of fP (0 for the Higgs)
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[5];          // Higgs, f1, f2, f3, f4
   Double_t       fM[5];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2ZZH;         // s
   Double_t       fQ2Z1;          // q^2 of Z1
   Double_t       fQ2Z2;          // q^2 of Z2
   Double_t       fQ2ZZ;          // q^2 of Z1 + Z2
   Double_t       fQ2H;           // q^2 of the Higgs
   Double_t       fCosTheta;      // cos(theta) of the Higgs in the ZZH frame
   Double_t       fPhi;           // phi of the Higgs in the ZZH frame
   Double_t       fCosThetaZ1F;   // cos(theta) of f1 in the Z1 frame
   Double_t       fPhiZ1F;        // phi of f1 in the Z1 frame
   Double_t       fCosThetaZ2F;   // cos(theta) of f3 in the Z2 frame
   Double_t       fPhiZ2F;        // phi of f3 in the Z2 frame
   Double_t       fCosThetaZ;     // cos(theta) of Z1 in the ZZ frame
   Double_t       fPhiZ;          // phi of Z1 in the ZZ frame
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Int_t          fNoDecay;       // 0 both Z decay, 1 Z2 undecayed, 2 neither decays

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;     //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;     //! e+ by helicity
   EventCache<hel::Vector, 4>  fZ1;     //! Z1 by its daughters' helicities
   EventCache<hel::Vector, 4>  fZ2;     //! Z2 by its daughters' helicities
   EventCache<hel::Vector, 4>  fZ1Star; //! Z1 before it radiates the Higgs
   EventCache<hel::Vector, 4>  fZ2Star; //! Z2 before it radiates the Higgs
   EventCache<hel::Fermion, 8> fEmX[4]; //! e- after emitting Z1, Z2, Z1*, Z2*, by (e-, Z) slots

   ClassDefOverride(LCMEZZH, 3) // Matrix Element for e+e- -> ZZH process
};

template <typename R>
hel::ComplexOf<R> LCMEZZH::Diagrams(const hel::FermionBilinears<R> &l1, const hel::FermionBilinears<R> &l2,
                                    const hel::FermionBilinears<R> &l1s, const hel::FermionBilinears<R> &l2s,
                                    const hel::VectorT<R> &z1, const hel::VectorT<R> &z2,
                                    const hel::VectorT<R> &z1s, const hel::VectorT<R> &z2s) const
{
   const ChiralCouplings ge = ElectronZCouplings();
   const hel::ComplexOf<R> ampz1z2s = CloseLine(l1, z2s, ge);
   const hel::ComplexOf<R> ampz2z1s = CloseLine(l2, z1s, ge);
   const hel::ComplexOf<R> ampz1sz2 = CloseLine(l1s, z2, ge);
   const hel::ComplexOf<R> ampz2sz1 = CloseLine(l2s, z1, ge);
   return ((ampz1z2s + ampz2z1s) + ampz1sz2) + ampz2sz1;
}

// SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis, kFermionAxis})
template <typename R>
R LCMEZZH::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> z1p = p[0] + p[1], z2p = p[2] + p[3], zz = z1p + z2p;
   const R q2z1 = z1p.Mag2(), q2z2 = z2p.Mag2(), q2zz = zz.Mag2(), q2h = p[4].Mag2();
   const R s = (p[4] + zz).Mag2();
   R m[4];
   for (Int_t i = 0; i < 4; ++i) m[i] = SignedMass(p[i]);
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betaz1f = PairVelocity(m, q2z1), betaz2f = PairVelocity(m + 2, q2z2);
   const R betaz = VelocityFactor(q2z1 / q2zz, q2z2 / q2zz), betah = VelocityFactor(q2h / s, q2zz / s);
   const auto inside = (((betaz1f > R(0.)) & (betaz2f > R(0.))) & (betaz > R(0.))) & (betah > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(4);
   const R dphase = kFact * betah * betaz * betaz1f * betaz2f, fx = FluxFactor(0.5, s, BeamVelocity(s));
   const Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();

   // The Z currents by their fermion's helicity -1, +1, and before they
   // radiate the Higgs.
   const Double_t gamz = fZ1BosonPtr->GetWidth(), gzzh = Gz() * MassZ();
   const hel::ScalarT<R> hs = OutgoingScalar(p[4]);
   hel::VectorT<R> z1[2], z2[2], z1s[2], z2s[2];
   DecayCurrents(p, m, f1Ptr, MassZ(), gamz, z1);
   DecayCurrents(p + 2, m + 2, f3Ptr, MassZ(), gamz, z2);
   for (Int_t i = 0; i < 2; ++i) {
      z1s[i] = hel::VectorScalarCurrent(z1[i], hs, gzzh, MassZ(), gamz);
      z2s[i] = hel::VectorScalarCurrent(z2[i], hs, gzzh, MassZ(), gamz);
   }

   const ChiralCouplings ge = ElectronZCouplings();
   // The electron after emitting Z1, Z2, Z1* or Z2*: the same momentum for
   // every helicity.
   typedef hel::detail::OffShellLine<R> After;
   const After a1 = IncomingElectronLine(k[0], z1[0], kM_e), a2 = IncomingElectronLine(k[0], z2[0], kM_e);
   const After a1s = IncomingElectronLine(k[0], z1s[0], kM_e), a2s = IncomingElectronLine(k[0], z2s[0], kM_e);
   return SumGroupedByBeams(k, [&](const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
      // the positron and the electron after emitting x
      auto line = [&](const After &a, const hel::VectorT<R> &x) {
         return LineProducts(ElectronAfter(a, em, x, ge, kM_e), ep, ge);
      };
      const hel::FermionBilinears<R> l1[2] = {line(a1, z1[0]), line(a1, z1[1])};
      const hel::FermionBilinears<R> l2[2] = {line(a2, z2[0]), line(a2, z2[1])};
      const hel::FermionBilinears<R> l1s[2] = {line(a1s, z1s[0]), line(a1s, z1s[1])};
      const hel::FermionBilinears<R> l2s[2] = {line(a2s, z2s[0]), line(a2s, z2s[1])};
      R group(0.);
      for (Int_t i = 0; i < 2; ++i)
         for (Int_t j = 0; j < 2; ++j) {
            const R value = InsideCrossSection(
               inside, fx,
               [&] { return Modulus2(Diagrams(l1[i], l2[j], l1s[i], l2s[j], z1[i], z2[j], z1s[i], z2s[j])) * color; },
               dphase);
            group = group + value;
         }
      return group;
   });
}

} // namespace lcme

#endif
