#ifndef MIRELTA_LCMEZZZ_H
#define MIRELTA_LCMEZZZ_H
//*************************************************************************
//* lcme::LCMEZZZ
//*   e+e- -> Z Z Z with all three Z bosons decaying: the six diagrams that
//*   radiate the three bosons from the electron line in every order.
//*   Final-state slots: 0, 1 = f fbar of Z1, 2, 3 = of Z2, 4, 5 = of the
//*   third Z. Optionally (SetDiagrams) with the three Higgs-exchange
//*   diagrams, Z* -> Z H*, H* -> Z Z, added coherently (the Higgs line with
//*   the base's Higgs mass and width). With SetNoDecay(n) the last n Z
//*   bosons are external, each summed over its polarisations, in one slot
//*   each after the decaying ones (n = 3: slots 0, 1, 2 the three Z).
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZZ : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEZZZ)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMEZZZ(const char *name, const char *title, Double_t polE, Double_t polP);

   Int_t GetNumberOfFinalStates() const override { return 6 - fNoDecay; }
   // vHel[0] electron; vHel[1..3] the helicities of the fermions of the
   // three Z bosons, or of the undecayed Z bosons themselves.
   Int_t GetNumberOfHelicities() const override { return 4; }

   // Decay channels of Z1, Z2 and the third Z, 1 to 11 each (of the
   // decaying ones alone when the last are undecayed).
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2, Int_t iDecayMode3);
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2);
   void SetZDecayMode(Int_t iDecayMode1);
   // The number of Z bosons left undecayed, the last ones: 0 (the default)
   // to 3; another number is reported and changes nothing.
   void  SetNoDecay(Int_t noDecay);
   Int_t GetNoDecay() const { return fNoDecay; }

   // The diagrams evaluated, an or of these (default kElectronExchange).
   enum EDiagrams {
      kElectronExchange = 1, // the three Z bosons radiated off the electron line
      kHiggsExchange = 2,    // Z* -> Z H*, H* -> Z Z
      kComplete = kElectronExchange | kHiggsExchange
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   // The polarised |M|^2 of GetMatrixElement2() from the final-state momenta
   // p[0..5] (slot order), on lanes R: one event (Double_t) or a pack of
   // events, with the one-event operations in the same order in every lane.
   // For the batch evaluation: the channels are chosen and no helicity
   // terms are recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;

   MIRELTA_LCME_FRAME_GETTERS(Q2ZZZ, CosTheta, Phi)
   MIRELTA_LCME_FRAME_GETTERS(Q2ZZ, CosThetaZ1, PhiZ1)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z1, CosThetaZ1F, PhiZ1F)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z2, CosThetaZ2F, PhiZ2F)
   MIRELTA_LCME_FRAME_GETTERS(Q2Z, CosThetaZF, PhiZF)

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      AfterReading() override;
   Bool_t    Undecayed(Int_t n) const { return n >= 3 - fNoDecay; } // Z number n (0, 1, 2)
   Bool_t    HasChannels() const; // the channels of the decaying Z bosons are chosen
   // the Z1 channel, for choosing or rebuilding
   DecayChoice Z1Choice(Int_t mode) { return {fZ1BosonPtr, mode, "Z1", "set Z1 decay mode to be ", fZ1DecayMode, fZ1ModePtr, f1Ptr, f2Ptr}; }
   // the Z2 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode) { return {fZ2BosonPtr, mode, "Z2", "set Z2 decay mode to be ", fZ2DecayMode, fZ2ModePtr, f3Ptr, f4Ptr}; }
   // the Z channel, for choosing or rebuilding
   DecayChoice ZChoice(Int_t mode) { return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f5Ptr, f6Ptr}; }
   Complex_t AmpEEtoZZZ(const hel::Vector *z, const Int_t *slots);
   Complex_t HiggsExchange(const hel::Vector *z);
   Double_t  UncheckedSum(const hel::Momentum *p) const; // SumOnLanes(p), with plain complex products

   // One Z on the electron, one on the positron and one at the middle
   // vertex, in all six orders: line(a, b) gives the spinor products of the
   // electron after emitting Z number a with the positron after emitting Z
   // number b (LineProducts), z[n] is Z number n.
   template <typename R, typename Line>
   hel::ComplexOf<R> SixOrders(Line &&line, const hel::VectorT<R> *const *z) const
   {
      const ChiralCouplings g = ElectronZCouplings();
      const hel::ComplexOf<R> amp01 = CloseLine(line(0, 1), *z[2], g);
      const hel::ComplexOf<R> amp02 = CloseLine(line(0, 2), *z[1], g);
      const hel::ComplexOf<R> amp03 = CloseLine(line(1, 0), *z[2], g);
      const hel::ComplexOf<R> amp04 = CloseLine(line(1, 2), *z[0], g);
      const hel::ComplexOf<R> amp05 = CloseLine(line(2, 0), *z[1], g);
      const hel::ComplexOf<R> amp06 = CloseLine(line(2, 1), *z[0], g);
      return ((((amp01 + amp02) + amp03) + amp04) + amp05) + amp06;
   }
   // The six ordered pairs (a, b) of different Z bosons, numbered 0 to 5 in
   // the order of SixOrders.
   static Int_t OrderedPair(Int_t a, Int_t b) { return 2 * a + (b > a ? b - 1 : b); }
   // The electron line after emitting the Z current z (electron or positron).
   template <typename R>
   hel::FermionT<R> AfterEmitting(const hel::FermionT<R> &e, const hel::VectorT<R> &z) const
   {
      return AfterEmitting(ElectronLine(e, z, kMass[0][1][0]), e, z);
   }
   // The same from the line's momentum factors (ElectronLine of e and z).
   template <typename R>
   hel::FermionT<R> AfterEmitting(const hel::detail::OffShellLine<R> &line, const hel::FermionT<R> &e,
                                  const hel::VectorT<R> &z) const
   {
      return ElectronAfter(line, e, z, ElectronZCouplings(), kMass[0][1][0]);
   }
   // The off-shell Higgs into the Z bosons za and zb.
   template <typename R>
   hel::ScalarT<R> HiggsLine(const hel::VectorT<R> &za, const hel::VectorT<R> &zb) const
   {
      return hel::VectorVectorToScalar(za, zb, Gz() * fZBosonPtr->GetMass(), fMass, fWidth);
   }
   // The s-channel Z zs radiating Z number c and the Higgs line h(a, b) of
   // the other two, for each choice of c.
   template <typename R, typename Higgs>
   hel::ComplexOf<R> HiggsDiagrams(const hel::VectorT<R> &zs, const hel::VectorT<R> *const *z, Higgs &&h) const
   {
      const Double_t gzzh = Gz() * fZBosonPtr->GetMass();
      auto diagram = [&](Int_t c, Int_t a, Int_t b) { return hel::VertexVVS(zs, *z[c], h(a, b), gzzh); };
      return (diagram(2, 0, 1) + diagram(1, 0, 2)) + diagram(0, 1, 2);
   }

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZ1BosonPtr, "the Z1 entry");
      f(fZ2BosonPtr, "the Z2 entry");
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzZ1f1;     // fermion of Z1
   TLorentzVector fLortzZ1f2;     // antifermion of Z1
   TLorentzVector fLortzZ2f1;     // fermion of Z2
   TLorentzVector fLortzZ2f2;     // antifermion of Z2
   TLorentzVector fLortzZ1;       // Z1
   TLorentzVector fLortzZ2;       // Z2
   TLorentzVector fLortzZf1;      // fermion of the third Z
   TLorentzVector fLortzZf2;      // antifermion of the third Z
   TLorentzVector fLortzZ;        // the third Z when it is undecayed; zero otherwise
   Int_t          fZ1DecayMode;   // chosen Z1 decay mode
   Int_t          fZ2DecayMode;   // chosen Z2 decay mode
   Int_t          fZDecayMode;    // chosen decay mode of the third Z
   GENDecayMode  *fZ1ModePtr;     //! Z1's chosen mode
   GENDecayMode  *fZ2ModePtr;     //! Z2's chosen mode
   GENDecayMode  *fZModePtr;      //! the third Z's chosen mode
   GENPDTEntry   *f1Ptr;          //! fermion of Z1's mode
   GENPDTEntry   *f2Ptr;          //! antifermion of Z1's mode
   GENPDTEntry   *f3Ptr;          //! fermion of Z2's mode
   GENPDTEntry   *f4Ptr;          //! antifermion of Z2's mode
   GENPDTEntry   *f5Ptr;          //! fermion of the third Z's mode
   GENPDTEntry   *f6Ptr;          //! antifermion of the third Z's mode
   GENPDTZBoson  *fZ1BosonPtr;    // Z entry of Z1 (owned)
   GENPDTZBoson  *fZ2BosonPtr;    // Z entry of Z2 (owned)
   GENPDTZBoson  *fZBosonPtr;     // Z entry of the third Z (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[6];   // helicities in the order of fP
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[6];          // f1 ... f6
   Double_t       fM[6];          // their masses
   Double_t       fQ2ZZZ;         // s
   Double_t       fQ2Z1;          // q^2 of Z1
   Double_t       fQ2Z2;          // q^2 of Z2
   Double_t       fQ2Z;           // q^2 of the third Z
   Double_t       fQ2ZZ;          // q^2 of Z1 + Z2
   Double_t       fCosTheta;      // cos(theta) of Z1 + Z2 in the ZZZ frame
   Double_t       fPhi;           // phi of Z1 + Z2 in the ZZZ frame
   Double_t       fCosThetaZ1F;   // cos(theta) of f1 in the Z1 frame
   Double_t       fPhiZ1F;        // phi of f1 in the Z1 frame
   Double_t       fCosThetaZ2F;   // cos(theta) of f3 in the Z2 frame
   Double_t       fPhiZ2F;        // phi of f3 in the Z2 frame
   Double_t       fCosThetaZ1;    // cos(theta) of Z1 in the Z1 + Z2 frame
   Double_t       fPhiZ1;         // phi of Z1 in the Z1 + Z2 frame
   Double_t       fCosThetaZF;    // cos(theta) of f5 in the third Z's frame
   Double_t       fPhiZF;         // phi of f5 in the third Z's frame
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)
   Int_t          fNoDecay;       // the number of undecayed Z bosons, the last ones

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;     //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;     //! e+ by helicity
   EventCache<hel::Vector, 4>  fZ[3];   //! the three Z currents by their daughters' helicities
   EventCache<hel::Fermion, 8> fEmZ[3]; //! e- after emitting each Z, by (e-, Z) slots
   EventCache<hel::Fermion, 8> fEpZ[3]; //! e+ after emitting each Z, by (e+, Z) slots
   EventCache<hel::Vector, 4>  fZs;     //! s-channel Z by (e-, e+) helicities

   ClassDefOverride(LCMEZZZ, 4) // Matrix Element for e+e- -> ZZZ process
};

