// Decay branches, helicity frames and two-body phase space.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "gen/setup/Processes.h"
#include "support/ProcessTests.h"

#include "genlib/GENLib.h"
#include "support/Capture.h"

using mirelta_test::CaptureStderr;

namespace {

// Checks the kinematics of two-body decays in three layers: branches that hold a squared energy,
// two angles and the daughters' squared masses, frames whose z axis follows a momentum, and
// phase-space objects that turn these into two four-momenta. The helpers compare vectors and
// frames, with a tolerance or exactly. Simple cases are compared with numbers worked out by hand,
// general ones with laws that must hold in any direction. The last test chains all of it: the
// momenta and frame of one decay feed the next, and the angles put in are recovered from the
// momenta that come out.
void ExpectVector(const TVector3 &v, double x, double y, double z, double tol = 1e-15)
{
   EXPECT_NEAR(v.X(), x, tol);
   EXPECT_NEAR(v.Y(), y, tol);
   EXPECT_NEAR(v.Z(), z, tol);
}

// A tolerance of 0, as several callers pass, demands exact equality in every component.
void ExpectFourVector(const ANL4DVector &p, double e, double x, double y, double z, double tol = 1e-12)
{
   EXPECT_NEAR(p.E(), e, tol);
   EXPECT_NEAR(p.Px(), x, tol);
   EXPECT_NEAR(p.Py(), y, tol);
   EXPECT_NEAR(p.Pz(), z, tol);
}

// Compares the axes exactly, so it suits only frames that must be plain copies, not ones
// recomputed with rounding.
void ExpectSameFrame(const GENFrame &a, const GENFrame &b)
{
   for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetAxis(i), b.GetAxis(i)) << "axis " << i;
}

// Orthonormal and right-handed: x . y = 0, |x| = 1, ..., x cross y = z.
void ExpectRightHanded(const GENFrame &f, double tol = 1e-12)
{
   const TVector3 &x = f.GetAxis(0), &y = f.GetAxis(1), &z = f.GetAxis(2);
   EXPECT_NEAR(x.Mag(), 1., tol);
   EXPECT_NEAR(y.Mag(), 1., tol);
   EXPECT_NEAR(z.Mag(), 1., tol);
   EXPECT_NEAR(x.Dot(y), 0., tol);
   EXPECT_NEAR(y.Dot(z), 0., tol);
   EXPECT_NEAR(z.Dot(x), 0., tol);
   // A left-handed triad would pass the six checks above. Only this one rejects it, as x cross y
   // would then be -z and the difference would have length 2.
   EXPECT_NEAR((x.Cross(y) - z).Mag(), 0., tol);
}

} // namespace

//_________________________________________________________________________
TEST(Branch, VelocityFactor)
{
   struct Case { double m12, m22, beta; };
   // With q2 = 100, two daughters of mass 5 use up the whole energy and give 0, while a single
   // massive one gives 1 - 36/100 = 0.64.
   for (Case c : {Case{0., 0., 1.}, Case{25., 25., 0.}, Case{36., 0., 0.64}}) {
      GENBranch b(100., 0.5, 1., c.m12, c.m22);
      EXPECT_NEAR(b.GetBetaBar(), c.beta, 1e-15) << c.m12 << " " << c.m22;
      EXPECT_EQ(b.GetQ2(), 100.);
      EXPECT_EQ(b.GetCosTheta(), 0.5);
      EXPECT_EQ(b.GetPhi(), 1.);
      EXPECT_EQ(b.GetM12(), c.m12);
      EXPECT_EQ(b.GetM22(), c.m22);
      EXPECT_EQ(b.GetBranchPtr(0), nullptr);
      EXPECT_EQ(b.GetBranchPtr(1), nullptr);
   }
   // Two masses of 6 exceed the energy of 10: 1 - 2 * 72/100 = -0.44 has no real root, hence NaN.
   // GENPhase2 differs, giving 0 below threshold.
   EXPECT_TRUE(std::isnan(GENBranch(100., 0., 0., 36., 36.).GetBetaBar())) << "below threshold";
}

TEST(Branch, DaughterBranchesGiveTheirMassesAtConstruction)
{
   GENBranch z(91. * 91., 0.1, 0.2, 0.01, 0.01);
   GENBranch h(125. * 125., -0.3, 2.0, 20., 20.);
   GENBranch zh(500. * 500., 0.4, 1.0, &z, &h);
   EXPECT_EQ(zh.GetM12(), z.GetQ2());
   EXPECT_EQ(zh.GetM22(), h.GetQ2());
   EXPECT_EQ(zh.GetBranchPtr(0), &z);
   EXPECT_EQ(zh.GetBranchPtr(1), &h);
   // An index other than 0 selects the second daughter, here even 7.
   EXPECT_EQ(zh.GetBranchPtr(7), &h);
   const double beta = zh.GetBetaBar();
   // The parent copied 91^2 when it was built, so this change reaches only branches constructed
   // later, such as zonly below, which sees 95^2.
   z.SetQ2(95. * 95.);
   EXPECT_EQ(zh.GetM12(), 91. * 91.) << "stored values do not follow the daughter";
   EXPECT_EQ(zh.GetBetaBar(), beta);

   GENBranch zonly(500. * 500., 0., 0., &z, 125. * 125.);
   EXPECT_EQ(zonly.GetM12(), 95. * 95.);
   EXPECT_EQ(zonly.GetBranchPtr(0), &z);
   EXPECT_EQ(zonly.GetBranchPtr(1), nullptr);
   GENBranch honly(500. * 500., 0., 0., 91. * 91., &h);
   EXPECT_EQ(honly.GetM22(), h.GetQ2());
   EXPECT_EQ(honly.GetBranchPtr(0), nullptr);
   EXPECT_EQ(honly.GetBranchPtr(1), &h);
}

