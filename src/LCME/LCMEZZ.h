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
//*   SetMomentumFinalNoDecay2 respectively.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZ : public LCMEBase {
public:
   LCMEZZ(const char *name, const char *title, Double_t polE, Double_t polP, Int_t iNoDecay);
   virtual ~LCMEZZ();
   LCMEZZ(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEZZ(const LCMEZZ &me);
   LCMEZZ &operator=(const LCMEZZ &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 4; }
   Int_t GetNumberOfHelicities() const override { return 3; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;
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

   Double_t GetQ2ZZ() const { return fQ2ZZ; }
   Double_t GetCosTheta() const { return fCosTheta; }
   Double_t GetPhi() const { return fPhi; }
   Double_t GetQ2Z1() const { return fQ2Z1; }
   Double_t GetCosThetaZ1F() const { return fCosThetaZ1F; }
   Double_t GetPhiZ1F() const { return fPhiZ1F; }
   Double_t GetQ2Z2() const { return fQ2Z2; }
   Double_t GetCosThetaZ2F() const { return fCosThetaZ2F; }
   Double_t GetPhiZ2F() const { return fPhiZ2F; }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   DecayChoice Z1Choice(Int_t mode); // the Z1 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode); // the Z2 channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      SetHelicitiesNoDecay(Int_t *vHel);
   void      SetHelicitiesNoDecay2(Int_t *vHel);
   Bool_t    HasChannels() const;
   Complex_t AmpEEtoZZ(const hel::Fermion &ep, const hel::Vector &z1, const hel::Vector &z2, Int_t slot1,
                       Int_t slot2);
   // Z1 and Z2 of the current helicities: currents of their fermion pairs or
   // external polarisation vectors; with their cache slots.
   const hel::Vector &Z1(Int_t &slot);
   const hel::Vector &Z2(Int_t &slot);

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

} // namespace lcme

#endif
