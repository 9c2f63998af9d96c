// Constants, decay tables, particle entries and the gauge bosons.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genlib/GENLib.h"
#include "genlib/GENNumCon.h"
#include "support/Capture.h"

using mirelta_test::CaptureStderr;
using mirelta_test::StreamStateGuard;

namespace {
const double kCq = 3. * (1. + kAlphaS / kPi); // QCD-corrected colour factor of quarks

// Relative agreement to n significant digits, as in a printed table.
::testing::AssertionResult SameToDigits(double value, double expected, int digits)
{
   // scale is one unit in the last kept digit, and half of it is the tolerance. For expected 0.226
   // and 3 digits, log10 is -0.65, floor makes it -1 and the exponent is -1 - 3 + 1 = -3, so
   // values from about 0.2255 to 0.2265 pass. An expected value of 0 makes the scale 0, and then
   // just an exact 0 passes.
   double scale = std::pow(10., std::floor(std::log10(std::fabs(expected))) - digits + 1);
   if (std::fabs(value - expected) <= 0.5 * scale) return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << value << " differs from " << expected << " at " << digits << " digits";
}
} // namespace

//_________________________________________________________________________
TEST(Constants, ElectroweakIdentities)
{
   EXPECT_NEAR(kCos2W + kSin2W, 1., 2e-16);
   EXPECT_NEAR(kM_w / kM_z, kCosW, 1e-16);
   EXPECT_NEAR(kGe * kGe, k4Pi / 128., 1e-16);
   EXPECT_DOUBLE_EQ(kSinW * kSinW, kSin2W);
   EXPECT_DOUBLE_EQ(kGw * kSinW, kGe);
   EXPECT_DOUBLE_EQ(kGz * kCosW, kGw);
   EXPECT_DOUBLE_EQ(kSinCosW, kSinW * kCosW);
   // 1/128 is a power of two and exact in binary, so plain equality holds. The multiples of pi
   // below can be compared the same way, as multiplying by 2, 4 or 8 does not round.
   EXPECT_EQ(kAlpha, 0.0078125);
   EXPECT_DOUBLE_EQ(kSqh * kSqh, 0.5);
   EXPECT_EQ(k2Pi, 2 * M_PI);
   EXPECT_EQ(k4Pi, 4 * M_PI);
   EXPECT_EQ(k8Pi, 8 * M_PI);
   EXPECT_NEAR(kM_w, 80.0171, 1e-4);
   EXPECT_NEAR(kGe, 0.3133, 1e-4);
   EXPECT_NEAR(kGw, 0.6533, 1e-4);
   EXPECT_NEAR(kGz, 0.7445, 1e-4);
}

TEST(Constants, FermionTables)
{
   // The indices are lepton 0 or quark 1, then upper 0 or lower 1 member of the doublet, then the
   // generation from 0. So [1][0][2] is the top quark and [0][1][1] the muon, in the name, PID,
   // charge and mass tables alike.
   EXPECT_STREQ(kName[1][0][2], "top");
   EXPECT_EQ(kPID[1][0][2], 6);
   EXPECT_EQ(kMass[1][0][2], 175.0);
   EXPECT_STREQ(kName[0][0][0], "nu_e");
   EXPECT_STREQ(kName[0][1][1], "mu");
   EXPECT_STREQ(kName[1][1][2], "bottom");
   EXPECT_EQ(kPID[0][1][0], 11);
   EXPECT_EQ(kPID[1][1][2], 5);
   EXPECT_EQ(kMass[0][1][0], 0.000511);
   EXPECT_NE(kMass[0][1][0], kM_e);
   for (int g = 0; g < 3; ++g) {
      EXPECT_EQ(kChrg[0][0][g], 0.);
      EXPECT_EQ(kChrg[0][1][g], -1.);
      EXPECT_EQ(kChrg[1][0][g], 2. / 3.);
      EXPECT_EQ(kChrg[1][1][g], -1. / 3.);
      EXPECT_EQ(kMass[0][0][g], 0.);
   }
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(kVkm[i][j], kVkm[j][i]) << i << j;
}

