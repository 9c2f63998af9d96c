// The matrix-element base: velocity factors, propagators, rest-frame
// angles and the polarisation-weighted helicity sum.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEBase.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZZ.h"
#include "TVector3.h"
#include "support/Capture.h"

using mirelta_test::CaptureStderr;
using mirelta_test::CaptureStdout;

namespace {

// A process whose single-helicity value is chosen by the test, to watch the
// helicity sums.
class Recorder : public lcme::LCMEBase {
public:
   Recorder(Double_t polE, Double_t polP) : LCMEBase("r", "r", polE, polP) {}
   // The base class runs the loop and calls the overload below once for each combination, with the
   // beam index in vHel[0] and the helicity of the single fermion axis in vHel[1].
   Double_t GetMatrixElement2() override { return SumOverHelicities(fBeams, fOrder, {kFermionAxis}); }
   Double_t GetMatrixElement2(Int_t *vHel) override
   {
      // The call is recorded before it is evaluated, so the vector keeps the order in which the
      // sum visits the combinations.
      calls.push_back({vHel[0], vHel[1]});
      return value(vHel[0], vHel[1]);
   }
   // These overrides do nothing or return zero, because the helicity sums here take their numbers
   // from the value function alone.
   void SetMomentumFinal(TLorentzVector *) override {}
   void Initialize() override {}
   Double_t DSigmaDX() override { return 0.; }
   Complex_t FullAmplitude() override { return 0.; }
   void SetHelicities(Int_t *) override {}

   std::vector<std::pair<int, int>> calls;
   std::function<double(int, int)> value = [](int, int) { return 1.; };
   // Tests set these two before calling GetMatrixElement2, which reads them on each call. The
   // using lines below make the base's enumerators public here, so that tests can write
   // Recorder::kAllBeamPairs.
   EBeams fBeams = kAnnihilation;
   ESumOrder fOrder = kGroupedByBeams;
   using LCMEBase::kAllBeamPairs;
   using LCMEBase::kAnnihilation;
   using LCMEBase::kGroupedByBeams;
   using LCMEBase::kPerCombination;
};

} // namespace

TEST(LCMEBase, ConstructorDefaultsAndAccessors)
{
   Recorder r(-0.8, 0.3);
   EXPECT_EQ(r.GetBeamPolE(), -0.8);
   EXPECT_EQ(r.GetBeamPolP(), 0.3);
   EXPECT_EQ(r.GetMEType(), 1);
   EXPECT_EQ(r.GetPropagatorType(), 1);
   EXPECT_EQ(r.GetHiggsMass(), 125.0);
   EXPECT_EQ(r.GetHiggsWidth(), 0.0043);
   r.SetBeamPol(0.1, -0.2);
   r.SetMEType(2);
   // The setter stores any number without checking its range; a type with no line shape shows its
   // effect only when a propagator is asked for.
   r.SetPropagatorType(7);
   r.SetHiggsMass(120.);
   r.SetHiggsWidth(0.01);
   EXPECT_EQ(r.fPolElectron, 0.1);
   EXPECT_EQ(r.fPolPositron, -0.2);
   EXPECT_EQ(r.GetMEType(), 2);
   EXPECT_EQ(r.GetPropagatorType(), 7);
   EXPECT_EQ(r.GetHiggsMass(), 120.);
   EXPECT_EQ(r.GetHiggsWidth(), 0.01);
}