TEST(Branch, SetQ2RecomputesTheVelocityFactor)
{
   GENBranch b(100., 0.5, 1., 36., 0.);
   b.SetQ2(400.);
   // The factor must follow the new q2: 1 - 36/400 = 0.91, where the old value was 0.64.
   EXPECT_NEAR(b.GetBetaBar(), 1. - 36. / 400., 1e-15);
   b.SetCosTheta(-0.25);
   b.SetPhi(3.);
   EXPECT_EQ(b.GetCosTheta(), -0.25);
   EXPECT_EQ(b.GetPhi(), 3.);
}

TEST(Branch, NullDaughterBranchIsReportedNotDereferenced)
{
   std::string err;
   err = CaptureStderr([] {
      // The null daughter counts as massless, so m12 = 0 and m22 = 36 still give 0.64 and the
      // branch stays usable after the message.
      GENBranch b(100., 0., 0., static_cast<GENBranch *>(nullptr), 36.);
      EXPECT_NEAR(b.GetBetaBar(), 0.64, 1e-15);
   });
   EXPECT_NE(err.find("GENBranch"), std::string::npos);
   EXPECT_NE(err.find("null"), std::string::npos);
}

//_________________________________________________________________________
TEST(Frame, BaseFrameAndTransform)
{
   GENFrame base;
   ExpectVector(base.GetAxis(0), 1, 0, 0, 0);
   ExpectVector(base.GetAxis(1), 0, 1, 0, 0);
   ExpectVector(base.GetAxis(2), 0, 0, 1, 0);
   ANL4DVector p(7, 1, -2, 3);
   p.Lock();
   ANL4DVector t = base.Transform(p);
   EXPECT_EQ(t.E(), 7.);
   EXPECT_EQ(t.Px(), 1.);
   EXPECT_EQ(t.Py(), -2.);
   EXPECT_EQ(t.Pz(), 3.);
   // The input was locked, but the lock does not pass to the transformed copy.
   EXPECT_FALSE(t.IsLocked());
}

TEST(Frame, HelicityFrameOfASystemAlongX)
{
   // The new z is the momentum direction x, the new y is parent z cross new z = y, and the new x
   // is y cross z of the new axes, that is y cross x = -z.
   GENFrame f(ANL4DVector(10, 5, 0, 0), GENFrame());
   ExpectVector(f.GetAxis(2), 1, 0, 0);
   ExpectVector(f.GetAxis(1), 0, 1, 0);
   ExpectVector(f.GetAxis(0), 0, 0, -1);
   ExpectRightHanded(f);
}

TEST(Frame, AtRestOrAlongTheParentAxisCopiesTheParent)
{
   // For these momenta the cross product with the parent's z axis vanishes and gives no direction
   // for y, so the parent's axes are taken over. The tilted frame shows that the parent's z axis
   // counts, not the laboratory's.
   GENFrame tilted(ANL4DVector(10, 1, 2, 3), GENFrame());
   for (const ANL4DVector &q : {ANL4DVector(10, 0, 0, 0), ANL4DVector(10, 0, 0, 4)}) {
      ExpectSameFrame(GENFrame(q, GENFrame()), GENFrame());
   }
   // Along the tilted frame's z axis.
   TVector3 z = tilted.GetAxis(2);
   ExpectSameFrame(GENFrame(ANL4DVector(10, 2 * z.X(), 2 * z.Y(), 2 * z.Z()), tilted), tilted);
}

TEST(Frame, AgainstTheParentAxisTurnsTheFrame)
{
   // The cross product vanishes here too, but a copy would leave z pointing against the momentum.
   // Keeping y and reversing both x and z is a half turn about y, which stays right-handed;
   // reversing z alone would not.
   GENFrame f(ANL4DVector(10, 0, 0, -4), GENFrame());
   ExpectVector(f.GetAxis(2), 0, 0, -1);
   ExpectVector(f.GetAxis(1), 0, 1, 0);
   ExpectVector(f.GetAxis(0), -1, 0, 0);
   ExpectRightHanded(f);
}

TEST(Frame, GeneralFramesAreRightHandedWithZAlongTheMomentum)
{
   std::mt19937_64 rng(7);
   std::uniform_real_distribution<double> u(-1., 1.);
   GENFrame parent(ANL4DVector(10, 0.3, -0.7, 0.2), GENFrame());
   for (int i = 0; i < 100; ++i) {
      // Each component stays within 5, so the momentum is below 8.7 and the energy of 20 keeps q
      // timelike.
      ANL4DVector q(20, 5 * u(rng), 5 * u(rng), 5 * u(rng));
      GENFrame f(q, parent);
      ExpectRightHanded(f);
      EXPECT_NEAR((f.GetAxis(2) - q.Vect().Unit()).Mag(), 0., 1e-14);
      EXPECT_NEAR(f.GetAxis(1).Dot(parent.GetAxis(2)), 0., 1e-14) << "y normal to the parent's z axis";
   }
}