//_________________________________________________________________________
// The worked decay table: widths 1, 2, 1.
class Picker : public ::testing::Test {
protected:
   void SetUp() override
   {
      // Widths 1, 2 and 1 add up to 4, so the branching ratios 0.25, 0.5, 0.25 and the running
      // sums 0.25, 0.75, 1 are exact in binary and the tests may compare them with EXPECT_EQ.
      for (double w : {1., 2., 1.}) picker.Add(new GENDecayMode(w));
   }
   // Delete() also destroys the modes made in SetUp(), so a test must not delete one itself.
   void TearDown() override { picker.Delete(); }
   GENModePicker picker;
};

TEST_F(Picker, BranchingRatiosAndCumulativeSums)
{
   EXPECT_EQ(picker.GetWidth(), 4.);
   const double br[] = {0.25, 0.5, 0.25};
   for (int m = 1; m <= 3; ++m) EXPECT_EQ(picker.GetMode(m)->GetBR(), br[m - 1]);
}

TEST_F(Picker, PicksByCumulativeBranchingRatio)
{
   struct Case { double x; int mode; double weight; };
   // PickMode() takes the first mode whose running sum reaches x, so a value on a boundary belongs
   // to the lower mode: 0.25 still picks the first and 0.26 the second. The weight is one over the
   // picked ratio, 1 / 0.25 = 4 or 1 / 0.5 = 2. The index it reports counts from 0, while
   // GetMode() counts from 1.
   for (Case c : {Case{0., 0, 4.}, Case{0.25, 0, 4.}, Case{0.26, 1, 2.}, Case{0.75, 1, 2.}, Case{1., 2, 4.}}) {
      double weight = -1;
      int mode = -1;
      GENDecayMode *mp = picker.PickMode(c.x, weight, mode);
      ASSERT_NE(mp, nullptr) << c.x;
      EXPECT_EQ(mode, c.mode) << c.x;
      EXPECT_EQ(weight, c.weight) << c.x;
      EXPECT_EQ(mp, picker.GetMode(c.mode + 1));
   }
}

TEST_F(Picker, LockedModeCountsInWidthButIsNeverPicked)
{
   // Locking through GetMode() makes the sums stale, so the next pick rebuilds them from the open
   // modes: BRsum is 0.25 + 0.25 = 0.5. For x = 0.6 the target is 0.6 * 0.5 = 0.3, past the first
   // mode's 0.25, so the third is taken with weight 0.5 / 0.25 = 2.
   picker.GetMode(2)->Lock();
   EXPECT_EQ(picker.GetWidth(), 4.);
   double weight = 0;
   int mode = -1;
   GENDecayMode *mp = picker.PickMode(0.6, weight, mode);
   EXPECT_EQ(mp, picker.GetMode(3));
   EXPECT_EQ(mode, 2);
   EXPECT_EQ(weight, 2.);
   // x = 0.5: x * BRsum = 0.25 reaches the first mode exactly.
   picker.PickMode(0.5, weight, mode);
   EXPECT_EQ(mode, 0);
   for (double x : {0., 0.3, 0.51, 0.99, 1.}) {
      picker.PickMode(x, weight, mode);
      EXPECT_NE(mode, 1) << x;
   }
}

TEST_F(Picker, EveryModeLockedPicksNothing)
{
   for (int m = 1; m <= 3; ++m) picker.GetMode(m)->Lock();
   // A recognisable value, so that a write to weight would show. With no open mode the search runs
   // off the end, and a caller has to test the returned pointer before using either output.
   double weight = 123.;
   int mode = -1;
   EXPECT_EQ(picker.PickMode(0.5, weight, mode), nullptr);
   EXPECT_EQ(mode, 3) << "mode equals the number of modes";
   EXPECT_EQ(weight, 123.) << "weight untouched";
   EXPECT_EQ(picker.GetWidth(), 4.);
}