TEST(LCMEBase, VelocityFactor)
{
   Recorder r(0, 0);
   EXPECT_EQ(r.Beta(0., 0.), 1.);
   EXPECT_EQ(r.Beta(0.25, 0.), 0.75);
   // Beta2 is 1 - 2(x1 + x2) + (x1 - x2)^2, here 1 - 0.5 + 0.0625 = 9/16, and Beta is its square
   // root, 0.75.
   EXPECT_EQ(r.Beta2(0.25, 0.), 9. / 16.);
   EXPECT_EQ(r.Beta(0.25, 0.25), 0.);
   // Above threshold Beta2 turns negative, 1 - 1.2 = -0.2. Beta gives 0 there instead of the root
   // of a negative number, while Beta2 returns the value unchanged.
   EXPECT_EQ(r.Beta(0.3, 0.3), 0.);
   EXPECT_NEAR(r.Beta2(0.3, 0.3), -0.2, 1e-15);
   // A massless system cannot split into massive daughters: x = m^2/0.
   const double inf = std::numeric_limits<double>::infinity();
   // With two infinities the difference x1 - x2 is NaN, and so is Beta2. Beta must therefore give
   // 0 for NaN as well as for negative values; a plain test for "less than zero" would let NaN
   // through.
   EXPECT_EQ(r.Beta(inf, inf), 0.);
   EXPECT_EQ(r.Beta(std::nan(""), 0.), 0.);
}

// With announcements off, objects made afterwards print nothing while they
// are made, set their channels and report their line shapes; objects made
// before keep their own setting.
TEST(LCMEBase, AnnouncementsCanBeSilenced)
{
   // This object is made while announcements are on, and it is used again at the end to show that
   // it kept that setting.
   Recorder before(0, 0);
   lcme::LCMEBase::SetAnnouncements(kFALSE);
   std::string out, err;
   // The two captures are nested so that both output streams are watched during the same
   // constructions and calls.
   out = CaptureStdout([&] {
      err = CaptureStderr([&] {
         lcme::LCMEZH zh("zh", "", 125., -0.8, 0.3);
         zh.SetZDecayMode(5);
         lcme::LCMENNH nnh("nnh", "", 125., -0.8, 0.3);
         lcme::LCMEZZ zz("zz", "", -0.8, 0.3, 1);
         zz.SetZDecayMode(4);
         Recorder r(0, 0);
         r.GetHiggsPropagator(125. * 125.);
      });
   });
   // The switch is static and shared by all objects made later, so it goes back on before anything
   // else runs. Left off, it would silence the objects of later tests that compare the printed
   // text.
   lcme::LCMEBase::SetAnnouncements(kTRUE);
   EXPECT_EQ(out, "");
   EXPECT_EQ(err, "");
   EXPECT_EQ(CaptureStdout([&] { before.GetHiggsPropagator(125. * 125.); }),
             "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = 125\n");
   EXPECT_NE(CaptureStdout([&] { lcme::LCMEZH zh("zh", "", 125., -0.8, 0.3); }), "") << "on again";
}

TEST(LCMEBase, HiggsPropagatorShapes)
{
   Recorder r(0, 0);
   Complex_t bw;
   std::string out = CaptureStdout([&] { bw = r.GetHiggsPropagator(125. * 125.); });
   EXPECT_EQ(out, "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = 125\n");
   EXPECT_NEAR(bw.real(), 0., 1e-12);
   // On the mass shell q2 - M^2 vanishes and 1/(i M Gamma) remains, which is -i/0.5375, or about
   // -1.86i.
   EXPECT_NEAR(bw.imag(), -1. / (125. * 0.0043), 1e-12);
   EXPECT_NEAR(bw.imag(), -1.86, 0.01);

   r.SetPropagatorType(2);
   Complex_t g;
   out = CaptureStdout([&] { g = r.GetHiggsPropagator(125. * 125.); });
   EXPECT_EQ(out, "Higgs Propagator (Effective Gaussian) is called: sqrt(Q2) = 125\n");
   EXPECT_EQ(g, Complex_t(1., 0.));
   // Its square is a Gaussian of standard deviation Gamma in sqrt(q2).
   double x = 125. + 0.0043;
   // The amplitude is exp(-(sqrt(q2) - M)^2 / (4 Gamma^2)). One width above the mass it is
   // exp(-1/4), and squaring it gives exp(-1/2).
   EXPECT_NEAR(std::norm(r.GetHiggsPropagator(x * x)), std::exp(-0.5), 1e-9);

   // A type other than 1 or 2 selects no line shape: the propagator is zero and nothing is
   // printed.
   r.SetPropagatorType(0);
   out = CaptureStdout([&] { g = r.GetHiggsPropagator(125. * 125.); });
   EXPECT_EQ(out, "");
   EXPECT_EQ(g, Complex_t(0., 0.));
}

