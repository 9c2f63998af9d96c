#ifndef MIRELTA_LCMENNH_H
#define MIRELTA_LCMENNH_H
//*************************************************************************
//* lcme::LCMENNH
//*   e+e- -> nu_e nubar_e H by W fusion: the electron and the positron each
//*   emit a W, and the two W bosons fuse into the Higgs. Final-state slots:
//*   0 neutrino, 1 antineutrino, 2 Higgs. Optionally (SetDiagrams) with
//*   Higgs-strahlung, e+e- -> Z* -> Z H with Z -> nu_e nubar_e, added
//*   coherently: the complete nu_e nubar_e H final state.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMENNH : public LCMEBase {
public:
   LCMENNH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMENNH();
   LCMENNH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMENNH(const LCMENNH &me);
   LCMENNH &operator=(const LCMENNH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 3; }
   Int_t GetNumberOfHelicities() const override { return 2; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Bool_t   GetPropagator() const { return fPropagator; }

   // The diagrams evaluated, an or of these (default kWFusion).
   enum EDiagrams {
      kWFusion = 1,        // e- -> nu_e W, e+ -> nubar_e W, W W -> H
      kHiggsStrahlung = 2, // e+e- -> Z* -> Z H, Z -> nu_e nubar_e
      kComplete = kWFusion | kHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   Double_t GetQ2NNH() const { return fQ2NNH; }
   Double_t GetQ2NN() const { return fQ2NN; }
   Double_t GetCosTheta() const { return fCosTheta; }
   Double_t GetPhi() const { return fPhi; }
   Double_t GetCosThetaF() const { return fCosThetaF; }
   Double_t GetPhiF() const { return fPhiF; }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   Complex_t AmpEEtoNNH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &hs);
   Complex_t HiggsStrahlung(const hel::Scalar &hs);

   TLorentzVector fLortzN1;       // neutrino
   TLorentzVector fLortzN2;       // antineutrino
   TLorentzVector fLortzH;        // Higgs
   GENPDTWBoson  *fWBosonPtr;     // W entry, for the W mass and width (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[3];   // helicities of Higgs (0), neutrino, antineutrino
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[3];          // Higgs, neutrino, antineutrino momenta
   Double_t       fM[3];          // their masses
   Double_t       fMass;          // Higgs mass given to the constructor (not used in the computation)
   Double_t       fQ2NNH;         // s
   Double_t       fQ2NN;          // q^2 of the neutrino pair
   Double_t       fCosTheta;      // cos(theta) of the neutrino pair in the final-state frame
   Double_t       fPhi;           // phi of the neutrino pair
   Double_t       fCosThetaF;     // cos(theta) of the neutrino in the pair frame
   Double_t       fPhiF;          // phi of the neutrino in the pair frame
   Bool_t         fPropagator;    // multiply by the Higgs line shape
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)
   GENPDTZBoson  *fZBosonPtr;     // Z entry, for the Higgs-strahlung diagram (owned)

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm; //! e- by helicity
   EventCache<hel::Fermion, 2> fEp; //! e+ by helicity
   EventCache<hel::Vector, 4>  fW1; //! W of the electron line by (e-, nu) helicities
   EventCache<hel::Vector, 4>  fW2; //! W of the positron line by (nubar, e+) helicities
   EventCache<hel::Vector, 4>  fZs; //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4>  fZf; //! Z of the neutrino pair by (nu, nubar) helicities

   ClassDefOverride(LCMENNH, 3) // Matrix Element for e+e- -> NNH process
};

} // namespace lcme

#endif