TEST(Frame, AxisIndexOutsideTheFrameIsReported)
{
   GENFrame f;
   // Comparing addresses shows that index 3 yields the z axis itself, not an equal copy.
   std::string err = CaptureStderr([&] { EXPECT_EQ(&f.GetAxis(3), &f.GetAxis(2)); });
   EXPECT_NE(err.find("GENFrame::GetAxis"), std::string::npos);
   EXPECT_NE(err.find("3"), std::string::npos);
}

//_________________________________________________________________________
// The plain kinematics against ROOT's own TVector3 and TLorentzVector, bit
// for bit: random vectors of every direction and size, and the special ones
// (zero, along an axis, with equal or zero components) where Unit and
// Orthogonal take their other branches.
bool SameBits(double a, double b)
{
   return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameBits(const gen::Three &a, const TVector3 &b, const char *what)
{
   EXPECT_TRUE(SameBits(a.x, b.X()) && SameBits(a.y, b.Y()) && SameBits(a.z, b.Z()))
      << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.X() << ", " << b.Y() << ", " << b.Z()
      << ")";
}

TEST(PlainKinematics, GiveTheBitsOfRootsVectors)
{
   std::mt19937_64 rng(20270102);
   std::uniform_real_distribution<double> u(-1., 1.), scale(-3., 3.);
   std::vector<TVector3> vectors = {{0, 0, 0}, {0, 0, 2}, {0, -3, 0}, {1, 0, 0}, {1, 1, 1}, {-2, 2, 0}, {0, 1, -1}};
   for (int i = 0; i < 2000; ++i) {
      const double f = std::pow(10., scale(rng));
      vectors.emplace_back(f * u(rng), f * u(rng), f * u(rng));
   }
   for (const TVector3 &a : vectors) {
      const gen::Three pa{a.X(), a.Y(), a.Z()};
      ExpectSameBits(pa.Unit(), a.Unit(), "unit");
      ExpectSameBits(pa.Orthogonal(), a.Orthogonal(), "orthogonal");
      EXPECT_TRUE(SameBits(pa.Mag(), a.Mag()));
      const TVector3 &b = vectors[std::size_t(u(rng) * 1000 + 1000)];
      const gen::Three pb{b.X(), b.Y(), b.Z()};
      ExpectSameBits(pa.Cross(pb), a.Cross(b), "cross product");
      EXPECT_TRUE(SameBits(pa.Dot(pb), a.Dot(b)));
      ExpectSameBits(0.3 * pa + pb, 0.3 * a + b, "sum");
      // A boost by a velocity below 1 of a four-vector of any mass.
      const double e = a.Mag() * (1. + std::abs(u(rng))), speed = std::abs(u(rng)) / (b.Mag() + 1e-300);
      TLorentzVector q(a, e);
      const TVector3 beta = speed < 1e300 ? speed * b : TVector3();
      const gen::Four boosted = gen::Four{e, a.X(), a.Y(), a.Z()}.Boosted({beta.X(), beta.Y(), beta.Z()});
      q.Boost(beta);
      ExpectSameBits(boosted.Vect(), q.Vect(), "boost");
      EXPECT_TRUE(SameBits(boosted.e, q.E()));
      EXPECT_TRUE(SameBits(gen::Four{e, a.X(), a.Y(), a.Z()}.Mag2(), TLorentzVector(a, e).Mag2()));
   }
}

//_________________________________________________________________________
TEST(Phase2, DecayAtRest)
{
   // Massless daughters share the energy equally, 50 each, and cos(theta) = 1 sends the first
   // along +z. The final argument selects the mode: 0 for a parent at rest, 1 for the helicity
   // frame.
   GENPhase2 ph(ANL4DVector(100, 0, 0, 0), 0., 0., GENFrame(), 1., 0., 0);
   ExpectFourVector(ph.GetFourMomentum(0), 50, 0, 0, 50, 0);
   ExpectFourVector(ph.GetFourMomentum(1), 50, 0, 0, -50, 0);
   ExpectFourVector(ph.GetFourMomentum(5), 50, 0, 0, -50, 0);
   EXPECT_EQ(ph.GetBetaBar(), 1.);
   ExpectSameFrame(ph.GetFrame(1), GENFrame());
   ExpectSameFrame(ph.GetFrame(0), GENFrame());
}

TEST(Phase2, ExactlyAtThreshold)
{
   // Both masses are 50 and add up to exactly 100, so the decay is still allowed and leaves the
   // daughters at rest.
   GENPhase2 ph(ANL4DVector(100, 0, 0, 0), 2500., 2500., GENFrame(), 1., 0., 0);
   EXPECT_EQ(ph.GetBetaBar(), 0.);
   ExpectFourVector(ph.GetFourMomentum(0), 50, 0, 0, 0, 0);
   ExpectFourVector(ph.GetFourMomentum(1), 50, 0, 0, 0, 0);
}

TEST(Phase2, BelowThresholdIsSilent)
{
   std::string err = CaptureStderr([] {
      // Masses of 60 + 60 exceed 100. The result is a zero velocity factor and zero momenta, with
      // no message, unlike the spacelike parent below.
      GENPhase2 ph(ANL4DVector(100, 0, 0, 0), 3600., 3600., GENFrame(), 0.3, 0.2, 1);
      EXPECT_EQ(ph.GetBetaBar(), 0.);
      ExpectFourVector(ph.GetFourMomentum(0), 0, 0, 0, 0, 0);
   });
   EXPECT_EQ(err, "");
}

TEST(Phase2, SpacelikeParentIsReportedOnce)
{
   // Construction happens outside the capture, yet the message is caught inside it: the work waits
   // for the first getter. Its result is then kept, so the later getters do not repeat the
   // message. Here q2 = 100 - 400 = -300.
   GENPhase2 ph(ANL4DVector(10, 0, 0, 20), 0., 0., GENFrame(), 0.5, 0.5, 1);
   std::string err = CaptureStderr([&] {
      EXPECT_EQ(ph.GetBetaBar(), 0.);
      EXPECT_EQ(ph.GetBetaBar(), 0.);
      ExpectFourVector(ph.GetFourMomentum(0), 0, 0, 0, 0, 0);
      ExpectSameFrame(ph.GetFrame(1), GENFrame());
   });
   EXPECT_EQ(err, " >>>>> Error in GENPhase2::GENPhase2() >>>>>>>> \n"
                  " q = (10, 0, 0, 20)\n"
                  " q2  = -300 m12 = 0 m22 = 0\n");
}

TEST(Phase2, ModesAgreeForAParentAtRest)
{
   // A parent at rest needs no boost and its helicity frame equals the given frame, so both modes
   // must agree, also at the end points where sin(theta) = 0.
   for (double c : {-1., -0.4, 0., 0.9, 1.}) {
      GENPhase2 rest(ANL4DVector(300, 0, 0, 0), 91. * 91., 125. * 125., GENFrame(), c, 2.1, 0);
      GENPhase2 hel(ANL4DVector(300, 0, 0, 0), 91. * 91., 125. * 125., GENFrame(), c, 2.1, 1);
      for (int i = 0; i < 2; ++i) {
         ANL4DVector a = rest.GetFourMomentum(i), b = hel.GetFourMomentum(i);
         for (int k = 0; k < 4; ++k) EXPECT_NEAR(a(k), b(k), 1e-12) << c << " " << i << " " << k;
      }
      EXPECT_EQ(rest.GetBetaBar(), hel.GetBetaBar());
   }
}

TEST(Phase2, AlongZTheDaughtersAreBoostedRestFrameDaughters)
{
   ANL4DVector q(200, 0, 0, 120);
   GENPhase2 hel(q, 900., 400., GENFrame(), 0.3, 1.1, 1);
   ExpectSameFrame(hel.GetFrame(1), GENFrame());
   // The parent's mass is sqrt(200^2 - 120^2) = 160. Moving along z it keeps the base axes, so the
   // angles mean the same in both modes and only the boost with velocity 120/200 = 0.6 separates
   // them.
   GENPhase2 rest(ANL4DVector(q.GetMass(), 0, 0, 0), 900., 400., GENFrame(), 0.3, 1.1, 0);
   for (int i = 0; i < 2; ++i) {
      ANL4DVector expected = rest.GetFourMomentum(i);
      expected.Boost(q.BoostVector());
      ANL4DVector got = hel.GetFourMomentum(i);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got(k), expected(k), 1e-12);
   }
   ANL4DVector sum = hel.GetFourMomentum(0) + hel.GetFourMomentum(1);
   for (int k = 0; k < 4; ++k) EXPECT_NEAR(sum(k), q(k), 1e-12);
}

