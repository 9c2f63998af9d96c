#include "genlib/GENLib.h"

#include <iomanip>
#include <iostream>

#include "TMath.h"

ClassImp(GENDecayMode)
ClassImp(GENModePicker)
ClassImp(GENPDTEntry)
ClassImp(GENPDTWBoson)
ClassImp(GENPDTZBoson)
ClassImp(GENPDTPhoton)
ClassImp(GENPDTGluon)

//*************************************************************************
//* GENDecayMode
//*************************************************************************

GENDecayMode::GENDecayMode(Double_t gm) : TObjArray(16, 0), fGamma(gm), fBR(0.), fCumBR(0.) {}

void GENDecayMode::DebugPrint(Option_t *) const
{
   std::cerr << " Gamma = " << std::setw(11) << std::setprecision(9)
             << std::setiosflags(std::ios::fixed | std::ios::showpoint) << fGamma
             << " BR = " << std::setw(11) << fBR
             << " : " << (IsLocked() ? "off" : "on ")
             << " : --> ";
   for (Int_t i = 0; i < GetEntries(); ++i) {
      auto *d = static_cast<GENPDTEntry *>(At(i));
      std::cerr << d->GetName() << (d->GetPID() > 0 ? " " : "bar ");
   }
   std::cerr << std::endl;
}

//*************************************************************************
//* GENModePicker
//*************************************************************************

GENModePicker::GENModePicker() : TObjArray(16, 0), fGamma(0.), fBRsum(0.), fDone(kFALSE) {}

void GENModePicker::Add(GENDecayMode *mp)
{
   TObjArray::Add(mp);
   fDone = kFALSE;
}

const GENDecayMode *GENModePicker::GetMode(Int_t m) const
{
   if (m <= 0 || m > GetEntries()) return nullptr;
   return static_cast<const GENDecayMode *>(At(m - 1));
}

GENDecayMode *GENModePicker::GetMode(Int_t m)
{
   fDone = kFALSE; // the caller may lock or unlock the mode
   if (m <= 0 || m > GetEntries()) return nullptr;
   return static_cast<GENDecayMode *>(At(m - 1));
}

GENDecayMode *GENModePicker::PickMode(Double_t x, Double_t &weight, Int_t &mode)
{
   if (!fDone) Update();
   mode = 0;
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) {
      if (!mp->IsLocked() && x * fBRsum <= mp->fCumBR) {
         weight = fBRsum / mp->fBR;
         return mp;
      }
      mode++;
   }
   return nullptr;
}

void GENModePicker::Update()
{
   if (fDone) return;
   fDone = kTRUE;

   fGamma = 0.;
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) fGamma += mp->fGamma;

   Double_t cum = 0.;
   next.Reset();
   while ((mp = static_cast<GENDecayMode *>(next()))) {
      mp->fBR = mp->fGamma / fGamma;
      if (!mp->IsLocked()) cum += mp->fBR;
      mp->fCumBR = cum;
   }
   fBRsum = cum;
}

//*************************************************************************
//* GENPDTEntry
//*************************************************************************

GENPDTEntry::GENPDTEntry()
   : fName(), fPID(0), fCharge(0.), fSpin(0.), fMass(0.), fGen(0), fIsoSpin(0.), fColor(0.)
{
}

GENPDTEntry::GENPDTEntry(const Char_t *name, Int_t pid, Double_t charge, Double_t spin, Double_t mass,
                         Int_t gen, Double_t ispin, Double_t color)
   : fName(name), fPID(pid), fCharge(charge), fSpin(spin), fMass(mass), fGen(gen), fIsoSpin(ispin),
     fColor(color)
{
}

GENPDTEntry::~GENPDTEntry()
{
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) mp->Delete(); // the daughters
   Delete();                                                         // the modes
}

namespace {

// The Breit-Wigner is flattened by q^2 = m^2 + m Gamma tan(theta): theta is
// uniform between the images of the limits.
struct BreitWignerMap {
   Double_t m2, mgam, mgam2, thmin, thmax;