TEST_F(Picker, ModeNumbersCountFromOne)
{
   const GENModePicker &cp = picker;
   EXPECT_EQ(picker.GetMode(0), nullptr);
   EXPECT_EQ(picker.GetMode(-1), nullptr);
   EXPECT_EQ(picker.GetMode(4), nullptr);
   EXPECT_EQ(picker.GetMode(INT32_MAX), nullptr);
   EXPECT_EQ(cp.GetMode(4), nullptr);
   ASSERT_NE(cp.GetMode(1), nullptr);
   EXPECT_EQ(cp.GetMode(1)->GetGamma(), 1.);
   EXPECT_EQ(picker.GetMode(3)->GetGamma(), 1.);
}

TEST_F(Picker, OnlyAddAndMutableGetModeMakeTheTableStale)
{
   // This pointer is kept so that the mode can be locked and unlocked later without going through
   // GetMode(), which would mark the table stale.
   GENDecayMode *second = picker.GetMode(2);
   double weight = 0;
   int mode = -1;
   picker.PickMode(0.6, weight, mode); // brings the sums up to date
   EXPECT_EQ(mode, 1);

   second->Lock(); // through a stored pointer: the table does not notice
   // The sums still date from before the lock: 0.25, 0.75, 1. x = 0.6 would fall to the second
   // mode, which is now skipped, so the third is the first open one whose sum reaches 0.6.
   GENDecayMode *mp = picker.PickMode(0.6, weight, mode);
   EXPECT_EQ(mode, 2) << "the locked mode is skipped, but with the stale sums";
   EXPECT_EQ(weight, 4.) << "stale BRsum 1 over BR 0.25";
   // This call is more than a check: by marking the table stale it makes the next pick rebuild the
   // sums. Moving or dropping it changes the weight expected there.
   EXPECT_EQ(mp, picker.GetMode(3)); // the mutable GetMode makes it stale

   picker.PickMode(0.6, weight, mode);
   EXPECT_EQ(mode, 2);
   EXPECT_EQ(weight, 2.) << "fresh sums: BRsum 0.5";

   const GENModePicker &cp = picker;
   second->Unlock();
   (void)cp.GetMode(2); // the const form does not make it stale
   picker.PickMode(0.6, weight, mode);
   EXPECT_EQ(weight, 2.);

   picker.Add(new GENDecayMode(4.)); // Add does
   EXPECT_EQ(picker.GetWidth(), 8.);
   EXPECT_EQ(picker.GetMode(4)->GetBR(), 0.5);
}

TEST(PickerEdgeCases, EmptyPicker)
{
   GENModePicker empty;
   // An empty table is legal. Its total is 0, and a pick ends as it does with every mode locked: a
   // null pointer, an index equal to the number of modes, here 0, and an untouched weight.
   EXPECT_EQ(empty.GetWidth(), 0.);
   double weight = 7.;
   int mode = -1;
   EXPECT_EQ(empty.PickMode(0.5, weight, mode), nullptr);
   EXPECT_EQ(mode, 0);
   EXPECT_EQ(weight, 7.);
   EXPECT_EQ(empty.GetMode(1), nullptr);
}

TEST(DecayMode, DefaultsAndSetters)
{
   GENDecayMode m;
   EXPECT_EQ(m.GetGamma(), 0.);
   EXPECT_EQ(m.GetBR(), 0.);
   EXPECT_FALSE(m.IsLocked());
   EXPECT_EQ(m.GetEntries(), 0);
   m.SetGamma(1.5);
   m.SetBR(0.3);
   EXPECT_EQ(m.GetGamma(), 1.5);
   EXPECT_EQ(m.GetBR(), 0.3);
}

