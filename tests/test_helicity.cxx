// The helicity-amplitude toolkit, checked against explicit Dirac matrices
// and tensor products.

#include <array>
#include <limits>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "hellib/HELLib.h"
#include "support/Capture.h"
#include "support/Dirac.h"

using dirac::C;
using dirac::M4;
using dirac::V4;
using mirelta_test::CaptureStderr;

namespace {

// Random or hand-picked momenta go through the toolkit's wave function, current and vertex
// constructors, and the results are compared with slow reference formulas built from Dirac
// matrices, explicit index sums and the Levi-Civita symbol. Kinematics supplies the random input
// from a fixed seed, ToV4 and ToArray strip the toolkit's objects down to plain components, and
// Close or ExpectComponents judges the outcome. The reference formulas work with the momenta the
// toolkit stores, whose sign carries the particle or antiparticle flow, so momentum transfers are
// differences of stored fermion momenta. Later tests build on earlier ones: external spinors and
// polarisation vectors are checked first, then serve as input for currents and vertices.
const double kSqrtHalf = std::sqrt(0.5);

// Takes just the four components; the momentum a wave function carries is lost here, so callers
// that need it fetch it separately with GetFourMomentum and ToArray.
V4 ToV4(const TVectorC &w) { return {w[0], w[1], w[2], w[3]}; }
std::array<double, 4> ToArray(const ANL4DVector &p) { return {p(0), p(1), p(2), p(3)}; }
V4 Conj(const V4 &v) { return {std::conj(v[0]), std::conj(v[1]), std::conj(v[2]), std::conj(v[3])}; }

// Metric (+,-,-,-) with both arguments carrying upper indices. Nothing is complex-conjugated, so a
// norm needs an explicit Conj on one side, as the polarisation test does.
C Mink(const V4 &a, const V4 &b) { return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3]; }
C Mink(const std::array<double, 4> &a, const V4 &b) { return Mink(V4{a[0], a[1], a[2], a[3]}, b); }

::testing::AssertionResult Close(const V4 &a, const V4 &b, double rel)
{
   // One scale for the whole vector: a component that ought to vanish may hold rounding noise in
   // proportion to the largest ones. A relative test component by component would reject 1e-16
   // against 0 even when the other entries are of order one.
   double scale = std::max(dirac::Norm(a), dirac::Norm(b));
   for (int i = 0; i < 4; ++i)
      if (std::abs(a[i] - b[i]) > rel * scale)
         return ::testing::AssertionFailure() << "component " << i << ": " << a[i] << " vs " << b[i];
   return ::testing::AssertionSuccess();
}
::testing::AssertionResult Close(C a, C b, double rel, double scale = 0.)
{
   // The optional scale is for results that come out of cancelling terms. If two terms of size 100
   // cancel to 1e-3, rounding is set by the 100, so callers pass the size of the terms and the
   // tolerance becomes rel * 100. A NaN difference fails, because the test is written as <= .
   double s = std::max({std::abs(a), std::abs(b), scale});
   if (std::abs(a - b) <= rel * s) return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << a << " vs " << b;
}

// The tolerance is absolute and applies to real and imaginary parts separately; passing 0. demands
// exact equality. The length of the list decides how many components are read, so it must not
// exceed four.
void ExpectComponents(const TVectorC &w, std::initializer_list<C> expected, double tol = 1e-14)
{
   int i = 0;
   for (C e : expected) {
      EXPECT_NEAR(w[i].real(), e.real(), tol) << "component " << i;
      EXPECT_NEAR(w[i].imag(), e.imag(), tol) << "component " << i;
      ++i;
   }
}

// Random kinematics.
class Kinematics {
public:
   // Each test owns a generator with its own fixed seed, so a failure at a given n can be
   // reproduced by running that test alone, independent of test order.
   explicit Kinematics(unsigned seed) : fRng(seed) {}
   double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(fRng); }
   // The energy is computed from p and m, so the momentum is on shell by construction, and the
   // direction is uniform over the sphere. The lower bound of 0.1 keeps the particle moving:
   // helicity tests divide by |p| to get an axis, and the rest frame follows other conventions
   // that are tested separately.
   ANL4DVector Momentum(double m, double pmax = 100.)
   {
      double p = Uniform(0.1, pmax), c = Uniform(-1, 1), phi = Uniform(-M_PI, M_PI);
      double s = std::sqrt(1 - c * c);
      return ANL4DVector(std::sqrt(p * p + m * m), p * s * std::cos(phi), p * s * std::sin(phi), p * c);
   }
   // An arbitrary complex four-vector (an off-shell current, say).
   HELVector Current(const ANL4DVector &p)
   {
      // The components have no relation to p: they are neither transverse nor normalised, which
      // exercises the terms that vanish for external bosons. C++ leaves the order of evaluation of
      // these arguments open, so the same seed may assign the numbers differently under another
      // compiler.
      return HELVector(Cx(), Cx(), Cx(), Cx(), p);
   }
   C Cx() { return C(Uniform(-1, 1), Uniform(-1, 1)); }
   int Hel() { return Uniform(0, 1) < 0.5 ? -1 : 1; }

private:
   std::mt19937_64 fRng;
};

// Spinor of a random particle or antiparticle with both helicities.
struct SpinorCase {
   // +1 for a particle, -1 for an antiparticle. The sign also enters the Dirac operator as pslash
   // - nsf * m, so one expression covers both equations.
   int nsf;
   bool incoming;
};

} // namespace

//_________________________________________________________________________
TEST(WaveFunctionModel, DefaultsAndElementAccess)
{
   TVectorC v;
   ExpectComponents(v, {0., 0., 0., 0.}, 0.);
   v[2] = C(1, 2);
   ExpectComponents(v, {0., 0., C(1, 2), 0.}, 0.);
   const TVectorC &cv = v;
   // A copy, so that changing it must leave the vector untouched; the final check would catch an
   // accessor that gave write access through a const object.
   C copy = cv[2];
   copy = 5.;
   EXPECT_EQ(v[2], C(1, 2));

   HELFermion f;
   HELVector w;
   ExpectComponents(f, {0., 0., 0., 0.}, 0.);
   ExpectComponents(w, {0., 0., 0., 0.}, 0.);
   EXPECT_EQ(f.GetFourMomentum().E(), 0.);
   EXPECT_EQ(f.GetMass(), 0.);
   EXPECT_EQ(f.GetHelicity(), 0);
   EXPECT_EQ(f.GetNSF(), 0);
   EXPECT_EQ(w.GetNSV(), 0);
   EXPECT_EQ(w.GetHelicity(), 0);
   EXPECT_EQ(w.GetMass(), 0.);
}

// A scalar's wave function is the factor 1 and its flow sign multiplies the stored momentum: with
// -1, an energy of 130 is stored as -130 and pz = 30 as -30. Vertices can therefore multiply by
// the scalar without a special case for external legs.
TEST(WaveFunctionModel, ScalarIsTheNumberOne)
{
   ANL4DVector p(130, 10, 20, 30);
   HELScalar h(p, 1);
   EXPECT_EQ(static_cast<C>(h), C(1, 0));
   EXPECT_EQ(h * C(2, 3), C(2, 3));
   EXPECT_EQ(h.GetFourMomentum().Px(), 10.);
   EXPECT_EQ(h.GetNSS(), 1);
   HELScalar hb(p, -1);
   EXPECT_EQ(hb.GetFourMomentum().E(), -130.);
   EXPECT_EQ(hb.GetFourMomentum().Pz(), -30.);
   EXPECT_EQ(hb.GetNSS(), -1);
}

// The boson's momentum is subtracted on a column spinor and added on a barred one: 10 - 4 = 6
// against 10 + 4 = 14. Both follow from following the fermion line, and the matrix-form test below
// depends on the same rule. The resulting off-shell fermion has neither helicity nor flow sign,
// hence the zeros.
TEST(WaveFunctionModel, OffShellMomentumFollowsTheFermionFlow)
{
   HELFermion col(ANL4DVector(10, 0, 0, 10), 0., 1, 1, true);
   HELFermion bar(ANL4DVector(10, 0, 0, 10), 0., 1, 1, false);
   HELVector v(1., 0., 0., 0., ANL4DVector(4, 0, 0, 4));
   HELFermion a(col, v, 1., 0., 0., 0.);
   HELFermion b(bar, v, 1., 0., 0., 0.);
   EXPECT_EQ(a.GetFourMomentum().E(), 6.);
   EXPECT_EQ(a.GetFourMomentum().Pz(), 6.);
   EXPECT_EQ(b.GetFourMomentum().E(), 14.);
   EXPECT_EQ(b.GetFourMomentum().Pz(), 14.);
   EXPECT_EQ(a.GetHelicity(), 0);
   EXPECT_EQ(a.GetNSF(), 0);

   // e- (column, p1) and e+ (barred, -p2): the current carries -(p1 + p2).
   HELFermion em(ANL4DVector(50, 0, 0, 50), 0., -1, 1, true);
   HELFermion ep(ANL4DVector(50, 0, 0, -50), 0., 1, -1, false);
   // The positron is stored as (-50, 0, 0, 50), and the current takes barred minus column: (-50 -
   // 50, 0, 0, 50 - 50) = (-100, 0, 0, 0). Its square is 10000, the squared collision energy,
   // whatever the overall sign.
   HELVector j(em, ep, 1., 0., 91.188, 2.5);
   EXPECT_EQ(j.GetFourMomentum().E(), -100.);
   EXPECT_EQ(j.GetFourMomentum().Mag2(), 10000.);
   EXPECT_EQ(j.GetMass(), 91.188);
}

//_________________________________________________________________________
// External fermions: the worked component lists.
TEST(ExternalFermion, WorkedComponents)
{
   // Equals sqrt(2E) for E = 10, the whole norm of a massless spinor, which along the z axis sits
   // in one component.
   const double r20 = std::sqrt(20.);
   struct Case {
      ANL4DVector p;
      double m;
      int hel, nsf;
      bool in;
      std::array<double, 4> comps;
   };
   // Components 0 and 1 are left-handed, 2 and 3 right-handed. For E = 5, p = 4, m = 3 the entries
   // are sqrt(E - p) = 1 and sqrt(E + p) = 3; for p = (3, 0, 4) they are sqrt(|p| + pz) = 3 and px
   // / 3 = 1, and 9 + 1 = 2E. The entries at rest and along -z pin down phase and axis choices
   // that no other condition fixes, so changing them changes the toolkit's conventions.
   const Case cases[] = {
      {ANL4DVector(10, 0, 0, 10), 0., +1, +1, true, {0, 0, r20, 0}},
      {ANL4DVector(10, 0, 0, 10), 0., -1, +1, true, {0, r20, 0, 0}},
      {ANL4DVector(10, 0, 0, 10), 0., +1, +1, false, {r20, 0, 0, 0}},
      {ANL4DVector(10, 0, 0, -10), 0., +1, +1, true, {0, 0, 0, -r20}},
      {ANL4DVector(5, 3, 0, 4), 0., +1, +1, true, {0, 0, 3, 1}},
      {ANL4DVector(4, 0, 0, 0), 4., +1, +1, true, {2, 0, 2, 0}},
      {ANL4DVector(4, 0, 0, 0), 4., +1, +1, false, {0, -2, 0, -2}},
      {ANL4DVector(4, 0, 0, 0), 4., -1, +1, false, {2, 0, 2, 0}},
      {ANL4DVector(5, 0, 0, 4), 3., +1, +1, true, {1, 0, 3, 0}},
      {ANL4DVector(5, 0, 0, 4), 3., -1, +1, true, {0, 3, 0, 1}},
      {ANL4DVector(5, 0, 0, 4), 3., +1, +1, false, {3, 0, 1, 0}},
   };
   for (const Case &c : cases) {
      HELFermion f(c.p, c.m, c.hel, c.nsf, c.in);
      SCOPED_TRACE(testing::Message() << "p=(" << c.p(0) << "," << c.p(1) << "," << c.p(2) << "," << c.p(3)
                                      << ") m=" << c.m << " hel=" << c.hel << " in=" << c.in);
      ExpectComponents(f, {c.comps[0], c.comps[1], c.comps[2], c.comps[3]});
      EXPECT_EQ(f.GetMass(), c.m);
      EXPECT_EQ(f.GetHelicity(), c.hel);
      EXPECT_EQ(f.GetNSF(), c.nsf);
   }
}

