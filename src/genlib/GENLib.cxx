#include "genlib/GENLib.h"

#include <iomanip>
#include <iostream>
#include <set>

#include "TBuffer.h"
#include "TMath.h"

ClassImp(GENDecayMode)
ClassImp(GENModePicker)
ClassImp(GENPDTEntry)
ClassImp(GENPDTWBoson)
ClassImp(GENPDTZBoson)
ClassImp(GENPDTPhoton)
ClassImp(GENPDTGluon)
ClassImp(GENBranch)
ClassImp(GENFrame)
ClassImp(GENPhase2)

//*************************************************************************
//* GENDecayMode
//*************************************************************************

GENDecayMode::GENDecayMode(Double_t gm) : TObjArray(16, 0), fGamma(gm), fBR(0.), fCumBR(0.) {}

namespace {

// Restores a stream's format (flags, precision, width, fill) on leaving the
// scope, so that a printout leaves the caller's stream as it found it.
class StreamFormatGuard {
public:
   explicit StreamFormatGuard(std::ostream &s) : fStream(s), fSaved(nullptr) { fSaved.copyfmt(s); }
   ~StreamFormatGuard() { fStream.copyfmt(fSaved); }
   StreamFormatGuard(const StreamFormatGuard &) = delete;
   StreamFormatGuard &operator=(const StreamFormatGuard &) = delete;

private:
   std::ostream &fStream;
   std::ios      fSaved;
};

// The table's number format: fixed notation, nine decimals, point shown.
void SetTableFormat(std::ostream &s)
{
   s << std::fixed << std::showpoint << std::setprecision(9);
}

} // namespace

void GENDecayMode::DebugPrint(Option_t *) const
{
   StreamFormatGuard guard(std::cerr);
   SetTableFormat(std::cerr);
   std::cerr << " Gamma = " << std::setw(11) << fGamma
             << " BR = " << std::setw(11) << fBR
             << " : " << (IsLocked() ? "off" : "on ")
             << " : --> ";
   for (Int_t i = 0; i < GetEntriesFast(); ++i) {
      auto *d = dynamic_cast<const GENPDTEntry *>(At(i));
      if (d)
         std::cerr << d->GetName() << (d->GetPID() > 0 ? " " : "bar ");
      else
         std::cerr << "(none) ";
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
   DeleteModes();
}

void GENPDTEntry::DeleteModes()
{
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) mp->Delete(""); // the daughters
   Delete("");                                                         // the modes
}

GENPDTEntry::GENPDTEntry(const GENPDTEntry &e)
   : GENModePicker(), fName(e.fName), fPID(e.fPID), fCharge(e.fCharge), fSpin(e.fSpin), fMass(e.fMass),
     fGen(e.fGen), fIsoSpin(e.fIsoSpin), fColor(e.fColor)
{
   CopyModes(e);
}

GENPDTEntry &GENPDTEntry::operator=(const GENPDTEntry &e)
{
   if (this == &e) return *this;
   DeleteModes();
   fName    = e.fName;
   fPID     = e.fPID;
   fCharge  = e.fCharge;
   fSpin    = e.fSpin;
   fMass    = e.fMass;
   fGen     = e.fGen;
   fIsoSpin = e.fIsoSpin;
   fColor   = e.fColor;
   CopyModes(e);
   return *this;
}

// New modes with the widths and locks of e's, each with copies of e's
// daughters (of their own class, through Clone). The sums follow lazily.
void GENPDTEntry::CopyModes(const GENPDTEntry &e)
{
   TIter next(&e);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) {
      auto *copy = new GENDecayMode(*mp);
      copy->Clear();
      TIter daughters(mp);
      while (TObject *d = daughters()) copy->TObjArray::Add(d->Clone());
      Add(copy);
   }
   fDone = kFALSE;
}

