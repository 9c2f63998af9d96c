// Cross sections integrated with the library's classes against closed-form
// results: e+e- -> ZH folded with the Z line shape, on-shell ZZ, on-shell
// and off-shell W pairs, and polarisation ratios fixed by the couplings.

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <random>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen/phasespace/BeamEffects.h"
#include "gen/integration/Integrator.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZZ.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/files/TextFiles.h"
#include "gen/setup/Processes.h"
#include "support/Dirac.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;
using C = std::complex<double>;

namespace {

// Gauss-Legendre nodes and weights on [-1, 1].
struct Gauss {
   std::vector<double> x, w;
   explicit Gauss(int n) : x(n), w(n)
   {
      for (int i = 0; i < n; ++i) {
         double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), pp = 0;
         for (int it = 0; it < 100; ++it) {
            double p1 = 1, p2 = 0;
            for (int j = 1; j <= n; ++j) {
               double p3 = p2;
               p2 = p1;
               p1 = ((2 * j - 1) * z * p2 - (j - 1) * p3) / j;
            }
            pp = n * (z * p1 - p2) / (z * z - 1);
            double z1 = z;
            z = z1 - p1 / pp;
            if (std::fabs(z - z1) < 1e-15) break;
         }
         x[i] = z;
         w[i] = 2 / ((1 - z * z) * pp * pp);
      }
   }
   // Integral of f over [a, b], in `panels` equal pieces.
   template <typename F>
   double Integrate(double a, double b, F &&f, int panels = 1) const
   {
      double total = 0, h = (b - a) / panels;
      for (int k = 0; k < panels; ++k) {
         double lo = a + k * h, s = 0;
         for (size_t i = 0; i < x.size(); ++i) s += w[i] * f(0.5 * h * x[i] + lo + 0.5 * h);
         total += 0.5 * h * s;
      }
      return total;
   }
};

double Lambda(double a, double b, double c) { return a * a + b * b + c * c - 2 * (a * b + b * c + c * a); }

// The library's Z couplings of the electron and the muon, and the widths of
// its boson tables.
const double kGLe = -kGz * (-0.5 + kSin2W);
const double kGRe = -kGz * kSin2W;
double ZWidth() { return GENPDTZBoson().GetWidth(); }

// The electroweak inputs of the closed forms: the library's default
// couplings, or the G_mu scheme from G_F, mZ and mW, written here from its
// defining relations sin^2 = 1 - mW^2/mZ^2, G_F/sqrt(2) = g^2/(8 mW^2),
// e = g sin, gZ = g/cos, cos = mW/mZ.
struct Electroweak {
   double mz, mw, gamz, mh, sin2w, ge, gw, cw, gz;
   static Electroweak Default() { return {kM_z, kM_w, ZWidth(), 125., kSin2W, kGe, kGw, kCosW, kGz}; }
   static Electroweak Gmu(double gf, double mz, double mw, double gamz, double mh)
   {
      const double gw = std::sqrt(4 * std::sqrt(2.) * gf * mw * mw), sin2w = 1 - mw * mw / (mz * mz);
      return {mz, mw, gamz, mh, sin2w, gw * std::sqrt(sin2w), gw, mw / mz, gw * mz / mw};
   }
   double GL() const { return -gz * (-0.5 + sin2w); } // the electron's, in the library's sign
   double GR() const { return -gz * sin2w; }
};

// Polarisation weights of the (e-_L e+_R) and (e-_R e+_L) beams.
struct Weights {
   double lr, rl;
};
Weights BeamWeights(double pe, double pp)
{
   double we = (1 - pe) / 2, wp = (1 + pp) / 2;
   return {we * wp, (1 - we) * (1 - wp)};
}

// Integrates a process of the calculator's set-up to the given precision.
lcgen::IntegrationResult Integrate(const lcgen::Setup &setup, double precision, std::unique_ptr<lcgen::Process> *keep = nullptr)
{
   std::unique_ptr<lcgen::Process> p;
   CaptureStdout([&] { CaptureStderr([&] { p = lcgen::MakeProcess(setup); }); });
   lcgen::Integrator grids = lcgen::MakeIntegrator(*p, 2027);
   std::vector<lcgen::Integrator::ChunkIntegrand> f = {lcgen::MakeIntegrand(*p, grids)};
   lcgen::IntegrationOptions o;
   o.targetRelativeError = precision;
   o.pointsPerAdaptation = 20000;
   o.minPoints = 40000;
   o.maxPoints = 4000000;
   lcgen::IntegrationResult r = grids.Integrate(f, o);
   if (keep) *keep = std::move(p);
   return r;
}

::testing::AssertionResult Agrees(const lcgen::IntegrationResult &mc, double exact, double sigmas, double relative)
{
   double diff = std::fabs(mc.value - exact);
   if (diff <= sigmas * mc.error && diff <= relative * exact) return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "MC " << mc.value << " +- " << mc.error << " vs " << exact << " ("
                                        << diff / mc.error << " sigma, " << 100 * diff / exact << "%)";
}

//_________________________________________________________________________
// e+e- -> Z H -> mu+ mu- H: the Born cross section of a Z of mass m,
// sigma_LR(m) = gLe^2 gZZH^2 p (2 + 2 p^2/(3 m^2)) / (8 pi sqrt(s) |D(s)|^2),
// folded with m Gamma_mumu(m) / (pi |D(m^2)|^2), Gamma_mumu(m) = m (gL^2 + gR^2)/(24 pi).
// The Born cross section of e+e- -> Z H for a Z of mass m, per unit of the
// electron's squared Z coupling.
double ZHPerCoupling(double sqrts, double m, const Electroweak &in)
{
   const double s = sqrts * sqrts, mz = in.mz, gzzh = in.gz * in.mz;
   const double ds2 = std::pow(s - mz * mz, 2) + std::pow(mz * in.gamz, 2);
   const double p = std::sqrt(Lambda(s, m * m, in.mh * in.mh)) / (2 * sqrts);
   return gzzh * gzzh * p * (2 + 2 * p * p / (3 * m * m)) / (8 * M_PI * sqrts * ds2);
}

double ZHClosedForm(double sqrts, double pe, double pp, const Electroweak &in = Electroweak::Default())
{
   const double mz = in.mz, gamz = in.gamz, mh = in.mh;
   const double gle = in.GL(), gre = in.GR();
   const double gll = gle * gle + gre * gre; // the muon's couplings are the electron's
   auto sigmaLR = [&](double m) { return ZHPerCoupling(sqrts, m, in); };
   // q^2 = mZ^2 + mZ Gamma tan(theta) flattens the line shape.
   const double mmin = 2 * 0.10566, mmax = sqrts - mh;
   if (!(mmax > mmin)) return 0.; // below threshold
   const double t0 = std::atan((mmin * mmin - mz * mz) / (mz * gamz)), t1 = std::atan((mmax * mmax - mz * mz) / (mz * gamz));
   static const Gauss g(400);
   double fold = g.Integrate(t0, t1, [&](double t) {
      double m = std::sqrt(mz * mz + mz * gamz * std::tan(t));
      double gmumu = m * gll / (24 * M_PI);
      return sigmaLR(m) * m * gmumu / (M_PI * mz * gamz);
   });
   Weights w = BeamWeights(pe, pp);
   return (w.lr * gle * gle + w.rl * gre * gre) * fold * kGeV2fb;
}

