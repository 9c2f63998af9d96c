#ifndef MIRELTA_LCMEZZ_H
#define MIRELTA_LCMEZZ_H
//*************************************************************************
//* lcme::LCMEZZ
//*   e+e- -> Z Z by electron exchange in the t and u channels, in three
//*   modes (fNoDecay):
//*     0  both Z decay: slots 0, 1 = f fbar of Z1, 2, 3 = f fbar of Z2
//*     1  only Z1 decays: slots 0, 1 = f fbar of Z1, 2 = Z2
//*     2  neither decays: slots 0 = Z1, 1 = Z2
//*   with the event setters SetMomentumFinal, SetMomentumFinalNoDecay and
//*   SetMomentumFinalNoDecay2 respectively; SetMomentumFinal takes the
//*   slots of the object's mode (and the batch evaluation with it).
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZ : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEZZ)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMEZZ(const char *name, const char *title, Double_t polE, Double_t polP, Int_t iNoDecay);

   Int_t GetNumberOfFinalStates() const override { return fNoDecay == 2 ? 2 : (fNoDecay == 1 ? 3 : 4); }

   // The polarised |M|^2 of GetMatrixElement2() with both Z bosons decaying,
   // from the final-state momenta p[0..3] (slot order), on lanes R: one event
   // (Double_t) or a pack of events, with the one-event operations in the
   // same order in every lane. For the batch evaluation: both channels are
   // chosen, both Z bosons decay and no helicity terms are recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;
   Int_t GetNumberOfHelicities() const override { return 3; }

   void     SetMomentumFinalNoDecay(TLorentzVector *vLortz);
   void     SetMomentumFinalNoDecay2(TLorentzVector *vLortz);

   // Decay channels, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2);
   void SetZDecayMode(Int_t iDecayMode1);

   void     SetNoDecay(Int_t i)
   {
      fNoDecay = i;
      NewEvent(); // other external lines
   }
   Bool_t   GetNoDecay() const { return fNoDecay != 0; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Double_t GetPropagator() const { return fPropagator ? 1. : 0.; }
   void     SetZ1Width(Double_t w) { fZ1Width = w; }
   Double_t GetZ1Width() const { return fZ1Width; }
   void     SetZ2Width(Double_t w) { fZ2Width = w; }
   Double_t GetZ2Width() const { return fZ2Width; }

   MIRELTA_LCME_FRAME_GETTERS(Q2ZZ, CosTheta, Phi)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z1, CosThetaZ1F, PhiZ1F)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z2, CosThetaZ2F, PhiZ2F)

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      AfterReading() override;
   // the Z1 channel, for choosing or rebuilding
   DecayChoice Z1Choice(Int_t mode) { return {fZ1BosonPtr, mode, "Z1", "set Z1 decay mode to be ", fZ1DecayMode, fZ1ModePtr, f1Ptr, f2Ptr}; }
   // the Z2 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode) { return {fZ2BosonPtr, mode, "Z2", "set Z2 decay mode to be ", fZ2DecayMode, fZ2ModePtr, f3Ptr, f4Ptr}; }
   void      DeriveFromMomentumFinal();
   void      DeriveFromMomentumFinalNoDecay();
   void      DeriveFromMomentumFinalNoDecay2();
   void      SetHelicitiesNoDecay(Int_t *vHel);
   void      SetHelicitiesNoDecay2(Int_t *vHel);
   Bool_t    HasChannels() const;
   Complex_t AmpEEtoZZ(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2, Int_t slot1,
                       Int_t slot2);
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products
   // The two electron-exchange diagrams, from the electron after emitting
   // Z1 (emz1) or Z2 (emz2) and the positron ep.
   template <typename R>
   hel::ComplexOf<R> ElectronExchange(const hel::FermionT<R> &emz1, const hel::FermionT<R> &emz2,
                                      const hel::FermionT<R> &ep, const hel::VectorT<R> &z1,
                                      const hel::VectorT<R> &z2) const
   {
      const ChiralCouplings ge = ElectronZCouplings();
      return ElectronExchange(LineProducts(emz1, ep, ge), LineProducts(emz2, ep, ge), z1, z2);
   }
   // The same from the products of those lines with the positron, which
   // every helicity of the other Z shares.
   template <typename R>
   hel::ComplexOf<R> ElectronExchange(const hel::FermionBilinears<R> &line1,
                                      const hel::FermionBilinears<R> &line2, const hel::VectorT<R> &z1,
                                      const hel::VectorT<R> &z2) const
   {
      const ChiralCouplings ge = ElectronZCouplings();
      return CloseLine(line1, z2, ge) + CloseLine(line2, z1, ge);
   }
   // Z1 and Z2 of the current helicities: currents of their fermion pairs or
   // external polarisation vectors; with their cache slots.
   const hel::Vector &Z1(Int_t &slot);
   const hel::Vector &Z2(Int_t &slot);

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZ1BosonPtr, "the Z1 entry");
      f(fZ2BosonPtr, "the Z2 entry");
   }

   TLorentzVector fLortzZ1;       // Z1
   TLorentzVector fLortzZ2;       // Z2
   TLorentzVector fLortzZ1f1;     // fermion of Z1
   TLorentzVector fLortzZ1f2;     // antifermion of Z1
   TLorentzVector fLortzZ2f1;     // fermion of Z2
   TLorentzVector fLortzZ2f2;     // antifermion of Z2
   Int_t          fZ1DecayMode;   // chosen Z1 decay mode
   Int_t          fZ2DecayMode;   // chosen Z2 decay mode
   GENPDTZBoson  *fZ1BosonPtr;    // Z entry of Z1 (owned)
   GENDecayMode  *fZ1ModePtr;     //! its chosen mode
   GENPDTEntry   *f1Ptr;          //! fermion of Z1's mode
   GENPDTEntry   *f2Ptr;          //! antifermion of Z1's mode
   GENPDTZBoson  *fZ2BosonPtr;    // Z entry of Z2 (owned)
   GENDecayMode  *fZ2ModePtr;     //! its chosen mode
   GENPDTEntry   *f3Ptr;          //! fermion of Z2's mode
   GENPDTEntry   *f4Ptr;          //! antifermion of Z2's mode
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[4];   // final-state helicities, in the order of fP
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[4];          // final-state momenta used by the amplitude
   Double_t       fM[4];          // their masses
   Double_t       fQ2ZZ;          // s
   Double_t       fCosTheta;      // cos(theta) of Z1 in the ZZ frame
   Double_t       fPhi;           // phi of Z1 in the ZZ frame
   Double_t       fQ2Z1;          // q^2 of Z1
   Double_t       fCosThetaZ1F;   // cos(theta) of Z1's fermion in the Z1 frame
   Double_t       fPhiZ1F;        // phi of Z1's fermion in the Z1 frame
   Double_t       fQ2Z2;          // q^2 of Z2
   Double_t       fCosThetaZ2F;   // cos(theta) of Z2's fermion in the Z2 frame
   Double_t       fPhiZ2F;        // phi of Z2's fermion in the Z2 frame
   Int_t          fNoDecay;       // 0 both decay, 1 Z2 undecayed, 2 neither decays
   Bool_t         fPropagator;    // multiply by a Z line shape for each undecayed Z
   Double_t       fZ1Width;       // width of Z1's line shape [GeV]
   Double_t       fZ2Width;       // width of Z2's line shape [GeV]

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;   //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;   //! e+ by helicity
   EventCache<hel::Vector, 4>  fZ1;   //! Z1 by pair or vector slot
   EventCache<hel::Vector, 4>  fZ2;   //! Z2 by pair or vector slot
   EventCache<hel::Fermion, 8> fEmZ1; //! e- after emitting Z1, by (e-, Z1) slots
   EventCache<hel::Fermion, 8> fEmZ2; //! e- after emitting Z2, by (e-, Z2) slots

   ClassDefOverride(LCMEZZ, 2) // Matrix Element for e+e- -> ZZ process
};

