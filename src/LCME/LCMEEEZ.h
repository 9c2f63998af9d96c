#ifndef MIRELTA_LCMEEEZ_H
#define MIRELTA_LCMEEEZ_H
//*************************************************************************
//* lcme::LCMEEEZ
//*   e+e- -> e+e- Z: the beam leptons scatter by t-channel photon or Z
//*   exchange and one of the four lepton legs radiates the Z (eight
//*   diagrams). The t-channel photon is the beam-photon current, exact at
//*   small scattering angles. Two modes, fixed at construction:
//*     with Z decay     slots 0 e-, 1 e+, 2 fermion, 3 antifermion
//*                      (SetZDecayMode, SetMomentumFinal)
//*     without decay    slots 0 e-, 1 e+, 2 Z (SetMomentumFinalNoDecay)
//*   Helicities: vHel[0] beam pair index and vHel[1] final pair index,
//*   -2 (-,-), -1 (-,+), 1 (+,-), 2 (+,+) for (e-, e+); vHel[2] the helicity
//*   of the Z's fermion, or of the Z itself without decay.
//*************************************************************************

#include "LCME/LCMEBase.h"
#include "TVector3.h"

namespace lcme {

class LCMEEEZ : public LCMEBase {
   MIRELTA_LCME_CLASS(LCMEEEZ)
   MIRELTA_LCME_OWN_SUM_MEMBERS;

public:
   LCMEEEZ(const char *name, const char *title, Double_t polE, Double_t polP, Bool_t iNoDecay);

   Int_t GetNumberOfFinalStates() const override { return 4; }
   Int_t GetNumberOfHelicities() const override { return 3; }

   void     SetMomentumFinalNoDecay(TLorentzVector *vLortz);
   // The whole polarised sum of the event of final-state momenta p (slot
   // order of SetMomentumFinal, or of SetMomentumFinalNoDecay when the Z is
   // undecayed; one event, or a pack of them), every wave function and
   // every line's spinor products computed once: for the batch evaluation,
   // with the channel chosen and no helicity terms recorded.
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p) const;
   // The same from the leptons p[0], p[1], the Z's momentum z, the masses m
   // of the slots (the Z's in m[2] when undecayed) and the Z's wave
   // functions zf by its fermion's helicity or its own.
   template <typename R>
   R SumOverLines(const hel::MomentumT<R> *p, const hel::MomentumT<R> &z, const R *m, const hel::VectorT<R> *zf) const;

   // Decay channel of the Z, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode);

   MIRELTA_LCME_FRAME_GETTERS(Q2EEZ, CosTheta, Phi)
   MIRELTA_LCME_FRAME_GETTERS(Q2EE, CosThetaF, PhiF)

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      AfterReading() override;
   // the Z channel, for choosing or rebuilding
   DecayChoice ZChoice(Int_t mode) { return {fZBosonPtr, mode, "Z", "set Z decay mode to be ", fZDecayMode, fZModePtr, f3Ptr, f4Ptr}; }
   void      DeriveFromMomentumFinal();
   void      DeriveFromMomentumFinalNoDecay();
   void      SetHelicitiesNoDecay(Int_t *vHel);
   void      SetLeptonAngles();
   Complex_t AmpEEtoEEZ(const hel::Vector &zf, Int_t slotz);
   template <typename R>
   static hel::ComplexOf<R> Diagrams(const hel::FermionBilinears<R> &ebvep, const hel::FermionBilinears<R> &ebepv,
                                     const hel::FermionBilinears<R> &emev, const hel::FermionBilinears<R> &emve,
                                     const hel::VectorT<R> &a1, const hel::VectorT<R> &z1, const hel::VectorT<R> &a2,
                                     const hel::VectorT<R> &z2, Double_t gae, const ChiralCouplings &gz);
   // The whole polarised sum of the event, from the kept momenta (SumOnLanes).
   Double_t  OwnSum() const;
   // The final-state momenta and masses the amplitude uses, and the beams.
   void SetFinalMomenta();

   // The owned boson entries, each with its name in reports.
   template <typename F>
   void Bosons(F &&f)
   {
      f(fZBosonPtr, "the Z entry");
   }