// The flow sign -1 flips all four stored components while the helicity stays as given. Currents
// and vertices rely on this to form momentum transfers by plain sums and differences.
TEST(ExternalFermion, AntiparticleStoresTheNegatedMomentum)
{
   HELFermion v(ANL4DVector(5, 1, 2, 3), 1., -1, -1, true);
   EXPECT_EQ(v.GetFourMomentum().E(), -5.);
   EXPECT_EQ(v.GetFourMomentum().Px(), -1.);
   EXPECT_EQ(v.GetFourMomentum().Pz(), -3.);
   EXPECT_EQ(v.GetHelicity(), -1);
   EXPECT_EQ(v.GetNSF(), -1);
}

// u, v, ubar and vbar solve the Dirac equation for random momenta, masses
// and both helicities, have the stated helicity and normalisation, and the
// barred spinors are the Dirac adjoints of the column ones.
TEST(ExternalFermion, DiracEquationHelicityAndAdjoint)
{
   // Every fourth sample is massless, because the massless spinor has a simpler form than the
   // massive one and both must satisfy the same relations.
   Kinematics kin(11);
   for (int n = 0; n < 200; ++n) {
      const double m = n % 4 == 0 ? 0. : kin.Uniform(0.001, 50.);
      const ANL4DVector p = kin.Momentum(m);
      const auto pa = ToArray(p);
      const M4 pslash = dirac::Slash(pa);
      const M4 mass = C(m) * dirac::Identity();
      const TVector3 n3 = p.Vect().Unit();
      const M4 spin = dirac::SpinAlong(n3.X(), n3.Y(), n3.Z());
      // The size of the terms that cancel in the Dirac equation: the entries of pslash are of
      // order E and the spinor's norm is sqrt(2E). At E = 50 this is 50 * 10 = 500, so the
      // residual may reach 5e-11.
      const double scale = p(0) * std::sqrt(2 * p(0));
      for (int hel : {-1, 1}) {
         SCOPED_TRACE(testing::Message() << "m=" << m << " hel=" << hel);
         V4 u = ToV4(HELFermion(p, m, hel, +1, true));
         V4 v = ToV4(HELFermion(p, m, hel, -1, true));
         V4 ub = ToV4(HELFermion(p, m, hel, +1, false));
         V4 vb = ToV4(HELFermion(p, m, hel, -1, false));
         EXPECT_LT(dirac::Norm((pslash + C(-1.) * mass) * u), 1e-13 * scale);
         EXPECT_LT(dirac::Norm((pslash + mass) * v), 1e-13 * scale);
         EXPECT_LT(dirac::Norm(ub * (pslash + C(-1.) * mass)), 1e-13 * scale);
         EXPECT_LT(dirac::Norm(vb * (pslash + mass)), 1e-13 * scale);
         // Helicity: Sigma.p u = hel u; an antiparticle spinor v has -hel.
         V4 hu = u, hv = v;
         for (C &c : hu) c *= double(hel);
         // Expected eigenvectors are built by scaling the spinors, so the comparison below checks
         // every component rather than an expectation value, which could agree by accident.
         for (C &c : hv) c *= double(-hel);
         EXPECT_TRUE(Close(spin * u, hu, 1e-12));
         EXPECT_TRUE(Close(spin * v, hv, 1e-12));
         // u^dagger u = 2E.
         EXPECT_NEAR(dirac::RowCol(Conj(u), u).real(), 2 * p(0), 1e-12 * p(0));
         EXPECT_NEAR(dirac::RowCol(Conj(v), v).real(), 2 * p(0), 1e-12 * p(0));
         // ubar = u^dagger gamma^0 for moving particles.
         EXPECT_TRUE(Close(Conj(u) * dirac::Gamma(0), ub, 1e-13));
         EXPECT_TRUE(Close(Conj(v) * dirac::Gamma(0), vb, 1e-13));
         // The scalar product is proportional to the mass and its sign tells particle from
         // antiparticle. The tolerance follows the energy, not the mass, since with m = 0.001 a
         // bound relative to 2m would be tighter than rounding allows.
         if (m > 0) {
            EXPECT_NEAR(dirac::RowCol(ub, u).real(), 2 * m, 1e-11 * p(0)); // ubar u = 2m
            EXPECT_NEAR(dirac::RowCol(vb, v).real(), -2 * m, 1e-11 * p(0));
         }
      }
   }
}

TEST(ExternalFermion, SpecialMomenta)
{
   // Along -z: both massless and massive spinors still solve the Dirac equation.
   for (double m : {0., 2.}) {
      // Along -z the transverse momentum is zero and |p| + pz vanishes, so a formula that divides
      // by it would fail here. Random directions practically never hit this point.
      ANL4DVector p(std::sqrt(100. + m * m), 0, 0, -10);
      M4 pslash = dirac::Slash(ToArray(p));
      for (int hel : {-1, 1})
         for (SpinorCase sc : {SpinorCase{1, true}, SpinorCase{-1, true}, SpinorCase{1, false}, SpinorCase{-1, false}}) {
            V4 w = ToV4(HELFermion(p, m, hel, sc.nsf, sc.incoming));
            M4 op = pslash + C(-sc.nsf * m) * dirac::Identity();
            // A column spinor is multiplied by the operator from the left, a barred one from the
            // right.
            V4 r = sc.incoming ? op * w : w * op;
            EXPECT_LT(dirac::Norm(r), 1e-12 * 20) << m << hel << sc.nsf << sc.incoming;
            // The zero spinor also solves the Dirac equation. The expected norm is sqrt(2E), about
            // 4.5 at E = 10, so a bound of 1 is enough to exclude it.
            EXPECT_GT(dirac::Norm(w), 1.);
         }
   }
   // At rest: the Dirac equation (gamma^0 - 1) u = 0 holds for every form.
   for (int hel : {-1, 1})
      for (SpinorCase sc : {SpinorCase{1, true}, SpinorCase{-1, true}, SpinorCase{1, false}, SpinorCase{-1, false}}) {
         // With no direction of motion the helicity axis is a convention. In the worked list the
         // barred spinor of helicity +1 at rest is the adjoint of the column one of helicity -1,
         // so this block checks the equation and the norm sqrt(2 * 3) but does not compare
         // adjoints.
         ANL4DVector p(3, 0, 0, 0);
         V4 w = ToV4(HELFermion(p, 3., hel, sc.nsf, sc.incoming));
         M4 op = dirac::Slash(ToArray(p)) + C(-sc.nsf * 3.) * dirac::Identity();
         V4 r = sc.incoming ? op * w : w * op;
         EXPECT_LT(dirac::Norm(r), 1e-14);
         EXPECT_NEAR(dirac::Norm(w), std::sqrt(6.), 1e-14);
      }
}

//_________________________________________________________________________
TEST(ExternalVector, WorkedComponents)
{
   const double h = kSqrtHalf;
   struct Case {
      ANL4DVector p;
      double m;
      int hel, nsv;
      std::array<C, 4> comps;
   };
   // The longitudinal vector is (p/m, 0, 0, E/m) along z: for E = 5, p = 4, m = 3 it is (4/3, 0,
   // 0, 5/3), with square 16/9 - 25/9 = -1. For p = (3, 0, 4) the transverse vector is tilted by
   // cos = 0.8 and sin = 0.6, and 3 * (-0.8) + 4 * 0.6 = 0 keeps it orthogonal. Flipping nsv
   // conjugates the imaginary y component.
   const Case cases[] = {
      {ANL4DVector(3, 0, 0, 0), 3., 0, 1, {0., 0., 0., 1.}},
      {ANL4DVector(3, 0, 0, 0), 3., 1, 1, {0., -h, C(0, h), 0.}},
      {ANL4DVector(10, 0, 0, 10), 0., 1, -1, {0., -h, C(0, -h), 0.}},
      {ANL4DVector(10, 0, 0, 10), 0., 1, 1, {0., -h, C(0, h), 0.}},
      {ANL4DVector(10, 0, 0, -10), 0., 1, 1, {0., -h, C(0, -h), 0.}},
      {ANL4DVector(5, 0, 0, 4), 3., 0, 1, {4. / 3., 0., 0., 5. / 3.}},
      {ANL4DVector(5, 3, 0, 4), 0., 1, 1, {0., -0.8 * h, C(0, h), 0.6 * h}},
   };
   for (const Case &c : cases) {
      HELVector e(c.p, c.m, c.hel, c.nsv);
      SCOPED_TRACE(testing::Message() << "p=(" << c.p(0) << "," << c.p(3) << ") m=" << c.m << " hel=" << c.hel
                                      << " nsv=" << c.nsv);
      ExpectComponents(e, {c.comps[0], c.comps[1], c.comps[2], c.comps[3]});
      EXPECT_EQ(e.GetHelicity(), c.hel);
      EXPECT_EQ(e.GetNSV(), c.nsv);
      EXPECT_EQ(e.GetMass(), c.m);
      EXPECT_EQ(e.GetFourMomentum().E(), c.nsv * c.p(0));
   }
}

// Transverse to the momentum, normalised, orthogonal among helicities, and
// conjugated by flipping nsv.
TEST(ExternalVector, TransverseNormalisedAndConjugatedByFlowSign)
{
   Kinematics kin(23);
   for (int n = 0; n < 200; ++n) {
      const double m = n % 3 == 0 ? 0. : kin.Uniform(1., 100.);
      const ANL4DVector p = kin.Momentum(m, 300.);
      const auto pa = ToArray(p);
      // A massless vector has no longitudinal state; its formula would divide by the mass.
      std::vector<int> hels = m == 0. ? std::vector<int>{-1, 1} : std::vector<int>{-1, 0, 1};
      for (int hel : hels) {
         V4 e = ToV4(HELVector(p, m, hel, -1));
         V4 es = ToV4(HELVector(p, m, hel, +1));
         EXPECT_TRUE(Close(es, Conj(e), 1e-15));
         EXPECT_LT(std::abs(Mink(pa, e)), 1e-12 * p(0)) << "transverse, hel " << hel;
         // Longitudinal components grow like E/m, and their squares cancel down to -1, so the
         // rounding error grows like (E/m)^2. At E/m = 300 the tolerance becomes 9e-11 + 1e-13;
         // for massless vectors the factor is 1.
         const double boost2 = m > 0 ? (p(0) / m) * (p(0) / m) : 1.;
         EXPECT_NEAR(Mink(e, Conj(e)).real(), -1., 1e-15 * boost2 + 1e-13);
         EXPECT_NEAR(Mink(e, Conj(e)).imag(), 0., 1e-12);
         for (int hel2 : hels) {
            if (hel2 == hel) continue;
            // Mink does not conjugate, so orthogonality of two helicities needs the conjugate of
            // the second vector.
            V4 f = ToV4(HELVector(p, m, hel2, -1));
            EXPECT_LT(std::abs(Mink(e, Conj(f))), 1e-12);
         }
      }
   }
}