TEST(Phase2, DaughtersAddUpToTheParentInEveryDirection)
{
   const double p = 150.;
   // Includes the directions along and against z, where the frame has no cross product to build
   // on.
   const TVector3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0.3, -0.5, 0.8}};
   for (const TVector3 &d : dirs) {
      TVector3 pv = p * d.Unit();
      // A mass of 250 lies above 91.188 + 125 = 216.188, so the decay is open for every direction.
      ANL4DVector q(std::sqrt(p * p + 250. * 250.), pv.X(), pv.Y(), pv.Z());
      for (double c : {-1., -0.3, 0.6, 1.}) {
         GENPhase2 ph(q, 91.188 * 91.188, 125. * 125., GENFrame(), c, 0.7, 1);
         ANL4DVector sum = ph.GetFourMomentum(0) + ph.GetFourMomentum(1);
         for (int k = 0; k < 4; ++k) EXPECT_NEAR(sum(k), q(k), 1e-9 * q.E()) << d.X() << d.Y() << d.Z();
         ExpectRightHanded(ph.GetFrame(1));
         EXPECT_NEAR((ph.GetFrame(1).GetAxis(2) - d.Unit()).Mag(), 0., 1e-14);
      }
   }
}

//_________________________________________________________________________
// A complete decay chain: e+e- (500 GeV) -> Z H, Z -> mu+ mu-, H -> b bbar.
namespace {

struct Angles { double cosTheta, phi; };

// cos(theta) and phi of p (laboratory) in the rest frame of its parent q,
// measured along the axes of the parent's helicity frame.
Angles DecayAngles(ANL4DVector p, const ANL4DVector &q, const GENFrame &frame)
{
   // p is a copy, so the caller's vector stays in the laboratory. The boost runs along the frame's
   // z axis when q moves, so the same axes serve in the rest frame. The daughter must have
   // momentum there, or the division below fails.
   p.Boost(-q.BoostVector());
   TVector3 v = p.Vect();
   return {v.Dot(frame.GetAxis(2)) / v.Mag(), std::atan2(v.Dot(frame.GetAxis(1)), v.Dot(frame.GetAxis(0)))};
}

void ExpectConserved(const ANL4DVector &parent, const ANL4DVector &a, const ANL4DVector &b)
{
   ANL4DVector sum = a + b;
   // The tolerance scales with the parent's energy: 5e-7 for 500 GeV.
   for (int k = 0; k < 4; ++k) EXPECT_NEAR(sum(k), parent(k), 1e-9 * parent.E()) << "component " << k;
}

} // namespace