// e+e- -> Z Z on shell, for one electron helicity with Z coupling g:
// sigma = (1/2) (1/(2s)) p/(16 pi^2 sqrt(s)) 2 pi 4 g^4 Int dcos [t/u + u/t
// + 4 m^2 s/(t u) - m^4 (1/t^2 + 1/u^2)], the integral in closed form.
double ZZClosedForm(double sqrts, double g, double mz = kM_z)
{
   const double s = sqrts * sqrts, m = mz * mz;
   const double p = std::sqrt(s / 4 - m), A = s / 2, a = A - m, X = sqrts * p;
   const double L = std::log((a + X) / (a - X));
   const double integral = (-4 * X + 4 * a * L + 4 * m * s * L / a - 4 * m * m * X / (a * a - X * X)) / X;
   return 0.5 / (2 * s) * p / (16 * M_PI * M_PI * sqrts) * 2 * M_PI * 4 * std::pow(g, 4) * integral * kGeV2fb;
}

//_________________________________________________________________________
// e+e- -> W- W+ for W bosons of masses m1, m2, from the textbook Feynman
// rules with explicit gamma matrices: t-channel neutrino exchange and
// s-channel photon and Z into the triple gauge vertex. The vertex is the
// anomalous vertex function of Hagiwara, Peccei, Zeppenfeld and Hikasa,
// Nucl. Phys. B282 (1987) 253, eqs. (2.4) and (2.7), which for the Standard
// Model couplings and transverse W polarisations is the Yang-Mills vertex.
// The cross section sums over the W polarisations with -g + p p/m^2 (which,
// for massless decay products, is what integrating over the W decay angles
// gives).
class OnShellWW {
public:
   typedef std::array<double, 4> P4;
   OnShellWW(double sqrts, int beamHel, const Electroweak &ew = Electroweak::Default(),
             const hel::TripleGaugeCouplings &photon = {}, const hel::TripleGaugeCouplings &z = {})
      : fSqrts(sqrts), fHel(beamHel), fEw(ew), fPhoton(photon), fZ(z)
   {
   }

   // The W- (p1) and W+ (p2) of masses m1, m2, the W- at cos(theta) = c and
   // azimuth 0 to the e- beam along +z.
   void Momenta(double c, double m1, double m2, P4 &p1, P4 &p2) const
   {
      const double s = fSqrts * fSqrts, p = Momentum(m1, m2);
      const double e1 = (s + m1 * m1 - m2 * m2) / (2 * fSqrts), sn = std::sqrt(1 - c * c);
      p1 = {e1, p * sn, 0, p * c};
      p2 = {fSqrts - e1, -p * sn, 0, -p * c};
   }

   // The amplitude with open W indices, T^{mu nu} (W- mu, W+ nu).
   void Tensor(const P4 &p1, const P4 &p2, C T[4][4]) const
   {
      using namespace dirac;
      const double s = fSqrts * fSqrts, e = fSqrts / 2;
      const P4 k1{e, 0, 0, e}, k2{e, 0, 0, -e};
      // Massless beams: e-_L e+_R or e-_R e+_L.
      const double r = std::sqrt(2 * e);
      V4 u = fHel < 0 ? V4{0., r, 0., 0.} : V4{0., 0., r, 0.};
      V4 vbar = fHel < 0 ? V4{0., 0., r, 0.} : V4{0., r, 0., 0.};
      const double g = fEw.gw, ee = fEw.ge, cw = fEw.cw, mz = fEw.mz, gamz = fEw.gamz;
      // Standard vertices -i gamma (gZ (T3 - Q s^2) PL - gZ Q s^2 PR); the
      // library writes the same couplings with the opposite sign.
      const double cl = -fEw.GL(), cr = -fEw.GR();
      P4 q, kt;
      for (int i = 0; i < 4; ++i) {
         q[i] = k1[i] + k2[i];
         kt[i] = k1[i] - p1[i];
      }
      const double t = kt[0] * kt[0] - kt[1] * kt[1] - kt[2] * kt[2] - kt[3] * kt[3];
      V4 jg{}, jz{};
      for (int rr = 0; rr < 4; ++rr) {
         jg[rr] = RowCol(vbar * Gamma(rr), u);
         jz[rr] = RowCol(vbar * Gamma(rr), (C(cl) * PL() + C(cr) * PR()) * u);
      }
      const C dz(s - mz * mz, mz * gamz);
      const M4 pl = PL(), kts = Slash(kt);
      for (int mu = 0; mu < 4; ++mu)
         for (int nu = 0; nu < 4; ++nu) {
            // t channel: -i g^2/2 vbar gamma^nu (k1 - p1)/t gamma^mu PL u
            C tt = C(0, -g * g / 2) * RowCol(vbar * Gamma(nu) * kts * Gamma(mu) * pl, u) / t;
            // s channel: V(q) -> W-(p1) W+(p2), the V index sigma.
            C sg = 0., sz = 0.;
            for (int sg_ = 0; sg_ < 4; ++sg_) {
               sg += jg[sg_] * Metric(sg_) * Vertex(mu, nu, sg_, p1, p2, fPhoton);
               sz += jz[sg_] * Metric(sg_) * Vertex(mu, nu, sg_, p1, p2, fZ);
            }
            // q . J_Z vanishes for massless beams: only g_rho_sigma survives.
            T[mu][nu] = tt + kSign * (C(0, -ee * ee) * sg / s + C(0, g * cw) * sz / dz);
         }
   }

   // dsigma/dcos(theta) of the W- in GeV^-2, for W masses m1, m2.
   double DSigmaDCos(double c, double m1, double m2) const
   {
      P4 p1, p2;
      Momenta(c, m1, m2, p1, p2);
      C T[4][4];
      Tensor(p1, p2, T);
      double sum = 0;
      for (int mu = 0; mu < 4; ++mu)
         for (int nu = 0; nu < 4; ++nu)
            for (int mp = 0; mp < 4; ++mp)
               for (int np = 0; np < 4; ++np) {
                  double a = Pol(mu, mp, p1, m1), b = Pol(nu, np, p2, m2);
                  if (a != 0 && b != 0) sum += (T[mu][nu] * std::conj(T[mp][np])).real() * a * b;
               }
      const double s = fSqrts * fSqrts;
      return sum / (2 * s) * Momentum(m1, m2) / (16 * M_PI * M_PI * fSqrts) * 2 * M_PI;
   }

   // The amplitude of on-shell W bosons of helicities l1 (W-) and l2 (W+),
   // the W- at cos(theta) = c: T contracted with the conjugate helicity
   // vectors eps_l(p) = (-l e_theta - i e_phi)/sqrt(2), eps_0 = (|p|, E p/|p|)/m.
   C HelicityAmplitude(double c, int l1, int l2) const
   {
      const double m = fEw.mw;
      P4 p1, p2;
      Momenta(c, m, m, p1, p2);
      C T[4][4];
      Tensor(p1, p2, T);
      const dirac::V4 e1 = Helicity(p1, m, l1), e2 = Helicity(p2, m, l2);
      C a = 0.;
      for (int mu = 0; mu < 4; ++mu)
         for (int nu = 0; nu < 4; ++nu)
            a += T[mu][nu] * dirac::Metric(mu) * std::conj(e1[mu]) * dirac::Metric(nu) * std::conj(e2[nu]);
      return a;
   }

   // The t-channel neutrino makes a forward peak of width eps = -t(c=1)/(2 E p)
   // in 1 - cos(theta): integrated in u = ln(1 - cos + eps).
   double Sigma(double m1, double m2, const Gauss &g) const
   {
      const double e = fSqrts / 2, s = fSqrts * fSqrts, p = Momentum(m1, m2);
      const double e1 = (s + m1 * m1 - m2 * m2) / (2 * fSqrts);
      const double eps = -(m1 * m1 - 2 * e * (e1 - p)) / (2 * e * p);
      return g.Integrate(std::log(eps), std::log(2 + eps), [&](double u) {
         double c = 1 + eps - std::exp(u);
         return DSigmaDCos(c, m1, m2) * std::exp(u);
      }, 4);
   }

