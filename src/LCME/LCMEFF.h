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
public:
   LCMEFF(const char *name, const char *title, Double_t polE, Double_t polP);
   virtual ~LCMEFF();
   LCMEFF(); // for ROOT I/O: unpolarised, no fermion chosen, announces nothing
   LCMEFF(const LCMEFF &me);
   LCMEFF &operator=(const LCMEFF &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 2; }
   // vHel[0] the beams (e- helicity; for Bhabha scattering the lepton-pair
   // index of both beams, -2 to 2), vHel[1] the fermion's, vHel[2] the
   // antifermion's helicity: massive fermions take all four combinations.
   Int_t GetNumberOfHelicities() const override { return 3; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // The final fermion by its channel in the Z table, 1 to 11.
   void  SetFermion(Int_t zMode);
   Int_t GetFermion() const { return fZDecayMode; }
   // Whether the t-channel diagrams belong to the final state chosen.
   Bool_t IsBhabha() const { return fZDecayMode == kElectronMode; }
   Bool_t IsElectronNeutrino() const { return fZDecayMode == kNuEMode; }

   Double_t GetQ2FF() const { return Derived(fQ2FF); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   static const Int_t kNuEMode = 1;     // nu_e in the Z table
   static const Int_t kElectronMode = 4; // e in the Z table
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   DecayChoice FermionChoice(Int_t mode); // the final fermion, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;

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

} // namespace lcme

#endif