   BreitWignerMap(Double_t m, Double_t gam, Double_t qmin, Double_t qmax)
   {
      mgam  = m * gam;
      m2    = m * m;
      mgam2 = mgam * mgam;
      thmin = TMath::ATan((qmin - m) * (qmin + m) / mgam);
      thmax = TMath::ATan((qmax - m) * (qmax + m) / mgam);
   }
   Double_t Q2(Double_t x) const { return m2 + mgam * TMath::Tan(thmin + (thmax - thmin) * x); }
   Double_t Jacobian(Double_t q2) const { return (thmax - thmin) * ((q2 - m2) * (q2 - m2) + mgam2) / mgam; }
};

} // namespace

Double_t GENPDTEntry::GetQ2BW(Double_t qmin, Double_t qmax, Double_t x, Double_t &weight)
{
   BreitWignerMap bw(GetMass(), GetWidth(), qmin, qmax);
   Double_t q2 = bw.Q2(x);
   weight = bw.Jacobian(q2);
   return q2;
}

void GENPDTEntry::SetQ2BW(Double_t qmin, Double_t qmax, Double_t q2, Double_t &weight)
{
   BreitWignerMap bw(GetMass(), GetWidth(), qmin, qmax);
   weight = bw.Jacobian(q2);
}

void GENPDTEntry::DebugPrint(Option_t *opt)
{
   const char *rule = " --------------------------------------------------------- ";
   std::cerr << "=======================" << std::endl
             << " " << fName << std::endl
             << "=======================" << std::endl
             << rule << std::endl;
   Update();
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) mp->DebugPrint(opt);
   std::cerr << rule << std::endl
             << " Gamma_tot = " << GetWidth() << " [GeV]" << std::endl
             << " Mass      = " << GetMass() << " [GeV]" << std::endl
             << std::endl;
}

//*************************************************************************
//* Gauge bosons
//*************************************************************************

namespace {

// Colour factor of a quark pair with its first-order QCD correction.
const Double_t kQuarkColor = 3. * (1. + kAlphaS / kPi);

// A two-body mode with two new daughter entries, particle first.
GENDecayMode *NewTwoBodyMode(Double_t gamma, GENPDTEntry *d1, GENPDTEntry *d2)
{
   auto *mode = new GENDecayMode(gamma);
   mode->TObjArray::Add(d1);
   mode->TObjArray::Add(d2);
   return mode;
}

} // namespace

GENPDTWBoson::GENPDTWBoson() { Initialize(); }

void GENPDTWBoson::Initialize()
{
   fName   = "W";
   fPID    = 24;
   fCharge = +1.;
   fSpin   = 1.;
   fMass   = kM_w;

   // W+ -> nu l+
   for (Int_t g = 0; g < 3; ++g) {
      Double_t gam = GamToFF(kMass[0][0][g], kMass[0][1][g], 1., 1.);
      if (gam == 0.) continue;
      Add(NewTwoBodyMode(gam,
                         new GENPDTEntry(kName[0][0][g], kPID[0][0][g], 0., 0.5, kMass[0][0][g], g + 1, +0.5, 1.),
                         new GENPDTEntry(kName[0][1][g], -kPID[0][1][g], +1., 0.5, kMass[0][1][g], g + 1, +0.5, 1.)));
   }
   // W+ -> u dbar, with quark mixing
   for (Int_t u = 0; u < 3; ++u) {
      for (Int_t d = 0; d < 3; ++d) {
         Double_t gam = GamToFF(kMass[1][0][u], kMass[1][1][d], kVkm[u][d], kQuarkColor);
         if (gam == 0.) continue;
         Add(NewTwoBodyMode(gam,
                            new GENPDTEntry(kName[1][0][u], kPID[1][0][u], kChrg[1][0][u], 0.5, kMass[1][0][u],
                                            u + 1, +0.5, kQuarkColor),
                            new GENPDTEntry(kName[1][1][d], -kPID[1][1][d], -kChrg[1][1][d], 0.5, kMass[1][1][d],
                                            d + 1, +0.5, kQuarkColor)));
      }
   }
}