TEST(ExternalVector, GivenComponentsKeepTheMomentumAsIs)
{
   ANL4DVector p(5, 1, 2, 3);
   // The lock flag has to survive along with the values: this constructor stores the momentum
   // without applying any flow sign, which is why off-shell currents and the random Current
   // vectors can be used in sums directly.
   p.Lock();
   HELVector v(C(1, 1), C(2, 0), C(0, 3), C(4, 4), p);
   ExpectComponents(v, {C(1, 1), C(2, 0), C(0, 3), C(4, 4)}, 0.);
   EXPECT_EQ(v.GetFourMomentum().E(), 5.);
   EXPECT_TRUE(v.GetFourMomentum().IsLocked());
   EXPECT_EQ(v.GetHelicity(), 0);
   EXPECT_EQ(v.GetNSV(), 0);
   EXPECT_EQ(v.GetMass(), 0.);
}

//_________________________________________________________________________
// Currents and vertices against explicit matrix and tensor products.
namespace {

// gl weights the left-handed projector and gr the right-handed one. Placed directly before the
// incoming spinor, it selects that spinor's components 0, 1 for gl and 2, 3 for gr.
M4 Chiral(double gl, double gr) { return C(gl) * dirac::PL() + C(gr) * dirac::PR(); }

// fout gamma^mu (gl PL + gr PR) fin, contravariant.
V4 FermionCurrent(const V4 &fout, const V4 &fin, double gl, double gr)
{
   // The row spinor absorbs gamma^mu and the column spinor absorbs the chiral matrix before they
   // meet, which gives the full product without multiplying two matrices. The result has an upper
   // index and is contracted with Mink.
   V4 c{};
   for (int mu = 0; mu < 4; ++mu) c[mu] = dirac::RowCol(fout * dirac::Gamma(mu), Chiral(gl, gr) * fin);
   return c;
}

// The Breit-Wigner denominator q^2 - m^2 + i |m g|. The width enters for time-like q alone, and
// the modulus makes the sign of the width irrelevant: q^2 = 4, m = 1, g = -2 gives 3 + 2i, while
// q^2 = -16 gives -17.
C Denom(double q2, double m, double g) { return C(q2 - m * m, q2 > 0 ? std::fabs(m * g) : 0.); }

// Random external spinor pair with random momenta.
struct FermionPair {
   HELFermion fin, fout;
};

FermionPair RandomPair(Kinematics &kin)
{
   // About three in ten fermions are massless, drawn separately for the two ends, so mixed pairs
   // occur too. Unequal masses make the current non-conserved, and then the q q / m^2 part of a
   // massive propagator contributes.
   double m1 = kin.Uniform(0., 1.) < 0.3 ? 0. : kin.Uniform(0.1, 10.);
   double m2 = kin.Uniform(0., 1.) < 0.3 ? 0. : kin.Uniform(0.1, 10.);
   // Flow signs are drawn independently. With opposite signs the transfer is plus or minus the sum
   // of two physical momenta, hence time-like; with equal signs it is a difference, which can be
   // space-like. Both branches of the width rule are thus reached.
   int nin = kin.Hel(), nout = kin.Hel();
   return {HELFermion(kin.Momentum(m1), m1, kin.Hel(), nin, true),
           HELFermion(kin.Momentum(m2), m2, kin.Hel(), nout, false)};
}

// The triple gauge-boson structure A^a B^b V_ab^mu with all momenta
// incoming, V_abm(k1,k2,k3) = g_ab (k1-k2)_m + g_bm (k2-k3)_a + g_ma (k3-k1)_b,
// for k1 = pA, k2 = pB, k3 = -(pA + pB), from explicit tensor sums.
V4 TripleGaugeCurrent(const V4 &A, const std::array<double, 4> &pa, const V4 &B, const std::array<double, 4> &pb)
{
   // The third momentum closes the vertex, so k3 is minus the momentum flowing on into the
   // propagator. Leaving out the sign would change the two terms that contain k3.
   std::array<double, 4> k3;
   for (int m = 0; m < 4; ++m) k3[m] = -(pa[m] + pb[m]);
   V4 j{};
   for (int mu = 0; mu < 4; ++mu)
      for (int a = 0; a < 4; ++a)
         for (int b = 0; b < 4; ++b) {
            // upper index mu; lower a, b contracted with A^a, B^b through the metric
            double gab = a == b ? dirac::Metric(a) : 0.;
            double gbm = b == mu ? 1. : 0.;  // g_b^mu
            double gma = mu == a ? 1. : 0.;  // g^mu_a
            // The momenta are stored with upper indices, so each Metric factor lowers the index
            // that is contracted with A or B; mu stays up. Exchanging A and B together with their
            // momenta reverses the sign of the sum.
            C t = gab * (pa[mu] - pb[mu]) + gbm * dirac::Metric(a) * (pb[a] - k3[a]) +
                  gma * dirac::Metric(b) * (k3[b] - pa[b]);
            j[mu] += t * A[a] * B[b];
         }
   return j;
}

} // namespace

TEST(FermionCurrents, VectorCurrentMassiveAndMassless)
{
   Kinematics kin(31);
   for (int n = 0; n < 200; ++n) {
      FermionPair fp = RandomPair(kin);
      const double glv = kin.Uniform(-1, 1);
      // Every third sample switches off the right-handed coupling, as for a W boson, and every
      // fourth sample below is massless. The two periods differ, so all four combinations appear.
      const double grv = n % 3 == 0 ? 0. : kin.Uniform(-1, 1);
      const double mv = n % 4 == 0 ? 0. : kin.Uniform(10., 100.);
      const double gamv = kin.Uniform(0., 3.);
      HELVector j(fp.fin, fp.fout, glv, grv, mv, gamv);
      ANL4DVector q = fp.fout.GetFourMomentum() - fp.fin.GetFourMomentum();
      auto qa = ToArray(q);
      double q2 = q.Mag2();
      V4 c = FermionCurrent(ToV4(fp.fout), ToV4(fp.fin), glv, grv);
      V4 expected{};
      if (mv == 0.) {
         for (int mu = 0; mu < 4; ++mu) expected[mu] = c[mu] / q2;
      } else {
         // A massive boson propagates with -g + q q / m^2, which subtracts the part of the current
         // along q. The mass in this projection is real; the width appears in the denominator
         // alone. For a massless boson that term would divide by zero, so the other branch keeps
         // the bare current over q^2.
         C qc = Mink(qa, c);
         for (int mu = 0; mu < 4; ++mu) expected[mu] = (c[mu] - qa[mu] * qc / (mv * mv)) / Denom(q2, mv, gamv);
      }
      EXPECT_TRUE(Close(ToV4(j), expected, 1e-12)) << n;
      EXPECT_EQ(j.GetFourMomentum().E(), q.E());
      EXPECT_EQ(j.GetHelicity(), 0);
      EXPECT_EQ(j.GetNSV(), 0);
   }
}

TEST(FermionCurrents, WorkedBeamPairCurrent)
{
   HELFermion fin(ANL4DVector(10, 0, 0, 10), 0., -1, +1, true);
   HELFermion fout(ANL4DVector(10, 0, 0, -10), 0., +1, -1, false);
   ExpectComponents(fin, {0., std::sqrt(20.), 0., 0.});
   ExpectComponents(fout, {0., 0., -std::sqrt(20.), 0.});
   // The stored momenta are (10, 0, 0, 10) and (-10, 0, 0, 10), so q = (-20, 0, 0, 0) and q^2 =
   // 400. Each spinor has one entry of modulus sqrt(20); their product 20 divided by 400 gives the
   // 0.05.
   HELVector j(fin, fout, 1., 0., 0., 0.);
   EXPECT_EQ(j.GetFourMomentum().E(), -20.);
   EXPECT_EQ(j.GetFourMomentum().Mag2(), 400.);
   ExpectComponents(j, {0., 0.05, C(0, -0.05), 0.}, 1e-16);

   // Massive, before the projection: c = (1, 0, 0, -1).
   HELVector a(C(0), 0., 0., 0., ANL4DVector());
   HELFermion u(ANL4DVector(1, 0, 0, 0), 1., 1, 1, true);   // (1, 0, 1, 0)
   HELFermion ub(ANL4DVector(1, 0, 0, 0), 1., -1, 1, false); // (1, 0, 1, 0)
   // With gl alone, the current joins components 2, 3 of the barred spinor to 0, 1 of the column
   // one. One unit entry on each side shows the signs of gamma^0 and gamma^3 directly.
   V4 c = FermionCurrent(V4{0., 0., 1., 0.}, V4{1., 0., 0., 0.}, 1., 0.);
   EXPECT_TRUE(Close(c, V4{1., 0., 0., -1.}, 1e-15));
}

TEST(FermionCurrents, OffShellFermionMatrixForm)
{
   Kinematics kin(37);
   for (int n = 0; n < 200; ++n) {
      double mf = kin.Uniform(0., 1.) < 0.3 ? 0. : kin.Uniform(0.1, 10.);
      bool incoming = n % 2 == 0;
      HELFermion f(kin.Momentum(mf), mf, kin.Hel(), kin.Hel(), incoming);
      HELVector v = kin.Current(kin.Momentum(kin.Uniform(0., 50.)));
      double gl = kin.Uniform(-1, 1), gr = n % 3 == 0 ? 0. : kin.Uniform(-1, 1);
      double m = n % 5 == 0 ? 0. : kin.Uniform(0.0005, 100.), gam = kin.Uniform(0., 5.);
      HELFermion o(f, v, gl, gr, m, gam);
      // The reference momentum repeats the flow rule, minus for a column and plus for a barred
      // spinor; with the wrong sign qslash + m would describe another propagator.
      ANL4DVector q = incoming ? f.GetFourMomentum() - v.GetFourMomentum() : f.GetFourMomentum() + v.GetFourMomentum();
      EXPECT_EQ(o.GetFourMomentum().E(), q.E());
      C d = -1. / Denom(q.Mag2(), m, gam);
      M4 qm = dirac::Slash(ToArray(q)) + C(m) * dirac::Identity();
      M4 vs = dirac::SlashC(ToV4(v));
      // Matrix order follows the fermion line. On a column spinor the vertex acts first and the
      // propagator last, reading right to left; on a barred one the propagator stands at the far
      // right. In both, the chiral matrix stands to the right of the boson's slash.
      V4 expected = incoming ? (d * (qm * vs * Chiral(gl, gr))) * ToV4(f) : ToV4(f) * (d * (vs * Chiral(gl, gr) * qm));
      EXPECT_TRUE(Close(ToV4(o), expected, 1e-12)) << n;
   }
}

TEST(FermionCurrents, OffShellFermionWorkedCase)
{
   HELFermion f(ANL4DVector(10, 0, 0, 10), 0., 1, 1, true);
   HELVector v(1., 0., 0., 0., ANL4DVector(4, 0, 0, 4));
   // Here q = (6, 0, 0, 6) is light-like, so D = 0 - 1 and -1/D = 1. The vertex moves the entry
   // sqrt(20) from component 2 to component 0; the mass term keeps it there with factor 1, and
   // qslash sends it back to component 2 with E + pz = 12.
   HELFermion o(f, v, 0., 1., 1., 0.);
   EXPECT_EQ(o.GetFourMomentum().E(), 6.);
   EXPECT_EQ(o.GetFourMomentum().Pz(), 6.);
   const double r20 = std::sqrt(20.);
   ExpectComponents(o, {r20, 0., 12. * r20, 0.}, 1e-13);
}