template <typename R>
R LCMEZZ::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> z1p = p[0] + p[1], z2p = p[2] + p[3];
   const R q2z1 = z1p.Mag2(), q2z2 = z2p.Mag2(), s = (z1p + z2p).Mag2();
   R m[4];
   for (Int_t i = 0; i < 4; ++i) m[i] = SignedMass(p[i]);
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betaz1f = PairVelocity(m, q2z1);
   const R betaz2f = PairVelocity(m + 2, q2z2);
   const R betaz = VelocityFactor(q2z1 / s, q2z2 / s);
   const auto inside = (betaz1f > R(0.)) & (betaz2f > R(0.)) & (betaz > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(3);
   const R dphase = kFact * betaz * betaz1f * betaz2f, fx = FluxFactor(0.5, s, BeamVelocity(s));
   const Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor();

   // The two Z currents by their fermion's helicity -1, +1.
   const Double_t mz = fZ1BosonPtr->GetMass(), gamz = fZ1BosonPtr->GetWidth();
   const GENPDTEntry *fermions[2] = {f1Ptr, f3Ptr};
   hel::VectorT<R> zc[2][2];
   for (Int_t n = 0; n < 2; ++n) DecayCurrents(p + 2 * n, m + 2 * n, fermions[n], mz, gamz, zc[n]);

   // SumOverHelicities(kAnnihilation, kPerCombination, {kFermionAxis, kFermionAxis})
   const ChiralCouplings ge = ElectronZCouplings();
   hel::FermionT<R> ems[2], eps[2]; // by helicity slot
   BeamSpinors(k, ems, eps);
   // The electron between the two Z bosons, after emitting Z1 (0) or Z2 (1):
   // the same momentum for every helicity.
   const hel::detail::OffShellLine<R> after[2] = {ElectronLine(ems[0], zc[0][0], kMass[0][1][0]),
                                                 ElectronLine(ems[0], zc[1][0], kMass[0][1][0])};
   R sigma(0.);
   for (Int_t b = -1; b <= 1; b += 2) {
      Int_t hel[2];
      OppositeHelicities(b, hel);
      const Double_t weight = ElectronWeight(hel[0]) * PositronWeight(hel[1]);
      const hel::FermionT<R> &em = ems[FermionSlot(hel[0])], &ep = eps[FermionSlot(hel[1])];
      // the positron and the electron after emitting Z1 (n = 0) or Z2 (1) of helicity i
      auto line = [&](Int_t n, Int_t i) {
         return LineProducts(ElectronAfter(after[n], em, zc[n][i], ge, kMass[0][1][0]), ep, ge);
      };
      const hel::FermionBilinears<R> lines[2][2] = {{line(0, 0), line(0, 1)}, {line(1, 0), line(1, 1)}};
      for (Int_t i = 0; i < 2; ++i)
         for (Int_t j = 0; j < 2; ++j) {
            const R amp2 = Modulus2(ElectronExchange(lines[0][i], lines[1][j], zc[0][i], zc[1][j]));
            R value(0.);
            if (fMEType == 1)
               value = InsideCrossSection(inside, fx, [&] { return amp2 * color; }, dphase);
            else if (fMEType == 2)
               value = amp2;
            sigma = sigma + value * weight;
         }
   }
   return sigma;
}

} // namespace lcme

#endif