//_________________________________________________________________________
TEST(PDTEntry, EightValueConstructorAndGetters)
{
   // The arguments run name, PID, charge, spin, mass, generation, isospin, colour. The total width
   // is not among them: it comes from the decay modes and is 0 without any.
   GENPDTEntry e("mu", -13, +1., 0.5, 0.10566, 2, -0.5, 1.);
   EXPECT_EQ(e.GetName(), "mu");
   // The cast selects the const overload, which hands out a C string. The other form hands out a
   // reference to the stored name, so the assignment below can change it.
   EXPECT_STREQ(static_cast<const GENPDTEntry &>(e).GetName(), "mu");
   EXPECT_EQ(e.GetPID(), -13);
   EXPECT_EQ(e.GetCharge(), 1.);
   EXPECT_EQ(e.GetSpin(), 0.5);
   EXPECT_EQ(e.GetMass(), 0.10566);
   EXPECT_EQ(e.GetGenNo(), 2);
   EXPECT_EQ(e.GetISpin(), -0.5);
   EXPECT_EQ(e.GetColor(), 1.);
   EXPECT_EQ(e.GetWidth(), 0.);
   EXPECT_EQ(e.GetEntries(), 0);
   e.GetName() = "muon";
   EXPECT_EQ(e.GetName(), "muon");
}

TEST(PDTEntry, DefaultHasZeroFields)
{
   GENPDTEntry e;
   EXPECT_EQ(e.GetName(), "");
   EXPECT_EQ(e.GetPID(), 0);
   EXPECT_EQ(e.GetCharge(), 0.);
   EXPECT_EQ(e.GetSpin(), 0.);
   EXPECT_EQ(e.GetMass(), 0.);
   EXPECT_EQ(e.GetGenNo(), 0);
   EXPECT_EQ(e.GetISpin(), 0.);
   EXPECT_EQ(e.GetColor(), 0.);
   EXPECT_EQ(e.GetWidth(), 0.);
}

namespace {
// Counts destructions, to check that an entry deletes each mode and daughter once.
int gDeadDaughters = 0;
int gDeadModes = 0;
struct CountedDaughter : GENPDTEntry {
   CountedDaughter() : GENPDTEntry("d", 1, 0., 0.5, 0.) {}
   ~CountedDaughter() override { ++gDeadDaughters; }
};
struct CountedMode : GENDecayMode {
   CountedMode() : GENDecayMode(1.) {}
   ~CountedMode() override { ++gDeadModes; }
};
} // namespace

TEST(PDTEntry, DestructionDeletesModesAndDaughtersOnce)
{
   gDeadDaughters = gDeadModes = 0;
   {
      // The parent lives in an inner block so that its destructor has run before the counts are
      // read: 3 modes with 2 daughters each make 6.
      GENPDTEntry parent("p", 99, 0., 1., 10.);
      for (int i = 0; i < 3; ++i) {
         auto *mode = new CountedMode;
         // The qualified name calls TObjArray's own Add(), which appends the pointer as it is. The
         // daughter is then deleted with the mode, and the mode with the parent, so neither may be
         // deleted here.
         mode->TObjArray::Add(new CountedDaughter);
         mode->TObjArray::Add(new CountedDaughter);
         parent.Add(mode);
      }
   }
   EXPECT_EQ(gDeadModes, 3);
   EXPECT_EQ(gDeadDaughters, 6);
}

TEST(PDTEntry, RepeatedBuildingOfBosonsIsClean)
{
   // Run under AddressSanitizer this proves that no mode or daughter leaks or
   // is deleted twice.
   for (int i = 0; i < 200; ++i) {
      auto w = std::make_unique<GENPDTWBoson>();
      auto z = std::make_unique<GENPDTZBoson>();
      GENPDTPhoton a;
      GENPDTGluon g;
      z->GetMode(5)->Lock();
      EXPECT_GT(w->GetWidth() + z->GetWidth(), 4.5);
   }
}

//_________________________________________________________________________
// Breit-Wigner sampling.
namespace {
std::unique_ptr<GENPDTEntry> Resonance(double mass, double width)
{
   auto r = std::make_unique<GENPDTEntry>("R", 99, 0., 1., mass);
   // The total width comes from the modes, so a single mode makes it equal to the width asked for.
   r->Add(new GENDecayMode(width));
   return r;
}
} // namespace