TEST(FermionCurrents, ZeroRightCouplingNeverReadsTheOtherChirality)
{
   // Multiplying infinity or NaN by a zero coupling gives NaN, and NaN never compares equal. Exact
   // equality of poisoned and plain results therefore shows that the components were not touched
   // at all, rather than read and multiplied by zero.
   const double inf = std::numeric_limits<double>::infinity();
   HELVector v(C(1, 0.5), C(0.3), C(0, 0.2), C(-0.4), ANL4DVector(4, 1, 0, 3));
   HELFermion col(ANL4DVector(10, 1, 2, 9), 0., -1, 1, true);
   HELFermion bar(ANL4DVector(10, 1, 2, 9), 0., 1, 1, false);
   // The poisoned halves are those that gr would select: components 2, 3 of a column spinor and 0,
   // 1 of a barred one. The fermion mass of 2 in the calls below keeps both halves of the result
   // in play.
   HELFermion colPoisoned = col, barPoisoned = bar;
   colPoisoned[2] = colPoisoned[3] = C(inf, std::nan(""));
   barPoisoned[0] = barPoisoned[1] = C(inf, std::nan(""));
   HELFermion a(col, v, 0.7, 0., 2., 1.), b(colPoisoned, v, 0.7, 0., 2., 1.);
   HELFermion c(bar, v, 0.7, 0., 2., 1.), d(barPoisoned, v, 0.7, 0., 2., 1.);
   for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(a[i], b[i]);
      EXPECT_EQ(c[i], d[i]);
   }
   // The vertex with gr = 0 reads only out[2], out[3], in[0], in[1].
   HELFermion in = col, out = bar;
   in[2] = in[3] = C(inf, inf);
   out[0] = out[1] = C(std::nan(""), 0.);
   HELVertex x(in, out, v, 0.7, 0.), y(col, bar, v, 0.7, 0.);
   EXPECT_EQ(C(x), C(y));
}

TEST(FermionCurrents, WidthOnlyOnTimelikeLines)
{
   // d = -1/D: real for space-like momenta, Im D = |m gam| for time-like ones.
   HELVector v(1., 0., 0., 0., ANL4DVector(0, 0, 0, 0));
   HELFermion timelike(ANL4DVector(3, 0, 0, 0), 0., 1, 1, true);
   HELVector vt(1., 0., 0., 0., ANL4DVector(1, 0, 0, 0)); // q = (2, 0, 0, 0), q^2 = 4
   // The width is passed as -2 on purpose: the expected denominator is still 3 + 2i, because the
   // modulus of the product of mass and width is used.
   HELFermion ot(timelike, vt, 1., 1., 1., -2.);
   // Compare with the explicit form using D = (4 - 1) + 2i.
   V4 expected = (C(-1.) / C(3., 2.) * (dirac::Slash(std::array<double, 4>{2, 0, 0, 0}) + dirac::Identity()) *
                  dirac::SlashC(ToV4(vt))) * ToV4(timelike);
   EXPECT_TRUE(Close(ToV4(ot), expected, 1e-14));
   // Subtracting this momentum from (3, 0, 0, 0) leaves no energy and pz = 4, so D = -16 - 1 = -17
   // and the width of 2 must leave no trace.
   HELVector vs(1., 0., 0., 0., ANL4DVector(3, 0, 0, -4)); // q = (0, 0, 0, 4), q^2 = -16
   HELFermion os(timelike, vs, 1., 1., 1., 2.);
   V4 expected2 = (C(-1.) / C(-17., 0.) * (dirac::Slash(std::array<double, 4>{0, 0, 0, 4}) + dirac::Identity()) *
                   dirac::SlashC(ToV4(vs))) * ToV4(timelike);
   EXPECT_TRUE(Close(ToV4(os), expected2, 1e-14));
}

TEST(FermionCurrents, PhotonPlusZCurrent)
{
   // With the couplings of opposite sign that the W-pair caller passes, the
   // current is cw times the projected Z current plus sw times the photon
   // current, cw = 1/sqrt((grz/gra)^2 + 1).
   Kinematics kin(41);
   const double mz = 91.188, gamz = 2.5;
   for (int n = 0; n < 100; ++n) {
      FermionPair fp = RandomPair(kin);
      // The photon couples equally to both chiralities, while the right-handed Z coupling is kept
      // negative and away from zero: the mixing weights are recovered from the ratio of the two
      // right-handed couplings.
      const double gla = kin.Uniform(0.1, 1.), gra = gla;
      const double glz = kin.Uniform(-1., 1.), grz = -kin.Uniform(0.1, 1.);
      HELVector j(fp.fin, fp.fout, gla, gra, glz, grz, mz, gamz);
      ANL4DVector q = fp.fout.GetFourMomentum() - fp.fin.GetFourMomentum();
      auto qa = ToArray(q);
      double q2 = q.Mag2();
      // Only the square of the ratio enters, so both weights come out non-negative whatever the
      // signs. For grz = -0.5 and gra = 0.5 they are both 0.7071. The relative sign of the Z and
      // photon parts sits in the couplings inside cz and ca.
      double cw = 1. / std::sqrt((grz / gra) * (grz / gra) + 1.), sw = std::sqrt(1. - cw * cw);
      V4 cz = FermionCurrent(ToV4(fp.fout), ToV4(fp.fin), glz, grz);
      V4 ca = FermionCurrent(ToV4(fp.fout), ToV4(fp.fin), gla, gra);
      C qcz = Mink(qa, cz);
      V4 expected;
      for (int mu = 0; mu < 4; ++mu)
         expected[mu] = cw * (cz[mu] - qa[mu] * qcz / (mz * mz)) / Denom(q2, mz, gamz) + sw * ca[mu] / q2;
      EXPECT_TRUE(Close(ToV4(j), expected, 1e-11)) << n;
      EXPECT_EQ(j.GetMass(), mz);
   }
}

TEST(FermionCurrents, PhotonPlusZRightHandedOnly)
{
   Kinematics kin(43);
   FermionPair fp = RandomPair(kin);
   HELVector both(fp.fin, fp.fout, 0., 0.3, 0., -0.2, 91.188, 2.5);
   // With no left-handed couplings only right-handed spinor components enter.
   HELFermion fin = fp.fin, fout = fp.fout;
   // Clearing the left-handed half of the column spinor and the matching half of the barred one
   // must leave the current alone, since every term that uses them has a zero coupling in front.
   fin[0] = fin[1] = 0.;
   fout[2] = fout[3] = 0.;
   HELVector right(fin, fout, 0., 0.3, 0., -0.2, 91.188, 2.5);
   EXPECT_TRUE(Close(ToV4(both), ToV4(right), 1e-15));
}

namespace {
// Beam-photon current from explicit spinors: the beam lepton of energy ebm
// along nsf * z with the electron mass, the scattered lepton of energy eef at
// (theta, phi), coupling ge, propagator 1/q^2.
V4 NaiveBeamPhoton(double ebm, double eef, double theta, double phi, int helbm, int helef, int nsf, double ge,
                   double me)
{
   // The factored form of E^2 - m^2 avoids subtracting two numbers that differ in their twelfth
   // digit or so, which matters where the electron mass is the whole effect.
   double pb = std::sqrt((ebm - me) * (ebm + me));
   ANL4DVector beam(ebm, 0, 0, nsf * pb);
   double pf = std::sqrt((eef - me) * (eef + me));
   ANL4DVector fin(eef, pf * std::sin(theta) * std::cos(phi), pf * std::sin(theta) * std::sin(phi), pf * std::cos(theta));
   V4 c;
   // Which spinor is barred depends on the flow: an electron beam is the column spinor, while a
   // positron beam enters as the barred one and the scattered positron as the column.
   if (nsf > 0) // e- line: ubar(final) gamma u(beam)
      c = FermionCurrent(ToV4(HELFermion(fin, me, helef, 1, false)), ToV4(HELFermion(beam, me, helbm, 1, true)), ge, ge);
   else // e+ line: vbar(beam) gamma v(final)
      c = FermionCurrent(ToV4(HELFermion(beam, me, helbm, -1, false)), ToV4(HELFermion(fin, me, helef, -1, true)), ge, ge);
   double q2 = (fin - beam).Mag2();
   for (C &x : c) x /= q2;
   return c;
}
} // namespace

TEST(FermionCurrents, BeamPhotonCurrentAgreesWithExplicitSpinors)
{
   // The angles run from nearly forward to backward and both beams and all four helicity pairs are
   // taken, as the sign conventions of the compact formula depend on each of them.
   const double ebm = 250., me = 0.000510998902, ge = 0.3133;
   for (int nsf : {1, -1})
      for (double theta : {0.05, 0.3, 1.2, 2.5})
         for (double phi : {-2.0, 0.4})
            for (int helbm : {-1, 1})
               for (int helef : {-1, 1}) {
                  const double eef = 180.;
                  // theta is measured from +z; the positron beam runs along -z.
                  double sh = std::sin(theta / 2), ch = std::cos(theta / 2);
                  HELVector a(ebm, eef, sh, ch, phi, helbm, helef, nsf, ge, me);
                  V4 naive = NaiveBeamPhoton(ebm, eef, theta, phi, helbm, helef, nsf, ge, me);
                  double scale = dirac::Norm(naive);
                  // The current is conserved; the library's form is the one
                  // with no time component, naive - (naive^0 / q^0) q.
                  const ANL4DVector &q = a.GetFourMomentum();
                  // Subtracting a multiple of q does not affect amplitudes, because the current at
                  // the other end is conserved too. The multiple is chosen to cancel the time
                  // component: naive^0 - (naive^0 / q^0) q^0 = 0. It needs q^0 different from
                  // zero, which 180 - 250 = -70 provides.
                  C shift = naive[0] / q(0);
                  V4 gauge;
                  for (int mu = 0; mu < 4; ++mu) gauge[mu] = naive[mu] - shift * q(mu);
                  SCOPED_TRACE(testing::Message() << "nsf " << nsf << " theta " << theta << " hel " << helbm << helef);
                  if (helbm == helef) {
                     EXPECT_TRUE(Close(ToV4(a), gauge, 1e-6));
                     EXPECT_EQ(a[0], C(0.));
                  } else {
                     // The helicity-flip current is suppressed by the electron mass.
                     EXPECT_LT(scale, 1e-4 * dirac::Norm(NaiveBeamPhoton(ebm, eef, theta, phi, helbm, helbm, nsf, ge, me)));
                     EXPECT_TRUE(Close(ToV4(a), naive, 1e-3) || Close(ToV4(a), gauge, 1e-3));
                     // A flipped helicity leaves a purely circular transverse vector: the y
                     // component is plus or minus i times the x component, with the sign given by
                     // beam helicity times beam charge direction. This is required to the last
                     // bit.
                     EXPECT_EQ(a[2], a[1] * C(0., helbm * nsf));
                  }
               }
}

TEST(FermionCurrents, BeamPhotonMomentum)
{
   // The photon's momentum is scattered minus beam. Forward, an electron gives 50 - 100 = -50 in
   // pz, and a positron, whose beam runs along -z, gives 50 + 100 = 150. Exact equality requires
   // the stored momentum to be built from the energies without an electron-mass correction.
   HELVector e(100., 50., 0., 1., 0., -1, -1, +1, 0.3, 0.000510998902);
   EXPECT_EQ(e.GetFourMomentum().E(), -50.);
   EXPECT_EQ(e.GetFourMomentum().Px(), 0.);
   EXPECT_EQ(e.GetFourMomentum().Pz(), -50.);
   HELVector p(100., 50., 0., 1., 0., -1, -1, -1, 0.3, 0.000510998902);
   EXPECT_EQ(p.GetFourMomentum().E(), -50.);
   EXPECT_EQ(p.GetFourMomentum().Pz(), 150.);
   EXPECT_EQ(p.GetMass(), 0.);
}