TEST(LCMEBase, BosonPropagatorShapes)
{
   Recorder r(0, 0);
   Complex_t v;
   std::string out = CaptureStdout([&] { v = r.GetBosonPropagator(95. * 95., 90., 2.5); });
   EXPECT_EQ(out, "Boson Propagator (Breit-Wigner) is called: sqrt(Q2) = 95; Mass = 90; Width = 2.5\n");
   // The real part of the denominator is 9025 - 8100 = 925 and the imaginary part is mass times
   // width, 90 * 2.5 = 225.
   Complex_t expected = 1. / Complex_t(95. * 95. - 8100., 225.);
   EXPECT_NEAR(v.real(), expected.real(), 1e-15);
   EXPECT_NEAR(v.imag(), expected.imag(), 1e-15);

   r.SetPropagatorType(2);
   out = CaptureStdout([&] { v = r.GetBosonPropagator(95. * 95., 90., 2.5); });
   EXPECT_EQ(out, "Boson Propagator (Effective Gaussian) is called: sqrt(Q2) = 95; Mass = 90; Width = 2.5\n");
   // The distance from the mass is 5, or two widths, so the exponent is -(2^2)/4 = -1.
   EXPECT_NEAR(v.real(), std::exp(-1.), 1e-15);
   EXPECT_EQ(v.imag(), 0.);

   r.SetPropagatorType(3);
   out = CaptureStdout([&] { v = r.GetBosonPropagator(95. * 95., 90., 2.5); });
   EXPECT_EQ(out, "");
   EXPECT_EQ(v, Complex_t(0., 0.));
}

//_________________________________________________________________________
TEST(RestFrame, PairAtRest)
{
   Recorder r(0, 0);
   double q2, c, phi;
   // The momenta cancel and the energies add up to 100, so q2 is 100^2. A pair at rest has no
   // direction of flight, and the angles are then taken in the axes of the event.
   r.GetVariablesInRestFrame(TLorentzVector(0, 0, 50, 50), TLorentzVector(0, 0, -50, 50), q2, c, phi);
   EXPECT_EQ(q2, 10000.);
   EXPECT_EQ(c, 1.);
   EXPECT_EQ(phi, 0.);
   // At rest the angles are those of v1 as given.
   r.GetVariablesInRestFrame(TLorentzVector(30, 40, 0, 50), TLorentzVector(-30, -40, 0, 50), q2, c, phi);
   EXPECT_NEAR(c, 0., 1e-15);
   EXPECT_NEAR(phi, std::atan2(40., 30.), 1e-15);
}

TEST(RestFrame, PairAlongZ)
{
   Recorder r(0, 0);
   double q2, c, phi;
   // The pair moves along +z; v1 goes backwards in the pair frame.
   TLorentzVector v1(1, 0, 10, std::sqrt(101.)), v2(-1, 0, 90, std::sqrt(8101.));
   r.GetVariablesInRestFrame(v1, v2, q2, c, phi);
   // The axis x' is the cross product of the flight direction with z, which vanishes here. Both
   // transverse components of v1 are then projected to zero, so phi is 0 and the cosine can only
   // be the sign of the boosted z component, although v1 has a transverse momentum of 1.
   EXPECT_EQ(phi, 0.);
   EXPECT_TRUE(c == 1. || c == -1.);
   TLorentzVector b = v1;
   b.Boost(-(v1 + v2).BoostVector());
   EXPECT_EQ(c, b.Z() >= 0 ? 1. : -1.);
   EXPECT_NEAR(q2, (v1 + v2).M2(), 1e-9);
}

