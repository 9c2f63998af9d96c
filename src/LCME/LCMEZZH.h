#ifndef MIRELTA_LCMEZZH_H
#define MIRELTA_LCMEZZH_H
//*************************************************************************
//* lcme::LCMEZZH
//*   e+e- -> Z Z H with both Z bosons decaying: the four electron-exchange
//*   diagrams of Z-pair production with the Higgs radiated from one of the
//*   two Z lines. Final-state slots: 0, 1 = f fbar of Z1, 2, 3 = f fbar of
//*   Z2, 4 = Higgs.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZH : public LCMEBase {
public:
   LCMEZZH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMEZZH();
   LCMEZZH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEZZH(const LCMEZZH &me);
   LCMEZZH &operator=(const LCMEZZH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 5; }
   Int_t GetNumberOfHelicities() const override { return 3; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // Decay channels, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2);

   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Bool_t   GetPropagator() const { return fPropagator; }

   Double_t GetQ2ZZH() const { return Derived(fQ2ZZH); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetQ2ZZ() const { return Derived(fQ2ZZ); }
   Double_t GetCosThetaZ() const { return Derived(fCosThetaZ); }
   Double_t GetPhiZ() const { return Derived(fPhiZ); }
   Double_t GetQ2Z1() const { return Derived(fQ2Z1); }
   Double_t GetCosThetaZ1F() const { return Derived(fCosThetaZ1F); }
   Double_t GetPhiZ1F() const { return Derived(fPhiZ1F); }
   Double_t GetQ2Z2() const { return Derived(fQ2Z2); }
   Double_t GetCosThetaZ2F() const { return Derived(fCosThetaZ2F); }
   Double_t GetPhiZ2F() const { return Derived(fPhiZ2F); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   DecayChoice Z1Choice(Int_t mode); // the Z1 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode); // the Z2 channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;
   Complex_t AmpEEtoZZH(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2, const hel::Scalar &hs,
                        Int_t slot1, Int_t slot2);
   // The four diagrams, from the products of the positron with the electron
   // after emitting Z1 (l1), Z2 (l2), Z1 before it radiates the Higgs (l1s,
   // the current z1s) and Z2 before it does (l2s, z2s).
   static Complex_t Diagrams(const hel::FermionBilinears<Double_t> &l1, const hel::FermionBilinears<Double_t> &l2,
                             const hel::FermionBilinears<Double_t> &l1s, const hel::FermionBilinears<Double_t> &l2s,
                             const hel::Vector &z1, const hel::Vector &z2, const hel::Vector &z1s,
                             const hel::Vector &z2s);
   Bool_t    HasOwnSum() const; // GetMatrixElement2() is OwnSum
   // The whole polarised sum of the event of final-state momenta p (slot
   // order), every wave function computed once.
   Double_t  OwnSum(const hel::Momentum *p) const;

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

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;     //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;     //! e+ by helicity
   EventCache<hel::Vector, 4>  fZ1;     //! Z1 by its daughters' helicities
   EventCache<hel::Vector, 4>  fZ2;     //! Z2 by its daughters' helicities
   EventCache<hel::Vector, 4>  fZ1Star; //! Z1 before it radiates the Higgs
   EventCache<hel::Vector, 4>  fZ2Star; //! Z2 before it radiates the Higgs
   EventCache<hel::Fermion, 8> fEmX[4]; //! e- after emitting Z1, Z2, Z1*, Z2*, by (e-, Z) slots

   ClassDefOverride(LCMEZZH, 2) // Matrix Element for e+e- -> ZZH process
};

} // namespace lcme

#endif