TEST(FermionCurrents, BeamPhotonFiniteAndSmoothForward)
{
   // The exact forward direction and small angles: finite, and no jump.
   const double me = 0.000510998902;
   HELVector prev(250., 200., 1e-9, 1., 0.3, -1, -1, 1, 0.3133, me);
   // The sines span the region where squaring them approaches or drops below double precision
   // relative to 1, so sqrt(1 - sh * sh) rounds to 1 for the smallest.
   for (double sh : {1e-9, 3e-9, 1e-8, 3e-8, 1e-7}) {
      HELVector a(250., 200., sh, std::sqrt(1 - sh * sh), 0.3, -1, -1, 1, 0.3133, me);
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(a[i].real()) && std::isfinite(a[i].imag()));
   }
   // Exactly forward with a helicity flip: built from the energies alone, q would be light-like
   // and the propagator infinite, so the electron mass has to keep the result finite.
   HELVector fwd(250., 200., 0., 1., 0.3, -1, 1, 1, 0.3133, me);
   for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(std::abs(fwd[i]))) << i;
}

TEST(FermionCurrents, DebugPrint)
{
   HELVector rest(ANL4DVector(3, 0, 0, 0), 3., 0, 1);
   std::string out = CaptureStderr([&] { rest.DebugPrint(); });
   EXPECT_EQ(out, "p=(3, 0, 0, 0) \nv=((0,0), (0,0), (0,0), (1,0)) \n");
}

//_________________________________________________________________________
TEST(BosonCurrents, VectorFromVectorAndScalar)
{
   Kinematics kin(51);
   for (int n = 0; n < 100; ++n) {
      HELVector vc = kin.Current(kin.Momentum(kin.Uniform(0, 100)));
      HELScalar sc(kin.Momentum(125.), 1);
      const double g = kin.Uniform(-50, 50), mv = n % 4 == 0 ? 0. : kin.Uniform(50, 100), gmv = kin.Uniform(0, 3);
      HELVector j(vc, sc, g, mv, gmv);
      ANL4DVector q = vc.GetFourMomentum() + sc.GetFourMomentum();
      auto qa = ToArray(q);
      V4 v = ToV4(vc), expected;
      C qv = Mink(qa, v);
      for (int mu = 0; mu < 4; ++mu)
         expected[mu] = mv == 0. ? g * v[mu] / q.Mag2() : g * (v[mu] - qa[mu] * qv / (mv * mv)) / Denom(q.Mag2(), mv, gmv);
      EXPECT_TRUE(Close(ToV4(j), expected, 1e-12)) << n;
   }
   // A current along its own momentum: (1 - q^2/mv^2) times it over D.
   ANL4DVector q(10, 1, 2, 3);
   // Taking the vector equal to q shows the projection alone. Here q^2 = 86 and m^2 = 25, so the
   // factor is (1 - 3.44) / 61 = -0.04, which is -1/m^2: the resonance cancels and the time
   // component becomes -0.4.
   HELVector along(C(10), C(1), C(2), C(3), q);
   HELScalar zero(ANL4DVector(0, 0, 0, 0), 1);
   HELVector j(along, zero, 1., 5., 0.);
   for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(Close(j[k], (1. - q.Mag2() / 25.) * along[k] / (q.Mag2() - 25.), 1e-14));
}

TEST(BosonCurrents, VectorFromTwoVectors)
{
   Kinematics kin(53);
   for (int n = 0; n < 100; ++n) {
      HELVector v1 = kin.Current(kin.Momentum(80.4)), v2 = kin.Current(kin.Momentum(80.4));
      const double g = kin.Uniform(-1, 1), mv = n % 4 == 0 ? 0. : 91.188, gmv = 2.5;
      HELVector j(v1, v2, g, mv, gmv);
      auto p1 = ToArray(v1.GetFourMomentum()), p2 = ToArray(v2.GetFourMomentum());
      ANL4DVector q = v1.GetFourMomentum() + v2.GetFourMomentum();
      auto qa = ToArray(q);
      V4 t = TripleGaugeCurrent(ToV4(v1), p1, ToV4(v2), p2), expected;
      // The inputs are not transverse, so the triple gauge current has a part along q and the
      // projection really matters for the massive case.
      C qt = Mink(qa, t);
      for (int mu = 0; mu < 4; ++mu)
         expected[mu] = mv == 0. ? -g * t[mu] / q.Mag2() : -g * (t[mu] - qa[mu] * qt / (mv * mv)) / Denom(q.Mag2(), mv, gmv);
      EXPECT_TRUE(Close(ToV4(j), expected, 1e-12)) << n;
   }
   // Equal vectors with equal momenta: zero.
   ANL4DVector p(90, 10, 20, 30);
   // Exchanging the two bosons reverses the sign of the structure, so identical bosons must give
   // zero; the terms cancel pairwise and exactly, not just to rounding.
   HELVector v(C(1, 2), C(3), C(0, 1), C(2, 2), p);
   HELVector j(v, v, 1., 91.188, 2.5);
   for (int k = 0; k < 4; ++k) EXPECT_EQ(std::abs(j[k]), 0.);
}

TEST(BosonCurrents, ScalarCurrents)
{
   Kinematics kin(59);
   for (int n = 0; n < 100; ++n) {
      HELVector v1 = kin.Current(kin.Momentum(91.)), v2 = kin.Current(kin.Momentum(91.));
      HELScalar s1(kin.Momentum(125.), 1), s2(kin.Momentum(125.), 1);
      const double g = kin.Uniform(-100, 100), m = kin.Uniform(100, 150), gm = kin.Uniform(0, 1);
      auto pv1 = ToArray(v1.GetFourMomentum()), ps1 = ToArray(s1.GetFourMomentum());

      HELScalar vs(v1, s1, g, m, gm);
      ANL4DVector q = v1.GetFourMomentum() + s1.GetFourMomentum();
      std::array<double, 4> a;
      // The scalar line's momentum before plus after absorbing the vector: p_s + (p_s + p_v).
      for (int mu = 0; mu < 4; ++mu) a[mu] = 2 * ps1[mu] + pv1[mu];
      EXPECT_TRUE(Close(C(vs), -g / Denom(q.Mag2(), m, gm) * Mink(a, ToV4(v1)), 1e-12));

      HELScalar ss(s1, s2, g, m, gm);
      ANL4DVector q2 = s1.GetFourMomentum() + s2.GetFourMomentum();
      EXPECT_TRUE(Close(C(ss), -g / Denom(q2.Mag2(), m, gm), 1e-14));
      EXPECT_EQ(ss.GetFourMomentum().E(), q2.E());
      EXPECT_EQ(ss.GetNSS(), 1);

      HELScalar vv(v1, v2, g, m, gm);
      ANL4DVector q3 = v1.GetFourMomentum() + v2.GetFourMomentum();
      EXPECT_TRUE(Close(C(vv), -g / Denom(q3.Mag2(), m, gm) * Mink(ToV4(v1), ToV4(v2)), 1e-12));
   }
   // Worked: S1 = S2 = 1, g = 2, m = 0, q^2 = 4.
   HELScalar s1(ANL4DVector(1, 0, 0, 0), 1), s2(ANL4DVector(1, 0, 0, 0), 1);
   // -g / (q^2 - m^2) = -2 / 4 = -0.5 for two scalars of value 1 and total momentum (2, 0, 0, 0).
   EXPECT_EQ(C(HELScalar(s1, s2, 2., 0., 0.)), C(-0.5, 0.));
   HELVector z(C(0), C(0), C(0), C(1), ANL4DVector(1, 0, 0, 0));
   // The two minus signs cancel: -3 / 3 from coupling and propagator times -1 from the metric
   // product gives +1.
   HELScalar zz(z, z, 3., 1., 0.); // (v1.v2) = -1, D = 4 - 1
   EXPECT_EQ(C(zz), C(1., 0.));
}

namespace {
// epsilon_{abcd} p1^a v1^b p2^c v2^d from the explicit symbol.
C EpsilonContraction(const std::array<double, 4> &p1, const V4 &v1, const std::array<double, 4> &p2, const V4 &v2)
{
   // A sum over all 256 index sets, of which the 24 permutations survive. All four vectors enter
   // with upper indices, so the symbol is the one with lower indices and its sign convention fixes
   // the sign of the g3 coupling.
   C e = 0.;
   for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
         for (int c = 0; c < 4; ++c)
            for (int d = 0; d < 4; ++d) {
               int s = dirac::Epsilon(a, b, c, d);
               if (s) e += double(s) * p1[a] * v1[b] * p2[c] * v2[d];
            }
   return e;
}
C GeneralVVS(const HELVector &v1, const HELVector &v2, double g1, double g2, double g3)
{
   auto p1 = ToArray(v1.GetFourMomentum()), p2 = ToArray(v2.GetFourMomentum());
   V4 a = ToV4(v1), b = ToV4(v2);
   double p1p2 = p1[0] * p2[0] - p1[1] * p2[1] - p1[2] * p2[2] - p1[3] * p2[3];
   // The g2 structure vanishes when either vector is replaced by its own momentum, and so does the
   // epsilon term; g1 alone has no such property. Exchanging the bosons with their momenta leaves
   // all three unchanged.
   return g1 * Mink(a, b) + g2 * (p1p2 * Mink(a, b) - Mink(p1, b) * Mink(p2, a)) + g3 * EpsilonContraction(p1, a, p2, b);
}
} // namespace

TEST(BosonCurrents, ScalarFromTwoVectorsWithGeneralCouplings)
{
   Kinematics kin(61);
   for (int n = 0; n < 100; ++n) {
      HELVector v1 = kin.Current(kin.Momentum(91.)), v2 = kin.Current(kin.Momentum(91.));
      double g1 = kin.Uniform(-1, 1), g2 = kin.Uniform(-1, 1), g3 = kin.Uniform(-1, 1);
      HELScalar s(v1, v2, g1, g2, g3, 125., 0.004);
      ANL4DVector q = v1.GetFourMomentum() + v2.GetFourMomentum();
      // The couplings' moduli stop the three structures from cancelling through the signs of the
      // couplings, so the tolerance reflects the size of the terms added up.
      C scale = GeneralVVS(v1, v2, std::fabs(g1), std::fabs(g2), std::fabs(g3));
      EXPECT_TRUE(Close(C(s), -1. / Denom(q.Mag2(), 125., 0.004) * GeneralVVS(v1, v2, g1, g2, g3), 1e-12,
                        std::abs(scale / Denom(q.Mag2(), 125., 0.004))));
      HELScalar plain(v1, v2, g1, 125., 0.004), general(v1, v2, g1, 0., 0., 125., 0.004);
      EXPECT_TRUE(Close(C(plain), C(general), 1e-14));
   }
}