TEST(BreitWigner, HalfwayInTheta)
{
   auto z = Resonance(91.188, 2.5);
   double w = 0;
   // The limits are values of q, not q^2. x runs linearly in theta = atan((q^2 - M^2) / (M
   // Gamma)), which the lines below work out independently.
   double q2 = z->GetQ2BW(0., 200., 0.5, w);
   // M Gamma is 227.97, which puts thmin near -1.5434 and thmax near 1.5636. x = 0.5 therefore
   // lands at theta = 0.0101, just above the peak.
   double mg = 91.188 * 2.5;
   double thmin = std::atan((0. - 91.188) * (0. + 91.188) / mg);
   double thmax = std::atan((200. - 91.188) * (200. + 91.188) / mg);
   EXPECT_NEAR(std::atan((q2 - 91.188 * 91.188) / mg), 0.5 * (thmin + thmax), 1e-14);
   double w2 = 0;
   z->SetQ2BW(0., 200., q2, w2);
   EXPECT_EQ(w2, w);
}

TEST(BreitWigner, GetAndSetAgreeEverywhere)
{
   auto z = Resonance(91.188, 2.5);
   for (double x : {0., 0.01, 0.3, 0.77, 1.}) {
      double w = 0, w2 = 0;
      double q2 = z->GetQ2BW(50., 150., x, w);
      // The way back from theta through the tangent may round to just outside the limits, hence
      // the relative slack.
      EXPECT_GE(q2, 50. * 50. * (1 - 1e-12));
      EXPECT_LE(q2, 150. * 150. * (1 + 1e-12));
      z->SetQ2BW(50., 150., q2, w2);
      EXPECT_EQ(w, w2) << x;
   }
}

TEST(BreitWigner, WeightIsTheJacobian)
{
   // Mean over uniform x of weight * f(q^2) is the integral of f over q^2.
   auto z = Resonance(91.188, 2.5);
   const double qmin = 60., qmax = 120.;
   auto f = [](double q2) { return std::exp(-q2 / 1.e4) + 1e-4 * q2; };
   // F is the antiderivative of f in q^2, so it is taken at the squared limits, 3600 and 14400.
   auto F = [](double q2) { return -1.e4 * std::exp(-q2 / 1.e4) + 0.5e-4 * q2 * q2; };
   const int n = 200000;
   double sum = 0;
   for (int i = 0; i < n; ++i) {
      double w = 0;
      // x sits at the midpoints of n equal cells. The sum is then a midpoint rule without random
      // scatter, which allows the tight tolerance below.
      double q2 = z->GetQ2BW(qmin, qmax, (i + 0.5) / n, w);
      sum += w * f(q2);
   }
   double exact = F(qmax * qmax) - F(qmin * qmin);
   EXPECT_NEAR(sum / n, exact, 1e-7 * exact);
}

TEST(BreitWigner, EqualLimitsGiveZeroWeight)
{
   auto z = Resonance(91.188, 2.5);
   double w = -1;
   // Both limits map to the same theta, so the range that the weight is proportional to shrinks to
   // 0, and q^2 is 100^2 whatever x is. Starting w at -1 shows that the zero is really written.
   double q2 = z->GetQ2BW(100., 100., 0.3, w);
   EXPECT_EQ(w, 0.);
   EXPECT_NEAR(q2, 1.e4, 1e-9);
}

//_________________________________________________________________________
// The gauge bosons.
struct ModeRow {
   int mode;
   const char *d1;
   const char *d2;
   double gamma;
   double br;
};