// Member-wise streaming. An entry read from a file is first built by its
// default constructor, which for the W and Z already fills the decay table;
// that table is released before the stored one is read, so that it does not
// leak. What was read is then checked (see CheckAfterReading).
void GENPDTEntry::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      DeleteModes();
      b.ReadClassBuffer(GENPDTEntry::Class(), this);
      CheckAfterReading();
   } else {
      b.WriteClassBuffer(GENPDTEntry::Class(), this);
   }
}

namespace {

Bool_t IsPhysicalWidth(Double_t g) { return TMath::Finite(g) && g >= 0.; }

// Whether a mode read from a file can stand in a decay table: a decay mode
// with a finite, non-negative width whose daughters are particle entries
// not met before (a damaged file can make two modes share one, or a mode
// hold its own entry) and without decay modes of their own (a daughter's
// table could reach anything again).
Bool_t IsSoundMode(const TObject *o, std::set<const TObject *> &seen, TString &why)
{
   auto *mp = dynamic_cast<const GENDecayMode *>(o);
   if (!mp) {
      // A damaged record can put any object in the slot, not only a TObject:
      // nothing is asked of it.
      why = o ? TString("an object of another class") : TString("an empty slot");
      return kFALSE;
   }
   if (!IsPhysicalWidth(mp->GetGamma())) {
      why = TString::Format("a mode of width %g GeV", mp->GetGamma());
      return kFALSE;
   }
   for (Int_t i = 0; i < mp->GetEntriesFast(); ++i) {
      const TObject *d = mp->At(i);
      auto *entry = dynamic_cast<const GENPDTEntry *>(d);
      if (!entry || !seen.insert(d).second) {
         why = "a mode with a missing or shared daughter";
         return kFALSE;
      }
      if (entry->GetEntriesFast() != 0) {
         why = "a mode with a daughter that has decay modes of its own";
         return kFALSE;
      }
   }
   return kTRUE;
}

} // namespace

// A damaged file can hold impossible values. Modes that cannot stand in a
// decay table are reported on standard error and left out (their objects
// are not deleted: what a damaged file links together has no trustworthy
// owner), so that the table stays consistent; an impossible mass is reported.
void GENPDTEntry::CheckAfterReading()
{
   std::set<const TObject *> seen = {this};
   TObjArray sound;
   for (Int_t i = 0; i < GetEntriesFast(); ++i) {
      TObject *o = At(i);
      TString why;
      if (IsSoundMode(o, seen, why))
         sound.Add(o);
      else
         std::cerr << "GENPDTEntry::Streamer: " << fName << " read from a damaged record: decay mode " << i + 1
                   << " is " << why << "; it is left out of the table" << std::endl;
   }
   if (sound.GetEntriesFast() != GetEntriesFast()) {
      TObjArray::Clear();
      TIter next(&sound);
      while (TObject *o = next()) TObjArray::Add(o);
   }
   if (!TMath::Finite(fMass) || fMass < 0.)
      std::cerr << "GENPDTEntry::Streamer: " << fName << " read from a damaged record: mass " << fMass << " GeV"
                << std::endl;
   fDone = kFALSE;
}

GENBreitWigner::GENBreitWigner(Double_t mass, Double_t gam, Double_t qmin, Double_t qmax)
{
   m     = mass;
   mgam  = m * gam;
   m2    = m * m;
   mgam2 = mgam * mgam;
   SetLowerLimit(qmin);
   SetUpperLimit(qmax);
}

// The limits' images, with q^2 - m^2 factored as (q - m)(q + m).
void GENBreitWigner::SetLowerLimit(Double_t qmin) { thmin = TMath::ATan((qmin - m) * (qmin + m) / mgam); }

void GENBreitWigner::SetUpperLimit(Double_t qmax) { thmax = TMath::ATan((qmax - m) * (qmax + m) / mgam); }

Double_t GENBreitWigner::Q2(Double_t x) const { return m2 + mgam * TMath::Tan(thmin + (thmax - thmin) * x); }

Double_t GENBreitWigner::Jacobian(Double_t q2) const { return (thmax - thmin) * ((q2 - m2) * (q2 - m2) + mgam2) / mgam; }