TEST(RestFrame, PairAlongXUsesTheRotatedFrame)
{
   // z' = (1,0,0), x' = (0,-1,0), y' = (0,0,-1): a daughter emitted along +y
   // in the pair frame has cos(theta) = 0 and phi = pi; along -z it has phi = pi/2.
   Recorder r(0, 0);
   const double m = 10., pz = 30., e = std::sqrt(m * m + pz * pz);
   TLorentzVector pair(pz, 0, 0, e);
   // Builds two massless daughters of energy 5, back to back along dir in the pair frame, then
   // boosts both into the frame where the pair moves along +x. Their invariant mass is the 10
   // chosen above.
   auto daughters = [&](TVector3 dir) {
      TLorentzVector d1(5 * dir.X(), 5 * dir.Y(), 5 * dir.Z(), 5), d2(-5 * dir.X(), -5 * dir.Y(), -5 * dir.Z(), 5);
      d1.Boost(pair.BoostVector());
      d2.Boost(pair.BoostVector());
      return std::make_pair(d1, d2);
   };
   double q2, c, phi;
   auto d = daughters(TVector3(0, 1, 0));
   r.GetVariablesInRestFrame(d.first, d.second, q2, c, phi);
   EXPECT_NEAR(q2, 100., 1e-9);
   EXPECT_NEAR(c, 0., 1e-12);
   // The azimuth lies on the cut at pi, where rounding may give either sign, so its absolute value
   // is compared.
   EXPECT_NEAR(std::fabs(phi), M_PI, 1e-12);
   d = daughters(TVector3(0, 0, -1));
   r.GetVariablesInRestFrame(d.first, d.second, q2, c, phi);
   EXPECT_NEAR(c, 0., 1e-12);
   EXPECT_NEAR(phi, M_PI / 2, 1e-12);
   // A daughter along the flight direction has no defined azimuth, so only the cosine is checked.
   d = daughters(TVector3(1, 0, 0));
   r.GetVariablesInRestFrame(d.first, d.second, q2, c, phi);
   EXPECT_NEAR(c, 1., 1e-12);
}

TEST(RestFrame, GeneralBoostRecoversTheDecayAngle)
{
   // The polar angle is measured from the pair's direction of flight, so it
   // equals the angle between v1 in the pair frame and the pair's momentum.
   Recorder r(0, 0);
   TLorentzVector v1(10, -20, 35, 50), v2(-5, 40, 10, 60);
   double q2, c, phi;
   // The pair is (5, 20, 45) with energy 110, so q2 = 12100 - 2450 = 9650.
   r.GetVariablesInRestFrame(v1, v2, q2, c, phi);
   TLorentzVector pair = v1 + v2, b = v1;
   b.Boost(-pair.BoostVector());
   EXPECT_NEAR(c, std::cos(b.Vect().Angle(pair.Vect())), 1e-12);
   EXPECT_NEAR(q2, pair.M2(), 1e-9);
   // phi is measured about the pair's direction from x' = z' x z: a rotation
   // of the event about z leaves it unchanged.
   TLorentzVector w1 = v1, w2 = v2;
   w1.RotateZ(0.7);
   w2.RotateZ(0.7);
   double q2r, cr, phir;
   r.GetVariablesInRestFrame(w1, w2, q2r, cr, phir);
   EXPECT_NEAR(cr, c, 1e-12);
   EXPECT_NEAR(phir, phi, 1e-12);
   // A negative mass squared is returned as it is.
   r.GetVariablesInRestFrame(TLorentzVector(0, 0, 50, 10), TLorentzVector(0, 0, 0, 0), q2, c, phi);
   EXPECT_EQ(q2, -2400.);
}

//_________________________________________________________________________
TEST(HelicitySum, PolarisationWeightsOfAnnihilation)
{
   struct Case { double pe, pp, wl, wr; };
   // wl is (1 - pe)(1 + pp)/4 and wr is (1 + pe)(1 - pp)/4. For -0.8 and 0.3 these are 1.8 * 1.3/4
   // = 0.585 and 0.2 * 0.7/4 = 0.035.
   for (Case c : {Case{-1, 1, 1, 0}, Case{1, -1, 0, 1}, Case{-0.8, 0.3, 0.585, 0.035}, Case{0, 0, 0.25, 0.25}}) {
      Recorder r(c.pe, c.pp);
      r.value = [](int he, int) { return he < 0 ? 3. : 5.; };
      // The value ignores the fermion helicity, so each beam term counts twice, once for each
      // sign.
      EXPECT_NEAR(r.GetMatrixElement2(), 2 * 3. * c.wl + 2 * 5. * c.wr, 1e-15) << c.pe << " " << c.pp;
      // All four combinations are evaluated even when a polarisation makes one weight zero. The
      // beam index is the outer loop and the fermion helicity the inner one.
      ASSERT_EQ(r.calls.size(), 4u);
      EXPECT_EQ(r.calls[0], std::make_pair(-1, -1));
      EXPECT_EQ(r.calls[1], std::make_pair(-1, 1));
      EXPECT_EQ(r.calls[2], std::make_pair(1, -1));
      EXPECT_EQ(r.calls[3], std::make_pair(1, 1));
   }
}