   // The sign of the s-channel relative to the t-channel, fixed once by the
   // cancellation of the longitudinal growth (see the test below).
   static constexpr double kSign = +1.;

private:
   double Momentum(double m1, double m2) const
   {
      return std::sqrt(Lambda(fSqrts * fSqrts, m1 * m1, m2 * m2)) / (2 * fSqrts);
   }
   // Gamma^{alpha beta mu}(q, qbar, P) of V(P) -> W-(q) W+(qbar), alpha = a
   // the W- index, beta = b the W+ index, mu = v the V index, all upper:
   //   f1 (q - qbar)^mu g^ab - f2/mW^2 (q - qbar)^mu P^a P^b
   //   + f3 (P^a g^mb - P^b g^ma) + i f4 (P^a g^mb + P^b g^ma)
   //   + i f5 eps^mabr (q - qbar)_r - f6 eps^mabr P_r
   //   - f7/mW^2 (q - qbar)^mu eps^abrs P_r (q - qbar)_s,
   // f1 = g1 + s lambda/(2 mW^2), f2 = lambda, f3 = g1 + kappa + lambda,
   // f4 = g4, f5 = g5, f6 = kappaTilde - lambdaTilde, f7 = -lambdaTilde/2,
   // with eps_0123 = +1, so eps^0123 = -1.
   C Vertex(int a, int b, int v, const P4 &q, const P4 &qbar, const hel::TripleGaugeCouplings &c) const
   {
      using dirac::Metric;
      P4 P, D;
      for (int m = 0; m < 4; ++m) {
         P[m] = q[m] + qbar[m];
         D[m] = q[m] - qbar[m];
      }
      auto g = [](int i, int j) { return i == j ? Metric(i) : 0.; };
      auto epsUp = [](int i, int j, int k, int l) { return -double(dirac::Epsilon(i, j, k, l)); };
      const double mw2 = fEw.mw * fEw.mw, s = P[0] * P[0] - P[1] * P[1] - P[2] * P[2] - P[3] * P[3];
      const double f1 = c.g1 + s * c.lambda / (2 * mw2), f2 = c.lambda, f3 = c.g1 + c.kappa + c.lambda, f4 = c.g4,
                   f5 = c.g5, f6 = c.kappaTilde - c.lambdaTilde, f7 = -c.lambdaTilde / 2;
      C epsD = 0., epsP = 0., epsPD = 0.;
      for (int r = 0; r < 4; ++r) {
         epsD += epsUp(v, a, b, r) * Metric(r) * D[r];
         epsP += epsUp(v, a, b, r) * Metric(r) * P[r];
         for (int t = 0; t < 4; ++t) epsPD += epsUp(a, b, r, t) * Metric(r) * P[r] * Metric(t) * D[t];
      }
      const C i(0., 1.);
      return f1 * D[v] * g(a, b) - f2 / mw2 * D[v] * P[a] * P[b] + f3 * (P[a] * g(v, b) - P[b] * g(v, a)) +
             i * f4 * (P[a] * g(v, b) + P[b] * g(v, a)) + i * f5 * epsD - f6 * epsP - f7 / mw2 * D[v] * epsPD;
   }
   static dirac::V4 Helicity(const P4 &p, double m, int l)
   {
      const double pp = std::sqrt(p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
      const double ct = p[3] / pp, st = std::sqrt(p[1] * p[1] + p[2] * p[2]) / pp;
      const double phi = std::atan2(p[2], p[1]);
      if (l == 0) return {pp / m, p[0] / m * p[1] / pp, p[0] / m * p[2] / pp, p[0] / m * p[3] / pp};
      const std::array<double, 3> eth{ct * std::cos(phi), ct * std::sin(phi), -st}, eph{-std::sin(phi), std::cos(phi), 0};
      dirac::V4 e{0.};
      for (int k = 0; k < 3; ++k) e[k + 1] = (-double(l) * eth[k] - C(0, 1) * eph[k]) / std::sqrt(2.);
      return e;
   }
   static double Pol(int mu, int nu, const P4 &p, double m)
   {
      double gl = mu == nu ? dirac::Metric(mu) : 0.;
      return -gl + dirac::Metric(mu) * p[mu] * dirac::Metric(nu) * p[nu] / (m * m);
   }
   double fSqrts;
   int fHel;
   Electroweak fEw;
   hel::TripleGaugeCouplings fPhoton, fZ;
};

} // namespace

//_________________________________________________________________________
TEST(PhysicsZH, BornCrossSectionFoldedWithTheZLineShape)
{
   struct Case { double sqrts, pe, pp; };
   for (Case c : {Case{250, -0.8, 0.3}, Case{250, 0.8, -0.3}, Case{500, -0.8, 0.3}, Case{500, 0.8, -0.3}}) {
      lcgen::Setup s;
      s.process = "ZH";
      s.sqrts = c.sqrts;
      s.polE = c.pe;
      s.polP = c.pp;
      lcgen::IntegrationResult r = Integrate(s, 0.003);
      double exact = ZHClosedForm(c.sqrts, c.pe, c.pp);
      EXPECT_TRUE(Agrees(r, exact, 4., 0.01)) << c.sqrts << " GeV, P = (" << c.pe << ", " << c.pp << ")";
      std::printf("ZH -> mu mu H at %g GeV, P = (%+.1f, %+.1f): MC %.5g +- %.2g fb, closed form %.5g fb\n", c.sqrts, c.pe,
                  c.pp, r.value, r.error, exact);
   }
}

// The same with the shipped PDG set (the G_mu scheme, measured masses and
// widths): every coupling, mass and width follows the set.
TEST(PhysicsZH, GmuSchemeAgainstTheClosedFormOfItsInputs)
{
   std::string error;
   GENSMParameters pdg;
   ASSERT_TRUE(lcgen::ReadParameters("pdg", pdg, error)) << error;
   const Electroweak in = Electroweak::Gmu(1.1663788e-5, 91.1880, 80.3692, 2.4955, 125.20);
   struct Case { double sqrts, pe, pp; };
   for (Case c : {Case{250, -0.8, 0.3}, Case{250, 0.8, -0.3}, Case{500, 0., 0.}}) {
      lcgen::Setup s;
      s.process = "ZH";
      s.sqrts = c.sqrts;
      s.polE = c.pe;
      s.polP = c.pp;
      s.parameters = pdg;
      lcgen::IntegrationResult r = Integrate(s, 0.003);
      double exact = ZHClosedForm(c.sqrts, c.pe, c.pp, in);
      EXPECT_TRUE(Agrees(r, exact, 4., 0.01)) << c.sqrts << " GeV, P = (" << c.pe << ", " << c.pp << ")";
      std::printf("ZH -> mu mu H, PDG set, at %g GeV, P = (%+.1f, %+.1f): MC %.5g +- %.2g fb, closed form %.5g fb\n",
                  c.sqrts, c.pe, c.pp, r.value, r.error, exact);
   }
}

