/*
 * Holds a set of electroweak inputs and computes the couplings and masses that follow from them.
 * Two schemes exist: one starts from alpha and sin^2(theta_W), the other from G_F and the W mass,
 * and both also use the Z mass. Setters check a value before storing it, so a refused call prints
 * a message, returns false and leaves the set as it was. Setters that touch an input of the
 * derivation run Derive() again, which keeps fDerived in step; the other masses, the widths and
 * alpha_s do not enter it.
 */
#include "genlib/GENSMParameters.h"

#include <cmath>
#include <iostream>

#include "TBuffer.h"
#include "genlib/GENNumCon.h"

ClassImp(GENSMParameters)

GENSMParameters::GENSMParameters()
   : fScheme(kFixed), fAlpha(kAlpha), fSin2W(kSin2W), fGF(0.), fMW(0.), fMZ(kM_z), fMH(125.0),
     fMT(kMass[1][0][2]), fMB(kMass[1][1][2]), fMC(kMass[1][0][1]), fMTau(kMass[0][1][2]), fWZ(0.), fWW(0.),
     fWH(0.0043), fWT(0.), fAlphaS(kAlphaS), fDerived()
{
   // The default inputs give cos^2(theta_W) = 0.77 and so mW = 91.188 * sqrt(0.77), about 80.02
   // GeV.
   Derive();
}

// The Z mass goes in first because SetGmu() compares mW with the stored one. If either setter
// refuses, the returned set is still in the fixed scheme, so a caller can tell only from the
// scheme or the message.
GENSMParameters GENSMParameters::Gmu(Double_t gf, Double_t mz, Double_t mw)
{
   GENSMParameters p;
   if (p.SetMZ(mz)) p.SetGmu(gf, mw);
   return p;
}

void GENSMParameters::Derive()
{
   Derived &d = fDerived;
   if (fScheme == kGmu) {
      d.mw    = fMW;
      d.gf    = fGF;
      // On-shell relation: mW = 80 and mZ = 91.188 give 1 - 6400/8315.3, about 0.230.
      d.sin2w = 1. - (fMW * fMW) / (fMZ * fMZ);
      d.alpha = TMath::Sqrt2() * fGF * (fMW * fMW) * d.sin2w / kPi;
   } else {
      d.alpha = fAlpha;
      d.sin2w = fSin2W;
   }
   d.sinw  = TMath::Sqrt(d.sin2w);
   d.cos2w = (1. + d.sinw) * (1. - d.sinw);
   d.cosw  = TMath::Sqrt(d.cos2w);
   d.ge    = TMath::Sqrt(d.alpha * k4Pi);
   d.gw    = d.ge / d.sinw;
   d.gz    = d.gw / d.cosw;
   // In the fixed scheme mW needs cosw, and G_F needs that mW, so both have to wait until here.
   if (fScheme != kGmu) {
      d.mw = fMZ * d.cosw;
      d.gf = kPi * d.alpha / (TMath::Sqrt2() * (d.mw * d.mw) * d.sin2w);
   }
}

Bool_t GENSMParameters::Refuse(const char *setter, Double_t value, const char *why) const
{
   std::cerr << "GENSMParameters::" << setter << ": value " << value << " refused: " << why
             << "; the parameters are unchanged" << std::endl;
   return kFALSE;
}

namespace {
Bool_t IsPositive(Double_t v) { return std::isfinite(v) && v > 0.; }
} // namespace

Bool_t GENSMParameters::SetFixed(Double_t alpha, Double_t sin2w)
{
   if (!IsPositive(alpha)) return Refuse("SetFixed", alpha, "alpha must be a finite positive number");
   // The negated form also refuses NaN, for which both comparisons are false.
   if (!(sin2w > 0. && sin2w < 1.)) return Refuse("SetFixed", sin2w, "sin^2(theta_W) must lie between 0 and 1");
   return SetInputs(kFixed, alpha, sin2w, 0., 0.);
}

Bool_t GENSMParameters::SetGmu(Double_t gf, Double_t mw)
{
   if (!IsPositive(gf)) return Refuse("SetGmu", gf, "G_F must be a finite positive number");
   if (!IsPositive(mw)) return Refuse("SetGmu", mw, "mW must be a finite positive number");
   if (!(mw < fMZ)) return Refuse("SetGmu", mw, "mW must be below mZ");
   return SetInputs(kGmu, 0., 0., gf, mw);
}

// The scheme and its inputs (those of the other scheme 0).
Bool_t GENSMParameters::SetInputs(Int_t scheme, Double_t alpha, Double_t sin2w, Double_t gf, Double_t mw)
{
   // Zeroing the unused scheme's inputs keeps leftovers from making two equivalent sets compare
   // unequal.
   fScheme = scheme;
   fAlpha  = alpha;
   fSin2W  = sin2w;
   fGF     = gf;
   fMW     = mw;
   Derive();
   return kTRUE;
}

Bool_t GENSMParameters::SetMZ(Double_t mz)
{
   if (!IsPositive(mz)) return Refuse("SetMZ", mz, "a mass must be a finite positive number");
   // Keeps sin^2(theta_W) = 1 - mW^2/mZ^2 above zero; in the fixed scheme mW follows mZ, so no
   // check is needed.
   if (fScheme == kGmu && !(fMW < mz)) return Refuse("SetMZ", mz, "mZ must be above mW");
   fMZ = mz;
   Derive();
   return kTRUE;
}