TEST(BosonCurrents, ScalarFromFermionPair)
{
   Kinematics kin(67);
   for (int n = 0; n < 100; ++n) {
      FermionPair fp = RandomPair(kin);
      C gl = kin.Cx(), gr = kin.Cx();
      HELScalar s(fp.fin, fp.fout, gl, gr, 125., 0.004);
      ANL4DVector q = fp.fout.GetFourMomentum() - fp.fin.GetFourMomentum();
      // The quotient carries no minus sign, unlike the scalars made from two bosons above;
      // amplitudes that combine both kinds depend on that relative sign.
      C expected = dirac::RowCol(ToV4(fp.fout), (gl * dirac::PL() + gr * dirac::PR()) * ToV4(fp.fin)) /
                   Denom(q.Mag2(), 125., 0.004);
      EXPECT_TRUE(Close(C(s), expected, 1e-12)) << "no factor -1 here";
      EXPECT_EQ(s.GetFourMomentum().E(), q.E());
   }
}

TEST(BosonCurrents, EpsilonTermSymmetries)
{
   Kinematics kin(71);
   HELVector v1 = kin.Current(kin.Momentum(91.)), v2 = kin.Current(kin.Momentum(91.));
   // Exchanging both bosons with their momenta takes two transpositions of the symbol and keeps
   // the sign. Exchanging just the components, as w1 and w2 do below, takes one and reverses it.
   // The momentum sum, and with it the propagator, is the same in each case.
   HELScalar a(v1, v2, 0., 0., 1., 0., 0.), b(v2, v1, 0., 0., 1., 0., 0.);
   EXPECT_TRUE(Close(C(a), C(b), 1e-13)) << "exchanging vectors with their momenta";
   HELVector w1(v2[0], v2[1], v2[2], v2[3], v1.GetFourMomentum());
   HELVector w2(v1[0], v1[1], v1[2], v1[3], v2.GetFourMomentum());
   HELScalar c(w1, w2, 0., 0., 1., 0., 0.);
   EXPECT_TRUE(Close(C(c), -C(a), 1e-13)) << "exchanging only the components";
}

//_________________________________________________________________________
TEST(Vertices, FermionFermionVector)
{
   Kinematics kin(73);
   for (int n = 0; n < 200; ++n) {
      FermionPair fp = RandomPair(kin);
      HELVector v = kin.Current(kin.Momentum(50.));
      double gl = kin.Uniform(-1, 1), gr = n % 3 == 0 ? 0. : kin.Uniform(-1, 1);
      HELVertex x(fp.fin, fp.fout, v, gl, gr);
      V4 c = FermionCurrent(ToV4(fp.fout), ToV4(fp.fin), gl, gr);
      C expected = Mink(c, ToV4(v));
      // The left- and right-handed contributions may cancel against each other, so the tolerance
      // is set by the current with both couplings positive times the norm of the vector.
      V4 cabs = FermionCurrent(ToV4(fp.fout), ToV4(fp.fin), std::fabs(gl), std::fabs(gr));
      EXPECT_TRUE(Close(C(x), expected, 1e-12, dirac::Norm(cabs) * dirac::Norm(ToV4(v)))) << n;
   }
}

TEST(Vertices, VectorVectorScalarForms)
{
   Kinematics kin(79);
   for (int n = 0; n < 100; ++n) {
      HELVector v1 = kin.Current(kin.Momentum(91.)), v2 = kin.Current(kin.Momentum(91.));
      HELScalar h(kin.Momentum(125.), 1), h2(kin.Momentum(125.), 1);
      // An external scalar has the value 1 and would hide a missing factor. This one is the
      // product of a propagator and a coupling, so it is a complex number other than 1, and the
      // form with two scalars must show its square.
      HELScalar s(h, h2, 1.7, 10., 1.); // a scalar value other than 1
      double g = kin.Uniform(-100, 100);
      EXPECT_TRUE(Close(C(HELVertex(v1, v2, s, g)), g * C(s) * Mink(ToV4(v1), ToV4(v2)), 1e-13));
      double g1 = kin.Uniform(-1, 1), g2 = kin.Uniform(-1, 1), g3 = kin.Uniform(-1, 1);
      C scale = GeneralVVS(v1, v2, std::fabs(g1), std::fabs(g2), std::fabs(g3)) * std::abs(C(s));
      EXPECT_TRUE(Close(C(HELVertex(v1, v2, s, g1, g2, g3)), GeneralVVS(v1, v2, g1, g2, g3) * C(s), 1e-12, std::abs(scale)));
      EXPECT_EQ(C(HELVertex(v1, v2, h, g1, 0., 0.)), C(HELVertex(v1, v2, h, g1))) << "exact for a scalar of value 1";
      EXPECT_TRUE(Close(C(HELVertex(v1, v2, s, g1, 0., 0.)), C(HELVertex(v1, v2, s, g1)), 1e-14));
      EXPECT_TRUE(Close(C(HELVertex(v1, v2, h, g1, g2, g3)), C(HELVertex(v2, v1, h, g1, g2, g3)), 1e-12,
                        std::abs(scale)));
      EXPECT_TRUE(Close(C(HELVertex(v1, v2, s, s, 0.9)), 0.9 * C(s) * C(s) * Mink(ToV4(v1), ToV4(v2)), 1e-13))
         << "vector-vector-scalar-scalar";
   }
   // The epsilon term vanishes for a vector parallel to its momentum.
   ANL4DVector p1(100, 10, 20, 30);
   // With v1 equal to p1 the symbol is contracted twice with the same vector, and antisymmetry
   // makes it zero. The bound is absolute because there is no non-zero result to compare with,
   // only terms that cancel.
   HELVector para(C(100), C(10), C(20), C(30), p1);
   HELVector other = kin.Current(kin.Momentum(91.));
   HELScalar one(ANL4DVector(125, 0, 0, 0), 1);
   EXPECT_LT(std::abs(C(HELVertex(para, other, one, 0., 0., 1.))), 1e-9);
}

// The off-shell vector after the general vector-vector-scalar vertex is that
// vertex's third leg through the propagator: contracted with any vector w
// of the leg's momentum -q that is transverse to q, D (J.w) is the vertex
// with w, D = q^2 - m^2 + i m Gamma; the metric structure alone is the
// Standard Model current.
TEST(Vertices, GeneralVectorScalarCurrentIsTheVertexThroughThePropagator)
{
   Kinematics kin(83);
   const double mv = 80.4, gmv = 2.1;
   for (int n = 0; n < 100; ++n) {
      hel::Vector vc;
      for (int mu = 0; mu < 4; ++mu) vc[mu] = kin.Cx();
      const ANL4DVector p1 = kin.Momentum(91.), ps = kin.Momentum(125.);
      for (int mu = 0; mu < 4; ++mu) vc.p(mu) = p1(mu);
      hel::Scalar sc{kin.Cx(), {{ps(0), ps(1), ps(2), ps(3)}}};
      const double g1 = kin.Uniform(-1, 1), g2 = kin.Uniform(-1, 1), g3 = kin.Uniform(-1, 1);
      const hel::Vector j = hel::VectorScalarCurrent(vc, sc, g1, g2, g3, mv, gmv);
      const hel::Momentum q = vc.p + sc.p;
      const double q2 = q.Mag2();
      // The width is added for time-like q alone, and w below divides by q^2, so both the explicit
      // D and the projection need q^2 > 0. Two physical momenta added together satisfy this.
      ASSERT_GT(q2, 0.);
      // w = u - q (q.u)/q^2, transverse to q, with the leg's momentum -q.
      hel::Vector w;
      V4 u{kin.Cx(), kin.Cx(), kin.Cx(), kin.Cx()};
      const C qu = Mink(std::array<double, 4>{q(0), q(1), q(2), q(3)}, u);
      for (int mu = 0; mu < 4; ++mu) {
         // Then q.w = q.u - q^2 (q.u) / q^2 = 0, so the q q / m^2 part of the propagator drops out
         // of J.w and just the metric part, which is the vertex itself over D, is left.
         w[mu] = u[mu] - q(mu) * qu / q2;
         w.p(mu) = -q(mu);
      }
      const C d(q2 - mv * mv, mv * gmv);
      const C jw = j[0] * w[0] - j[1] * w[1] - j[2] * w[2] - j[3] * w[3];
      const C vertex = hel::VertexVVS(vc, w, sc, g1, g2, g3);
      EXPECT_TRUE(Close(d * jw, vertex, 1e-12, std::abs(sc.c) * dirac::Norm(V4{vc[0], vc[1], vc[2], vc[3]}) * q2)) << n;
      const hel::Vector sm = hel::VectorScalarCurrent(vc, sc, g1, mv, gmv);
      const hel::Vector metric = hel::VectorScalarCurrent(vc, sc, g1, 0., 0., mv, gmv);
      // With g2 = g3 = 0 the general form must reduce to the simple one component by component.
      // The tiny added term keeps the comparison scale positive.
      for (int mu = 0; mu < 4; ++mu) EXPECT_TRUE(Close(metric[mu], sm[mu], 1e-14, std::abs(sm[mu]) + 1e-300)) << mu;
   }
}

TEST(Vertices, TripleGaugeBoson)
{
   Kinematics kin(83);
   for (int n = 0; n < 100; ++n) {
      HELVector wm = kin.Current(kin.Momentum(80.)), wp = kin.Current(kin.Momentum(80.));
      HELVector w3 = kin.Current(kin.Momentum(kin.Uniform(0, 200)));
      // The vertex may shift a leg's momentum by a multiple of its vector to reduce rounding, but
      // not when the time component is zero or small. These two settings reach the branches
      // without a shift, at 0 and at a hundredth of another component, below the threshold of a
      // tenth.
      if (n % 5 == 0) w3[0] = 0.;                        // x = 0 for this leg
      if (n % 7 == 0) wm[0] = 0.01 * std::abs(wm[1]);    // below a tenth of the largest component
      double g = kin.Uniform(-1, 1);
      HELVertex x(wm, wp, w3, g);
      auto pm = ToArray(wm.GetFourMomentum()), pp = ToArray(wp.GetFourMomentum()), p3 = ToArray(w3.GetFourMomentum());
      // g * wm_a wp_b w3_c V^{abc}(pm, pp, p3): the cyclic form with unreduced momenta.
      std::array<double, 4> d12, d23, d31;
      for (int m = 0; m < 4; ++m) {
         d12[m] = pm[m] - pp[m];
         d23[m] = pp[m] - p3[m];
         d31[m] = p3[m] - pm[m];
      }
      V4 a = ToV4(wm), b = ToV4(wp), c = ToV4(w3);
      // Shifting a leg's momentum by a multiple of that leg's own vector changes nothing here:
      // with pm replaced by a, the two terms become (a.b)(a.c) - (c.a)(a.b) = 0. So the plain
      // momenta serve as reference whether or not the toolkit shifts, and momentum conservation is
      // not needed.
      C expected = -g * (Mink(a, b) * Mink(d12, c) + Mink(b, c) * Mink(d23, a) + Mink(c, a) * Mink(d31, b));
      double scale = dirac::Norm(a) * dirac::Norm(b) * dirac::Norm(c) * 400.;
      EXPECT_TRUE(Close(C(x), expected, 1e-12, scale)) << n;
   }
}