// On-shell bosons (channel 0) with the G_mu inputs of a published
// tree-level comparison of Higgs-factory generators (G_F = 1.16637e-5,
// mZ = 91.1876, mW = 80.419, mH = 125, mt = 173, Gamma_Z = 2.4952 GeV),
// unpolarised: e+e- -> ZH, ZZ and W+W- against their closed forms with the
// same inputs (ZZ and WW as above, ZH the Born cross section at m = mZ).
TEST(PhysicsOnShell, GmuInputsAgainstTheClosedForms)
{
   const std::string file = testing::TempDir() + "comparison_inputs.txt";
   std::ofstream(file) << "scheme = gmu\ngf = 1.16637e-5\nmz = 91.1876\nmw = 80.419\nmh = 125\nmt = 173\n"
                          "wz = 2.4952\n";
   std::string error;
   GENSMParameters set;
   ASSERT_TRUE(lcgen::ReadParameters(file, set, error)) << error;
   const Electroweak in = Electroweak::Gmu(1.16637e-5, 91.1876, 80.419, 2.4952, 125.);
   const Gauss g(64);
   struct Case {
      const char *process;
      std::vector<int> channels;
      std::function<double(double)> exact; // unpolarised, of sqrt(s), in fb
   } cases[] = {
      {"ZH", {0}, [&](double e) { return (in.GL() * in.GL() + in.GR() * in.GR()) * ZHPerCoupling(e, in.mz, in) / 4 * kGeV2fb; }},
      {"ZZ", {0, 0}, [&](double e) { return (ZZClosedForm(e, in.GL(), in.mz) + ZZClosedForm(e, in.GR(), in.mz)) / 4; }},
      {"WW", {0, 0}, [&](double e) {
          return (OnShellWW(e, -1, in).Sigma(in.mw, in.mw, g) + OnShellWW(e, +1, in).Sigma(in.mw, in.mw, g)) / 4 * kGeV2fb;
       }}};
   for (const Case &c : cases)
      for (double sqrts : {250., 500.}) {
         lcgen::Setup s;
         s.process = c.process;
         s.sqrts = sqrts;
         s.polE = s.polP = 0.;
         s.channels = c.channels;
         s.parameters = set;
         lcgen::IntegrationResult r = Integrate(s, 0.001);
         const double exact = c.exact(sqrts);
         EXPECT_TRUE(Agrees(r, exact, 4., 0.003)) << c.process << " at " << sqrts << " GeV";
         std::printf("%s on shell, G_mu comparison inputs, %g GeV, unpolarised: MC %.6g +- %.2g fb, closed form %.6g fb\n",
                     c.process, sqrts, r.value, r.error, exact);
      }
}

// The undecayed bosons against the decaying ones in the narrow-width limit:
// with the Z and W widths set to 1/200 of their tree-level values, the
// Breit-Wigner of a decaying boson tends to pi/(M Gamma) delta(q^2 - M^2),
// so that sigma(decaying) Gamma / Gamma_partial (each boson's given width
// over its channel's partial width) tends to sigma(undecayed), up to terms
// of order Gamma/M, here 1.4e-4. (Lepton channels: the helicity sums of
// the processes take the fermion and antifermion of a decay with opposite
// helicities only, so that a massive pair misses its equal-helicity terms,
// of order m^2/M^2: 0.5 % for b bbar, which the partial width includes.)
TEST(PhysicsOnShell, NarrowWidthLimitOfTheDecayingBosons)
{
   GENSMParameters narrow;
   ASSERT_TRUE(narrow.SetWidthZ(GENPDTZBoson().GetWidth() / 200.));
   ASSERT_TRUE(narrow.SetWidthW(GENPDTWBoson().GetWidth() / 200.));
   GENPDTZBoson z(narrow);
   GENPDTWBoson w(narrow);
   auto branching = [&](char boson, int mode) {
      GENPDTEntry &e = boson == 'Z' ? static_cast<GENPDTEntry &>(z) : w;
      return e.GetMode(mode)->GetGamma() / e.GetWidth();
   };
   const struct {
      const char *process;
      double sqrts;
      std::vector<int> decaying, undecayed;
      const char *bosons;
   } cases[] = {{"ZH", 250., {5}, {0}, "Z"},
                {"ZHH", 500., {5}, {0}, "Z"},
                {"ZZ", 250., {4, 5}, {4, 0}, "ZZ"},
                {"ZZH", 500., {5, 5}, {0, 0}, "ZZ"},
                {"ZZZ", 500., {4, 5, 5}, {4, 0, 0}, "ZZZ"},
                {"WW", 250., {2, 1}, {0, 0}, "WW"}};
   for (const auto &c : cases) {
      lcgen::Setup s;
      s.process = c.process;
      s.sqrts = c.sqrts;
      s.parameters = narrow;
      s.channels = c.decaying;
      const lcgen::IntegrationResult decaying = Integrate(s, 0.002);
      s.channels = c.undecayed;
      const lcgen::IntegrationResult undecayed = Integrate(s, 0.001);
      double br = 1.;
      for (size_t b = 0; b < c.decaying.size(); ++b)
         if (c.undecayed[b] == 0) br *= branching(c.bosons[b], c.decaying[b]);
      lcgen::IntegrationResult scaled = decaying;
      scaled.value /= br;
      scaled.error /= br;
      EXPECT_TRUE(Agrees(scaled, undecayed.value, 4. * std::hypot(1., undecayed.error / scaled.error), 0.005))
         << c.process;
      std::printf("%s at %g GeV, widths / 200: decaying / BR %.6g +- %.2g fb, undecayed %.6g +- %.2g fb\n",
                  c.process, c.sqrts, scaled.value, scaled.error, undecayed.value, undecayed.error);
   }
}

//_________________________________________________________________________
// Initial-state radiation. The electron structure function of the leading
// logarithms with soft-photon exponentiation, written out here from its
// textbook form, D(x) = (b/2)(1 - x)^(b/2 - 1)(1 + 3b/8) - (b/4)(1 + x),
// b = (2 alpha/pi)(ln(s/me^2) - 1), alpha = 1/137.035999.
struct TextbookISR {
   double b;
   explicit TextbookISR(double s) : b(2. / 137.035999 / M_PI * (std::log(s / (kM_e * kM_e)) - 1.)) {}
   // D(x) with 1 - x given, to keep the singular factor exact.
   double D(double oneMinusX) const
   {
      return (b / 2.) * std::pow(oneMinusX, b / 2. - 1.) * (1. + 3. * b / 8.) - (b / 4.) * (2. - oneMinusX);
   }
   // The integral of f(1 - x) D(x) dx over (0, 1) by Gauss quadrature in
   // t = (1 - x)^(b/2), where dx = (2/b) t^(2/b - 1) dt flattens the peak.
   template <typename F> double Fold(const Gauss &g, F &&f) const
   {
      return g.Integrate(0., 1., [&](double t) {
         const double omx = std::pow(t, 2. / b);
         return f(omx) * D(omx) * (2. / b) * std::pow(t, 2. / b - 1.);
      });
   }
};

// sigma(ZH -> mu mu H) with ISR of both beams: the closed-form Born cross
// section at sqrt(x1 x2 s) folded with D(x1) D(x2) by quadrature.
double ZHWithISR(double sqrts, double pe, double pp)
{
   const TextbookISR isr(sqrts * sqrts);
   const Gauss g(160);
   return isr.Fold(g, [&](double omx1) {
      return isr.Fold(g, [&](double omx2) { return ZHClosedForm(sqrts * std::sqrt((1 - omx1) * (1 - omx2)), pe, pp); });
   });
}

TEST(PhysicsISR, StructureFunctionIntegratesToOne)
{
   for (double sqrts : {91.19, 250., 500., 3000.}) {
      const TextbookISR isr(sqrts * sqrts);
      EXPECT_NEAR(isr.Fold(Gauss(200), [](double) { return 1.; }), 1., 1e-12) << sqrts;
      // The program's own sampling: the weight of x = 1 - u^(2/b) is D dx/du.
      lcgen::StructureFunction d(sqrts * sqrts);
      EXPECT_NEAR(d.Beta(), isr.b, 1e-15);
      double x = 0.;
      for (double u : {1e-6, 0.1, 0.5, 0.9, 0.999}) {
         const double w = d.Sample(u, x);
         const double omx = std::pow(u, 2. / isr.b);
         EXPECT_NEAR(x, 1. - omx, 1e-15);
         EXPECT_NEAR(w, isr.D(omx) * (2. / isr.b) * std::pow(u, 2. / isr.b - 1.), 1e-12 * std::fabs(w)) << u;
      }
      EXPECT_NEAR(Gauss(200).Integrate(0., 1., [&](double u) { return d.Sample(u, x); }), 1., 1e-12);
   }
}