TEST(GaugeBosons, WDecayTable)
{
   // Three lepton pairs come first, then up and charm, each with the three down-type quarks. There
   // is no top row, since at 175 GeV the top is heavier than the W. The widths add up to the 2.09
   // GeV checked below.
   const ModeRow rows[] = {
      {1, "nu_e", "e", 0.226, 0.108},        {2, "nu_mu", "mu", 0.226, 0.108},
      {3, "nu_tau", "tau", 0.226, 0.108},    {4, "up", "down", 0.670, 0.321},
      {5, "up", "strange", 0.0347, 0.0166},  {6, "up", "bottom", 0.0000701, 0.0000336},
      {7, "charm", "down", 0.0347, 0.0166},  {8, "charm", "strange", 0.668, 0.320},
      {9, "charm", "bottom", 0.00130, 0.000620}};
   GENPDTWBoson w;
   EXPECT_EQ(w.GetName(), "W");
   EXPECT_EQ(w.GetPID(), 24);
   EXPECT_EQ(w.GetCharge(), 1.);
   EXPECT_EQ(w.GetSpin(), 1.);
   EXPECT_EQ(w.GetMass(), kM_z * kCosW);
   ASSERT_EQ(w.GetEntries(), 9);
   EXPECT_TRUE(SameToDigits(w.GetWidth(), 2.09, 3));
   for (const ModeRow &r : rows) {
      GENDecayMode *m = w.GetMode(r.mode);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(m->GetEntries(), 2);
      auto *d1 = static_cast<GENPDTEntry *>(m->At(0));
      auto *d2 = static_cast<GENPDTEntry *>(m->At(1));
      EXPECT_EQ(d1->GetName(), r.d1);
      EXPECT_EQ(d2->GetName(), r.d2);
      EXPECT_TRUE(SameToDigits(m->GetGamma(), r.gamma, 3)) << r.mode;
      EXPECT_TRUE(SameToDigits(w.GetMode(r.mode)->GetBR(), r.br, 3)) << r.mode;
      EXPECT_GT(d1->GetPID(), 0);
      EXPECT_LT(d2->GetPID(), 0);
      EXPECT_EQ(d1->GetISpin(), 0.5);
      // The second daughter is an antiparticle, so its isospin and charge have the opposite sign
      // to the table's: an anti-down has +0.5 and +1/3. With the up quark's 2/3 the charges make
      // the 1 of the W.
      EXPECT_EQ(d2->GetISpin(), 0.5);
      EXPECT_EQ(d1->GetCharge() + d2->GetCharge(), w.GetCharge()) << r.mode;
      const double color = r.mode <= 3 ? 1. : kCq;
      EXPECT_EQ(d1->GetColor(), color);
      EXPECT_EQ(d2->GetColor(), color);
      EXPECT_EQ(d1->GetSpin(), 0.5);
   }
   auto *e = static_cast<GENPDTEntry *>(w.GetMode(1)->At(1));
   EXPECT_EQ(e->GetPID(), -11);
   EXPECT_EQ(e->GetMass(), 0.000511);
   EXPECT_EQ(e->GetGenNo(), 1);
   auto *b = static_cast<GENPDTEntry *>(w.GetMode(9)->At(1));
   EXPECT_EQ(b->GetPID(), -5);
   EXPECT_EQ(b->GetGenNo(), 3);
   EXPECT_EQ(b->GetCharge(), 1. / 3.);
   // Massless leptons: alpha M / (12 sin^2) exactly.
   EXPECT_NEAR(w.GetMode(1)->GetGamma(), kAlpha * kM_w / (12. * kSin2W), 1e-5);
}