TEST(Phase2, ZHChainConservesMomentumAndRecoversTheAngles)
{
   GENPDTZBoson zboson;
   const double mmu = 0.10566, mb = 4.7, mh = 125.;
   std::mt19937_64 rng(2026);
   std::uniform_real_distribution<double> u(0., 1.);
   for (int event = 0; event < 200; ++event) {
      double w = 0;
      double q2z = zboson.GetQ2BW(60., 120., u(rng), w);
      // Uniform in cos(theta) and phi, hence over the sphere. Braces evaluate left to right, which
      // fixes the order of the random draws.
      const Angles prod{2 * u(rng) - 1, k2Pi * u(rng) - kPi};
      const Angles zdec{2 * u(rng) - 1, k2Pi * u(rng) - kPi};
      const Angles hdec{2 * u(rng) - 1, k2Pi * u(rng) - kPi};

      const ANL4DVector cms(500., 0., 0., 0.);
      GENPhase2 zh(cms, q2z, mh * mh, GENFrame(), prod.cosTheta, prod.phi, 1);
      ANL4DVector pz = zh.GetFourMomentum(0), ph = zh.GetFourMomentum(1);
      // Both decays take the frame of the ZH system as their parent frame, so zh must come first.
      GENFrame frame = zh.GetFrame(1);
      GENPhase2 zmm(pz, mmu * mmu, mmu * mmu, frame, zdec.cosTheta, zdec.phi, 1);
      GENPhase2 hbb(ph, mb * mb, mb * mb, frame, hdec.cosTheta, hdec.phi, 1);
      ANL4DVector mu1 = zmm.GetFourMomentum(0), mu2 = zmm.GetFourMomentum(1);
      ANL4DVector b1 = hbb.GetFourMomentum(0), b2 = hbb.GetFourMomentum(1);

      ExpectConserved(cms, pz, ph);
      ExpectConserved(pz, mu1, mu2);
      ExpectConserved(ph, b1, b2);
      EXPECT_NEAR(pz.Mag2(), q2z, 1e-9 * q2z);
      EXPECT_NEAR(ph.M(), mh, 1e-9 * mh);
      // The mass is a small difference of large squares, and its error grows like 1/m, so the
      // light muon gets a wider tolerance than the b quark.
      EXPECT_NEAR(mu1.M(), mmu, 1e-6);
      EXPECT_NEAR(b2.M(), mb, 1e-8);
      ExpectRightHanded(zmm.GetFrame(1));
      ExpectRightHanded(hbb.GetFrame(1));

      Angles a = DecayAngles(pz, cms, zh.GetFrame(1));
      EXPECT_NEAR(a.cosTheta, prod.cosTheta, 1e-10);
      // Angles just either side of the cut at pi, such as 3.1415 and -3.1415, differ by nearly a
      // full turn. The remainder brings that back to about zero.
      EXPECT_NEAR(std::remainder(a.phi - prod.phi, k2Pi), 0., 1e-8);
      a = DecayAngles(mu1, pz, zmm.GetFrame(1));
      EXPECT_NEAR(a.cosTheta, zdec.cosTheta, 1e-10);
      EXPECT_NEAR(std::remainder(a.phi - zdec.phi, k2Pi), 0., 1e-8);
      a = DecayAngles(b1, ph, hbb.GetFrame(1));
      EXPECT_NEAR(a.cosTheta, hdec.cosTheta, 1e-10);
      EXPECT_NEAR(std::remainder(a.phi - hdec.phi, k2Pi), 0., 1e-8);
      // A closed decay has factor 0 and would make the product 0, so this shows that all three are
      // open.
      EXPECT_GT(zh.GetBetaBar() * zmm.GetBetaBar() * hbb.GetBetaBar(), 0.);
   }
}