   TLorentzVector fLortzE1;       // final electron
   TLorentzVector fLortzE2;       // final positron
   TLorentzVector fLortzZ;        // Z (the sum of its daughters with decay)
   TLorentzVector fLortzZf1;      // Z's fermion (with decay)
   TLorentzVector fLortzZf2;      // Z's antifermion (with decay)
   Int_t          fZDecayMode;    // chosen Z decay mode
   GENPDTZBoson  *fZBosonPtr;     // Z entry (owned)
   GENDecayMode  *fZModePtr;      //! chosen mode
   GENPDTEntry   *f3Ptr;          //! its fermion
   GENPDTEntry   *f4Ptr;          //! its antifermion
   Int_t          fHelInitial[2]; // helicities of beam e-, e+
   Int_t          fHelFinal[4];   // final e-, final e+, then fermion, antifermion (or the Z)
   ANL4DVector    fK[2];          // beam momenta
   ANL4DVector    fP[4];          // final e-, e+, then fermion, antifermion (or the Z)
   Double_t       fM[4];          // their masses
   Double_t       fQ2EEZ;         // s
   Double_t       fQ2EE;          // q^2 of the final e+e- pair
   Double_t       fCosTheta;      // cos(theta) of the e+e- pair in the final-state frame
   Double_t       fPhi;           // phi of the e+e- pair
   Double_t       fCosThetaE;     // cos(theta) of the electron in the e+e- frame
   Double_t       fPhiE;          // phi of the electron in the e+e- frame
   Double_t       fQ2Z;           // q^2 of the Z daughters
   Double_t       fCosThetaF;     // cos(theta) of the fermion in the Z frame
   Double_t       fPhiF;          // phi of the fermion in the Z frame
   Double_t       fPhi1;          // laboratory azimuth of the final electron
   Double_t       fPhi2;          // laboratory azimuth of the final positron
   Double_t       fSh1;           // sin(theta1/2), theta1 the electron's laboratory polar angle
   Double_t       fCh1;           // cos(theta1/2)
   Double_t       fSh2;           // sin(theta2/2), theta2 the positron's laboratory polar angle
   Double_t       fCh2;           // cos(theta2/2)
   Bool_t         fNoDecay;       // the mode without Z decay

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;  //! e- beam by helicity
   EventCache<hel::Fermion, 2> fEp;  //! e+ beam by helicity
   EventCache<hel::Fermion, 2> fE;   //! scattered e- by helicity
   EventCache<hel::Fermion, 2> fEb;  //! scattered e+ by helicity
   EventCache<hel::Vector, 4>  fZf;  //! the Z by its daughters' helicities, or by its own
   EventCache<hel::Vector, 4>  fA1;  //! photon of the electron line by (beam, scattered) helicities
   EventCache<hel::Vector, 4>  fZ1;  //! Z of the electron line by the same
   EventCache<hel::Vector, 4>  fA2;  //! photon of the positron line by (beam, scattered) helicities
   EventCache<hel::Vector, 4>  fZ2;  //! Z of the positron line by (scattered, beam) helicities
   EventCache<hel::Fermion, 8> fEbV; //! each lepton after emitting the Z, by (lepton, Z) slots:
   EventCache<hel::Fermion, 8> fEpV; //!   scattered e+, e+ beam,
   EventCache<hel::Fermion, 8> fEV;  //!   scattered e-,
   EventCache<hel::Fermion, 8> fEmV; //!   e- beam

   ClassDefOverride(LCMEEEZ, 2) // Matrix Element for e+e- -> EEZ process
};

