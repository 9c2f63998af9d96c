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

namespace lcme {

class LCMEEEZ : public LCMEBase {
public:
   LCMEEEZ(const char *name, const char *title, Double_t polE, Double_t polP, Bool_t iNoDecay);
   virtual ~LCMEEEZ();
   LCMEEEZ(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMEEEZ(const LCMEEEZ &me);
   LCMEEEZ &operator=(const LCMEEEZ &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 4; }
   Int_t GetNumberOfHelicities() const override { return 3; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;
   void     SetMomentumFinalNoDecay(TLorentzVector *vLortz);

   // Decay channel of the Z, 1 to 11 in the order of the Z decay table.
   void SetZDecayMode(Int_t iDecayMode);

   Double_t GetQ2EEZ() const { return Derived(fQ2EEZ); }
   Double_t GetCosTheta() const { return Derived(fCosTheta); }
   Double_t GetPhi() const { return Derived(fPhi); }
   Double_t GetQ2EE() const { return Derived(fQ2EE); }
   Double_t GetCosThetaF() const { return Derived(fCosThetaF); }
   Double_t GetPhiF() const { return Derived(fPhiF); }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   DecayChoice ZChoice(Int_t mode); // the Z channel, for choosing or rebuilding
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   void      DeriveKinematics(Int_t setter) override;
   void      DeriveFromMomentumFinal();
   void      DeriveFromMomentumFinalNoDecay();
   void      SetHelicitiesNoDecay(Int_t *vHel);
   void      SetLeptonAngles();
   Complex_t AmpEEtoEEZ(const hel::Vector &zf, Int_t slotz);
   static Complex_t Diagrams(const hel::FermionBilinears<Double_t> &ebvep, const hel::FermionBilinears<Double_t> &ebepv,
                             const hel::FermionBilinears<Double_t> &emev, const hel::FermionBilinears<Double_t> &emve,
                             const hel::Vector &a1, const hel::Vector &z1, const hel::Vector &a2,
                             const hel::Vector &z2, Double_t gae, const ChiralCouplings &gz);
   Bool_t    HasOwnSum() const; // GetMatrixElement2() is OwnSum
   // The whole polarised sum of the event, every wave function and every
   // line's spinor products computed once.
   Double_t  OwnSum();
   // The final-state momenta and masses the amplitude uses, and the beams.
   void SetFinalMomenta();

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

} // namespace lcme

#endif