//_________________________________________________________________________
// The phase-space channels of the processes: every channel maps momenta back
// to the random numbers that make them, with the same Jacobian, so that the
// density of every channel is known at every point; and the reference
// tree's variables measured from momenta are those it generated them from.
// (To 1e-4: a photon's e+ e- pair near its threshold, boosted by 10^5 into
// the laboratory, keeps only some of the digits of its decay angle.) With
// an angular cut, the trees of f fbar generate within it, and Bhabha
// scattering's s-channel and t-channel trees both map it. CC20's channels
// include the photon off the e- that splits into a quark and the rest, the
// second line from the e- beam carrying the beam less the scattered e-.
TEST(PhaseSpaceChannels, LocateInvertsGenerateInEveryChannel)
{
   struct Case {
      const char *process;
      double sqrts;
      bool complete;
      std::vector<int> channels = {};
      double maxCos = -1.;
      const char *cut = nullptr;
   };
   for (const Case &c : {Case{"ZZ", 500., false}, Case{"WW", 500., false}, Case{"NNH", 500., true},
                         Case{"EEH", 500., true}, Case{"EEZ", 500., false}, Case{"ZZH", 500., false},
                         Case{"ZZZ", 500., true}, Case{"NNHH", 1000., true}, Case{"TT", 500., false},
                         Case{"FF", 500., false, {4}, 0.3}, Case{"FF", 500., false, {5}, 0.01},
                         Case{"e+ e- > e- ve~ u d~", 500., false, {}, -1., "|cos(e-)| < 0.99"}}) {
      lcgen::Setup s;
      s.process = c.process;
      s.sqrts = c.sqrts;
      s.complete = c.complete;
      s.channels = c.channels;
      s.maxCosLepton = c.maxCos;
      std::string error;
      if (c.cut) {
         ASSERT_TRUE(lcgen::ParseCut(c.cut, s.cuts.emplace_back(), error)) << error;
      }
      const std::unique_ptr<lcgen::Process> process = mirelta_test::QuietProcess(s);
      ASSERT_TRUE(process) << c.process;
      const int dim = process->Tree().Dimension();
      std::vector<int> azimuths = process->Tree().AzimuthDimensions();
      std::mt19937_64 rng(17);
      std::uniform_real_distribution<double> u(0., 1.);
      std::vector<double> x(dim), back(dim), variables(dim), measured(dim);
      std::vector<TLorentzVector> p(process->NumParticles());
      for (int ch = 0; ch < process->NumPhaseSpaceChannels(); ++ch) {
         SCOPED_TRACE(std::string(c.process) + " channel " + std::to_string(ch));
         const lcgen::DecayTree &tree = process->PhaseSpaceChannel(ch);
         int checked = 0;
         for (int n = 0; n < 200; ++n) {
            for (double &v : x) v = u(rng);
            const double weight = tree.Generate(c.sqrts, x.data(), p.data(), variables.data());
            if (!(weight > 0.)) continue;
            ++checked;
            if (c.maxCos > 0.) {
               EXPECT_LT(std::fabs(p[0].CosTheta()), c.maxCos);
            }
            EXPECT_NEAR(tree.Locate(c.sqrts, p.data(), back.data()) / weight, 1., 1e-4);
            for (int d = 0; d < dim; ++d) {
               if (std::find(azimuths.begin(), azimuths.end(), d) != azimuths.end()) continue;
               EXPECT_NEAR(back[d], x[d], 1e-4) << "dimension " << d;
            }
            if (ch > 0) continue;
            tree.Measure(c.sqrts, p.data(), measured.data());
            for (int d = 0; d < dim; ++d) EXPECT_NEAR(measured[d], variables[d], 1e-4 * (1. + std::fabs(variables[d])));
         }
         EXPECT_GT(checked, 100);
      }
   }
}

// With an angular cut the tree of f fbar spans only the cut: uniform numbers
// go to cos(theta) in (-cut, cut) with the Jacobian 4 pi cut, and momenta
// outside it lie outside the tree.
TEST(PhaseSpaceChannels, AnAngularCutIsTheRangeOfTheTreesAngle)
{
   lcgen::Setup s;
   s.process = "FF";
   const std::unique_ptr<lcgen::Process> full = mirelta_test::QuietProcess(s);
   s.maxCosLepton = 0.3;
   const std::unique_ptr<lcgen::Process> cut = mirelta_test::QuietProcess(s);
   ASSERT_EQ(cut->Tree().Dimension(), 2);
   TLorentzVector p[2];
   double x[2] = {0.75, 0.2}, back[2];
   EXPECT_DOUBLE_EQ(cut->Tree().Generate(500., x, p), 4. * M_PI * 0.3);
   EXPECT_NEAR(p[0].CosTheta(), 0.15, 1e-12);
   EXPECT_NEAR(cut->Tree().Locate(500., p, back), 4. * M_PI * 0.3, 1e-12);
   EXPECT_NEAR(back[0], 0.75, 1e-12);
   EXPECT_DOUBLE_EQ(full->Tree().Generate(500., x, p), 4. * M_PI);
   EXPECT_NEAR(p[0].CosTheta(), 0.5, 1e-12);
   EXPECT_EQ(cut->Tree().Locate(500., p, back), 0.) << "cos 0.5 is outside the cut";
   const std::vector<lcgen::DecayTree::Variable> v = cut->Tree().Variables(500.);
   EXPECT_EQ(v[0].lo, -0.3);
   EXPECT_EQ(v[0].hi, 0.3);
}

