#ifndef MIRELTA_LCMEZZZ_H
#define MIRELTA_LCMEZZZ_H
//*************************************************************************
//* lcme::LCMEZZZ
//*   e+e- -> Z Z Z with all three Z bosons decaying: the six diagrams that
//*   radiate the three bosons from the electron line in every order.
//*   Final-state slots: 0, 1 = f fbar of Z1, 2, 3 = of Z2, 4, 5 = of the
//*   third Z. Optionally (SetDiagrams) with the three Higgs-exchange
//*   diagrams, Z* -> Z H*, H* -> Z Z, added coherently (the Higgs line with
//*   the base's Higgs mass and width).
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEZZZ : public LCMEBase {
public:
   LCMEZZZ(const char *name, const char *title, Double_t polE, Double_t polP);
   virtual ~LCMEZZZ();
   LCMEZZZ(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEZZZ(const LCMEZZZ &me);
   LCMEZZZ &operator=(const LCMEZZZ &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 6; }
   Int_t GetNumberOfHelicities() const override { return 4; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // Decay channels of Z1, Z2 and the third Z, 1 to 11 each.
   void SetZDecayMode(Int_t iDecayMode1, Int_t iDecayMode2, Int_t iDecayMode3);

   // The diagrams evaluated, an or of these (default kElectronExchange).
   enum EDiagrams {
      kElectronExchange = 1, // the three Z bosons radiated off the electron line
      kHiggsExchange = 2,    // Z* -> Z H*, H* -> Z Z
      kComplete = kElectronExchange | kHiggsExchange
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   Double_t GetQ2ZZZ() const { return fQ2ZZZ; }
   Double_t GetCosTheta() const { return fCosTheta; }
   Double_t GetPhi() const { return fPhi; }
   Double_t GetQ2ZZ() const { return fQ2ZZ; }
   Double_t GetCosThetaZ1() const { return fCosThetaZ1; }
   Double_t GetPhiZ1() const { return fPhiZ1; }
   Double_t GetQ2Z1() const { return fQ2Z1; }
   Double_t GetCosThetaZ1F() const { return fCosThetaZ1F; }
   Double_t GetPhiZ1F() const { return fPhiZ1F; }
   Double_t GetQ2Z2() const { return fQ2Z2; }
   Double_t GetCosThetaZ2F() const { return fCosThetaZ2F; }
   Double_t GetPhiZ2F() const { return fPhiZ2F; }
   Double_t GetQ2Z() const { return fQ2Z; }
   Double_t GetCosThetaZF() const { return fCosThetaZF; }
   Double_t GetPhiZF() const { return fPhiZF; }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   DecayChoice Z1Choice(Int_t mode); // the Z1 channel, for choosing or rebuilding
   DecayChoice Z2Choice(Int_t mode); // the Z2 channel, for choosing or rebuilding
   DecayChoice ZChoice(Int_t mode); // the Z channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   Complex_t AmpEEtoZZZ(const hel::Vector *z, const Int_t *slots);
   Complex_t HiggsExchange(const hel::Vector *z);

   TLorentzVector fLortzZ1f1;     // fermion of Z1
   TLorentzVector fLortzZ1f2;     // antifermion of Z1
   TLorentzVector fLortzZ2f1;     // fermion of Z2
   TLorentzVector fLortzZ2f2;     // antifermion of Z2
   TLorentzVector fLortzZ1;       // Z1
   TLorentzVector fLortzZ2;       // Z2
   TLorentzVector fLortzZf1;      // fermion of the third Z
   TLorentzVector fLortzZf2;      // antifermion of the third Z
   TLorentzVector fLortzZ;        // not assigned; stays zero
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

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;     //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;     //! e+ by helicity
   EventCache<hel::Vector, 4>  fZ[3];   //! the three Z currents by their daughters' helicities
   EventCache<hel::Fermion, 8> fEmZ[3]; //! e- after emitting each Z, by (e-, Z) slots
   EventCache<hel::Fermion, 8> fEpZ[3]; //! e+ after emitting each Z, by (e+, Z) slots
   EventCache<hel::Vector, 4>  fZs;     //! s-channel Z by (e-, e+) helicities

   ClassDefOverride(LCMEZZZ, 3) // Matrix Element for e+e- -> ZZZ process
};

} // namespace lcme

#endif
