#ifndef MIRELTA_LCMENNHH_H
#define MIRELTA_LCMENNHH_H
//*************************************************************************
//* lcme::LCMENNHH
//*   e+e- -> nu_e nubar_e H H by W fusion: the triple-Higgs diagram, the
//*   WWHH contact term and W exchange between the two Higgs emissions.
//*   Final-state slots: 0 neutrino, 1 antineutrino, 2 and 3 the Higgs bosons.
//*   Optionally (SetDiagrams) with double Higgs-strahlung, e+e- -> Z H H
//*   with Z -> nu_e nubar_e, added coherently.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace lcme {

class LCMENNHH : public LCMEBase {
public:
   LCMENNHH(const char *name, const char *title, Double_t massHiggs, Double_t polE, Double_t polP);
   virtual ~LCMENNHH();
   LCMENNHH(); // for ROOT I/O: unpolarised, no channel chosen, announces nothing
   LCMENNHH(const LCMENNHH &me);
   LCMENNHH &operator=(const LCMENNHH &me);

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override { return 4; }
   Int_t GetNumberOfHelicities() const override { return 2; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // The Higgs mass of the triple coupling and of the internal Higgs line.
   void     SetMass(Double_t m) { fMass = m; }
   Double_t GetMass() const { return fMass; }
   void     SetPropagator(Bool_t b) { fPropagator = b; }
   Bool_t   GetPropagator() const { return fPropagator; }

   // The diagrams evaluated, an or of these (default kWFusion).
   enum EDiagrams {
      kWFusion = 1,              // W fusion into H H
      kDoubleHiggsStrahlung = 2, // e+e- -> Z H H, Z -> nu_e nubar_e
      kComplete = kWFusion | kDoubleHiggsStrahlung
   };
   void  SetDiagrams(Int_t diagrams);
   Int_t GetDiagrams() const { return fDiagrams; }

   Double_t GetQ2NNHH() const { return fQ2NNHH; }
   Double_t GetQ2NN() const { return fQ2NN; }
   Double_t GetQ2HH() const { return fQ2HH; }
   Double_t GetCosTheta() const { return fCosTheta; }
   Double_t GetPhi() const { return fPhi; }
   Double_t GetCosThetaF() const { return fCosThetaF; }
   Double_t GetPhiF() const { return fPhiF; }
   Double_t GetCosThetaH() const { return fCosThetaH; }
   Double_t GetPhiH() const { return fPhiH; }

protected: // the evaluation and its state, for subclasses that replace the amplitude
   void      Initialize() override;
   void      AfterReading() override;
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   Complex_t AmpEEtoNNHH(const hel::Vector &w1, const hel::Vector &w2, const hel::Scalar &h1, const hel::Scalar &h2,
                         Int_t slot1);
   Complex_t DoubleHiggsStrahlung(const hel::Scalar &h1, const hel::Scalar &h2);

   TLorentzVector fLortzN1;       // neutrino
   TLorentzVector fLortzN2;       // antineutrino
   TLorentzVector fLortzH1;       // first Higgs
   TLorentzVector fLortzH2;       // second Higgs
   GENPDTWBoson  *fWBosonPtr;     // W entry, for the W mass and width (owned)
   Int_t          fHelInitial[2]; // helicities of e-, e+
   Int_t          fHelFinal[4];   // helicities of neutrino, antineutrino, Higgs bosons (0)
   ANL4DVector    fK[2];          // e-, e+ momenta
   ANL4DVector    fP[4];          // neutrino, antineutrino, first Higgs, second Higgs
   Double_t       fM[4];          // their masses
   Double_t       fMass;          // Higgs mass of the triple coupling and the internal Higgs line
   Double_t       fQ2NNHH;        // s
   Double_t       fQ2NN;          // q^2 of the neutrino pair
   Double_t       fQ2HH;          // q^2 of the Higgs pair
   Double_t       fCosTheta;      // cos(theta) of the neutrino pair in the final-state frame
   Double_t       fPhi;           // phi of the neutrino pair
   Double_t       fCosThetaF;     // cos(theta) of the neutrino in the pair frame
   Double_t       fPhiF;          // phi of the neutrino in the pair frame
   Double_t       fCosThetaH;     // cos(theta) of the first Higgs in the HH frame
   Double_t       fPhiH;          // phi of the first Higgs in the HH frame
   Bool_t         fPropagator;    // multiply by the line shapes of both Higgs bosons
   Int_t          fDiagrams;      // the diagrams evaluated (EDiagrams)
   GENPDTZBoson  *fZBosonPtr;     // Z entry, for double Higgs-strahlung (owned)

   // Wave functions reused across the helicity sum of one event.
   EventCache<EventFactors, 1> fFactors; //! velocity, flux and colour factors of the event
   EventCache<hel::Fermion, 2> fEm;   //! e- by helicity
   EventCache<hel::Fermion, 2> fEp;   //! e+ by helicity
   EventCache<hel::Vector, 4>  fW1;   //! W of the electron line by (e-, nu) helicities
   EventCache<hel::Vector, 4>  fW2;   //! W of the positron line by (nubar, e+) helicities
   EventCache<hel::Vector, 4>  fW1H1; //! that W after emitting the first Higgs
   EventCache<hel::Vector, 4>  fW1H2; //! that W after emitting the second Higgs
   EventCache<hel::Vector, 4>  fZs;   //! s-channel Z by (e-, e+) helicities
   EventCache<hel::Vector, 4>  fZf;   //! Z of the neutrino pair by (nu, nubar) helicities
   EventCache<hel::Vector, 4>  fZf1;  //! that Z before it radiates the first Higgs
   EventCache<hel::Vector, 4>  fZf2;  //! that Z before it radiates the second Higgs

   ClassDefOverride(LCMENNHH, 3) // Matrix Element for e+e- -> NNHH process
};

} // namespace lcme

#endif