// The tops' decays by their spin analysers' directions cover the two-body
// angles uniformly: at fixed masses their weight is constant, so uniform
// numbers must give the polar angles and azimuths of both splits of each
// top (b in the top's helicity frame, the W's first daughter in the W's)
// uniformly and without correlation, as the decay by those angles itself
// does. Masses fixed at the poles; chi^2 of 10 x 10 histograms of every
// pair of a top's four angles.
TEST(SpinAnalyser, UniformNumbersFillTheTwoBodyAnglesUniformly)
{
   lcgen::Setup s;
   s.process = "TT";
   const std::unique_ptr<lcgen::Process> process = mirelta_test::QuietProcess(s);
   const lcgen::DecayTree &tree = process->Tree();
   const int dim = tree.Dimension();
   std::mt19937_64 rng(29);
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<double> x(dim), v(dim);
   std::vector<TLorentzVector> p(process->NumParticles());
   const int n = 200000, bins = 10;
   // The angles of the t (6 to 9) and of the tbar (10 to 13): cos, phi of
   // the top's split, then of its W's.
   std::vector<std::vector<double>> angles(8, std::vector<double>(n));
   int generated = 0;
   while (generated < n) {
      for (double &r : x) r = u(rng);
      for (int d = 0; d < 4; ++d) x[d] = 0.5; // the masses at their peaks
      if (!(tree.Generate(500., x.data(), p.data(), v.data()) > 0.)) continue;
      for (int k = 0; k < 8; ++k) {
         const double a = v[6 + k];
         angles[k][generated] = k % 2 == 0 ? (a + 1.) / 2. : a / (2. * M_PI);
      }
      ++generated;
   }
   for (int top = 0; top < 2; ++top)
      for (int i = 4 * top; i < 4 * top + 4; ++i)
         for (int j = i + 1; j < 4 * top + 4; ++j) {
            std::vector<double> h(bins * bins, 0.);
            for (int k = 0; k < n; ++k)
               h[std::min(int(angles[i][k] * bins), bins - 1) * bins + std::min(int(angles[j][k] * bins), bins - 1)] += 1.;
            const double expected = double(n) / (bins * bins);
            double chi2 = 0.;
            for (double c : h) chi2 += (c - expected) * (c - expected) / expected;
            // 99 degrees of freedom: 150 is beyond 3.5 sigma.
            EXPECT_LT(chi2, 150.) << "angles " << i << " and " << j;
         }
}

// Every channel is a mapping of the same phase space: the mean over uniform
// random numbers of its Jacobian times its splits' velocity factors is the
// volume of the invariant phase space (up to a factor common to all trees),
// whichever propagators shape the mapping. (Trees without Breit-Wigner
// nodes, whose Jacobians far from the peak make this mean a poor estimate.)
TEST(PhaseSpaceChannels, EveryChannelSpansTheSamePhaseSpace)
{
   for (const auto &[name, sqrts] : {std::pair{"NNH", 500.}, std::pair{"NNHH", 1000.}}) {
      lcgen::Setup s;
      s.process = name;
      s.sqrts = sqrts;
      const std::unique_ptr<lcgen::Process> process = mirelta_test::QuietProcess(s);
      std::vector<TLorentzVector> p(process->NumParticles());
      std::vector<double> x(process->Tree().Dimension());
      std::vector<double> mean, error;
      for (int ch = 0; ch < process->NumPhaseSpaceChannels(); ++ch) {
         const lcgen::DecayTree &tree = process->PhaseSpaceChannel(ch);
         std::mt19937_64 rng(23 + ch);
         std::uniform_real_distribution<double> u(0., 1.);
         double sum = 0., sum2 = 0.;
         const int n = 200000;
         for (int k = 0; k < n; ++k) {
            for (double &v : x) v = u(rng);
            const double w = tree.Generate(sqrts, x.data(), p.data());
            const double volume = w > 0. ? w * tree.VelocityFactors(sqrts, p.data()) : 0.;
            sum += volume;
            sum2 += volume * volume;
         }
         mean.push_back(sum / n);
         error.push_back(std::sqrt((sum2 / n - mean.back() * mean.back()) / n));
      }
      for (size_t ch = 1; ch < mean.size(); ++ch)
         EXPECT_NEAR(mean[ch], mean[0], 4. * std::hypot(error[ch], error[0]))
            << name << " channel " << ch << ": " << mean[ch] << " +- " << error[ch] << " against the tree's " << mean[0]
            << " +- " << error[0];
   }
}