TEST(GaugeBosons, ZDecayTable)
{
   // The order differs from the W table: neutrinos 1 to 3, charged leptons 4 to 6, up-type quarks
   // 7 and 8, down-type quarks 9 to 11. A top pair is too heavy for the Z. Mass makes itself felt
   // in the third digit, as in 0.0842 for the tau against 0.0843 for the muon.
   const ModeRow rows[] = {
      {1, "nu_e", "nu_e", 0.168, 0.0668},   {2, "nu_mu", "nu_mu", 0.168, 0.0668},
      {3, "nu_tau", "nu_tau", 0.168, 0.0668}, {4, "e", "e", 0.0843, 0.0336},
      {5, "mu", "mu", 0.0843, 0.0336},      {6, "tau", "tau", 0.0842, 0.0335},
      {7, "up", "up", 0.300, 0.119},        {8, "charm", "charm", 0.299, 0.119},
      {9, "down", "down", 0.386, 0.154},    {10, "strange", "strange", 0.386, 0.154},
      {11, "bottom", "bottom", 0.382, 0.152}};
   GENPDTZBoson z;
   EXPECT_EQ(z.GetName(), "Z");
   EXPECT_EQ(z.GetPID(), 23);
   EXPECT_EQ(z.GetMass(), 91.188);
   EXPECT_EQ(z.GetCharge(), 0.);
   ASSERT_EQ(z.GetEntries(), 11);
   EXPECT_TRUE(SameToDigits(z.GetWidth(), 2.51, 3));
   for (const ModeRow &r : rows) {
      GENDecayMode *m = z.GetMode(r.mode);
      ASSERT_NE(m, nullptr);
      ASSERT_EQ(m->GetEntries(), 2);
      auto *f = static_cast<GENPDTEntry *>(m->At(0));
      auto *fb = static_cast<GENPDTEntry *>(m->At(1));
      EXPECT_EQ(f->GetName(), r.d1);
      EXPECT_EQ(fb->GetName(), r.d2);
      EXPECT_TRUE(SameToDigits(m->GetGamma(), r.gamma, 3)) << r.mode;
      EXPECT_TRUE(SameToDigits(z.GetMode(r.mode)->GetBR(), r.br, 3)) << r.mode;
      EXPECT_GT(f->GetPID(), 0);
      // The second daughter is the antiparticle of the first: PID, charge and isospin change sign,
      // while mass and colour factor stay the same.
      EXPECT_EQ(fb->GetPID(), -f->GetPID());
      EXPECT_EQ(fb->GetCharge(), -f->GetCharge());
      EXPECT_EQ(fb->GetISpin(), -f->GetISpin());
      EXPECT_EQ(fb->GetMass(), f->GetMass());
      const double color = r.mode <= 6 ? 1. : kCq;
      EXPECT_EQ(f->GetColor(), color);
      EXPECT_EQ(fb->GetColor(), color);
   }
   auto *mu = static_cast<GENPDTEntry *>(z.GetMode(5)->At(0));
   EXPECT_EQ(mu->GetPID(), 13);
   EXPECT_EQ(mu->GetCharge(), -1.);
   EXPECT_EQ(mu->GetISpin(), -0.5);
   EXPECT_EQ(mu->GetGenNo(), 2);
   auto *u = static_cast<GENPDTEntry *>(z.GetMode(7)->At(0));
   EXPECT_EQ(u->GetISpin(), 0.5);
   EXPECT_EQ(u->GetCharge(), 2. / 3.);
   // Invisible width: three neutrinos at alpha M (1/4)/ (12 sin^2 cos^2) ... each
   const double nu = kAlpha * kM_z / (24. * kSin2W * kCos2W);
   EXPECT_NEAR(z.GetMode(1)->GetGamma(), nu, 1e-12);
}

TEST(GaugeBosons, PhotonAndGluon)
{
   GENPDTPhoton a;
   GENPDTGluon g;
   EXPECT_EQ(a.GetName(), "Gamma");
   EXPECT_EQ(a.GetPID(), 22);
   EXPECT_EQ(a.GetMass(), 0.);
   EXPECT_EQ(a.GetSpin(), 1.);
   EXPECT_EQ(a.GetEntries(), 0);
   EXPECT_EQ(a.GetWidth(), 0.);
   EXPECT_EQ(g.GetName(), "Gluon");
   EXPECT_EQ(g.GetPID(), 21);
   EXPECT_EQ(g.GetColor(), 8.);
   EXPECT_EQ(g.GetEntries(), 0);
   EXPECT_EQ(g.GetWidth(), 0.);
}

// The weight is the inverse of the probability with which the mode is
// picked, BRsum/BR; with a single open mode that probability is 1.
TEST(GaugeBosons, LockingAllButOneWModePicksIt)
{
   GENPDTWBoson w;
   const double total = w.GetWidth();
   for (int m = 1; m <= 9; ++m)
      if (m != 2) w.GetMode(m)->Lock();
   EXPECT_EQ(w.GetWidth(), total);
   // The ratio stays relative to the full width; locking the other modes does not scale it up to
   // 1.
   EXPECT_TRUE(SameToDigits(w.GetMode(2)->GetBR(), 0.108, 3));
   // x = 0 matters here: the locked first mode has to be passed over although a target of 0 is
   // reached at once.
   for (double x : {0., 0.2, 0.5, 0.9, 1.}) {
      double weight = 0;
      int mode = -1;
      GENDecayMode *mp = w.PickMode(x, weight, mode);
      EXPECT_EQ(mp, w.GetMode(2));
      EXPECT_EQ(mode, 1);
      EXPECT_EQ(weight, 1.);
   }
}

