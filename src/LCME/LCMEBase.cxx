/*
 * Supplies what the process classes share: checked setters, batch evaluation, streaming,
 * decay-channel selection, propagators, rest-frame angles and the polarised helicity sum. Momenta
 * enter through SetMomentumFinal(), which a process overrides, and SumOverHelicities() then calls
 * the process's GetMatrixElement2() for each helicity combination, weighting it with the beam
 * polarisations. While GetHelicityTerms() runs, fTerms points to the caller's list and the same
 * sum also records its terms there. Accepted changes made by SetMode(), SetParameters() and
 * SelectDecayModes(), and the reading of a record, finish with NewEvent(). Refused settings are
 * reported on std::cerr and leave the object as it was.
 */
#include "LCME/LCMEBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#if defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

#include "TBufferFile.h"
#include "TClass.h"

ClassImp(lcme::LCMEBase)

namespace lcme {

// The count comes first, then the values. The order matters twice: sums run through the values in
// this order, and OnAxis() replaces an unknown helicity by the first one.
const LCMEBase::HelicityAxis LCMEBase::kFermionAxis = {2, {-1, 1}};
const LCMEBase::HelicityAxis LCMEBase::kVectorAxis = {3, {-1, 0, 1}};
const LCMEBase::HelicityAxis LCMEBase::kLeptonPairAxis = {4, {-2, -1, 1, 2}};

// The other constructors delegate here first, so the polarisations are already a valid (0, 0) when
// SetBeamPol() runs and possibly refuses its arguments.
LCMEBase::LCMEBase()
   : fPolElectron(0.), fPolPositron(0.), fMass(125.0), fWidth(0.0043), fMEType(1), fPropagatorType(1)
{
}

// The two strings are ignored; only the polarisations are used.
LCMEBase::LCMEBase(const char *, const char *, Double_t polE, Double_t polP) : LCMEBase()
{
   // A refused pair leaves the zeros of the default constructor. The message then names this base
   // class, because a virtual IsA() called during base construction does not reach the derived
   // class.
   SetBeamPol(polE, polP);
}

LCMEBase::LCMEBase(const char *, const char *, Double_t polE, Double_t polP, Int_t typeME) : LCMEBase()
{
   SetBeamPol(polE, polP);
   SetMEType(typeME);
}

namespace {
Bool_t IsPolarisation(Double_t p) { return p >= -1. && p <= 1.; } // false for NaN
} // namespace

void LCMEBase::Construct(const char *init, Double_t polE, Double_t polP)
{
   // Runs before the announcement, so a complaint about the polarisations comes ahead of the init
   // text.
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << init << std::endl;
}

void LCMEBase::SetBeamPol(Double_t polE, Double_t polP)
{
   // Both values are tested before either is stored, so (0.8, 1.2) changes neither the electron
   // nor the positron value.
   if (!IsPolarisation(polE) || !IsPolarisation(polP)) {
      std::cerr << IsA()->GetName() << "::SetBeamPol: beam polarisations (" << polE << ", " << polP
                << ") are not both in [-1, 1]; keeping (" << fPolElectron << ", " << fPolPositron << ")"
                << std::endl;
      return;
   }
   fPolElectron = polE;
   fPolPositron = polP;
}

//_________________________________________________________________________
Bool_t LCMEBase::IsGiven(const void *array, const char *method, Int_t count, const char *what) const
{
   // Only reports; the caller has to return by itself when this gives kFALSE.
   if (array) return kTRUE;
   std::cerr << IsA()->GetName() << "::" << method << ": expected an array of " << count << " " << what
             << ", got a null pointer; nothing changed" << std::endl;
   return kFALSE;
}

void LCMEBase::SetMomentumFinal(const std::vector<TLorentzVector> &p)
{
   const Int_t n = GetNumberOfFinalStates();
   // The array overload takes a bare pointer and cannot check the length itself, so a wrong size
   // has to be stopped here.
   if (static_cast<Int_t>(p.size()) != n) {
      std::cerr << IsA()->GetName() << "::SetMomentumFinal: expected " << n << " final-state momenta, got "
                << p.size() << "; nothing changed" << std::endl;
      return;
   }
   // The overriding process reads exactly n momenta.
   SetMomentumFinal(const_cast<TLorentzVector *>(p.data()));
}

void LCMEBase::GetMatrixElement2Batch(Long64_t n, const Double_t *momenta, Double_t *out)
{
   const Int_t nfinal = GetNumberOfFinalStates();
   static const Int_t kMaxFinal = 8;
   // The first matching problem is the one reported. Null arrays are accepted for n = 0, where
   // nothing is read or written, and the limit on nfinal keeps setEvent() inside p.
   const char *problem = n < 0                              ? "a negative number of events"
                         : n > 0 && (!momenta || !out)      ? "a null array"
                         : nfinal <= 0 || nfinal > kMaxFinal ? "a class that does not give its final states"
                                                             : nullptr;
   if (problem) {
      std::cerr << IsA()->GetName() << "::GetMatrixElement2Batch: " << problem << " (n = " << n
                << "); nothing changed" << std::endl;
      return;
   }
   TLorentzVector p[kMaxFinal];
   auto setEvent = [&](Long64_t i) {
      // Events lie back to back with four doubles per momentum. With nfinal = 2, event 3 starts at
      // element 24 and its second momentum at 28.
      const Double_t *event = momenta + i * nfinal * 4;
      // The energy comes first in the array but last in SetPxPyPzE(), hence the index 4 * k at the
      // end.
      for (Int_t k = 0; k < nfinal; ++k)
         p[k].SetPxPyPzE(event[4 * k + 1], event[4 * k + 2], event[4 * k + 3], event[4 * k]);
      SetMomentumFinal(p);
   };
   // When BatchOnLanes() has handled the batch, the last event is still set through the ordinary
   // setter, so the object ends up holding the same event as after the loop below.
   if (n > 0 && BatchOnLanes(n, momenta, out)) {
      setEvent(n - 1);
      return;
   }
   for (Long64_t i = 0; i < n; ++i) {
      setEvent(i);
      out[i] = GetMatrixElement2();
   }
}

void LCMEBase::GetMatrixElement2Batch(Long64_t n, const Double_t *momenta, Long64_t momentaSize, Double_t *out,
                                      Long64_t outSize)
{
   const Long64_t nfinal = GetNumberOfFinalStates();
   // n * nfinal * 4 without overflow (a class has at most 8 final states).
   const bool countable = n >= 0 && n <= std::numeric_limits<Long64_t>::max() / 64;
   // The factor is at most 8 * 4 = 32, so the bound of max / 64 on n leaves room to spare. As an
   // example, 1000 events with 2 final states need 8000 components and 1000 results.
   const Long64_t expected = countable ? n * nfinal * 4 : 0;
   if (countable && momentaSize == expected && outSize == n) {
      GetMatrixElement2Batch(n, momenta, out);
      return;
   }
   std::cerr << IsA()->GetName() << "::GetMatrixElement2Batch: ";
   if (countable)
      std::cerr << n << " events of " << nfinal << " final-state momenta need arrays of " << expected
                << " momentum components and " << n << " results, got " << momentaSize << " and " << outSize;
   else
      std::cerr << "n = " << n << " is not a number of events";
   std::cerr << "; nothing changed" << std::endl;
   // Clears results up to the smaller of the two counts, so the writes stay within outSize; a
   // negative n or outSize clears nothing.
   if (out)
      for (Long64_t i = 0; i < std::min(n, outSize); ++i) out[i] = 0.;
}

Double_t LCMEBase::GetMatrixElement2(const std::vector<Int_t> &vHel)
{
   const Int_t n = GetNumberOfHelicities();
   if (static_cast<Int_t>(vHel.size()) != n) {
      std::cerr << IsA()->GetName() << "::GetMatrixElement2: expected " << n << " helicities, got " << vHel.size()
                << ". Returning 0." << std::endl;
      return 0.;
   }
   // The evaluation gets a copy, so the caller's const vector cannot be altered through the
   // pointer.
   std::vector<Int_t> h(vHel);
   return GetMatrixElement2(h.data());
}

//_________________________________________________________________________
void LCMEBase::StreamObject(TBuffer &b, TClass *cl, void *obj)
{
   if (!b.IsReading()) {
      // Derived kinematics still waiting to be computed must be brought up to date before writing,
      // because the reading branch clears fDueSetter and takes the stored values as final.
      UpdateKinematics();
      b.WriteClassBuffer(cl, obj);
      return;
   }
   b.ReadClassBuffer(cl, obj);
   fDueSetter = 0; // the record holds its derived kinematics
   // One bad value resets both, so a record with (0.8, NaN) is read as (0, 0).
   if (!IsPolarisation(fPolElectron) || !IsPolarisation(fPolPositron)) {
      ReportDamage("the beam polarisations (taken as 0)");
      fPolElectron = 0.;
      fPolPositron = 0.;
   }
   // The order is fixed: bosons are restored before the process's own AfterReading() hook, and
   // NewEvent() comes last, once the whole object is in its final state.
   RestoreBosons();
   AfterReading();
   NewEvent();
}

void LCMEBase::CopyObject(TClass *cl, const void *from, void *to)
{
   // Copies by writing the object to memory and reading it back, so the copy passes through the
   // same streamer, with its checks, as an object from a file. Both pointers must refer to objects
   // of class cl.
   TBufferFile b(TBuffer::kWrite);
   cl->Streamer(const_cast<void *>(from), b);
   b.SetReadMode();
   // Rewinds to the start; without this the read would begin where the write stopped.
   b.SetBufferOffset(0);
   cl->Streamer(to, b);
}

void LCMEBase::ReportDamage(const char *what) const
{
   std::cerr << IsA()->GetName() << "::Streamer: read from a damaged record: " << what << std::endl;
}

//_________________________________________________________________________
namespace {

// 1/(q^2 - m^2 + i m Gamma), or the effective Gaussian exp(-(sqrt(q^2) - m)^2 / (4 Gamma^2))
// whose square has standard deviation Gamma and peak 1.
Complex_t LineShape(Int_t type, Double_t q2, Double_t m, Double_t gam)
{
   // On resonance the real part vanishes and the value is -i / (m * gam). With the default mass
   // 125 and width 0.0043 its size is 1 / 0.5375, about 1.86.
   if (type == 1) return 1. / Complex_t(q2 - m * m, m * gam);
   // Needs q2 >= 0, since a negative value gives NaN. One width off the peak the exponent is -1/4,
   // so the amplitude is about 0.78 and its square about 0.61.
   Double_t q = TMath::Sqrt(q2);
   return Complex_t(TMath::Exp(((-(q - m)) * (q - m) / gam / gam) / 4.), 0.);
}

const char *LineShapeName(Int_t type)
{
   return type == 1 ? "(Breit-Wigner)" : "(Effective Gaussian)";
}

} // namespace

namespace {
// One flag for the whole program, not one per object; it is atomic because objects may be used on
// several threads.
std::atomic<bool> gAnnouncements{true};
} // namespace

void LCMEBase::SetAnnouncements(Bool_t on)
{
   gAnnouncements = on;
}

Bool_t LCMEBase::Announcements()
{
   return gAnnouncements;
}

Complex_t LCMEBase::GetHiggsPropagator(Double_t q2)
{
   // LineShape() treats every type except 1 as the Gaussian, so other values must be caught here.
   // They give a zero propagator, which removes its contribution without a message.
   if (fPropagatorType != 1 && fPropagatorType != 2) return Complex_t(0., 0.);
   if (fVerbose)
      std::cout << "Higgs Propagator " << LineShapeName(fPropagatorType)
                << " is called: sqrt(Q2) = " << TMath::Sqrt(q2) << std::endl;
   return LineShape(fPropagatorType, q2, fMass, fWidth);
}

Complex_t LCMEBase::GetBosonPropagator(Double_t q2, Double_t mass, Double_t width)
{
   // The same guard as in GetHiggsPropagator(); here the mass and width come from the caller
   // instead of fMass and fWidth.
   if (fPropagatorType != 1 && fPropagatorType != 2) return Complex_t(0., 0.);
   if (fVerbose)
      std::cout << "Boson Propagator " << LineShapeName(fPropagatorType) << " is called: sqrt(Q2) = " << TMath::Sqrt(q2)
                << "; Mass = " << mass << "; Width = " << width << std::endl;
   return LineShape(fPropagatorType, q2, mass, width);
}

namespace {

// The three-vector and Lorentz-vector steps below are those of ROOT's TVector3
// and TLorentzVector (Mag2, Mag, Unit, Cross, Dot, Boost, CosTheta, Phi), with
// the same operations in the same order, written on plain doubles so that an
// event does not construct and destroy a dozen ROOT objects.
struct Vec3 {
   Double_t x, y, z;
   Double_t Mag2() const { return x * x + y * y + z * z; }
   Double_t Mag() const { return TMath::Sqrt(Mag2()); }
   Vec3 Unit() const
   {
      Double_t tot2 = Mag2();
      // A zero vector keeps the factor 1 and stays zero instead of dividing by zero.
      Double_t tot = (tot2 > 0) ? 1.0 / TMath::Sqrt(tot2) : 1.0;
      return {x * tot, y * tot, z * tot};
   }
   Vec3 Cross(const Vec3 &p) const { return {y * p.z - p.y * z, z * p.x - p.z * x, x * p.y - p.x * y}; }
   Double_t Dot(const Vec3 &p) const { return x * p.x + y * p.y + z * p.z; }
   Double_t CosTheta() const
   {
      Double_t ptot = Mag();
      // A zero vector has no direction and counts as pointing along +z.
      return ptot == 0.0 ? 1.0 : z / ptot;
   }
   Double_t Phi() const { return x == 0.0 && y == 0.0 ? 0.0 : TMath::ATan2(y, x); }
};

// Component 0 is the energy, so the spatial part starts at 1.
Vec3 Momentum(const hel::Momentum &v) { return {v(1), v(2), v(3)}; }

} // namespace

void LCMEBase::GetVariablesInRestFrame(TLorentzVector v1, TLorentzVector v2, Double_t &q2, Double_t &costheta,
                                       Double_t &phi)
{
   RestFrameVariables(Plain(v1), Plain(v2), q2, costheta, phi);
}

void LCMEBase::RestFrameVariables(const hel::Momentum &v1, const hel::Momentum &v2, Double_t &q2, Double_t &costheta,
                                  Double_t &phi)
{
   const Vec3 p1 = Momentum(v1), p2 = Momentum(v2);
   const Vec3 pq = {p1.x + p2.x, p1.y + p2.y, p1.z + p2.z};
   const Double_t eq = v1(0) + v2(0);
   // Squared invariant mass of the pair, (E1 + E2)^2 - |p1 + p2|^2.
   q2 = eq * eq - pq.Mag2();
   Double_t beta0 = pq.Mag() / eq;
   // Below this speed the flight direction is too poorly defined to serve as an axis, so the else
   // branch takes the angles of v1 directly from the given axes.
   if (beta0 > 1.e-6) {
      // z' along the pair, x' = z' x z, y' = z' x x'; v1 in that basis,
      // boosted with (0, 0, -beta0) to the pair's rest frame.
      const Vec3 ez = pq.Unit();
      const Vec3 ex = ez.Cross({0., 0., 1.}).Unit();
      const Vec3 ey = ez.Cross(ex);
      // Example: v1 = (3; 3, 0, 0) and v2 = (1; -1, 0, 0) give q2 = 12, beta0 = 0.5 and r = (0, 0,
      // 3). The boost below turns r.z into about 1.732, half of sqrt(12), as expected for two
      // massless particles, and costheta is 1.
      Vec3 r = {p1.Dot(ex), p1.Dot(ey), p1.Dot(ez)};
      Double_t t = v1(0);
      const Double_t bx = 0., by = 0., bz = -beta0;
      Double_t b2 = bx * bx + by * by + bz * bz;
      Double_t gamma = 1.0 / TMath::Sqrt(1.0 - b2);
      Double_t bp = bx * r.x + by * r.y + bz * r.z;
      // (gamma - 1) / b2 would be 0 / 0 without a boost, hence the test.
      Double_t gamma2 = b2 > 0 ? (gamma - 1.0) / b2 : 0.0;
      // With bx = by = 0 the transverse components pass unchanged and only z is boosted.
      r = {r.x + gamma2 * bp * bx + gamma * bx * t, r.y + gamma2 * bp * by + gamma * by * t,
           r.z + gamma2 * bp * bz + gamma * bz * t};
      costheta = r.CosTheta();
      phi = r.Phi();
   } else {
      costheta = p1.CosTheta();
      phi = p1.Phi();
   }
}

//_________________________________________________________________________
namespace {
// An entry and the daughters of its decay modes.
void CollectEntries(const GENPDTEntry *e, std::set<const TObject *> &into)
{
   // Goes one level deep: the daughters are collected, but not the daughters of their own decay
   // modes. The entry must not be null.
   into.insert(e);
   for (Int_t m = 0; m < e->GetEntriesFast(); ++m)
      if (auto *mode = dynamic_cast<const GENDecayMode *>(e->At(m)))
         for (Int_t d = 0; d < mode->GetEntriesFast(); ++d) into.insert(mode->At(d));
}
} // namespace

Bool_t LCMEBase::SharesWith(const GENPDTEntry *entry, const std::vector<const GENPDTEntry *> &others)
{
   // Sharing is judged by address, so two separate entries with equal contents do not count as
   // shared. Null pointers in others are skipped, but entry itself must be valid.
   std::set<const TObject *> theirs, mine;
   for (const GENPDTEntry *o : others)
      if (o) CollectEntries(o, theirs);
   CollectEntries(entry, mine);
   for (const TObject *o : mine)
      if (theirs.count(o)) return kTRUE;
   return kFALSE;
}

void LCMEBase::KeepBoson(Bool_t undecayed, const TLorentzVector *v, Int_t &at, TLorentzVector &z, TLorentzVector &f1,
                         TLorentzVector &f2)
{
   // An undecayed boson takes one momentum from v, a decayed one takes two. Since at advances
   // accordingly, successive calls with the same at read the bosons one after another.
   if (undecayed) {
      Keep(z, v[at++]);
      // The boson itself stands in for the first daughter and the second is zero, so f1 + f2
      // equals z in both cases.
      Keep(f1, z);
      f2.SetPxPyPzE(0., 0., 0., 0.);
      return;
   }
   Keep(f1, v[at++]);
   Keep(f2, v[at++]);
   SetComponents(z, Plain(f1) + Plain(f2));
}

void LCMEBase::DecayVariables(Bool_t undecayed, const TLorentzVector &z, const TLorentzVector &f1,
                              const TLorentzVector &f2, Double_t &q2, Double_t &costheta, Double_t &phi)
{
   if (!undecayed) return RestFrameVariables(Plain(f1), Plain(f2), q2, costheta, phi);
   // Without daughters there are no decay angles; q2 is the squared mass of the boson's own
   // momentum.
   q2 = z.Mag2();
   costheta = phi = 0.;
}

void LCMEBase::SetMode(Int_t &mode, Int_t value, Int_t lo, Int_t hi, const char *caller, const char *meaning)
{
   if (value < lo || value > hi) {
      std::cerr << caller << ": " << value << " is not " << meaning << "; nothing changed" << std::endl;
      return;
   }
   mode = value;
   // Reached only for an accepted value, so a refused one leaves the current event state alone.
   NewEvent();
}

void LCMEBase::CopyLocks(GENPDTEntry &from, GENPDTEntry &to)
{
   // The tables may differ in length, so only mode numbers present in both are visited. Modes
   // count from 1. Locks are added to the target and existing ones are never removed.
   const Int_t n = std::min(from.GetEntries(), to.GetEntries());
   for (Int_t m = 1; m <= n; ++m)
      if (from.GetMode(m)->IsLocked()) to.GetMode(m)->Lock();
}

void LCMEBase::SetParameters(const GENSMParameters &parameters)
{
   fParameters = parameters;
   fMass = parameters.MH();
   fWidth = parameters.WidthH();
   // Runs after the assignments, so a process overriding this hook sees the new parameters, mass
   // and width.
   ApplyParameters();
   NewEvent();
}


void LCMEBase::SelectDiagrams(Int_t &target, Int_t diagrams, Int_t all, const char *caller, const char *flags)
{
   // diagrams is a sum of flags and all is the sum of every flag. With flags 1 and 2, all is 3 and
   // the accepted values are 1 to 3. Unlike SetMode(), this does not call NewEvent().
   if (diagrams < 1 || diagrams > all) {
      std::cerr << caller << ": " << diagrams << " selects no diagram of this process (" << flags
                << "); nothing changed" << std::endl;
      return;
   }
   target = diagrams;
}

Bool_t LCMEBase::SelectDecayModes(const char *caller, std::initializer_list<DecayChoice> choices)
{
   // All choices are checked before any is applied, so one bad mode leaves the other bosons
   // untouched too, and each bad one gets its own message. A missing boson counts as an empty
   // table, which no mode number satisfies.
   Bool_t valid = kTRUE;
   for (const DecayChoice &c : choices) {
      Int_t n = c.fBoson ? c.fBoson->GetEntries() : 0;
      if (c.fMode >= 1 && c.fMode <= n) continue;
      std::cerr << caller << ": " << c.fName << " decay mode " << c.fMode << " is outside its decay table (1 to "
                << n << "); nothing changed" << std::endl;
      valid = kFALSE;
   }
   if (!valid) return kFALSE;
   for (const DecayChoice &c : choices) {
      if (fVerbose) std::cout << c.fMessage << c.fMode << std::endl;
      c.fModeNumber = c.fMode;
      for (Int_t m = 1; m <= c.fBoson->GetEntries(); ++m) {
         GENDecayMode *mp = c.fBoson->GetMode(m);
         if (mp && m != c.fModeNumber) mp->Lock();
      }
      if (fVerbose) c.fBoson->DebugPrint("");
   }
   // Must follow the loop, because the binding looks up the modes through the numbers just stored
   // in fModeNumber.
   BindDecayChoices(caller, choices);
   NewEvent(); // other daughters: other couplings and colours
   return kTRUE;
}

void LCMEBase::BindDecayChoices(const char *caller, std::initializer_list<DecayChoice> choices)
{
   for (const DecayChoice &c : choices) {
      GENDecayMode *mp = c.fBoson ? c.fBoson->GetMode(c.fModeNumber) : nullptr;
      // The first two daughters are read below, so a mode with fewer is treated as no mode.
      if (mp && mp->GetEntriesFast() < 2) mp = nullptr;
      // Number 0 means that nothing has been chosen yet and passes without a message.
      if (!mp && c.fModeNumber != 0)
         std::cerr << caller << ": " << c.fName << " decay mode " << c.fModeNumber
                   << " is not a two-body mode of its decay table; no channel chosen" << std::endl;
      c.fModePtr = mp;
      // A daughter that is not a GENPDTEntry also ends up null, which HasDecayChannels() later
      // reports as no chosen channel.
      c.fFermion = mp ? dynamic_cast<GENPDTEntry *>(mp->At(0)) : nullptr;
      c.fAntiFermion = mp ? dynamic_cast<GENPDTEntry *>(mp->At(1)) : nullptr;
   }
}

Bool_t LCMEBase::HasDecayChannels(std::initializer_list<const GENPDTEntry *> daughters, const char *caller,
                                  const char *setter)
{
   for (const GENPDTEntry *d : daughters)
      if (!d) {
         // The first missing daughter ends the check, so there is one message per call however
         // many are missing.
         std::cerr << caller << ": no decay channel has been chosen; call " << setter << " first. Returning 0."
                   << std::endl;
         return kFALSE;
      }
   return kTRUE;
}

//_________________________________________________________________________
void LCMEBase::SetBeamMomenta(Double_t s, ANL4DVector *k)
{
   // k must have room for two vectors; they are computed as plain momenta and then copied
   // component by component.
   hel::Momentum b[2];
   BeamMomenta(s, b);
   SetComponents(k[0], b[0]);
   SetComponents(k[1], b[1]);
}

Complex_t LCMEBase::PhotonAndZ(const hel::Fermion &fin, const hel::Fermion &fout, Double_t qa,
                               const ChiralCouplings &za, const hel::Fermion &bin, const hel::Fermion &bout,
                               Double_t qb, const ChiralCouplings &zb, GENPDTEntry &z) const
{
   // The inner step depends only on the fin/fout line and the boson's mass and width, so its
   // result can be combined with several bin/bout lines when the two steps are called separately.
   return ClosePhotonAndZ(PhotonAndZCurrents(fin, fout, qa, za, z.GetMass(), z.GetWidth()), bin, bout, qb, zb);
}

namespace {
Bool_t IsGeneration(Int_t g) { return g >= 1 && g <= 3; }
} // namespace

// Quarks of no generation (only a damaged file makes them) do not mix.
Double_t LCMEBase::MixingFactor(Int_t mode, const GENPDTEntry *d1, const GENPDTEntry *d2)
{
   // Modes up to 3 carry no mixing factor. Later ones look up the daughters' generations, so
   // generations 1 and 2 give kVkm[0][1].
   if (mode <= 3) return 1.;
   if (!IsGeneration(d1->GetGenNo()) || !IsGeneration(d2->GetGenNo())) return 0.;
   return kVkm[d1->GetGenNo() - 1][d2->GetGenNo() - 1];
}

Double_t LCMEBase::PhaseSpaceFactor(Int_t nsplits)
{
   // Each split contributes three powers of k4Pi, so two splits divide k2Pi by its sixth power.
   return k2Pi / TMath::Power(k4Pi, 3. * nsplits);
}

//_________________________________________________________________________
Double_t LCMEBase::ElectronWeight(Int_t he) const
{
   // Fraction of electrons with negative helicity. A polarisation of -0.8 gives 0.9 for he < 0 and
   // 0.1 otherwise; the two always add up to 1.
   Double_t we = (1. - fPolElectron) / 2.;
   return he < 0 ? we : 1. - we;
}

Double_t LCMEBase::PositronWeight(Int_t hp) const
{
   // The sign is opposite to the electron's because wp is the fraction with positive helicity:
   // +0.3 gives 0.65 for hp > 0 and 0.35 otherwise.
   Double_t wp = (1. + fPolPositron) / 2.;
   return hp > 0 ? wp : 1. - wp;
}

Bool_t LCMEBase::AllFinite(const hel::Momentum *p, Int_t n, std::initializer_list<Double_t> params)
{
   // Each component is tested separately, so a NaN or infinity is found before it can spread into
   // the amplitudes.
   for (Int_t i = 0; i < n; ++i)
      for (Int_t mu = 0; mu < 4; ++mu)
         if (!std::isfinite(p[i](mu))) return kFALSE;
   for (Double_t x : params)
      if (!std::isfinite(x)) return kFALSE;
   return kTRUE;
}

// On x86-64 the doubles are computed in SSE registers, whose flags sit in
// MXCSR and are read and written directly (the C library's fenv functions
// also go through the x87 state and cost twenty times as much).
#if defined(__x86_64__)
namespace {
// Underflow and inexact results are left out, since ordinary rounding raises the latter all the
// time.
constexpr UInt_t kWatched = _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW;
}
// Remembers the flags the caller had already raised and clears them, so that Raised() reports only
// what happened since construction.
LCMEBase::FloatingPointWatch::FloatingPointWatch() : fCaller(_mm_getcsr() & kWatched)
{
   _mm_setcsr(_mm_getcsr() & ~kWatched);
}
// Puts the remembered flags back on top of those raised meanwhile, so neither is lost and an
// enclosing watch also sees what happened in an inner one.
LCMEBase::FloatingPointWatch::~FloatingPointWatch() { _mm_setcsr(_mm_getcsr() | fCaller); }
Bool_t LCMEBase::FloatingPointWatch::Raised() const { return (_mm_getcsr() & kWatched) != 0; }
#else
namespace {
constexpr int kWatched = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}
// The same save and clear through the standard library, for other platforms.
LCMEBase::FloatingPointWatch::FloatingPointWatch() : fCaller(std::fetestexcept(kWatched))
{
   std::feclearexcept(kWatched);
}
LCMEBase::FloatingPointWatch::~FloatingPointWatch() { std::feraiseexcept(static_cast<int>(fCaller)); }
Bool_t LCMEBase::FloatingPointWatch::Raised() const { return std::fetestexcept(kWatched) != 0; }
#endif

const LCMEBase::HelicityAxis LCMEBase::kAnnihilationAxis = {2, {-1, 1}};

Int_t LCMEBase::OnAxis(const HelicityAxis &axis, Int_t h)
{
   const Int_t *end = axis.fValue + axis.fN;
   // A value not on the axis becomes the axis's first: on kVectorAxis 2 becomes -1, on
   // kLeptonPairAxis 0 becomes -2.
   return std::find(axis.fValue, end, h) != end ? h : axis.fValue[0];
}

void LCMEBase::CanonicalHelicities(const HelicityLayout &layout, const Int_t *vHel, Int_t *hel)
{
   // Slot 0 holds the beam code and slot a + 1 belongs to final axis a, so both arrays need fN + 1
   // elements.
   hel[0] = OnAxis(layout.fBeams == kAnnihilation ? kAnnihilationAxis : kLeptonPairAxis, vHel[0]);
   for (Int_t a = 0; a < layout.fN; ++a) hel[a + 1] = OnAxis(layout.fAxes[a], vHel[a + 1]);
}

Bool_t LCMEBase::ReportNoChannel(const char *setter) const
{
   std::cerr << IsA()->GetName() << "::GetMatrixElement2: no decay channel has been chosen; call " << setter
             << " first. Returning 0." << std::endl;
   // The constant kFALSE lets a check report the problem and fail in a single return statement.
   return kFALSE;
}

void LCMEBase::RecordTerm(const HelicityLayout &layout, const Int_t *vHel, Double_t value)
{
   // fTerms must be set before this is called, as it is used without a test. The value is stored
   // unweighted, with the beam weight in a separate field.
   HelicityTerm t{{}, 0, 0, value, 0.};
   BeamHelicities(layout.fBeams, vHel[0], t.fElectron, t.fPositron);
   t.fWeight = ElectronWeight(t.fElectron) * PositronWeight(t.fPositron);
   std::copy(vHel, vHel + layout.fN + 1, t.fHel);
   fTerms->push_back(t);
}

Double_t LCMEBase::GetHelicityTerms(std::vector<HelicityTerm> &terms)
{
   terms.clear();
   // From here on the summation appends its terms to the caller's vector. The pointer is reset
   // after the sum, so that later evaluations do not write to a vector that may no longer exist.
   fTerms = &terms;
   Double_t sum = GetMatrixElement2();
   fTerms = nullptr;
   return sum;
}

Double_t LCMEBase::SumOverHelicities(EBeams beams, ESumOrder order, const HelicityAxis *axes, Int_t nfinal)
{
   // The beam axis is the outer loop, because the polarisation weight depends on it alone.
   const HelicityAxis &beamAxis = beams == kAnnihilation ? kAnnihilationAxis : kLeptonPairAxis;

   Double_t sigma = 0.;
   for (Int_t ib = 0; ib < beamAxis.fN; ++ib) {
      const Int_t b = beamAxis.fValue[ib];
      Int_t he, hp;
      BeamHelicities(beams, b, he, hp);
      const Double_t we = ElectronWeight(he);
      const Double_t wp = PositronWeight(hp);

      // Slot 0 is the beam code, which leaves room for at most 7 final axes, matching the size of
      // index.
      Int_t vHel[8] = {b};
      Int_t index[7] = {0};
      Double_t group = 0.;
      for (;;) {
         for (Int_t a = 0; a < nfinal; ++a) vHel[a + 1] = axes[a].fValue[index[a]];
         Double_t value = GetMatrixElement2(vHel);
         if (fTerms) {
            HelicityTerm t{{}, he, hp, value, we * wp};
            std::copy(vHel, vHel + nfinal + 1, t.fHel);
            fTerms->push_back(t);
         }
         // Both orders give the same sum mathematically but round differently, so switching
         // between them can change the last digits of a result.
         if (order == kPerCombination)
            sigma = sigma + value * (we * wp);
         else
            group = group + value;
         // Next combination, the last axis running fastest.
         Int_t a = nfinal - 1;
         while (a >= 0 && ++index[a] == axes[a].fN) index[a--] = 0;
         // All axes have wrapped around, so this beam setting is finished. Two fermion axes run
         // through indices (0,0), (0,1), (1,0), (1,1); with nfinal = 0 there is exactly one
         // evaluation.
         if (a < 0) break;
      }
      if (order == kGroupedByBeams) sigma = sigma + group * we * wp;
   }
   return sigma;
}

} // namespace lcme