// The eight diagrams from the spinor products of the four lines: the
// scattered positron after emitting the Z with the positron beam (ebvep),
// the scattered positron with the beam after emitting it (ebepv), the same
// two for the electron line (emev, emve); each closed by the photon and
// the Z of the other line.
template <typename R>
hel::ComplexOf<R> LCMEEEZ::Diagrams(const hel::FermionBilinears<R> &ebvep, const hel::FermionBilinears<R> &ebepv,
                                    const hel::FermionBilinears<R> &emev, const hel::FermionBilinears<R> &emve,
                                    const hel::VectorT<R> &a1, const hel::VectorT<R> &z1, const hel::VectorT<R> &a2,
                                    const hel::VectorT<R> &z2, Double_t gae, const ChiralCouplings &gz)
{
   typedef hel::ComplexOf<R> C;
   C amp1 = hel::VertexFFV(ebvep, a1, gae, gae);
   C amp2 = hel::VertexFFV(ebvep, z1, gz.fL, gz.fR);
   C amp3 = hel::VertexFFV(ebepv, a1, gae, gae);
   C amp4 = hel::VertexFFV(ebepv, z1, gz.fL, gz.fR);
   C amp5 = hel::VertexFFV(emev, a2, gae, gae);
   C amp6 = hel::VertexFFV(emev, z2, gz.fL, gz.fR);
   C amp7 = hel::VertexFFV(emve, a2, gae, gae);
   C amp8 = hel::VertexFFV(emve, z2, gz.fL, gz.fR);
   return ((((((amp1 + amp2) + amp3) + amp4) + amp5) + amp6) + amp7) + amp8;
}

// SumOverHelicities(kAllBeamPairs, kPerCombination, {kLeptonPairAxis, the
// Z's axis}) with DSigmaDX's terms. Each lepton line is closed by the photon
// and the Z of the other line: its spinor products serve every helicity of
// that other line.
template <typename R>
R LCMEEEZ::SumOnLanes(const hel::MomentumT<R> *p) const
{
   const R m[4] = {R(kM_e), R(kM_e), SignedMass(p[2]), SignedMass(p[3])};
   hel::VectorT<R> zf[2];
   DecayCurrents(p + 2, m + 2, f3Ptr, fZBosonPtr->GetMass(), fZBosonPtr->GetWidth(), zf);
   return SumOverLines(p, p[2] + p[3], m, zf);
}