Bool_t GENSMParameters::SetMass(Double_t &member, const char *setter, Double_t value)
{
   if (!IsPositive(value)) return Refuse(setter, value, "a mass must be a finite positive number");
   member = value;
   return kTRUE;
}

Bool_t GENSMParameters::SetWidth(Double_t &member, const char *setter, Double_t value, Bool_t zeroAllowed)
{
   // Zero passes only where it stands for "not given"; the Higgs width has no such fallback here.
   if (!(std::isfinite(value) && (value > 0. || (zeroAllowed && value == 0.))))
      return Refuse(setter, value, zeroAllowed ? "a width must be finite and positive, or 0 for the tree-level width"
                                               : "a width must be a finite positive number");
   member = value;
   return kTRUE;
}

Bool_t GENSMParameters::SetMH(Double_t mh) { return SetMass(fMH, "SetMH", mh); }
Bool_t GENSMParameters::SetMT(Double_t mt) { return SetMass(fMT, "SetMT", mt); }
Bool_t GENSMParameters::SetMB(Double_t mb) { return SetMass(fMB, "SetMB", mb); }
Bool_t GENSMParameters::SetMC(Double_t mc) { return SetMass(fMC, "SetMC", mc); }
Bool_t GENSMParameters::SetMTau(Double_t mtau) { return SetMass(fMTau, "SetMTau", mtau); }
Bool_t GENSMParameters::SetWidthZ(Double_t w) { return SetWidth(fWZ, "SetWidthZ", w, kTRUE); }
Bool_t GENSMParameters::SetWidthW(Double_t w) { return SetWidth(fWW, "SetWidthW", w, kTRUE); }
Bool_t GENSMParameters::SetWidthH(Double_t w) { return SetWidth(fWH, "SetWidthH", w, kFALSE); }
Bool_t GENSMParameters::SetWidthT(Double_t w) { return SetWidth(fWT, "SetWidthT", w, kTRUE); }

Bool_t GENSMParameters::SetAlphaS(Double_t as)
{
   if (!(as >= 0. && as < 1.)) return Refuse("SetAlphaS", as, "alpha_s must lie in [0, 1)");
   fAlphaS = as;
   return kTRUE;
}

// With alpha_s = 0.1178 this is about 1.0375.
Double_t GENSMParameters::QCDFactor() const { return 1. + fAlphaS / kPi; }

// Tree-level t -> b W+ with a massless b quark:
// G_F mt^3 / (8 pi sqrt 2) |Vtb|^2 (1 - x)^2 (1 + 2x), x = mW^2/mt^2.
Double_t GENSMParameters::WidthT() const
{
   if (fWT > 0.) return fWT;
   const Double_t mw = MW();
   // At or below threshold the width is 0. The defaults (mt = 175) give x of about 0.209 and a
   // width near 1.57 GeV.
   if (!(fMT > mw)) return 0.;
   const Double_t x = (mw * mw) / (fMT * fMT);
   const Double_t vtb = kVkm[2][2];
   return GF() * (fMT * fMT * fMT) / (k8Pi * TMath::Sqrt2()) * (vtb * vtb) * ((1. - x) * (1. - x)) * (1. + 2. * x);
}

// Indices are those of kMass, with generation counted from 0. Masses that can be set replace the
// table's values; the rest, such as the muon's, come from the table.
Double_t GENSMParameters::FermionMass(Int_t type, Int_t isospin, Int_t generation) const
{
   if (type == 1 && generation == 2) return isospin == 0 ? fMT : fMB;
   if (type == 1 && isospin == 0 && generation == 1) return fMC;
   if (type == 0 && isospin == 1 && generation == 2) return fMTau;
   return kMass[type][isospin][generation];
}

Bool_t GENSMParameters::IsDefault() const { return *this == GENSMParameters(); }

Bool_t GENSMParameters::operator==(const GENSMParameters &o) const
{
   // Exact comparison of the inputs alone, since the derived values follow from them.
   return fScheme == o.fScheme && fAlpha == o.fAlpha && fSin2W == o.fSin2W && fGF == o.fGF && fMW == o.fMW &&
          fMZ == o.fMZ && fMH == o.fMH && fMT == o.fMT && fMB == o.fMB && fMC == o.fMC && fMTau == o.fMTau &&
          fWZ == o.fWZ && fWW == o.fWW && fWH == o.fWH && fWT == o.fWT && fAlphaS == o.fAlphaS;
}

// The inputs are stored; what follows from them is derived again on reading.
// Sets written before alpha_s was an input (version 1) had the default one.
void GENSMParameters::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      UInt_t start = 0, count = 0;
      const Version_t version = b.ReadVersion(&start, &count);
      // ReadVersion() has already consumed the header, so its results are handed on rather than
      // read a second time.
      b.ReadClassBuffer(Class(), this, version, start, count);
      if (version < 2) fAlphaS = kAlphaS;
      Derive();
   } else {
      b.WriteClassBuffer(Class(), this);
   }
}