TEST(HelicitySum, AllBeamPairsAndPerCombinationOrder)
{
   Recorder r(-0.8, 0.3);
   r.fBeams = Recorder::kAllBeamPairs;
   r.fOrder = Recorder::kPerCombination;
   // These are the fractions of left-handed electrons, (1 + 0.8)/2, and of right-handed positrons,
   // (1 + 0.3)/2.
   const double wE = 0.9, wP = 0.65;
   // Only the beam index matters: -2 (-,-), -1 (-,+), 1 (+,-), 2 (+,+).
   r.value = [](int b, int) { return b == -2 ? 1. : b == -1 ? 10. : b == 1 ? 100. : 1000.; };
   // A separate power of ten for each beam pair makes an exchanged weight visible. The weighted
   // terms are 0.315, 5.85, 3.5 and 65, and twice their sum is 149.33.
   double expected = 2 * (1. * wE * (1 - wP) + 10. * wE * wP + 100. * (1 - wE) * (1 - wP) + 1000. * (1 - wE) * wP);
   EXPECT_NEAR(r.GetMatrixElement2(), expected, 1e-12);
   ASSERT_EQ(r.calls.size(), 8u);
   EXPECT_EQ(r.calls.front().first, -2);
   EXPECT_EQ(r.calls.back().first, 2);
}

// The recorded terms are the sum's terms: the helicities asked for, the beam
// helicities they stand for, the values and the polarisation weights.
TEST(HelicitySum, RecordedTermsOfAllBeamPairs)
{
   Recorder r(-0.8, 0.3);
   r.fBeams = Recorder::kAllBeamPairs;
   r.fOrder = Recorder::kPerCombination;
   // This gives a different value for each combination, from -21 to 21, so a term recorded under
   // the wrong helicities would show.
   r.value = [](int b, int f) { return 10. * b + f; };
   const double wEL = 0.9, wPR = 0.65; // (1 - Pe)/2 and (1 + Pp)/2
   // The vector starts with three entries that must not survive: the call has to leave exactly the
   // eight terms of the sum.
   std::vector<lcme::LCMEBase::HelicityTerm> terms(3);
   const double sum = r.GetHelicityTerms(terms);
   // Exact equality is meant, as recording must not change how the sum is formed.
   EXPECT_EQ(sum, r.GetMatrixElement2());
   ASSERT_EQ(terms.size(), 8u);
   struct Beams { int index, e, p; double w; };
   const Beams kBeams[] = {{-2, -1, -1, wEL * (1 - wPR)}, {-1, -1, 1, wEL * wPR},
                           {1, 1, -1, (1 - wEL) * (1 - wPR)}, {2, 1, 1, (1 - wEL) * wPR}};
   double weighted = 0.;
   for (size_t i = 0; i < terms.size(); ++i) {
      const lcme::LCMEBase::HelicityTerm &t = terms[i];
      // Two consecutive terms share a beam pair and differ in the fermion helicity, -1 at even i
      // and +1 at odd i.
      const Beams &b = kBeams[i / 2];
      EXPECT_EQ(t.fHel[0], b.index);
      EXPECT_EQ(t.fHel[1], i % 2 ? 1 : -1);
      EXPECT_EQ(t.fElectron, b.e);
      EXPECT_EQ(t.fPositron, b.p);
      EXPECT_DOUBLE_EQ(t.fWeight, b.w);
      EXPECT_EQ(t.fValue, 10. * b.index + t.fHel[1]);
      weighted += t.fValue * t.fWeight;
   }
   EXPECT_NEAR(weighted, sum, 1e-12);
   // Recording stops with the call.
   r.GetMatrixElement2();
   EXPECT_EQ(terms.size(), 8u);
}