template <typename R>
R LCMEEEZ::SumOverLines(const hel::MomentumT<R> *p, const hel::MomentumT<R> &z, const R *m,
                        const hel::VectorT<R> *zf) const
{
   typedef hel::Lanes<R> L;
   const hel::MomentumT<R> ee = p[0] + p[1];
   const R q2ee = ee.Mag2(), s = (ee + z).Mag2();
   hel::MomentumT<R> k[2];
   BeamMomenta(s, k);

   // DSigmaDX's factors of the event: zero outside phase space.
   const R q2z = z.Mag2();
   const R betaf = fNoDecay ? R(1.) : PairVelocity(m + 2, q2z);
   const R betaE = PairVelocity(m, q2ee);
   const R betax = fNoDecay ? VelocityFactor(m[2] * m[2] / s, q2ee / s) : VelocityFactor(q2z / s, q2ee / s);
   const auto inside = ((betaf > R(0.)) & (betaE > R(0.))) & (betax > R(0.));
   static const Double_t kFactNoDecay = PhaseSpaceFactor(2), kFactDecay = PhaseSpaceFactor(3);
   const R dphase = (fNoDecay ? kFactNoDecay : kFactDecay) * betax * betaf * betaE;
   const R fx = FluxFactor(1., s, BeamVelocity(s));
   const Double_t color = fNoDecay ? 1. : f3Ptr->GetColor();

   const Double_t me = kM_e, game = 0., mz = fZBosonPtr->GetMass(), gamz = fZBosonPtr->GetWidth();
   const Double_t qe = -1.;
   const ChiralCouplings gz = ElectronZCouplings();
   const Double_t gae = (-Ge()) * qe;

   // The scattered leptons' half polar angles and azimuths in the
   // laboratory, as TLorentzVector gives them.
   auto cosTheta = [](Double_t x, Double_t y, Double_t w) { return TVector3(x, y, w).CosTheta(); };
   auto azimuth = [](Double_t x, Double_t y, Double_t w) { return TVector3(x, y, w).Phi(); };
   const R c1 = L::Map(cosTheta, p[0](1), p[0](2), p[0](3)), c2 = L::Map(cosTheta, p[1](1), p[1](2), p[1](3));
   const R sh1 = L::Sqrt((1. - c1) / 2.), ch1 = L::Sqrt((1. + c1) / 2.);
   const R sh2 = L::Sqrt((1. - c2) / 2.), ch2 = L::Sqrt((1. + c2) / 2.);
   const R phi1 = L::Map(azimuth, p[0](1), p[0](2), p[0](3)), phi2 = L::Map(azimuth, p[1](1), p[1](2), p[1](3));

   // The leptons by helicity slot, and the Z by its fermion's helicity or its own.
   hel::FermionT<R> em[2], ep[2], e[2], eb[2];
   BeamSpinors(k, em, ep);
   OutgoingFermions(p[0], m[0], e);
   OutgoingAntiFermions(p[1], m[1], eb);
   const HelicityAxis &zaxis = fNoDecay ? kVectorAxis : kFermionAxis;

   // The photon and Z of each line, by (beam, scattered) helicity slots.
   const R ebm = L::Abs(em[0].p(0)), e1 = L::Abs(e[0].p(0)), e2 = L::Abs(eb[0].p(0));
   hel::VectorT<R> a1[2][2], z1[2][2], a2[2][2], z2[2][2];
   for (Int_t b = 0; b < 2; ++b)
      for (Int_t f = 0; f < 2; ++f) {
         const Int_t hb = kFermionAxis.fValue[b], h = kFermionAxis.fValue[f];
         a1[b][f] = hel::BeamPhotonCurrent(ebm, e1, sh1, ch1, phi1, hb, h, +1, Ge(), me);
         z1[b][f] = PairCurrent(em[b], e[f], gz, mz, gamz);
         a2[b][f] = hel::BeamPhotonCurrent(ebm, e2, sh2, ch2, phi2, hb, h, -1, Ge(), me);
         z2[b][f] = PairCurrent(eb[f], ep[b], gz, mz, gamz);
      }

   // Each lepton after emitting the Z, and the spinor products of the four
   // lines, by (beam, scattered, Z) slots.
   typedef hel::FermionBilinears<R> Line;
   const Bool_t right = gae != 0. || gz.fR != 0.;
   auto after = [&](const hel::FermionT<R> &f, const hel::VectorT<R> &zv) {
      return hel::OffShellFermion(f, zv, gz.fL, gz.fR, me, game);
   };
   Line lines[4][2][2][3];
   for (Int_t b = 0; b < 2; ++b)
      for (Int_t f = 0; f < 2; ++f)
         for (Int_t n = 0; n < zaxis.fN; ++n) {
            lines[0][b][f][n] = Line(after(eb[f], zf[n]), ep[b], right);
            lines[1][b][f][n] = Line(eb[f], after(ep[b], zf[n]), right);
            lines[2][b][f][n] = Line(em[b], after(e[f], zf[n]), right);
            lines[3][b][f][n] = Line(after(em[b], zf[n]), e[f], right);
         }

   R sigma(0.);
   for (Int_t ib = 0; ib < kLeptonPairAxis.fN; ++ib) {
      Int_t hb[2], hl[2];
      LeptonPairHelicities(kLeptonPairAxis.fValue[ib], hb);
      const Double_t weight = ElectronWeight(hb[0]) * PositronWeight(hb[1]);
      const Int_t b1 = FermionSlot(hb[0]), b2 = FermionSlot(hb[1]);
      for (Int_t il = 0; il < kLeptonPairAxis.fN; ++il) {
         LeptonPairHelicities(kLeptonPairAxis.fValue[il], hl);
         const Int_t f1 = FermionSlot(hl[0]), f2 = FermionSlot(hl[1]);
         for (Int_t n = 0; n < zaxis.fN; ++n) {
            const R value = InsideCrossSection(
               inside, fx,
               [&] {
                  return Modulus2(Diagrams(lines[0][b2][f2][n], lines[1][b2][f2][n], lines[2][b1][f1][n],
                                           lines[3][b1][f1][n], a1[b1][f1], z1[b1][f1], a2[b2][f2], z2[b2][f2], gae,
                                           gz)) *
                         color;
               },
               dphase);
            sigma = sigma + value * weight;
         }
      }
   }
   return sigma;
}

} // namespace lcme

#endif