TEST(Vertices, TripleGaugeReducedMomentumOfALongitudinalLeg)
{
   // A leg proportional to its momentum contributes nothing through its
   // reduced momentum: the vertex is that of the leg with zero momentum.
   Kinematics kin(89);
   HELVector wm = kin.Current(kin.Momentum(80.)), wp = kin.Current(kin.Momentum(80.));
   ANL4DVector p3(150, 20, -30, 40);
   // This leg is half its momentum, so the shift factor is 150 / 75 = 2 and the reduced momentum
   // p3 - 2 w3 is zero in every component.
   HELVector w3(C(0.5 * 150), C(0.5 * 20), C(0.5 * -30), C(0.5 * 40), p3);
   HELVector w3zero(w3[0], w3[1], w3[2], w3[3], ANL4DVector(0, 0, 0, 0));
   // With p3 -> 0 the terms with r_w3 vanish identically; the others keep p3
   // only through the other legs' contractions, which the shift leaves.
   C full = HELVertex(wm, wp, w3, 1.);
   V4 a = ToV4(wm), b = ToV4(wp), c = ToV4(w3);
   auto pm = ToArray(wm.GetFourMomentum()), pp = ToArray(wp.GetFourMomentum());
   // Terms without r_w3: v12 (p13 - p23) + v23 p21 - v31 p12, with reduced pm, pp.
   auto reduced = [](const HELVector &x) {
      std::array<C, 4> r;
      // The factor is chosen to remove the time component, r[0] = 0. It needs a non-zero time
      // component of the vector, which the random legs have.
      C f = x.GetFourMomentum()(0) / x[0];
      for (int m = 0; m < 4; ++m) r[m] = x.GetFourMomentum()(m) - f * x[m];
      return r;
   };
   auto rm = reduced(wm), rp = reduced(wp);
   auto dot = [](const std::array<C, 4> &r, const V4 &y) { return r[0] * y[0] - r[1] * y[1] - r[2] * y[2] - r[3] * y[3]; };
   // Just the terms with the momenta of the two W legs are left. Using reduced momenta instead of
   // the full ones is allowed because the shift does not alter the vertex.
   C expected = -((Mink(a, b) * (dot(rm, c) - dot(rp, c)) + Mink(b, c) * dot(rp, a)) - Mink(c, a) * dot(rm, b));
   (void)pm;
   (void)pp;
   EXPECT_TRUE(Close(full, expected, 1e-12));
}

namespace {
// The anomalous W-W-V vertex function of Hagiwara, Peccei, Zeppenfeld and
// Hikasa, Nucl. Phys. B282 (1987) 253, eqs. (2.4) and (2.7), for
// V(P) -> W-(q) W+(qbar) with on-shell W bosons, contracted with the W-
// leg a (index alpha), the W+ leg b (beta) and the V leg v (mu), written
// with the explicit symbol eps_0123 = +1:
//   f1 (q - qbar)^mu g^ab - f2/mW^2 (q - qbar)^mu P^a P^b
//   + f3 (P^a g^mb - P^b g^ma) + i f4 (P^a g^mb + P^b g^ma)
//   + i f5 eps^mabr (q - qbar)_r - f6 eps^mabr P_r
//   - f7/mW^2 (q - qbar)^mu eps^abrs P_r (q - qbar)_s,
// f1 = g1 + s lambda/(2 mW^2), f2 = lambda, f3 = g1 + kappa + lambda,
// f4 = g4, f5 = g5, f6 = kappaTilde - lambdaTilde, f7 = -lambdaTilde/2.
C HPZHVertex(const V4 &a, const V4 &b, const V4 &v, const std::array<double, 4> &q, const std::array<double, 4> &qbar,
             const hel::TripleGaugeCouplings &c, double mw)
{
   std::array<double, 4> P, D;
   for (int m = 0; m < 4; ++m) {
      // P is the momentum carried by the neutral boson and D the difference of the two W momenta;
      // since both W bosons have the same mass, P.D = 0.
      P[m] = q[m] + qbar[m];
      D[m] = q[m] - qbar[m];
   }
   const V4 Pc{P[0], P[1], P[2], P[3]}, Dc{D[0], D[1], D[2], D[3]};
   auto eps = [](const V4 &w, const V4 &x, const V4 &y, const V4 &z) {
      C e = 0.;
      for (int i = 0; i < 4; ++i)
         for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
               for (int l = 0; l < 4; ++l)
                  if (int sg = dirac::Epsilon(i, j, k, l)) e += double(sg) * w[i] * x[j] * y[k] * z[l];
      return e;
   };
   const double s = P[0] * P[0] - P[1] * P[1] - P[2] * P[2] - P[3] * P[3], mw2 = mw * mw;
   // The form factors combine the couplings, so one coupling can feed several structures: lambda
   // enters f1, f2 and f3. Its part in f1 grows with energy: at s = 500^2 and mW = 80.4 the factor
   // s / (2 mW^2) is about 19.3.
   const double f1 = c.g1 + s * c.lambda / (2 * mw2), f2 = c.lambda, f3 = c.g1 + c.kappa + c.lambda, f4 = c.g4,
                f5 = c.g5, f6 = c.kappaTilde - c.lambdaTilde, f7 = -c.lambdaTilde / 2;
   const C i(0., 1.), Pa = Mink(Pc, a), Pb = Mink(Pc, b), Dv = Mink(Dc, v);
   return f1 * Dv * Mink(a, b) - f2 / mw2 * Dv * Pa * Pb + f3 * (Pa * Mink(v, b) - Pb * Mink(v, a)) +
          i * f4 * (Pa * Mink(v, b) + Pb * Mink(v, a)) + i * f5 * eps(v, a, b, Dc) - f6 * eps(v, a, b, Pc) -
          f7 / mw2 * Dv * eps(a, b, Pc, Dc);
}

hel::Vector Leg(const V4 &components, const std::array<double, 4> &p)
{
   hel::Vector v;
   for (int m = 0; m < 4; ++m) {
      v[m] = components[m];
      v.p(m) = p[m];
   }
   return v;
}
// A random complex vector transverse to the momentum p.
V4 Transverse(Kinematics &kin, const std::array<double, 4> &p)
{
   V4 u{kin.Cx(), kin.Cx(), kin.Cx(), kin.Cx()};
   const double p2 = p[0] * p[0] - p[1] * p[1] - p[2] * p[2] - p[3] * p[3];
   const C pu = Mink(p, u);
   // Removes the part along p, leaving p.u = 0. It divides by p^2, so p must not be light-like;
   // the callers pass W momenta on shell and their sum, whose square is at least 4 mW^2.
   for (int m = 0; m < 4; ++m) u[m] = u[m] - p[m] * pu / p2;
   return u;
}
} // namespace

// At the Standard Model point the general vertex is the Yang-Mills vertex,
// for any legs, on or off shell and without momentum conservation.
TEST(Vertices, GeneralTripleGaugeVertexAtTheStandardModelPoint)
{
   Kinematics kin(97);
   const hel::TripleGaugeCouplings sm;
   for (int n = 0; n < 200; ++n) {
      auto leg = [&](double m) {
         hel::Vector v;
         const ANL4DVector p = kin.Momentum(m, 300.);
         for (int mu = 0; mu < 4; ++mu) {
            v[mu] = kin.Cx();
            v.p(mu) = p(mu);
         }
         return v;
      };
      // The masses are drawn independently and the three momenta do not add up to zero, so
      // agreement here cannot rest on on-shell relations or on conservation.
      const hel::Vector wm = leg(kin.Uniform(1, 150)), wp = leg(kin.Uniform(1, 150)), w3 = leg(kin.Uniform(1, 500));
      const double g = kin.Uniform(-1, 1);
      const C yangMills = hel::VertexVVV(wm, wp, w3, g);
      EXPECT_TRUE(Close(hel::VertexWWV(wm, wp, w3, sm, 80.4, g), yangMills, 1e-12, 300. * std::abs(g))) << n;
   }
}

// On shell, with transverse legs, every coupling of the general vertex
// enters as in the published vertex function; the Standard Model point fixes
// the common normalisation, g (the W- leg is the vertex function's alpha).
TEST(Vertices, GeneralTripleGaugeVertexAgainstThePublishedVertexFunction)
{
   Kinematics kin(101);
   const double mw = 80.4;
   for (int n = 0; n < 200; ++n) {
      const ANL4DVector pq = kin.Momentum(mw, 400.), pqbar = kin.Momentum(mw, 400.);
      const std::array<double, 4> q = ToArray(pq), qbar = ToArray(pqbar);
      std::array<double, 4> P, minusP;
      for (int m = 0; m < 4; ++m) {
         P[m] = q[m] + qbar[m];
         // The neutral leg is given minus the sum, so the three momenta add up to zero in the
         // toolkit's convention while the reference formula works with +P.
         minusP[m] = -P[m];
      }
      const V4 a = Transverse(kin, q), b = Transverse(kin, qbar), v = Transverse(kin, P);
      // The legs' momenta all leave the vertex: W- q, W+ qbar, V -P.
      const hel::Vector wm = Leg(a, q), wp = Leg(b, qbar), w3 = Leg(v, minusP);
      const double g = kin.Uniform(0.3, 1);
      // The ratio at the default couplings absorbs differences in overall sign or phase between
      // the conventions. Its modulus must be g; the same number is then used for all other
      // couplings, so a wrong relative sign or a missing factor i in one of them still shows.
      const C norm = hel::VertexVVV(wm, wp, w3, g) / HPZHVertex(a, b, v, q, qbar, hel::TripleGaugeCouplings(), mw);
      EXPECT_NEAR(std::abs(norm), g, 1e-9 * g) << n;
      hel::TripleGaugeCouplings c;
      // All seven couplings are random at once, with g1 and kappa spread around 1 and the others
      // around 0, so a structure wrongly assigned to a coupling cannot hide behind a zero.
      c.g1 = kin.Uniform(0, 2);
      c.kappa = kin.Uniform(0, 2);
      c.lambda = kin.Uniform(-1, 1);
      c.g4 = kin.Uniform(-1, 1);
      c.g5 = kin.Uniform(-1, 1);
      c.kappaTilde = kin.Uniform(-1, 1);
      c.lambdaTilde = kin.Uniform(-1, 1);
      const C expected = norm * HPZHVertex(a, b, v, q, qbar, c, mw);
      // The last factor follows the growth of the lambda terms with the square of the energy over
      // mW; without it, high-energy samples would be judged by the size of the smaller terms.
      const double scale = std::abs(norm) * dirac::Norm(a) * dirac::Norm(b) * dirac::Norm(v) * 1e3 *
                           (1 + P[0] * P[0] / (mw * mw));
      EXPECT_TRUE(Close(hel::VertexWWV(wm, wp, w3, c, mw, g), expected, 1e-11, scale)) << n;
   }
}

TEST(Vertices, ScalarVertices)
{
   Kinematics kin(97);
   for (int n = 0; n < 50; ++n) {
      HELVector vc = kin.Current(kin.Momentum(91.));
      HELScalar s1(kin.Momentum(125.), 1), s2(kin.Momentum(125.), 1);
      HELScalar s3(s1, s2, 0.5, 200., 1.);
      double g = kin.Uniform(-1, 1);
      std::array<double, 4> d;
      // The vertex uses the difference of the two scalar momenta, first minus second, so
      // exchanging the scalars reverses its sign, as the second check requires.
      ANL4DVector dp = s1.GetFourMomentum() - s3.GetFourMomentum();
      for (int m = 0; m < 4; ++m) d[m] = dp(m);
      EXPECT_TRUE(Close(C(HELVertex(vc, s1, s3, g)), g * C(s3) * Mink(d, ToV4(vc)), 1e-12));
      EXPECT_TRUE(Close(C(HELVertex(vc, s3, s1, g)), -C(HELVertex(vc, s1, s3, g)), 1e-12));

      FermionPair fp = RandomPair(kin);
      C gl = kin.Cx(), gr = kin.Cx();
      C expected = C(s3) * dirac::RowCol(ToV4(fp.fout), (gl * dirac::PL() + gr * dirac::PR()) * ToV4(fp.fin));
      EXPECT_TRUE(Close(C(HELVertex(fp.fin, fp.fout, s3, gl, gr)), expected, 1e-12));
   }
   // A default vertex is zero, so it can start a sum of diagrams, and assignment must carry the
   // amplitude over.
   HELVertex zero;
   EXPECT_EQ(C(zero), C(0.));
   HELVertex a(C(1, 2));
   zero = a;
   EXPECT_EQ(C(zero), C(1, 2));
}

