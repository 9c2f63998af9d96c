#ifndef MIRELTA_LCMEEEH_H
#define MIRELTA_LCMEEEH_H
//*************************************************************************
//* lcme::LCMEEEH
//*   e+e- -> e+e- H by Z fusion: each beam lepton emits a t-channel Z and
//*   the two fuse into the Higgs, through the Standard Model Z-Z-H vertex or
//*   a general one (SetAnomalous). Final-state slots: 0 electron,
//*   1 positron, 2 Higgs. Helicities are given as lepton-pair indices:
//*   -2 (-,-), -1 (-,+), 1 (+,-), 2 (+,+) for (e-, e+). Optionally
//*   (SetDiagrams) with Higgs-strahlung, e+e- -> Z* -> Z H with Z -> e+e-,
//*   added coherently: the complete e+e-H final state.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMEEEH : public LCMEBase {
public:
   LCMEEEH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMEEEH();
   LCMEEEH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEEEH(const LCMEEEH &me);
   LCMEEEH &operator=(const LCMEEEH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 3; }
   Int_t GetNumberOfHelicities() const override { return 2; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   // The general vertex with couplings (a1 gZ mZ, a2/v, a3/v); (1, 0, 0) is
   // the Standard Model.
   void     SetAnomalous(Double_t a1, Double_t a2, Double_t a3)
   {
      iAnomalous = kTRUE;
      fA1 = a1;
      fA2 = a2;
      fA3 = a3;
   }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Bool_t   GetPropagator() const { return fPropagator; }

   // The diagrams evaluated, an or of these (default kZFusion).
   enum EDiagrams {
      kZFusion = 1,        // e- -> e- Z, e+ -> e+ Z, Z Z -> H
      kHiggsStrahlung = 2, // e+e- -> Z* -> Z H, Z -> e+e-
      kComplete = kZFusion | kHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   Double_t GetQ2EEH() const { return Derived(fQ2EEH); }
   Double_t GetQ2EE() const { return Derived(fQ2EE); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;
   Complex_t AmpEEtoEEH(const hel::Vector &z1, const hel::Vector &z2, const hel::Scalar &hs);
   Complex_t HiggsStrahlung(const hel::Scalar &hs);

   TLorentzVector fLortzE1;       // final electron
   TLorentzVector fLortzE2;       // final positron
   TLorentzVector fLortzH;        // Higgs
   GENPDTZBoson  *fZBosonPtr;     // Z entry (owned)
   Int_t          fHelInitial[2]; // helicities of beam e-, e+
   Int_t          fHelFinal[3];   // helicities of Higgs (0), final e-, final e+
   ANL4DVector    fK[2];          // beam momenta
   ANL4DVector    fP[3];          // Higgs, electron, positron momenta
   Double_t       fM[3];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2EEH;         // s
   Double_t       fQ2EE;          // q^2 of the final e+e- pair
   Double_t       fCosTheta;      // cos(theta) of the pair in the final-state frame
   Double_t       fPhi;           // phi of the pair
   Double_t       fCosThetaF;     // cos(theta) of the electron in the pair frame
   Double_t       fPhiF;          // phi of the electron in the pair frame
   Bool_t         iAnomalous;     // general Z-Z-H vertex
   Double_t       fA1;            // metric coupling of the general vertex, in units of gZ mZ
   Double_t       fA2;            // momentum-dependent coupling, in units of 1/v
   Double_t       fA3;            // parity-odd coupling, in units of 1/v
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Vector, 4> fZ1; //! Z of the electron line by (e- in, e- out) helicities
   EventCache<hel::Vector, 4> fZ2; //! Z of the positron line by (e+ out, e+ in) helicities
   EventCache<hel::Vector, 4> fZs; //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4> fZf; //! Z of the final pair by (e-, e+) helicities

   ClassDefOverride(LCMEEEH, 3) // Matrix Element for e+e- -> EEH process
};

} // namespace lcme

#endif