template <typename R>
R LCMEZZZ::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const hel::MomentumT<R> z1 = p[0] + p[1], z2 = p[2] + p[3], z3 = p[4] + p[5], zz = z1 + z2;
   const R q2z1 = z1.Mag2(), q2z2 = z2.Mag2(), q2z = z3.Mag2(), q2zz = zz.Mag2(), s = (zz + z3).Mag2();
   R m[6];
   for (Int_t i = 0; i < 6; ++i) m[i] = SignedMass(p[i]);
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R betaz1f = PairVelocity(m, q2z1);
   const R betaz2f = PairVelocity(m + 2, q2z2);
   const R betaz1 = VelocityFactor(q2z1 / q2zz, q2z2 / q2zz);
   const R betazf = PairVelocity(m + 4, q2z);
   const R betazz = VelocityFactor(q2zz / s, q2z / s);
   const auto inside = (betaz1f > R(0.)) & (betaz2f > R(0.)) & (betaz1 > R(0.)) & (betazf > R(0.)) & (betazz > R(0.));
   static const Double_t kFact = PhaseSpaceFactor(5);
   const R dphase = kFact * betazz * betaz1 * betaz1f * betaz2f * betazf, fx = FluxFactor(1. / 6., s, BeamVelocity(s));
   const Double_t color = f1Ptr->GetColor() * f3Ptr->GetColor() * f5Ptr->GetColor();

   // The three Z currents by their fermion's helicity -1, +1, and the Higgs
   // lines of each pair of them.
   const Double_t mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const GENPDTEntry *fermions[3] = {f1Ptr, f3Ptr, f5Ptr};
   hel::VectorT<R> zc[3][2];
   for (Int_t n = 0; n < 3; ++n) DecayCurrents(p + 2 * n, m + 2 * n, fermions[n], mz, gamz, zc[n]);
   const Bool_t electron = fDiagrams != kHiggsExchange, higgs = fDiagrams != kElectronExchange;
   hel::ScalarT<R> lines[3][2][2]; // pairs (0, 1), (0, 2), (1, 2) by their helicities
   if (higgs)
      for (Int_t ia = 0; ia < 2; ++ia)
         for (Int_t ib = 0; ib < 2; ++ib) {
            lines[0][ia][ib] = HiggsLine(zc[0][ia], zc[1][ib]);
            lines[1][ia][ib] = HiggsLine(zc[0][ia], zc[2][ib]);
            lines[2][ia][ib] = HiggsLine(zc[1][ia], zc[2][ib]);
         }

   // SumOverHelicities(kAnnihilation, kPerCombination, {kFermionAxis} x 3)
   hel::FermionT<R> ems[2], eps[2]; // by helicity slot
   BeamSpinors(k, ems, eps);
   // The electron and the positron after emitting Z number n: the same
   // momentum for every helicity.
   hel::detail::OffShellLine<R> emLine[3] = {ElectronLine(ems[0], zc[0][0], kMass[0][1][0]),
                                             ElectronLine(ems[0], zc[1][0], kMass[0][1][0]),
                                             ElectronLine(ems[0], zc[2][0], kMass[0][1][0])};
   hel::detail::OffShellLine<R> epLine[3] = {ElectronLine(eps[0], zc[0][0], kMass[0][1][0]),
                                             ElectronLine(eps[0], zc[1][0], kMass[0][1][0]),
                                             ElectronLine(eps[0], zc[2][0], kMass[0][1][0])};
   R sigma(0.);
   for (Int_t b = -1; b <= 1; b += 2) {
      Int_t hel[2];
      OppositeHelicities(b, hel);
      const Double_t weight = ElectronWeight(hel[0]) * PositronWeight(hel[1]);
      const hel::FermionT<R> &em = ems[FermionSlot(hel[0])], &ep = eps[FermionSlot(hel[1])];
      // The electron after emitting Z a with the positron after emitting Z
      // b, by their helicities: closed by either helicity of the third Z.
      hel::FermionBilinears<R> prod[6][2][2];
      if (electron) {
         hel::FermionT<R> emz[3][2], epz[3][2];
         for (Int_t n = 0; n < 3; ++n)
            for (Int_t i = 0; i < 2; ++i) {
               emz[n][i] = AfterEmitting(emLine[n], em, zc[n][i]);
               epz[n][i] = AfterEmitting(epLine[n], ep, zc[n][i]);
            }
         const ChiralCouplings ge = ElectronZCouplings();
         for (Int_t a = 0; a < 3; ++a)
            for (Int_t bz = 0; bz < 3; ++bz)
               if (a != bz)
                  for (Int_t i = 0; i < 2; ++i)
                     for (Int_t j = 0; j < 2; ++j)
                        prod[OrderedPair(a, bz)][i][j] = LineProducts(emz[a][i], epz[bz][j], ge);
      }
      hel::VectorT<R> zs;
      if (higgs) zs = PairCurrent(em, ep, ElectronZCouplings(), mz, gamz);
      for (Int_t c = 0; c < 8; ++c) {
         const Int_t h[3] = {c >> 2, (c >> 1) & 1, c & 1}; // the last Z fastest
         const hel::VectorT<R> *z[3] = {&zc[0][h[0]], &zc[1][h[1]], &zc[2][h[2]]};
         auto higgsLine = [&](Int_t a, Int_t bz) -> const hel::ScalarT<R> & {
            return lines[a + bz - 1][h[a]][h[bz]];
         };
         auto six = [&] {
            return SixOrders<R>(
               [&](Int_t a, Int_t bz) -> const hel::FermionBilinears<R> & {
                  return prod[OrderedPair(a, bz)][h[a]][h[bz]];
               },
               z);
         };
         const hel::ComplexOf<R> amp = !electron ? HiggsDiagrams(zs, z, higgsLine)
                                       : !higgs  ? six()
                                                 : six() + HiggsDiagrams(zs, z, higgsLine);
         const R amp2 = Modulus2(amp) * color;
         const R value = InsideCrossSection(inside, fx, [&] { return amp2; }, dphase);
         sigma = sigma + value * weight;
      }
   }
   return sigma;
}

} // namespace lcme

#endif