//_________________________________________________________________________
TEST(DebugPrint, ModeLine)
{
   StreamStateGuard guard(std::cerr);
   GENDecayMode m(0.0843);
   m.TObjArray::Add(new GENPDTEntry("mu", 13, -1., 0.5, 0.10566, 2, -0.5, 1.));
   m.TObjArray::Add(new GENPDTEntry("mu", -13, 1., 0.5, 0.10566, 2, 0.5, 1.));
   m.SetBR(0.0336);
   EXPECT_EQ(CaptureStderr([&] { m.DebugPrint(""); }),
             " Gamma = 0.084300000 BR = 0.033600000 : on  : --> mu mubar \n");
   m.Lock();
   EXPECT_EQ(CaptureStderr([&] { m.DebugPrint(""); }),
             " Gamma = 0.084300000 BR = 0.033600000 : off : --> mu mubar \n");
   m.SetGamma(12.5);
   EXPECT_EQ(CaptureStderr([&] { m.DebugPrint(""); }),
             " Gamma = 12.500000000 BR = 0.033600000 : off : --> mu mubar \n")
      << "the field width is a minimum";
   // The mode is on the stack but its daughters came from new, and Delete() frees them.
   m.Delete();
}

TEST(DebugPrint, WholeEntry)
{
   StreamStateGuard guard(std::cerr);
   GENPDTEntry r("R", 99, 0., 1., 10.);
   auto *a = new GENDecayMode(1.);
   a->TObjArray::Add(new GENPDTEntry("x", 1, 0., 0.5, 0.));
   a->TObjArray::Add(new GENPDTEntry("x", -1, 0., 0.5, 0.));
   auto *b = new GENDecayMode(3.);
   b->TObjArray::Add(new GENPDTEntry("y", 2, 0., 0.5, 0.));
   b->TObjArray::Add(new GENPDTEntry("z", -3, 0., 0.5, 0.));
   // Widths 1 and 3 make a total of 4 and ratios of 0.25 and 0.75. No GetWidth() call comes before
   // the printing, so the ratios have to be worked out along the way. The locked mode prints as
   // off yet still counts in Gamma_tot.
   r.Add(a);
   r.Add(b);
   r.GetMode(1)->Lock();
   const std::string expected =
      "=======================\n"
      " R\n"
      "=======================\n"
      " --------------------------------------------------------- \n"
      " Gamma = 1.000000000 BR = 0.250000000 : off : --> x xbar \n"
      " Gamma = 3.000000000 BR = 0.750000000 : on  : --> y zbar \n"
      " --------------------------------------------------------- \n"
      " Gamma_tot = 4.000000000 [GeV]\n"
      " Mass      = 10.000000000 [GeV]\n"
      "\n";
   EXPECT_EQ(CaptureStderr([&] { r.DebugPrint(""); }), expected);
   EXPECT_FALSE(std::cerr.flags() & std::ios::fixed) << "the caller's format is restored";
}

TEST(DebugPrint, EntryWithoutModesUsesTheStreamFormat)
{
   StreamStateGuard guard(std::cerr);
   // A known format keeps the result independent of what ran earlier. Without mode lines nothing
   // switches to nine fixed decimals, so the zeros print as a bare 0.
   std::cerr.flags(std::ios::fmtflags());
   std::cerr.precision(6);
   GENPDTPhoton a;
   EXPECT_EQ(CaptureStderr([&] { a.DebugPrint(""); }),
             "=======================\n Gamma\n=======================\n"
             " --------------------------------------------------------- \n"
             " --------------------------------------------------------- \n"
             " Gamma_tot = 0 [GeV]\n Mass      = 0 [GeV]\n\n");
}