Double_t GENBreitWigner::X(Double_t q2) const { return XOfAngle(Angle(q2)); }

Double_t GENBreitWigner::Angle(Double_t q2) const { return TMath::ATan((q2 - m2) / mgam); }

Double_t GENBreitWigner::XOfAngle(Double_t theta) const { return (theta - thmin) / (thmax - thmin); }

Double_t GENPDTEntry::GetQ2BW(Double_t qmin, Double_t qmax, Double_t x, Double_t &weight)
{
   GENBreitWigner bw(GetMass(), GetWidth(), qmin, qmax);
   Double_t q2 = bw.Q2(x);
   weight = bw.Jacobian(q2);
   return q2;
}

void GENPDTEntry::SetQ2BW(Double_t qmin, Double_t qmax, Double_t q2, Double_t &weight)
{
   GENBreitWigner bw(GetMass(), GetWidth(), qmin, qmax);
   weight = bw.Jacobian(q2);
}

void GENPDTEntry::DebugPrint(Option_t *opt)
{
   StreamFormatGuard guard(std::cerr);
   const char *rule = " --------------------------------------------------------- ";
   std::cerr << "=======================" << std::endl
             << " " << fName << std::endl
             << "=======================" << std::endl
             << rule << std::endl;
   Update();
   TIter next(this);
   GENDecayMode *mp;
   while ((mp = static_cast<GENDecayMode *>(next()))) mp->DebugPrint(opt);
   // The totals in the format of the mode lines above them.
   if (GetEntries() > 0) SetTableFormat(std::cerr);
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
Double_t QuarkColor(const GENSMParameters &parameters) { return 3. * parameters.QCDFactor(); }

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

GENPDTWBoson::GENPDTWBoson(const GENSMParameters &parameters) : fParameters(parameters) { Initialize(); }

void GENPDTWBoson::Update()
{
   if (fDone) return;
   GENModePicker::Update();
   if (fParameters.WidthW() > 0.) fGamma = fParameters.WidthW();
}

void GENPDTWBoson::Initialize()
{
   fName   = "W";
   fPID    = 24;
   fCharge = +1.;
   fSpin   = 1.;
   fMass   = fParameters.MW();

   // W+ -> nu l+
   for (Int_t g = 0; g < 3; ++g) {
      const Double_t mn = fParameters.FermionMass(0, 0, g), ml = fParameters.FermionMass(0, 1, g);
      Double_t gam = GamToFF(mn, ml, 1., 1.);
      if (gam == 0.) continue;
      Add(NewTwoBodyMode(gam, new GENPDTEntry(kName[0][0][g], kPID[0][0][g], 0., 0.5, mn, g + 1, +0.5, 1.),
                         new GENPDTEntry(kName[0][1][g], -kPID[0][1][g], +1., 0.5, ml, g + 1, +0.5, 1.)));
   }
   // W+ -> u dbar, with quark mixing
   const Double_t color = QuarkColor(fParameters);
   for (Int_t u = 0; u < 3; ++u) {
      for (Int_t d = 0; d < 3; ++d) {
         const Double_t mu = fParameters.FermionMass(1, 0, u), md = fParameters.FermionMass(1, 1, d);
         Double_t gam = GamToFF(mu, md, kVkm[u][d], color);
         if (gam == 0.) continue;
         Add(NewTwoBodyMode(gam,
                            new GENPDTEntry(kName[1][0][u], kPID[1][0][u], kChrg[1][0][u], 0.5, mu, u + 1, +0.5,
                                            color),
                            new GENPDTEntry(kName[1][1][d], -kPID[1][1][d], -kChrg[1][1][d], 0.5, md, d + 1, +0.5,
                                            color)));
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
   Double_t fac  = fParameters.Alpha() / (2. * fParameters.Sin2W());
   return fac * tta * cf * (vff * vff) * p1 / mw2;
}

GENPDTZBoson::GENPDTZBoson() { Initialize(); }

GENPDTZBoson::GENPDTZBoson(const GENSMParameters &parameters) : fParameters(parameters) { Initialize(); }

void GENPDTZBoson::Update()
{
   if (fDone) return;
   GENModePicker::Update();
   if (fParameters.WidthZ() > 0.) fGamma = fParameters.WidthZ();
}

void GENPDTZBoson::Initialize()
{
   fName   = "Z";
   fPID    = 23;
   fCharge = 0.;
   fSpin   = 1.;
   fMass   = fParameters.MZ();

   for (Int_t t = 0; t < 2; ++t) {       // leptons, quarks
      for (Int_t i = 0; i < 2; ++i) {    // upper, lower member
         for (Int_t g = 0; g < 3; ++g) { // generation
            const Char_t *name = kName[t][i][g];
            Int_t pid   = kPID[t][i][g];
            Double_t t3 = (1. - 2. * i) / 2.;
            Double_t qf = kChrg[t][i][g];
            Double_t m  = fParameters.FermionMass(t, i, g);
            Double_t cf = t == 0 ? 1. : QuarkColor(fParameters);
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
   Double_t gv  = t3 / 2. - fParameters.Sin2W() * qf;
   Double_t ga  = -t3 / 2.;
   Double_t tta = 2. * (((gv * gv) + (ga * ga)) * (mz2 - 4. * (p1 * p1) / 3.) - 4. * (ga * ga) * (m * m));
   Double_t fac = fParameters.Alpha() / fParameters.Sin2W() / fParameters.Cos2W() / 2.;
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

//*************************************************************************
//* GENBranch
//*************************************************************************

GENBranch::GENBranch()
   : fQ2(0.), fCosTheta(0.), fPhi(0.), fM12(0.), fM22(0.), fBR1Ptr(nullptr), fBR2Ptr(nullptr), fBetaBar(0.)
{
}

// Member-wise streaming. The daughter pointers are cleared before reading:
// ROOT would otherwise delete the branches they point at, which belong to
// the caller, and replace them by the branches read from the file.
void GENBranch::Streamer(TBuffer &b)
{
   if (b.IsReading()) {
      fBR1Ptr = nullptr;
      fBR2Ptr = nullptr;
      b.ReadClassBuffer(GENBranch::Class(), this);
   } else {
      b.WriteClassBuffer(GENBranch::Class(), this);
   }
}

GENBranch::GENBranch(Double_t q2, Double_t costh, Double_t phi, Double_t m12, Double_t m22)
   : fQ2(q2), fCosTheta(costh), fPhi(phi), fM12(m12), fM22(m22), fBR1Ptr(nullptr), fBR2Ptr(nullptr)
{
   UpdateBetaBar();
}

namespace {
// Mass squared of a daughter taken from its branch. A missing branch is a
// caller error: it is reported and the daughter taken as massless.
Double_t DaughterQ2(const GENBranch *br)
{
   if (br) return br->GetQ2();
   std::cerr << "GENBranch: daughter branch is null; its mass squared is taken as 0" << std::endl;
   return 0.;
}
} // namespace

GENBranch::GENBranch(Double_t q2, Double_t costh, Double_t phi, GENBranch *br1p, GENBranch *br2p)
   : fQ2(q2), fCosTheta(costh), fPhi(phi), fM12(DaughterQ2(br1p)), fM22(DaughterQ2(br2p)), fBR1Ptr(br1p),
     fBR2Ptr(br2p)
{
   UpdateBetaBar();
}

GENBranch::GENBranch(Double_t q2, Double_t costh, Double_t phi, GENBranch *br1p, Double_t m22)
   : fQ2(q2), fCosTheta(costh), fPhi(phi), fM12(DaughterQ2(br1p)), fM22(m22), fBR1Ptr(br1p), fBR2Ptr(nullptr)
{
   UpdateBetaBar();
}

GENBranch::GENBranch(Double_t q2, Double_t costh, Double_t phi, Double_t m12, GENBranch *br2p)
   : fQ2(q2), fCosTheta(costh), fPhi(phi), fM12(m12), fM22(DaughterQ2(br2p)), fBR1Ptr(nullptr), fBR2Ptr(br2p)
{
   UpdateBetaBar();
}

void GENBranch::UpdateBetaBar()
{
   Double_t x1 = fM12 / fQ2;
   Double_t x2 = fM22 / fQ2;
   fBetaBar = TMath::Sqrt(1. - 2. * (x1 + x2) + (x1 - x2) * (x1 - x2));
}

//*************************************************************************
//* GENFrame
//*************************************************************************

namespace {
gen::Three Plain(const TVector3 &v)
{
   return {v.X(), v.Y(), v.Z()};
}
gen::Four Plain(const ANL4DVector &p)
{
   return {p.E(), p.Px(), p.Py(), p.Pz()};
}
ANL4DVector Lorentz(const gen::Four &p)
{
   return ANL4DVector(p.e, p.x, p.y, p.z);
}
} // namespace

GENFrame::GENFrame() : GENFrame(gen::Axes()) {}

GENFrame::GENFrame(const ANL4DVector &q, const GENFrame &eb)
   : GENFrame(gen::Axes::Helicity(Plain(q.Vect()), eb.GetAxes()))
{
}

GENFrame::GENFrame(const gen::Axes &a)
{
   for (Int_t i = 0; i < 3; ++i) fEV[i].SetXYZ(a.e[i].x, a.e[i].y, a.e[i].z);
}

gen::Axes GENFrame::GetAxes() const
{
   gen::Axes a;
   for (Int_t i = 0; i < 3; ++i) a.e[i] = Plain(fEV[i]);
   return a;
}

ANL4DVector GENFrame::Transform(const ANL4DVector &pb) const
{
   return Lorentz(GetAxes().Transform(Plain(pb)));
}

const TVector3 &GENFrame::GetAxis(Int_t i) const
{
   if (i < 0 || i > 2) {
      std::cerr << "GENFrame::GetAxis: axis index " << i << " is outside 0 to 2; returning the z axis"
                << std::endl;
      return fEV[2];
   }
   return fEV[i];
}

//*************************************************************************
//* GENPhase2
//*************************************************************************

GENPhase2::GENPhase2()
   : fQ(), fM12(0.), fM22(0.), fEb(), fEa(), fCosTheta(0.), fPhi(0.), fP1(), fP2(), fBetaBar(0.), fMode(0),
     fDone(kFALSE)
{
}

GENPhase2::GENPhase2(const ANL4DVector &q, Double_t m12, Double_t m22, const GENFrame &eb, Double_t costh,
                     Double_t phi, Int_t mode)
   : fQ(q), fM12(m12), fM22(m22), fEb(eb), fEa(eb), fCosTheta(costh), fPhi(phi), fP1(), fP2(), fBetaBar(0.),
     fMode(mode), fDone(kFALSE)
{
}

ANL4DVector GENPhase2::GetFourMomentum(Int_t i)
{
   Update();
   return i == 0 ? fP1 : fP2;
}

GENFrame GENPhase2::GetFrame(Int_t i)
{
   Update();
   return i == 0 ? fEb : fEa;
}

Double_t GENPhase2::GetBetaBar()
{
   Update();
   return fBetaBar;
}

void GENPhase2::Update()
{
   if (fDone) return;
   fDone = kTRUE;
   const gen::TwoBody decay(Plain(fQ), fM12, fM22, fEb.GetAxes(), fCosTheta, fPhi, fMode == 0);
   if (decay.spacelike) {
      std::cerr << " >>>>> Error in GENPhase2::GENPhase2() >>>>>>>> " << std::endl
                << " q = (" << fQ.E() << ", " << fQ.Px() << ", " << fQ.Py() << ", " << fQ.Pz() << ")" << std::endl
                << " q2  = " << fQ.Mag2() << " m12 = " << fM12 << " m22 = " << fM22 << std::endl;
   }
   fBetaBar = decay.betaBar;
   fP1 = Lorentz(decay.p1);
   fP2 = Lorentz(decay.p2);
   fEa = GENFrame(decay.axes);
}