// Tree-level width of W -> f1 f2bar with masses mu, md, mixing factor vff and
// colour factor cf.
Double_t GENPDTWBoson::GamToFF(Double_t mu, Double_t md, Double_t vff, Double_t cf)
{
   Double_t m = fMass;
   if (mu + md >= m) return 0.;
   Double_t mw2  = m * m;
   Double_t mu2  = mu * mu;
   Double_t md2  = md * md;
   Double_t p1p2 = (mw2 - mu2 - md2) / 2.;
   Double_t x1   = mu2 / mw2;
   Double_t x2   = md2 / mw2;
   Double_t p1   = (m / 2.) * TMath::Sqrt(1. - 2. * (x1 + x2) + (x1 - x2) * (x1 - x2));
   Double_t tta  = (2. * (mu2 + p1p2) * (md2 + p1p2) / mw2 + p1p2) / 3.;
   Double_t fac  = kAlpha / (2. * kSin2W);
   return fac * tta * cf * (vff * vff) * p1 / mw2;
}

GENPDTZBoson::GENPDTZBoson() { Initialize(); }

void GENPDTZBoson::Initialize()
{
   fName   = "Z";
   fPID    = 23;
   fCharge = 0.;
   fSpin   = 1.;
   fMass   = kM_z;

   for (Int_t t = 0; t < 2; ++t) {       // leptons, quarks
      for (Int_t i = 0; i < 2; ++i) {    // upper, lower member
         for (Int_t g = 0; g < 3; ++g) { // generation
            const Char_t *name = kName[t][i][g];
            Int_t pid   = kPID[t][i][g];
            Double_t t3 = (1. - 2. * i) / 2.;
            Double_t qf = kChrg[t][i][g];
            Double_t m  = kMass[t][i][g];
            Double_t cf = t == 0 ? 1. : (1. + kAlphaS / kPi) * 3.;
            Double_t gam = GamToFF(t3, qf, cf, m);
            if (gam == 0.) continue;
            Add(NewTwoBodyMode(gam, new GENPDTEntry(name, pid, qf, 0.5, m, g + 1, t3, cf),
                               new GENPDTEntry(name, -pid, -qf, 0.5, m, g + 1, -t3, cf)));
         }
      }
   }
}

// Tree-level width of Z -> f fbar for isospin t3, charge qf, colour factor cf
// and mass m.
Double_t GENPDTZBoson::GamToFF(Double_t t3, Double_t qf, Double_t cf, Double_t m)
{
   Double_t mz2 = fMass * fMass;
   Double_t pp2 = mz2 / 4. - m * m;
   if (pp2 <= 0.) return 0.;
   Double_t p1  = TMath::Sqrt(pp2);
   Double_t gv  = t3 / 2. - kSin2W * qf;
   Double_t ga  = -t3 / 2.;
   Double_t tta = 2. * (((gv * gv) + (ga * ga)) * (mz2 - 4. * (p1 * p1) / 3.) - 4. * (ga * ga) * (m * m));
   Double_t fac = kAlpha / kSin2W / kCos2W / 2.;
   return fac * tta * cf * p1 / mz2;
}

GENPDTPhoton::GENPDTPhoton() { Initialize(); }

void GENPDTPhoton::Initialize()
{
   fName   = "Gamma";
   fPID    = 22;
   fCharge = 0.;
   fSpin   = 1.;
   fMass   = 0.;
}

GENPDTGluon::GENPDTGluon() { Initialize(); }

void GENPDTGluon::Initialize()
{
   fName   = "Gluon";
   fPID    = 21;
   fCharge = 0.;
   fSpin   = 1.;
   fMass   = 0.;
   fColor  = 8.;
}