// ISR lowers sigma(ZH) at 250 GeV and raises it at 500 GeV (the peak of the
// Born cross section lies in between); the program's Monte Carlo agrees
// with the quadrature within 0.3 % plus its statistics.
TEST(PhysicsISR, ZHAgreesWithTheBornCrossSectionFoldedWithTheStructureFunctions)
{
   for (double sqrts : {250., 500.}) {
      lcgen::Setup s;
      s.process = "ZH";
      s.sqrts = sqrts;
      s.beams.isr = true;
      const lcgen::IntegrationResult r = Integrate(s, 0.001);
      const double exact = ZHWithISR(sqrts, -0.8, 0.3), born = ZHClosedForm(sqrts, -0.8, 0.3);
      EXPECT_LE(std::fabs(r.value - exact), 0.003 * exact + 3. * r.error) << r.value << " +- " << r.error << " vs " << exact;
      EXPECT_TRUE(sqrts < 300. ? exact < 0.92 * born : exact > 1.08 * born) << exact / born;
      std::printf("ZH -> mu mu H at %g GeV with ISR: MC %.5g +- %.2g fb, quadrature %.5g fb (Born %.5g fb, %+.1f %%)\n",
                  sqrts, r.value, r.error, exact, born, 100. * (exact / born - 1.));
   }
}

// The luminosity spectrum of one beam in the form of the CIRCE1 fits,
// a0 delta(1 - x) + (1 - a0) x^a1 (1 - x)^a2 / B(a1 + 1, a2 + 1), folded with
// f(1 - x) by quadrature in t = (1 - x)^(a2 + 1), which takes up the
// integrable singularity at x -> 1: (1 - x)^a2 dx = dt / (a2 + 1).
struct CirceSpectrum {
   double a0, a1, a2;
   template <typename F> double Fold(const Gauss &g, F &&f) const
   {
      const double k = 1. / (a2 + 1.);
      const double continuum = g.Integrate(0., 1., [&](double t) {
         const double omx = std::pow(t, k);
         return std::pow(1. - omx, a1) * f(omx);
      });
      return a0 * f(0.) + (1. - a0) * continuum * k / std::beta(a1 + 1., a2 + 1.);
   }
};

// sigma(ZH -> mu mu H) with beamstrahlung alone: the ILC spectra of the
// CIRCE1 fits ("ILC 2013", revision 2014-03-05), written here from their
// publication, folded with the closed-form Born cross section at
// sqrt(x1 x2 s). The shipped table must give the same by Monte Carlo.
TEST(PhysicsBeamstrahlung, ZHAgreesWithTheBornCrossSectionFoldedWithTheSpectra)
{
   const struct {
      const char *name;
      double sqrts;
      CirceSpectrum spectrum;
   } cases[] = {{"ILC250", 250., {0.59996, 26.647, -0.64331}}, {"ILC500", 500., {0.46755, 8.3463, -0.62311}}};
   for (const auto &c : cases) {
      lcgen::Setup s;
      s.process = "ZH";
      s.sqrts = c.sqrts;
      std::string error;
      lcgen::BeamstrahlungSpectrum spectrum;
      ASSERT_TRUE(lcgen::FindBeamstrahlung(c.name, spectrum, error)) << error;
      s.beams.SetBeamstrahlung(spectrum);
      const lcgen::IntegrationResult r = Integrate(s, 0.001);
      const Gauss g(120);
      const double exact = c.spectrum.Fold(g, [&](double omx1) {
         return c.spectrum.Fold(g, [&](double omx2) {
            return ZHClosedForm(c.sqrts * std::sqrt((1 - omx1) * (1 - omx2)), -0.8, 0.3);
         });
      });
      const double born = ZHClosedForm(c.sqrts, -0.8, 0.3);
      EXPECT_LE(std::fabs(r.value - exact), 0.003 * exact + 3. * r.error) << r.value << " +- " << r.error << " vs " << exact;
      std::printf("ZH -> mu mu H at %g GeV with beamstrahlung %s: MC %.5g +- %.2g fb, quadrature %.5g fb "
                  "(Born %.5g fb, %+.1f %%)\n",
                  c.sqrts, c.name, r.value, r.error, exact, born, 100. * (exact / born - 1.));
   }
}

// A beamstrahlung spectrum that is all peak (a0 = 1) leaves every point's
// weight as it was, to the bit.
TEST(PhysicsISR, SpectrumOfOnlyThePeakIsTheBornResult)
{
   lcgen::Setup born, peak;
   born.process = peak.process = "ZH";
   peak.beams.SetBeamstrahlung({"peak", 1., 0., 0.});
   std::unique_ptr<lcgen::Process> a, b;
   CaptureStdout([&] { CaptureStderr([&] { a = lcgen::MakeProcess(born); b = lcgen::MakeProcess(peak); }); });
   ASSERT_EQ(b->Dimension(), a->Dimension() + 4);
   std::mt19937_64 rng(8);
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<double> x(b->Dimension());
   TLorentzVector p[6];
   for (int n = 0; n < 1000; ++n) {
      for (double &v : x) v = u(rng);
      const double wa = a->Weight(x.data(), p), wb = b->Weight(x.data(), p);
      EXPECT_EQ(std::memcmp(&wa, &wb, sizeof wa), 0) << n;
   }
}

// The example beam-beam file, drawn from the ILC250 fit by
// scripts/make_beam_events.py, gives sigma(e+e- -> mu mu) at 250 GeV of the
// fit itself, within the errors of both and the file's own statistics (the
// spread of 1/(x1 x2), to which sigma is near proportional, over its
// collisions); both lie many errors above the Born sigma, so that the
// comparison tells.
TEST(PhysicsBeamstrahlung, TheExampleBeamEventFileGivesTheSigmaOfItsFit)
{
   const std::string path = lcgen::ShippedFile("beam-events-ILC250.txt");
   ASSERT_FALSE(path.empty());
   auto file = std::make_shared<lcgen::BeamEventFile>();
   std::string error;
   ASSERT_TRUE(lcgen::ReadBeamEvents(path, 250., *file, error)) << error;
   double sum = 0., sum2 = 0.;
   for (const auto &e : file->energies) {
      const double r = 125. * 125. / (e[0] * e[1]);
      sum += r;
      sum2 += r * r;
   }
   const double n = double(file->energies.size()), mean = sum / n;
   const double fileError = std::sqrt((sum2 / n - mean * mean) / n) / mean;
   lcgen::Setup s;
   s.process = "FF";
   s.sqrts = 250.;
   s.channels = {5};
   const lcgen::IntegrationResult born = Integrate(s, 0.001);
   lcgen::Setup fit = s, events = s;
   lcgen::BeamstrahlungSpectrum ilc250;
   ASSERT_TRUE(lcgen::FindBeamstrahlung("ILC250", ilc250, error)) << error;
   fit.beams.SetBeamstrahlung(ilc250);
   events.beams.beamEvents = file;
   const lcgen::IntegrationResult a = Integrate(fit, 0.001), b = Integrate(events, 0.001);
   const double allowed = 3. * std::hypot(a.error, b.error, fileError * a.value);
   EXPECT_LE(std::fabs(a.value - b.value), allowed)
      << a.value << " +- " << a.error << " vs " << b.value << " +- " << b.error;
   EXPECT_GT(a.value - born.value, 5. * std::hypot(a.error, born.error)) << a.value << " vs Born " << born.value;
   std::printf("mu mu at 250 GeV: Born %.5g +- %.2g fb, ILC250 fit %.5g +- %.2g fb, its file of %zu collisions "
               "%.5g +- %.2g fb (file statistics %.2g %%)\n",
               born.value, born.error, a.value, a.error, file->energies.size(), b.value, b.error, 100. * fileError);
}