// A chunk's weights, found block by block with every channel's grid
// densities for the whole block and the matrix elements in one batch (and,
// with inclusive decays, in groups of points that pick the same channels),
// are the weights of its points taken one at a time in their order, bit
// for bit, with the same channel shares and variables. On grids adapted for
// a few iterations, so that the bins differ in width; 300 points, so that
// the last block is partial.
TEST(PhaseSpaceChannels, ChunkWeightsAreThoseOfItsPointsOneByOne)
{
   struct Case {
      const char *process;
      double sqrts;
      bool complete, inclusive, beams;
   };
   for (const Case &c : {Case{"EEZ", 500., false, false, false}, Case{"ZZZ", 500., true, false, false},
                         Case{"NNHH", 1000., true, false, false}, Case{"TT", 500., false, false, true},
                         Case{"WW", 500., false, true, false}, Case{"ZZ", 250., false, true, true},
                         Case{"ZH", 250., false, true, true}}) {
      SCOPED_TRACE(std::string(c.process) + (c.inclusive ? " inclusive" : "") + (c.beams ? " with beams" : ""));
      lcgen::Setup s;
      s.process = c.process;
      s.sqrts = c.sqrts;
      s.complete = c.complete;
      s.inclusive = c.inclusive;
      if (c.beams) {
         std::string error;
         s.beams.isr = true;
         lcgen::BeamstrahlungSpectrum ilc250;
         ASSERT_TRUE(lcgen::FindBeamstrahlung("ILC250", ilc250, error)) << error;
         s.beams.SetBeamstrahlung(ilc250);
      }
      const std::unique_ptr<lcgen::Process> process = mirelta_test::QuietProcess(s);
      lcgen::Integrator grids = lcgen::MakeIntegrator(*process, 41);
      std::vector<lcgen::Integrator::ChunkIntegrand> f = {lcgen::MakeIntegrand(*process, grids)};
      lcgen::IntegrationOptions o;
      o.adaptIterations = 3;
      o.pointsPerAdaptation = 3000;
      o.fixedPoints = 1000;
      grids.Integrate(f, o);

      const int n = 300, dim = grids.Dimension(), nch = grids.Channels();
      const int nvar = process->Tree().NumVariables();
      std::mt19937_64 rng(43);
      std::uniform_real_distribution<double> uniform(0., 1.);
      std::vector<double> u(grids.DrawDimension()), x(std::size_t(n) * dim), jacobians(n);
      std::vector<int> channels(n);
      for (int i = 0; i < n; ++i) {
         for (double &v : u) v = uniform(rng);
         jacobians[i] = grids.Draw(u.data(), channels[i], &x[std::size_t(i) * dim]);
      }
      std::vector<double> w(n), shares(std::size_t(n) * nch), variables(std::size_t(n) * nvar);
      process->ChunkWeights({n, x.data(), channels.data(), jacobians.data(), false}, grids, w.data(), shares.data(),
                            variables.data());

      std::vector<TLorentzVector> p(std::max(process->NumParticles(), 8));
      std::vector<double> one(nch, 0.), vars(nvar, 0.);
      int nonzero = 0;
      for (int i = 0; i < n; ++i) {
         std::fill(one.begin(), one.end(), 0.);
         const double wi = process->ChannelWeight(channels[i], &x[std::size_t(i) * dim], jacobians[i], grids, p.data(),
                                                  vars.data(), nullptr, nch > 1 ? one.data() : nullptr);
         ASSERT_TRUE(SameBits(w[i], wi)) << "point " << i << ": " << w[i] << " in the chunk, " << wi << " alone";
         nonzero += wi != 0.;
         if (wi == 0.) continue;
         for (int j = 0; j < nch && nch > 1; ++j)
            ASSERT_TRUE(SameBits(shares[std::size_t(i) * nch + j], one[j])) << "point " << i << " channel " << j;
         for (int k = 0; k < nvar; ++k)
            ASSERT_TRUE(SameBits(variables[std::size_t(i) * nvar + k], vars[k])) << "point " << i << " variable " << k;
      }
      EXPECT_GT(nonzero, n / 4);
   }
}

// The density of a channel's grid at a point is the inverse of the Jacobian
// with which the grid mapped uniform numbers there, whichever cell of the
// bin index the point falls in: on grids adapted to a narrow peak, whose
// bins crowd into few cells, and to a dimension the integrand ignores
// (frozen, uniform). A block of points gives the bits of one at a time.
TEST(PhaseSpaceGrids, DensityIsTheInverseJacobianOfTheMapping)
{
   lcgen::Integrator grids(3, 5, 2);
   grids.Freeze(2);
   std::vector<lcgen::Integrator::Integrand> f = {[](const double *x, double) {
      const double peak = (x[0] - 0.3) * (x[0] - 0.3) + 1e-6, shoulder = 1. + 4. * x[1] * x[1] * x[1];
      return shoulder / peak;
   }};
   lcgen::IntegrationOptions o;
   o.adaptIterations = 8;
   o.pointsPerAdaptation = 20000;
   o.fixedPoints = 1000;
   grids.Integrate(f, o);

   std::mt19937_64 rng(47);
   std::uniform_real_distribution<double> uniform(0., 1.);
   const int n = 100000;
   std::vector<double> u(3), x(3 * n), densities(n);
   std::vector<int> bins(3);
   for (int channel = 0; channel < 2; ++channel) {
      for (int k = 0; k < n; ++k) {
         for (double &v : u) v = uniform(rng);
         const double jacobian = grids.Map(channel, u.data(), &x[3 * k], bins.data());
         ASSERT_NEAR(grids.Density(channel, &x[3 * k]) * jacobian, 1., 1e-12)
            << "channel " << channel << " at (" << x[3 * k] << ", " << x[3 * k + 1] << ", " << x[3 * k + 2]
            << ") in bins " << bins[0] << ", " << bins[1];
      }
      grids.Densities(channel, n, x.data(), 3, densities.data());
      for (int k = 0; k < n; ++k) ASSERT_TRUE(SameBits(densities[k], grids.Density(channel, &x[3 * k]))) << k;
   }
}
