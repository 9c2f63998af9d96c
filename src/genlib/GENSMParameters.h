#ifndef MIRELTA_GENSMPARAMETERS_H
#define MIRELTA_GENSMPARAMETERS_H
//*************************************************************************
//* GENSMParameters
//*   The Standard Model inputs of a calculation: the electroweak scheme
//*   with its inputs, the masses of the bosons and of the heavy fermions,
//*   and the total widths. Every process object and every boson entry owns
//*   one and reads it at run time.
//*
//*   Schemes:
//*     fixed  alpha and sin^2(theta_W) are given; mW = mZ cos(theta_W).
//*            The default: alpha = 1/128, sin^2 = 0.23, mZ = 91.188 GeV.
//*     gmu    G_F, mZ and mW are given; sin^2(theta_W) = 1 - mW^2/mZ^2 and
//*            alpha = sqrt(2) G_F mW^2 sin^2(theta_W)/pi.
//*   The couplings follow from alpha and sin^2(theta_W) in one chain:
//*   sin, cos^2 = (1 + sin)(1 - sin), cos, e = sqrt(4 pi alpha), g = e/sin,
//*   gZ = g/cos, so that the default set gives the constants of GENNumCon
//*   to the bit.
//*
//*   A width of 0 means "not given": the Z and W widths are then the sums
//*   of the tree-level partial widths of their decay tables, the top width
//*   is the tree-level width of t -> b W. The Higgs width is always given.
//*
//*   alpha_s enters through the first-order QCD factor 1 + alpha_s/pi of
//*   the quark pairs of Z and W decays: their colour factor, and so the
//*   partial and tree-level total widths. alpha_s = 0 gives pure tree level.
//*
//*   A setter refuses a value that is not finite and positive (a width may
//*   be 0) or that makes the set inconsistent (mW >= mZ, sin^2 outside
//*   (0, 1)): it reports on standard error, naming the class and the value,
//*   and leaves the set as it was.
//*************************************************************************

#include "Rtypes.h"

class GENSMParameters {
public:
   enum EScheme { kFixed = 0, kGmu = 1 };

   GENSMParameters(); // the default set
   virtual ~GENSMParameters() {}
   // The G_mu scheme with G_F [GeV^-2], mZ and mW [GeV]; the rest default.
   static GENSMParameters Gmu(Double_t gf, Double_t mz, Double_t mw);

   //--- the electroweak inputs
   // The fixed scheme with alpha and sin^2(theta_W).
   Bool_t SetFixed(Double_t alpha, Double_t sin2w);
   // The G_mu scheme with G_F and mW (mZ as set).
   Bool_t SetGmu(Double_t gf, Double_t mw);
   Bool_t SetMZ(Double_t mz);
   Bool_t SetMH(Double_t mh);
   Bool_t SetMT(Double_t mt);
   Bool_t SetMB(Double_t mb);
   Bool_t SetMC(Double_t mc);
   Bool_t SetMTau(Double_t mtau);
   Bool_t SetWidthZ(Double_t w); // 0: the tree-level width
   Bool_t SetWidthW(Double_t w); // 0: the tree-level width
   Bool_t SetWidthH(Double_t w);
   Bool_t SetWidthT(Double_t w); // 0: the tree-level width
   Bool_t SetAlphaS(Double_t as); // in [0, 1); 0: no QCD correction

   Int_t    GetScheme() const { return fScheme; }
   const char *GetSchemeName() const { return fScheme == kGmu ? "gmu" : "fixed"; }
   Bool_t   IsDefault() const; // every input as in the default set

   //--- what the calculation reads
   Double_t Alpha() const { return fDerived.alpha; }      // alpha of the couplings
   Double_t Sin2W() const { return fDerived.sin2w; }      // sin^2(theta_W)
   Double_t SinW() const { return fDerived.sinw; }        // sin(theta_W)
   Double_t Cos2W() const { return fDerived.cos2w; }      // cos^2(theta_W)
   Double_t CosW() const { return fDerived.cosw; }        // cos(theta_W)
   Double_t Ge() const { return fDerived.ge; }            // positron charge e
   Double_t Gw() const { return fDerived.gw; }            // SU(2) coupling g
   Double_t Gz() const { return fDerived.gz; }            // Z coupling g/cos(theta_W)
   Double_t GF() const { return fDerived.gf; }            // Fermi constant [GeV^-2], given or implied
   Double_t MZ() const { return fMZ; }                    // Z mass [GeV]
   Double_t MW() const { return fDerived.mw; }            // W mass [GeV], given or implied
   Double_t MH() const { return fMH; }                    // Higgs mass [GeV]
   Double_t MT() const { return fMT; }                    // top mass [GeV]
   Double_t MB() const { return fMB; }                    // bottom mass [GeV]
   Double_t MC() const { return fMC; }                    // charm mass [GeV]
   Double_t MTau() const { return fMTau; }                // tau mass [GeV]
   Double_t WidthZ() const { return fWZ; }                // given Z width, 0 if none [GeV]
   Double_t WidthW() const { return fWW; }                // given W width, 0 if none [GeV]
   Double_t WidthH() const { return fWH; }                // Higgs width [GeV]
   Double_t WidthT() const;                               // top width, given or tree-level [GeV]
   Double_t AlphaS() const { return fAlphaS; }            // alpha_s of the QCD factor
   Double_t QCDFactor() const;                            // 1 + alpha_s/pi of a quark pair
   // The mass of fermion [type][isospin][generation] (GENNumCon's indices):
   // the set's value for t, b, c and tau, the table's for the others.
   Double_t FermionMass(Int_t type, Int_t isospin, Int_t generation) const;

   Bool_t operator==(const GENSMParameters &o) const;
   Bool_t operator!=(const GENSMParameters &o) const { return !(*this == o); }

private:
   struct Derived {
      Double_t alpha, sin2w, sinw, cos2w, cosw, ge, gw, gz, mw, gf;
   };
   void Derive();
   Bool_t SetInputs(Int_t scheme, Double_t alpha, Double_t sin2w, Double_t gf, Double_t mw);
   Bool_t Refuse(const char *setter, Double_t value, const char *why) const;
   Bool_t SetMass(Double_t &member, const char *setter, Double_t value);
   Bool_t SetWidth(Double_t &member, const char *setter, Double_t value, Bool_t zeroAllowed);

   Int_t    fScheme; // kFixed or kGmu
   Double_t fAlpha;  // alpha, input of the fixed scheme
   Double_t fSin2W;  // sin^2(theta_W), input of the fixed scheme
   Double_t fGF;     // G_F [GeV^-2], input of the G_mu scheme
   Double_t fMW;     // W mass [GeV], input of the G_mu scheme
   Double_t fMZ;     // Z mass [GeV]
   Double_t fMH;     // Higgs mass [GeV]
   Double_t fMT;     // top mass [GeV]
   Double_t fMB;     // bottom mass [GeV]
   Double_t fMC;     // charm mass [GeV]
   Double_t fMTau;   // tau mass [GeV]
   Double_t fWZ;     // Z width [GeV], 0: tree-level
   Double_t fWW;     // W width [GeV], 0: tree-level
   Double_t fWH;     // Higgs width [GeV]
   Double_t fWT;     // top width [GeV], 0: tree-level
   Double_t fAlphaS; // alpha_s of the QCD factor of quark pairs
   Derived  fDerived; //! couplings and masses that follow from the inputs

   ClassDef(GENSMParameters, 2) // Standard Model input parameters
};

#endif