TEST(PhysicsZZ, OnShellCrossSectionOverTheAngles)
{
   for (double sqrts : {250., 500., 1000.}) {
      for (double pe : {-1., 1.}) {
         auto zz = Quiet<lcme::LCMEZZ>([=] { return new lcme::LCMEZZ("zz", "ZZ", pe, -pe, 2); });
         lcgen::DecayTree tree;
         tree.SetRoot(tree.AddContinuum("ZZ", tree.AddFinal(0, kM_z), tree.AddFinal(1, kM_z)));
         std::vector<TLorentzVector> mom(2);
         std::vector<lcgen::Integrator::Integrand> f = {[&](const double *x, double) {
            double w = tree.Generate(sqrts, x, mom.data());
            if (w == 0.) return 0.;
            zz->SetMomentumFinalNoDecay2(mom.data());
            return w * zz->GetMatrixElement2();
         }};
         lcgen::IntegrationOptions o;
         o.targetRelativeError = 0.002;
         o.pointsPerAdaptation = 10000;
         o.minPoints = 20000;
         lcgen::IntegrationResult r = lcgen::Integrator(tree.Dimension(), 7).Integrate(f, o);
         double exact = ZZClosedForm(sqrts, pe < 0 ? kGLe : kGRe);
         EXPECT_TRUE(Agrees(r, exact, 4., 0.005)) << sqrts << " " << pe;
         std::printf("ZZ on shell at %g GeV, P(e-) = %+.0f: MC %.5g +- %.2g fb, closed form %.5g fb\n", sqrts, pe, r.value,
                     r.error, exact);
      }
   }
}

// The independent on-shell amplitude must show the gauge cancellation: with
// the sign of the s channel fixed, sigma falls at high energy; with the
// other sign it would grow like s.
TEST(PhysicsWW, IndependentAmplitudeHasTheGaugeCancellation)
{
   Gauss g(64);
   double s500 = OnShellWW(500., -1).Sigma(kM_w, kM_w, g), s5000 = OnShellWW(5000., -1).Sigma(kM_w, kM_w, g);
   EXPECT_LT(s5000, s500 / 10) << "sigma(5 TeV) must be far below sigma(500 GeV)";
   EXPECT_GT(s500 * kGeV2fb, 1000.) << "pb-level W pair production";
}

// On-shell W bosons with anomalous W-W-photon and W-W-Z couplings: every
// helicity amplitude of the library, for each beam helicity and W helicity
// pair, has the modulus of the textbook amplitude through the published
// vertex function, point by point. Each coupling alone at the photon and at
// the Z, then all of them together; the Standard Model first, which fixes
// nothing: the normalisation is absolute. (For e-_R near the forward
// direction the photon and Z parts of the longitudinal amplitude cancel to
// a part in 10^5, and sin(theta_W) is formed differently on the two sides:
// hence 10^-7 of the largest term.)
TEST(PhysicsWW, AnomalousCouplingsAgainstThePublishedVertexFunction)
{
   typedef hel::TripleGaugeCouplings TGC;
   const double sqrts = 500.;
   std::vector<std::pair<TGC, TGC>> cases = {{TGC(), TGC()}};
   double TGC::*members[] = {&TGC::g1, &TGC::kappa, &TGC::lambda, &TGC::g4, &TGC::g5, &TGC::kappaTilde, &TGC::lambdaTilde};
   for (double TGC::*m : members) {
      TGC photon, z;
      photon.*m += 0.3;
      cases.push_back({photon, TGC()});
      z.*m -= 0.2;
      cases.push_back({TGC(), z});
   }
   std::mt19937_64 rng(31);
   std::uniform_real_distribution<double> u(-0.5, 0.5);
   TGC photon, z;
   for (double TGC::*m : members) {
      photon.*m += u(rng);
      z.*m += u(rng);
   }
   cases.push_back({photon, z});

   auto ww = Quiet<lcme::LCMEWW>([] { return new lcme::LCMEWW("ww", "WW", 0., 0., 1); });
   ww->SetNoDecay(kTRUE);
   ww->SetMEType(2);
   for (size_t k = 0; k < cases.size(); ++k) {
      ww->SetTripleGaugeCouplings(cases[k].first, cases[k].second);
      EXPECT_EQ(ww->HasStandardCouplings(), k == 0);
      for (double c : {-0.95, -0.4, 0.1, 0.7, 0.98}) {
         for (int beam : {-1, +1}) {
            const OnShellWW expected(sqrts, beam, Electroweak::Default(), cases[k].first, cases[k].second);
            OnShellWW::P4 p1, p2;
            expected.Momenta(c, kM_w, kM_w, p1, p2);
            TLorentzVector w[2] = {TLorentzVector(p1[1], p1[2], p1[3], p1[0]), TLorentzVector(p2[1], p2[2], p2[3], p2[0])};
            ww->SetMomentumFinal(w);
            double values[9], largest = 0;
            for (int h = 0; h < 9; ++h) {
               Int_t vHel[3] = {beam, h / 3 - 1, h % 3 - 1};
               values[h] = ww->GetMatrixElement2(vHel);
               largest = std::max(largest, values[h]);
            }
            for (int h = 0; h < 9; ++h)
               EXPECT_NEAR(values[h], std::norm(expected.HelicityAmplitude(c, h / 3 - 1, h % 3 - 1)), 1e-7 * largest)
                  << "case " << k << ", cos " << c << ", beam " << beam << ", W helicities " << h / 3 - 1 << " "
                  << h % 3 - 1;
         }
      }
   }
}