// The rest-frame variables are those of the rotation and boost done with
// ROOT's own TVector3 and TLorentzVector, to the bit.
TEST(RestFrame, SameBitsAsRootsVectorClasses)
{
   // Builds the pair's axes z', x' and y', projects the momentum of v1 onto them, and boosts along
   // z' alone. The order of operations matters, since a rearranged formula that is equal on paper
   // can round differently.
   auto reference = [](TLorentzVector v1, TLorentzVector v2, double &q2, double &c, double &phi) {
      TLorentzVector qcm = v1 + v2;
      q2 = qcm.Mag2();
      double beta0 = qcm.P() / qcm.E();
      // Below this velocity the direction of flight is too poorly defined to serve as an axis, so
      // the angles of v1 are used as given. A NaN velocity also fails the comparison and takes
      // that branch.
      if (beta0 > 1e-6) {
         TVector3 ez = qcm.Vect().Unit();
         TVector3 ex = ez.Cross(TVector3(0., 0., 1.)).Unit();
         TVector3 ey = ez.Cross(ex);
         TVector3 p1 = v1.Vect();
         TLorentzVector v1t(p1.Dot(ex), p1.Dot(ey), p1.Dot(ez), v1.E());
         v1t.Boost(0., 0., -beta0);
         c = v1t.CosTheta();
         phi = v1t.Phi();
      } else {
         c = v1.CosTheta();
         phi = v1.Phi();
      }
   };
   Recorder r(0, 0);
   std::mt19937_64 rng(3);
   std::uniform_real_distribution<double> u(-200., 200.);
   // Comparing the bit patterns tells 0 from -0 and lets two identical NaNs agree, neither of
   // which == does for doubles.
   auto bits = [](double x) {
      std::uint64_t b;
      std::memcpy(&b, &x, sizeof b);
      return b;
   };
   // The fixed cases are two pairs at rest, one moving exactly along z, where x' vanishes, and a
   // null pair, whose velocity is 0/0.
   std::vector<std::pair<TLorentzVector, TLorentzVector>> cases = {
      {TLorentzVector(0, 0, 50, 50), TLorentzVector(0, 0, -50, 50)},
      {TLorentzVector(0, 0, 10, 20), TLorentzVector(0, 0, 30, 40)},
      {TLorentzVector(1, 2, 3, 4), TLorentzVector(-1, -2, -3, 4)},
      {TLorentzVector(0, 0, 0, 0), TLorentzVector(0, 0, 0, 0)}};
   for (int i = 0; i < 20000; ++i) {
      TLorentzVector a(u(rng), u(rng), u(rng), 0), b(u(rng), u(rng), u(rng), 0);
      // An energy of at least the momentum keeps each drawn vector from being spacelike.
      a.SetE(a.P() + std::fabs(u(rng)));
      b.SetE(b.P() + std::fabs(u(rng)));
      // Every fifth pair is nearly at rest: its total momentum is about 2e-5 at most, along z,
      // which takes the velocity down to the region of the 1e-6 limit. The energy of b stays as
      // drawn.
      if (i % 5 == 0) b.SetXYZT(-a.X(), -a.Y(), -a.Z() + 1e-7 * u(rng), b.E());
      cases.push_back({a, b});
   }
   for (const auto &c : cases) {
      double q2a, ca, pa, q2b, cb, pb;
      reference(c.first, c.second, q2a, ca, pa);
      r.GetVariablesInRestFrame(c.first, c.second, q2b, cb, pb);
      // ASSERT ends the test at the first differing pair, which avoids a flood of reports from
      // some 20000 cases.
      ASSERT_EQ(bits(q2a), bits(q2b));
      ASSERT_EQ(bits(ca), bits(cb));
      ASSERT_EQ(bits(pa), bits(pb));
   }
}