//_________________________________________________________________________
// Four vector bosons against the tensor form: contact term plus the
// exchanges of a boson between the pairs, with the triple gauge currents.
namespace {

struct Legs {
   HELVector A, B, C_, D;
};

// Four legs with all momenta incoming and conserved, pA + pB + pC + pD = 0.
Legs RandomLegs(Kinematics &kin)
{
   ANL4DVector pa = kin.Momentum(80.), pb = kin.Momentum(91.), pc = kin.Momentum(80.);
   // Negating the energy leaves the square of the momentum as it was, so leg C is an outgoing
   // boson written as incoming. Leg D takes whatever balances the sum and is in general off shell,
   // which the vertices have to handle.
   pc(0) = -pc(0);
   ANL4DVector pd = ANL4DVector() - (pa + pb + pc);
   return {kin.Current(pa), kin.Current(pb), kin.Current(pc), kin.Current(pd)};
}

C ExchangeTerm(const HELVector &a, const HELVector &b, const HELVector &c, const HELVector &d, double m, double gam,
               bool project)
{
   auto pa = ToArray(a.GetFourMomentum()), pb = ToArray(b.GetFourMomentum());
   auto pc = ToArray(c.GetFourMomentum()), pd = ToArray(d.GetFourMomentum());
   V4 jab = TripleGaugeCurrent(ToV4(a), pa, ToV4(b), pb);
   V4 jcd = TripleGaugeCurrent(ToV4(c), pc, ToV4(d), pd);
   std::array<double, 4> q;
   for (int k = 0; k < 4; ++k) q[k] = pa[k] + pb[k];
   double s = q[0] * q[0] - q[1] * q[1] - q[2] * q[2] - q[3] * q[3];
   C num = Mink(jab, jcd);
   // The projection for a massive exchanged boson. The massless caller passes m = 0 and must leave
   // it out, as it would divide by zero. Writing q for both currents, although the second pair
   // carries -q, reverses the sign of that term relative to using each pair's own momentum.
   if (project) num -= Mink(q, jab) * Mink(q, jcd) / (m * m);
   return -num / Denom(s, m, gam);
}

} // namespace

TEST(FourBosonVertices, WNeutralWNeutral)
{
   Kinematics kin(101);
   for (int n = 0; n < 50; ++n) {
      Legs l = RandomLegs(kin);
      const double g31 = 0.3, g32 = 0.6, mw = 80.4, gamw = 2.1;
      V4 a = ToV4(l.A), b = ToV4(l.B), c = ToV4(l.C_), d = ToV4(l.D);
      // Contact term with legs A and C as the pair of like kind: their product has weight -2 and
      // the other two pairings weight 1. It is symmetric under B and D exchanged, as are the two
      // exchange terms together, which the last check of the loop uses.
      C contact = (Mink(a, b) * Mink(c, d) + Mink(a, d) * Mink(b, c)) - 2. * Mink(a, c) * Mink(b, d);
      C expected = (contact + ExchangeTerm(l.A, l.B, l.C_, l.D, mw, gamw, true) +
                    ExchangeTerm(l.A, l.D, l.C_, l.B, mw, gamw, true)) * (g31 * g32);
      C x = HELVertex(l.A, l.B, l.C_, l.D, g31, g32, mw, gamw, kFALSE);
      EXPECT_TRUE(Close(x, expected, 1e-11, std::abs(contact) * g31 * g32)) << n;
      EXPECT_EQ(x, C(HELVertex(l.A, l.B, l.C_, l.D, g31, g32, mw, gamw, kTRUE))) << "mode is not used";
      EXPECT_TRUE(Close(x, C(HELVertex(l.A, l.D, l.C_, l.B, g31, g32, mw, gamw, kFALSE)), 1e-12)) << "neutral legs swapped";
   }
}

TEST(FourBosonVertices, FourW)
{
   Kinematics kin(103);
   for (int n = 0; n < 50; ++n) {
      Legs l = RandomLegs(kin);
      // Every fifth sample sets the photon coupling to zero and leaves the Z exchange with its
      // share of the contact term alone.
      const double gwwa = n % 5 == 0 ? 0. : 0.31, gwwz = 0.57, mz = 91.188, gamz = 2.5;
      V4 a = ToV4(l.A), b = ToV4(l.B), c = ToV4(l.C_), d = ToV4(l.D);
      C contact = (Mink(a, b) * Mink(c, d) + Mink(a, d) * Mink(b, c)) - 2. * Mink(a, c) * Mink(b, d);
      // The contact term scales with the sum of the squared couplings, while each exchange has its
      // own square: Z with width and projection, photon with neither. The toolkit's vertex has the
      // opposite overall sign, which the comparison takes into account.
      C expected = contact * (gwwa * gwwa + gwwz * gwwz) +
                   gwwz * gwwz * (ExchangeTerm(l.A, l.B, l.C_, l.D, mz, gamz, true) + ExchangeTerm(l.A, l.D, l.C_, l.B, mz, gamz, true)) +
                   gwwa * gwwa * (ExchangeTerm(l.A, l.B, l.C_, l.D, 0., 0., false) + ExchangeTerm(l.A, l.D, l.C_, l.B, 0., 0., false));
      C x = HELVertex(l.A, l.B, l.C_, l.D, gwwa, gwwz, mz, gamz);
      EXPECT_TRUE(Close(x, -expected, 1e-11, std::abs(contact) * gwwz * gwwz)) << n;
      EXPECT_TRUE(Close(x, C(HELVertex(l.A, l.D, l.C_, l.B, gwwa, gwwz, mz, gamz)), 1e-12)) << "W+ legs swapped";
   }
}

TEST(FourBosonVertices, MasslessSChannelOnly)
{
   Kinematics kin(107);
   for (int n = 0; n < 50; ++n) {
      Legs l = RandomLegs(kin);
      const double g = 0.45;
      V4 a = ToV4(l.A), b = ToV4(l.B), c = ToV4(l.C_), d = ToV4(l.D);
      // A single exchange channel comes with just part of the contact term, the antisymmetric
      // combination under A and B exchanged, matching the antisymmetry of the triple gauge current
      // for that pair.
      C contact = Mink(a, d) * Mink(b, c) - Mink(a, c) * Mink(b, d);
      C expected = (contact + ExchangeTerm(l.A, l.B, l.C_, l.D, 0., 0., false)) * (g * g);
      EXPECT_TRUE(Close(C(HELVertex(l.A, l.B, l.C_, l.D, g)), expected, 1e-11, std::abs(contact) * g * g)) << n;
   }
   // s = 0: not finite.
   HELVector a(C(1), C(0), C(0), C(0), ANL4DVector(1, 0, 0, 1)), b(C(0), C(1), C(0), C(0), ANL4DVector(1, 0, 0, 1));
   EXPECT_FALSE(std::isfinite(std::abs(C(HELVertex(a, b, a, b, 1.)))));
}

TEST(FourBosonVertices, WidthOnlyForTimelikeExchange)
{
   // With legs whose pair momenta are space-like, the width changes nothing.
   HELVector a(C(0.3, 0.1), C(1), C(0, 1), C(0.2), ANL4DVector(10, 0, 0, 40));
   HELVector b(C(0.1), C(0.5), C(0.2, 0.3), C(1), ANL4DVector(-10, 0, 30, 0));
   HELVector c(C(0.7), C(0.1, 0.4), C(1), C(0.3), ANL4DVector(5, 25, 0, 0));
   HELVector d(C(0.2), C(1), C(0.6), C(0.1, 0.1), ANL4DVector(-5, 0, -20, 0));
   ASSERT_LT((a.GetFourMomentum() + b.GetFourMomentum()).Mag2(), 0.);
   ASSERT_LT((a.GetFourMomentum() + d.GetFourMomentum()).Mag2(), 0.);
   EXPECT_EQ(C(HELVertex(a, b, c, d, 0.3, 0.6, 80.4, 0.)), C(HELVertex(a, b, c, d, 0.3, 0.6, 80.4, 5.)));
   EXPECT_EQ(C(HELVertex(a, b, c, d, 0.3, 0.6, 91.188, 0.)), C(HELVertex(a, b, c, d, 0.3, 0.6, 91.188, 2.5)));
}

// The triple gauge-boson vertex decides from the moduli of a leg's
// components whether to shift its momentum; the kernel decides from squared
// moduli where they leave no doubt. The decision must be std::abs's for
// every operand: random magnitudes over the whole range, values at the
// boundary |x0| = 0.1 max to the last bit, zeros, subnormals, inf and NaN.
TEST(TripleGaugeVertex, ShiftDecisionIsTheModulusDecisionForEveryOperand)
{
   // The reference decision: the time component must be non-zero and reach a tenth of the largest
   // space component. Computing each modulus avoids the overflow and underflow that squares run
   // into.
   auto byModulus = [](const hel::Vector &x) {
      double a0 = std::abs(x[0]);
      return a0 != 0. && a0 >= 0.1 * TMath::Max(TMath::Max(std::abs(x[1]), std::abs(x[2])), std::abs(x[3]));
   };
   const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
   // The values bracket the point where squares fail: 1e140 squares to 1e280, but 1e160 overflows,
   // and 1e-160 squares to about 1e-320, a subnormal with few digits left. 4.9e-324 is the
   // smallest positive double.
   const double specials[] = {0., -0., 1e-310, 4.9e-324, 1e-160, 1e-140, 1., 0.1, 1e140, 1e160, 1e300, inf, -inf, nan};
   std::mt19937_64 rng(41);
   std::uniform_real_distribution<double> expo(-300., 300.), sign(-1., 1.);
   std::uniform_int_distribution<int> pick(0, 3), special(0, int(std::size(specials)) - 1);
   auto value = [&]() {
      switch (pick(rng)) {
      case 0: return specials[special(rng)];
      case 1: return sign(rng) * std::pow(10., expo(rng) / 20.); // moduli near 1
      // Two of the four draws land here, so half the values cover the full range of exponents; a
      // quarter are special values and a quarter stay between 1e-15 and 1e15, where comparisons
      // are closer.
      default: return sign(rng) * std::pow(10., expo(rng));
      }
   };
   long disagreements = 0;
   for (int n = 0; n < 400000; ++n) {
      hel::Vector x{};
      for (int mu = 0; mu < 4; ++mu) x[mu] = C(value(), value());
      if (n % 4 == 0) { // on the boundary: |x0| one ulp either side of 0.1 |x3|
         double b = 0.1 * std::abs(x[3]);
         // Cycles through below, on and above the threshold: n = 0 gives -1, n = 4 gives 0 and n =
         // 8 gives 1. Clearing the other two components makes |x3| the maximum, so b is exactly
         // the value the reference compares with.
         int k = n % 3 - 1;
         x[0] = C(k < 0 ? std::nextafter(b, 0.) : (k > 0 ? std::nextafter(b, inf) : b), 0.);
         x[1] = x[2] = 0.;
      }
      // Mismatches are counted and judged once after the loop, which keeps a systematic error from
      // printing hundreds of thousands of messages.
      disagreements += hel::detail::TimeComponentDominates(x) != byModulus(x);
   }
   EXPECT_EQ(disagreements, 0);
}