// Both W bosons decaying to leptons. The library's off-shell result equals
// the on-shell cross section of W bosons of masses m1, m2 folded with the two
// line shapes, m Gamma_lnu(m)/(pi |D|^2), to its statistical error; against the
// strictly on-shell cross section times the two branching ratios it differs by
// the finite-width effect, of order Gamma_W/M_W = 2.6%: we allow 4%.
TEST(PhysicsWW, LeptonicCrossSectionAgainstOnShellTimesBranchingRatios)
{
   const double sqrts = 500.;
   lcgen::Setup s;
   s.process = "WW";
   s.sqrts = sqrts;
   s.polE = -1;
   s.polP = 1;
   s.channels = {2, 1}; // W- -> mu- nubar, W+ -> nu e+
   lcgen::IntegrationResult r = Integrate(s, 0.002);

   GENPDTWBoson w;
   const double gamw = w.GetWidth(), br = w.GetMode(1)->GetBR(), mw = kM_w;
   Gauss ga(16), gm(8);
   OnShellWW ww(sqrts, -1);
   double onShell = ww.Sigma(mw, mw, ga) * br * br * kGeV2fb;

   // The fold over both virtualities: near the peak in q^2 = M^2 + M Gamma
   // tan(theta), which flattens the line shape, in the tails in m.
   const double glnu = kGw * kGw / (48 * M_PI);
   auto rho = [&](double m) { return m * (m * glnu) / (M_PI * (std::pow(m * m - mw * mw, 2) + std::pow(mw * gamw, 2))); };
   auto overLineShape = [&](double mlo, double mhi, auto &&f) {
      const double a = std::max(mlo, mw - 15 * gamw), b = std::min(mhi, mw + 15 * gamw);
      auto theta = [&](double m) { return std::atan((m * m - mw * mw) / (mw * gamw)); };
      auto tail = [&](double lo, double hi) {
         return lo < hi ? gm.Integrate(lo, hi, [&](double m) { return 2 * m * rho(m) * f(m); }, 4) : 0.;
      };
      double peak = a < b ? gm.Integrate(theta(a), theta(b), [&](double t) {
         double m = std::sqrt(mw * mw + mw * gamw * std::tan(t));
         return rho(m) * (std::pow(m * m - mw * mw, 2) + std::pow(mw * gamw, 2)) / (mw * gamw) * f(m);
      }, 4) : 0.;
      return tail(mlo, std::min(a, mhi)) + peak + tail(std::max(b, mlo), mhi);
   };
   const double mmin1 = 0.10566, mmin2 = 0.000511;
   double fold = overLineShape(mmin1, sqrts - mmin2, [&](double m1) {
      return overLineShape(mmin2, sqrts - m1, [&](double m2) { return ww.Sigma(m1, m2, ga); });
   }) * kGeV2fb;
   EXPECT_TRUE(Agrees(r, fold, 4., 0.01));
   EXPECT_NEAR(r.value / onShell, 1., 0.04);
   std::printf("WW -> mu nu e nu at %g GeV, P = (-1, +1): MC %.5g +- %.2g fb, on-shell x BR^2 %.5g fb (ratio %.4f), "
               "line-shape fold %.5g fb\n",
               sqrts, r.value, r.error, onShell, r.value / onShell, fold);
}

//_________________________________________________________________________
// Polarisation ratios fixed by the couplings: for ZZ (undecayed) at every
// point sigma(+1,-1)/sigma(-1,+1) = (gR/gL)^4; for ZH, after summing each
// event with its mirror (fermion and antifermion exchanged), (gR/gL)^2.
TEST(PhysicsPolarisation, RatiosFixedByTheElectronCouplings)
{
   auto zzL = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", -1., 1., 2); });
   auto zzR = Quiet<lcme::LCMEZZ>([] { return new lcme::LCMEZZ("zz", "ZZ", 1., -1., 2); });
   for (Event ev : Events("ZZ", 20, 3)) {
      TLorentzVector v[2] = {ev[0] + ev[1], ev[2] + ev[3]};
      zzL->SetMomentumFinalNoDecay2(v);
      zzR->SetMomentumFinalNoDecay2(v);
      EXPECT_TRUE(RelativelyClose(zzR->GetMatrixElement2() / zzL->GetMatrixElement2(), std::pow(kGRe / kGLe, 4), 1e-9));
   }
   auto make = [](double pe) {
      return Quiet<lcme::LCMEZH>([=] {
         auto *p = new lcme::LCMEZH("zh", "ZH", 125., pe, -pe);
         p->SetZDecayMode(5);
         return p;
      });
   };
   auto zhL = make(-1.), zhR = make(1.);
   for (Event ev : Events("ZH", 20, 5)) {
      Event mirror = ev;
      std::swap(mirror[0], mirror[1]);
      double l = 0, r = 0;
      for (Event *e : {&ev, &mirror}) {
         zhL->SetMomentumFinal(e->data());
         zhR->SetMomentumFinal(e->data());
         l += zhL->GetMatrixElement2();
         r += zhR->GetMatrixElement2();
      }
      EXPECT_TRUE(RelativelyClose(r / l, std::pow(kGRe / kGLe, 2), 1e-9));
   }
}

//_________________________________________________________________________
// The calculator program: its ZH result agrees with the closed form, and the
// same seed gives the same table with one thread or three.
namespace {
std::string RunCalculator(const std::string &args)
{
   std::string cmd = std::string(MIRELTA_XSEC) + " " + args + " 2>/dev/null";
   std::string out;
   FILE *p = popen(cmd.c_str(), "r");
   if (!p) return out;
   char buf[4096];
   while (fgets(buf, sizeof buf, p)) out += buf;
   pclose(p);
   return out;
}
std::string Table(const std::string &out) { return out.substr(out.find("Mirelta cross sections")); }
} // namespace

TEST(PhysicsCalculator, ZHAgreesAndRunsAreReproducible)
{
   // ZH has one phase-space channel, WW several.
   const std::string args = "-p ZH,WW -e 250 --pol -0.8,0.3 --precision 0.002 --no-time -s 99";
   std::string one = RunCalculator(args + " -t 1"), three = RunCalculator(args + " -t 3");
   ASSERT_NE(one.find("Mirelta cross sections"), std::string::npos) << one;
   EXPECT_EQ(Table(one), Table(three));
   // The row ends in sigma, error, relative error and points.
   std::istringstream row(Table(one).substr(Table(one).find("\nZH ") + 1));
   std::string line;
   std::getline(row, line);
   std::istringstream words(line);
   std::vector<std::string> w;
   for (std::string x; words >> x;) w.push_back(x);
   ASSERT_GE(w.size(), 6u) << line;
   EXPECT_EQ(w[1], "250");
   double sigma = std::stod(w[w.size() - 4]), error = std::stod(w[w.size() - 3]);
   lcgen::IntegrationResult r;
   r.value = sigma;
   r.error = error;
   EXPECT_TRUE(Agrees(r, ZHClosedForm(250., -0.8, 0.3), 4., 0.01)) << Table(one);
}

//_________________________________________________________________________
namespace {

// sigma of a set-up on two threads, on the decay tree alone or on all the
// process's phase-space channels; `prepare` may change the matrix elements.
lcgen::IntegrationResult OnTwoThreads(const lcgen::Setup &s, bool channels, std::uint64_t seed,
                                     const lcgen::IntegrationOptions &options,
                                     const std::function<void(lcme::LCMEBase &)> &prepare = nullptr)
{
   std::unique_ptr<lcgen::Process> copies[2] = {QuietProcess(s), QuietProcess(s)};
   if (prepare)
      for (auto &p : copies) prepare(p->MatrixElement());
   lcgen::Integrator grids = channels ? lcgen::MakeIntegrator(*copies[0], seed) : lcgen::Integrator(copies[0]->Dimension(), seed);
   std::vector<lcgen::Integrator::ChunkIntegrand> f = {lcgen::MakeIntegrand(*copies[0], grids),
                                                       lcgen::MakeIntegrand(*copies[1], grids)};
   lcgen::IntegrationOptions o = options;
   o.threads = 2;
   return grids.Integrate(f, o);
}

} // namespace

// The phase-space channels against the decay tree alone, on which the
// calculator once relied: where the tree maps every peak, both must give
// the same sigma within errors, at every energy.
TEST(PhaseSpaceChannels, AgreeWithTheDecayTreeWhereItMapsEveryPeak)
{
   struct Case {
      const char *process;
      double sqrts;
   };
   const Case cases[] = {{"ZZ", 250.},  {"ZZ", 1000.}, {"WW", 250.},  {"WW", 1000.}, {"NNH", 250.}, {"NNH", 1000.},
                         {"EEH", 350.}, {"EEZ", 250.}, {"ZZH", 1000.}, {"ZZZ", 500.}, {"NNHH", 1000.}};
   lcgen::IntegrationOptions o;
   o.targetRelativeError = 0.01;
   o.pointsPerAdaptation = 20000;
   o.adaptIterations = 8;
   o.maxPoints = 1000000;
   for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.process) + " at " + std::to_string(c.sqrts));
      lcgen::Setup s;
      s.process = c.process;
      s.sqrts = c.sqrts;
      EXPECT_GT(QuietProcess(s)->NumPhaseSpaceChannels(), 1);
      const lcgen::IntegrationResult a = OnTwoThreads(s, false, 11, o), b = OnTwoThreads(s, true, 12, o);
      EXPECT_TRUE(b.converged) << b.Doubts();
      EXPECT_NEAR(a.value, b.value, 4. * std::hypot(a.error, b.error)) << a.value << " vs " << b.value;
   }
}

// ZZZ with Higgs exchange has the resonance H -> Z Z*, 4 MeV wide, which the
// tree of three Z bosons leaves unmapped: integrated on the tree alone, the
// result must be flagged, whatever the seed, since it misses much of sigma.
// The channels find the resonance and give an independent multichannel
// integration of the same amplitude: 3.75e-3 fb at 500 GeV and 1.992e-3 fb
// at 1 TeV for (e e, mu mu, b b) at (-0.8, +0.3), the six assignments of the
// channels to the three Z bosons.
TEST(PhaseSpaceChannels, AnUnmappedResonanceIsFlaggedAndTheChannelsFindIt)
{
   struct Case {
      double sqrts, reference;
      std::vector<std::uint64_t> seeds; // of the runs on the tree alone
   };
   for (const Case &c : {Case{500., 3.75e-3, {1}}, Case{1000., 1.992e-3, {1, 2}}}) {
      SCOPED_TRACE(c.sqrts);
      lcgen::Setup s;
      s.process = "ZZZ";
      s.sqrts = c.sqrts;
      s.complete = true;
      lcgen::IntegrationOptions o;
      o.targetRelativeError = 0.01;
      o.pointsPerAdaptation = 20000;
      o.maxPoints = 400000;
      for (std::uint64_t seed : c.seeds) {
         const lcgen::IntegrationResult r = OnTwoThreads(s, false, seed, o);
         EXPECT_FALSE(r.converged) << "tree alone, seed " << seed << ": " << r.value << " +- " << r.error;
         EXPECT_FALSE(r.Doubts().empty());
      }
      // A fixed number of points asks for no precision, but the doubts stand.
      lcgen::IntegrationOptions fixed = o;
      fixed.fixedPoints = 200000;
      EXPECT_FALSE(OnTwoThreads(s, false, c.seeds[0], fixed).converged) << "tree alone, fixed points";
      o.targetRelativeError = 0.005;
      const lcgen::IntegrationResult r = OnTwoThreads(s, true, 1, o);
      EXPECT_TRUE(r.converged) << r.Doubts();
      EXPECT_NEAR(r.value, c.reference, 0.015 * c.reference) << r.value << " +- " << r.error;
      std::printf("ZZZ with Higgs exchange at %g GeV: %.5g +- %.2g fb (reference %.3g fb)\n", c.sqrts, r.value, r.error,
                  c.reference);
   }
}

// The Higgs-exchange diagrams of ZZZ alone are e+e- -> Z H, H -> Z(*) Z(*):
// in the narrow-width limit of the Higgs boson, sigma(ZH, Z -> f3) x
// BR(H -> f1 f1 f2 f2), summed over the three ways to give one of the Z
// bosons to the Higgs-strahlung. The four-fermion width, with both Z bosons
// off their shell, folds the two-body width of H into virtual Z bosons,
//   Gamma(H -> Z1* Z2*) = G_F mH^3 / (16 sqrt2 pi) l^(1/2) (l + 12 x1 x2),
//   l = (1 - x1 - x2)^2 - 4 x1 x2, x_i = q_i^2 / mH^2
// (A. Djouadi, Phys. Rept. 457 (2008) 1, eqs. 2.11 and 2.15), with the line
// shapes rho_f(q^2) = mZ Gamma_f / (pi ((q^2 - mZ^2)^2 + mZ^2 Gamma_Z^2)),
// twice for distinct f1, f2 (exact at tree level for massless fermions: the
// q^2 of the virtual bosons' decay widths cancels against that of their
// polarisation sums); G_F = pi alpha /
// (sqrt2 sw^2 mW^2) of the library's couplings. A row of ZZZ is the physical
// cross section of its final state, the sum over the six assignments of its
// channels to the three bosons, each of which gives one of the Z to the
// Higgs-strahlung once. The estimate leaves out the b mass in the Higgs
// decay and the interference between the assignments: 2 %.
TEST(PhaseSpaceChannels, ZZZHiggsExchangeAgreesWithTheNarrowWidthEstimate)
{
   const double sqrts = 500., mh = 125., mz = kM_z;
   const double gf = M_PI * kAlpha / (std::sqrt(2.) * kSin2W * kM_w * kM_w);
   GENPDTZBoson z;
   const double gamz = z.GetWidth();
   auto rho = [&](double q2, double gammaF) {
      return mz * gammaF / (M_PI * (std::pow(q2 - mz * mz, 2) + std::pow(mz * gamz, 2)));
   };
   auto twoBody = [&](double q1, double q2) {
      const double x1 = q1 / (mh * mh), x2 = q2 / (mh * mh), l = std::pow(1. - x1 - x2, 2) - 4. * x1 * x2;
      return l > 0. ? gf * std::pow(mh, 3) / (16. * std::sqrt(2.) * M_PI) * std::sqrt(l) * (l + 12. * x1 * x2) : 0.;
   };
   // Over q^2 from 0 to hi, flattening the Z line shape: q^2 = mZ^2 + mZ Gamma_Z tan(t).
   Gauss g(24);
   auto overLineShape = [&](double hi, auto &&f) {
      const double mg = mz * gamz, t0 = std::atan(-mz * mz / mg), t1 = std::atan((hi - mz * mz) / mg);
      return g.Integrate(t0, t1, [&](double t) {
         const double q2 = mz * mz + mg * std::tan(t);
         return f(q2) * mg / std::pow(std::cos(t), 2);
      }, 24);
   };
   auto fourFermion = [&](int m1, int m2) {
      const double g1 = z.GetMode(m1)->GetGamma(), g2 = z.GetMode(m2)->GetGamma();
      return 2. * overLineShape(mh * mh, [&](double q1) {
         return rho(q1, g1) * overLineShape(std::pow(mh - std::sqrt(q1), 2),
                                            [&](double q2) { return rho(q2, g2) * twoBody(q1, q2); });
      });
   };
   lcgen::Setup s;
   s.process = "ZZZ";
   s.sqrts = sqrts;
   s.complete = true;
   double gammaH = 0.;
   lcgen::IntegrationOptions o;
   o.pointsPerAdaptation = 20000;
   const lcgen::IntegrationResult higgs = OnTwoThreads(s, true, 3, o, [&](lcme::LCMEBase &me) {
      static_cast<lcme::LCMEZZZ &>(me).SetDiagrams(lcme::LCMEZZZ::kHiggsExchange);
      gammaH = me.GetHiggsWidth();
   });
   auto zh = [&](int mode) {
      lcgen::Setup h;
      h.sqrts = sqrts;
      h.channels = {mode};
      return OnTwoThreads(h, true, 4, o).value;
   };
   const int f[3] = {4, 5, 11}; // e, mu, b of the Z table
   double expected = 0.;
   for (int k = 0; k < 3; ++k) expected += zh(f[k]) * fourFermion(f[(k + 1) % 3], f[(k + 2) % 3]) / gammaH;
   EXPECT_TRUE(higgs.converged) << higgs.Doubts();
   EXPECT_NEAR(higgs.value, expected, 0.02 * expected) << higgs.value << " +- " << higgs.error;
   std::printf("ZZZ Higgs exchange alone at %g GeV: %.5g +- %.2g fb; narrow Higgs width: %.5g fb\n", sqrts,
               higgs.value, higgs.error, expected);
}
