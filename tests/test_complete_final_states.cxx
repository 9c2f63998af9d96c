// The diagrams a final state has besides each class's default set, turned on
// with SetDiagrams: each added piece alone equals the class that has it as
// its own process, the default set stays as it was, and the interferences and
// the Higgs exchange in ZZZ agree with explicit gamma matrices. (The Higgs
// exchange keeps the symmetry of the three Z bosons: test_lcme_multiboson.)

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "LCME/LCMEEEH.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZZ.h"
#include "support/Dirac.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

// Both objects evaluated at every event: the ratio of the helicity sums.
template <typename A, typename B>
void ExpectSameSums(A &a, B &b, const std::vector<Event> &events, double rel, const char *what)
{
   for (Event ev : events) {
      a.SetMomentumFinal(ev.data());
      b.SetMomentumFinal(ev.data());
      const double x = a.GetMatrixElement2(), y = b.GetMatrixElement2();
      EXPECT_GT(y, 0.) << what;
      EXPECT_TRUE(RelativelyClose(x, y, rel)) << what;
   }
}

} // namespace

// nu_e nubar_e H by Higgs-strahlung alone is e+e- -> Z H with Z -> nu_e
// nubar_e (the Z table's first channel), event by event.
TEST(CompleteFinalStates, HiggsStrahlungAloneInNNHIsZHWithZToNuENuEBar)
{
   auto nnh = Quiet<lcme::LCMENNH>([] {
      auto *me = new lcme::LCMENNH("nnh", "NNH", 125., -0.8, 0.3);
      me->SetDiagrams(lcme::LCMENNH::kHiggsStrahlung);
      return me;
   });
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
      me->SetZDecayMode(1);
      return me;
   });
   ExpectSameSums(*nnh, *zh, Events("ZH", 50, 3, {1}, 250.), 1e-12, "NNH, Higgs-strahlung alone");
}

// e+e-H by Higgs-strahlung alone is e+e- -> Z H with Z -> e+e- (channel 4),
// but for the helicity combinations that only the electron mass opens.
TEST(CompleteFinalStates, HiggsStrahlungAloneInEEHIsZHWithZToEE)
{
   for (bool general : {false, true}) {
      auto eeh = Quiet<lcme::LCMEEEH>([=] {
         auto *me = new lcme::LCMEEEH("eeh", "EEH", 125., -0.8, 0.3);
         me->SetDiagrams(lcme::LCMEEEH::kHiggsStrahlung);
         if (general) me->SetAnomalous(0.9, 0.3, -0.2);
         return me;
      });
      auto zh = Quiet<lcme::LCMEZH>([=] {
         auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
         me->SetZDecayMode(4);
         if (general) me->SetAnomalous(0.9, 0.3, -0.2);
         return me;
      });
      ExpectSameSums(*eeh, *zh, Events("ZH", 50, 5, {4}, 500.), 1e-8, "EEH, Higgs-strahlung alone");
   }
}

// nu_e nubar_e H H by double Higgs-strahlung alone is e+e- -> Z H H with
// Z -> nu_e nubar_e.
TEST(CompleteFinalStates, DoubleHiggsStrahlungAloneInNNHHIsZHHWithZToNuENuEBar)
{
   auto nnhh = Quiet<lcme::LCMENNHH>([] {
      auto *me = new lcme::LCMENNHH("nnhh", "NNHH", 125., -0.8, 0.3);
      me->SetDiagrams(lcme::LCMENNHH::kDoubleHiggsStrahlung);
      return me;
   });
   auto zhh = Quiet<lcme::LCMEZHH>([] {
      auto *me = new lcme::LCMEZHH("zhh", "ZHH", 125., -0.8, 0.3);
      me->SetZDecayMode(1);
      return me;
   });
   ExpectSameSums(*nnhh, *zhh, Events("ZHH", 50, 7, {1}, 1000.), 1e-12, "NNHH, double Higgs-strahlung alone");
}

// The default set is the class as it was, to the bit, whatever was selected
// in between; a selection of no diagram is refused.
TEST(CompleteFinalStates, DefaultDiagramsAreTheClassAsItWasAndBadSelectionsAreRefused)
{
   auto fresh = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("a", "NNH", 125., -0.8, 0.3); });
   auto toggled = Quiet<lcme::LCMENNH>([] { return new lcme::LCMENNH("b", "NNH", 125., -0.8, 0.3); });
   EXPECT_EQ(toggled->GetDiagrams(), lcme::LCMENNH::kWFusion);
   for (Event ev : Events("NNH", 10, 9)) {
      toggled->SetDiagrams(lcme::LCMENNH::kComplete);
      toggled->SetMomentumFinal(ev.data());
      const double complete = toggled->GetMatrixElement2();
      toggled->SetDiagrams(lcme::LCMENNH::kWFusion);
      fresh->SetMomentumFinal(ev.data());
      const double a = fresh->GetMatrixElement2(), b = toggled->GetMatrixElement2();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
      EXPECT_NE(complete, a);
   }
   for (int bad : {0, 4, -1}) {
      std::string err = CaptureStderr([&] { toggled->SetDiagrams(bad); });
      EXPECT_NE(err.find("lcme::LCMENNH::SetDiagrams: " + std::to_string(bad) + " selects no diagram"),
                std::string::npos)
         << err;
      EXPECT_EQ(toggled->GetDiagrams(), lcme::LCMENNH::kWFusion);
   }
}

//_________________________________________________________________________
// The interference of W fusion and Higgs-strahlung in nu_e nubar_e H against
// the textbook Feynman rules with explicit gamma matrices, for the one
// helicity configuration both diagrams have (e-_L e+_R -> nu_L nubar_R H):
//   A_W = [ubar(p1) g^mu (g/sqrt2) PL u(k1)] [vbar(k2) g^nu (g/sqrt2) PL v(p2)]
//         P_W(k1 - p1)_mu^a P_W(k2 - p2)_a nu (g mW),
//   A_Z = [vbar(k2) g^mu (cL PL + cR PR) u(k1)] [ubar(p1) g^nu cnu PL v(p2)]
//         P_Z(k1 + k2)_mu^a P_Z(p1 + p2)_a nu (gZ mZ),
// P(q)_{mu nu} = (-g_{mu nu} + q_mu q_nu / M^2) / (q^2 - M^2 + i M Gamma) (no
// width on the space-like W lines). The two diagrams pair the four fermions
// differently, an odd permutation: the amplitude is A_W - A_Z. Each diagram
// has two fermion-boson vertices and two propagators, so the conventions of
// coupling and propagator signs cancel between them; the spinors' phases
// cancel too, each spinor standing once in each diagram.
namespace {

using dirac::C;
using dirac::V4;
using Vec = std::array<double, 4>;

// The left-handed massless spinor of momentum p, (sqrt(2E) xi_-, 0), which is
// also the antiparticle spinor of helicity +1.
V4 LeftSpinor(const Vec &p)
{
   const double e = p[0], th = std::acos(std::max(-1., std::min(1., p[3] / e))), ph = std::atan2(p[2], p[1]);
   const double r = std::sqrt(2 * e);
   return V4{-std::polar(1., -ph) * std::sin(th / 2) * r, C(std::cos(th / 2) * r), 0., 0.};
}

V4 Bar(const V4 &u)
{
   V4 c{std::conj(u[0]), std::conj(u[1]), std::conj(u[2]), std::conj(u[3])};
   return c * dirac::Gamma(0);
}

// The current row gamma^mu (gl PL + gr PR) col, for mu = 0..3 (upper index).
V4 Current(const V4 &row, const V4 &col, double gl, double gr)
{
   V4 j;
   const dirac::M4 chiral = C(gl) * dirac::PL() + C(gr) * dirac::PR();
   for (int mu = 0; mu < 4; ++mu) j[mu] = dirac::RowCol(row * dirac::Gamma(mu), chiral * col);
   return j;
}

double Mink(const Vec &a, const Vec &b) { return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3]; }

// j1_mu P(q1)^{mu a} g_ab P(q2)^{b nu} j2_nu for currents with upper indices.
C Exchange(const V4 &j1, const V4 &j2, const Vec &q1, double m1, double w1, const Vec &q2, double m2, double w2)
{
   auto propagate = [](const V4 &j, const Vec &q, double m, double w) {
      const double q2 = Mink(q, q);
      C qj = q[0] * j[0] - q[1] * j[1] - q[2] * j[2] - q[3] * j[3];
      C d(q2 - m * m, q2 > 0. ? m * w : 0.);
      V4 out;
      for (int mu = 0; mu < 4; ++mu) out[mu] = (-j[mu] + q[mu] * qj / (m * m)) / d;
      return out;
   };
   V4 a = propagate(j1, q1, m1, w1), b = propagate(j2, q2, m2, w2);
   return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
}

// e-_L(k1) e+_R(k2) -> f_L(p1) fbar_R(p2) H, massless spinors: the beams
// along the z axis, the final pair in slots 0 and 1 of the event; the
// momenta of the fusion (k1 - p1, k2 - p2) and annihilation (k1 + k2,
// p1 + p2) lines.
struct FourFermions {
   V4 u1, vb2, ub1, v2;
   Vec q1, q2, qs, qf;

   FourFermions(const Event &ev, double sqrts)
   {
      const double e = sqrts / 2;
      const Vec k1{e, 0, 0, e}, k2{e, 0, 0, -e};
      const Vec p1{ev[0].E(), ev[0].X(), ev[0].Y(), ev[0].Z()}, p2{ev[1].E(), ev[1].X(), ev[1].Y(), ev[1].Z()};
      u1 = LeftSpinor(k1);
      vb2 = Bar(LeftSpinor(k2));
      ub1 = Bar(LeftSpinor(p1));
      v2 = LeftSpinor(p2);
      for (int i = 0; i < 4; ++i) {
         q1[i] = k1[i] - p1[i];
         q2[i] = k2[i] - p2[i];
         qs[i] = k1[i] + k2[i];
         qf[i] = p1[i] + p2[i];
      }
   }
};

const double kCL = kGz * (-0.5 + kSin2W), kCR = kGz * kSin2W; // the electron's Z couplings

struct TextbookNNH {
   C w, z; // the two diagrams

   explicit TextbookNNH(const Event &ev, double sqrts)
   {
      const FourFermions f(ev, sqrts);
      const double gw = kGw / std::sqrt(2.), mw = kM_w, gamw = GENPDTWBoson().GetWidth();
      const double mz = kM_z, gamz = GENPDTZBoson().GetWidth();
      w = Exchange(Current(f.ub1, f.u1, gw, 0.), Current(f.vb2, f.v2, gw, 0.), f.q1, mw, gamw, f.q2, mw, gamw) *
          (kGw * mw);
      z = Exchange(Current(f.vb2, f.u1, kCL, kCR), Current(f.ub1, f.v2, kGz * 0.5, 0.), f.qs, mz, gamz, f.qf, mz,
                   gamz) *
          (kGz * mz);
   }
};

// e-_L e+_R -> e-_L e+_R H: Z fusion (space-like Z lines, no width) and
// Higgs-strahlung with Z -> e+e-, the electron's left-handed coupling on
// every vertex; the same odd permutation between them.
struct TextbookEEH {
   C fusion, strahlung;

   explicit TextbookEEH(const Event &ev, double sqrts)
   {
      const FourFermions f(ev, sqrts);
      const double mz = kM_z, gamz = GENPDTZBoson().GetWidth(), gzzh = kGz * mz;
      fusion = Exchange(Current(f.ub1, f.u1, kCL, kCR), Current(f.vb2, f.v2, kCL, kCR), f.q1, mz, gamz, f.q2, mz,
                        gamz) *
               gzzh;
      strahlung = Exchange(Current(f.vb2, f.u1, kCL, kCR), Current(f.ub1, f.v2, kCL, kCR), f.qs, mz, gamz, f.qf, mz,
                           gamz) *
                  gzzh;
   }
};

} // namespace

TEST(CompleteFinalStates, NNHInterferenceAgainstExplicitGammaMatrices)
{
   for (double sqrts : {250., 500., 1000.}) {
      auto make = [](int diagrams) {
         return Quiet<lcme::LCMENNH>([=] {
            auto *me = new lcme::LCMENNH("nnh", "NNH", 125., 0., 0.);
            me->SetDiagrams(diagrams);
            return me;
         });
      };
      auto fusion = make(lcme::LCMENNH::kWFusion), strahlung = make(lcme::LCMENNH::kHiggsStrahlung),
           complete = make(lcme::LCMENNH::kComplete);
      for (Event ev : Events("ZH", 30, 11, {1}, sqrts)) {
         TextbookNNH t(ev, sqrts);
         for (auto *me : {fusion.get(), strahlung.get(), complete.get()}) me->SetMomentumFinal(ev.data());
         // dsigma = |A|^2 flux dPhase in fb: 1/(2 s beta_e) times 2 pi/(4 pi)^6 and the ZH velocity factor.
         const double s = fusion->GetQ2NNH(), mh2 = ev[2].M2();
         const double x1 = mh2 / s, x2 = fusion->GetQ2NN() / s;
         const double betax = std::sqrt(1 - 2 * (x1 + x2) + (x1 - x2) * (x1 - x2));
         const double betae = std::sqrt(1 - 4 * kM_e * kM_e / s);
         const double toFb = kGeV2fb * (2 * M_PI / std::pow(4 * M_PI, 6)) * betax / (2 * s * betae);
         EXPECT_TRUE(RelativelyClose(Single(*fusion, {-1, -1}), toFb * std::norm(t.w), 1e-8)) << sqrts;
         EXPECT_TRUE(RelativelyClose(Single(*strahlung, {-1, -1}), toFb * std::norm(t.z), 1e-8)) << sqrts;
         EXPECT_TRUE(RelativelyClose(Single(*complete, {-1, -1}), toFb * std::norm(t.w - t.z), 1e-8)) << sqrts;
         // ... and not with the other sign, where the two diagrams are comparable.
         if (std::abs(t.w) > 0.1 * std::abs(t.z) && std::abs(t.z) > 0.1 * std::abs(t.w)) {
            EXPECT_FALSE(RelativelyClose(Single(*complete, {-1, -1}), toFb * std::norm(t.w + t.z), 1e-3)) << sqrts;
         }
      }
   }
}

// The same for e+e-H: the lepton pair indices -1 are (e-_L, e+_R) for the
// beams and the final pair.
TEST(CompleteFinalStates, EEHInterferenceAgainstExplicitGammaMatrices)
{
   for (double sqrts : {250., 500., 1000.}) {
      auto make = [](int diagrams) {
         return Quiet<lcme::LCMEEEH>([=] {
            auto *me = new lcme::LCMEEEH("eeh", "EEH", 125., 0., 0.);
            me->SetDiagrams(diagrams);
            return me;
         });
      };
      auto fusion = make(lcme::LCMEEEH::kZFusion), strahlung = make(lcme::LCMEEEH::kHiggsStrahlung),
           complete = make(lcme::LCMEEEH::kComplete);
      for (Event ev : Events("ZH", 30, 13, {4}, sqrts)) {
         TextbookEEH t(ev, sqrts);
         for (auto *me : {fusion.get(), strahlung.get(), complete.get()}) me->SetMomentumFinal(ev.data());
         // The library's conversion to fb, from the Z fusion piece; the other
         // two must follow with the same factor.
         const double toFb = Single(*fusion, {-1, -1}) / std::norm(t.fusion);
         EXPECT_TRUE(RelativelyClose(Single(*strahlung, {-1, -1}), toFb * std::norm(t.strahlung), 1e-6)) << sqrts;
         EXPECT_TRUE(RelativelyClose(Single(*complete, {-1, -1}), toFb * std::norm(t.fusion - t.strahlung), 1e-6))
            << sqrts;
      }
   }
}

// e+e- -> Z Z Z -> (nu_e nubar_e) (nu_mu nubar_mu) (nu_tau nubar_tau) for
// e-_L e+_R and left-handed neutrinos, with explicit gamma matrices: the six
// electron-exchange diagrams vbar(k2) Z_c S(k1 - qa - qb) Z_b S(k1 - qa) Z_a
// u(k1) and the three Higgs-exchange diagrams [vbar(k2) g^mu cL u(k1)]
// P_Z(s)_{mu nu} (gZ mZ) Z_c^nu (gZ mZ) (Z_a . Z_b) / (q_ab^2 - mH^2 + i mH GH),
// Z_i the decay currents with their propagators. Counting the factors of i
// of vertices and propagators gives both kinds the same phase, and they pair
// the fermions alike: they add.
namespace {
struct TextbookZZZ {
   C electronExchange = 0., higgsExchange = 0.;

   TextbookZZZ(const Event &ev, double sqrts, double mh, double gamh)
   {
      using namespace dirac;
      const double e = sqrts / 2;
      const Vec k1{e, 0, 0, e}, k2{e, 0, 0, -e};
      const V4 u1 = LeftSpinor(k1), vb2 = Bar(LeftSpinor(k2));
      const double mz = kM_z, gamz = GENPDTZBoson().GetWidth();
      const double cnu = kGz * 0.5, gzzh = kGz * mz;
      // The three decay currents, propagated: Z_i^mu = P_Z(q_i)^mu_nu J_i^nu.
      std::array<V4, 3> z;
      std::array<Vec, 3> q;
      for (int n = 0; n < 3; ++n) {
         const Vec p1{ev[2 * n].E(), ev[2 * n].X(), ev[2 * n].Y(), ev[2 * n].Z()};
         const Vec p2{ev[2 * n + 1].E(), ev[2 * n + 1].X(), ev[2 * n + 1].Y(), ev[2 * n + 1].Z()};
         for (int i = 0; i < 4; ++i) q[n][i] = p1[i] + p2[i];
         V4 j = Current(Bar(LeftSpinor(p1)), LeftSpinor(p2), cnu, 0.);
         const double q2 = Mink(q[n], q[n]);
         C qj = q[n][0] * j[0] - q[n][1] * j[1] - q[n][2] * j[2] - q[n][3] * j[3];
         for (int mu = 0; mu < 4; ++mu) z[n][mu] = (-j[mu] + q[n][mu] * qj / (mz * mz)) / C(q2 - mz * mz, mz * gamz);
      }
      // Electron exchange: the electron emits a, then b; the positron c.
      const M4 vertex = C(kCL) * PL() + C(kCR) * PR();
      auto emit = [&](const V4 &zz) { return SlashC(zz) * vertex; };
      int perm[3] = {0, 1, 2};
      do {
         const int a = perm[0], b = perm[1], c = perm[2];
         Vec pa, pab;
         for (int i = 0; i < 4; ++i) {
            pa[i] = k1[i] - q[a][i];
            pab[i] = pa[i] - q[b][i];
         }
         auto propagator = [&](const Vec &p) {
            return (1. / (Mink(p, p) - kM_e * kM_e)) * (Slash(p) + C(kM_e) * Identity());
         };
         electronExchange += RowCol(vb2 * emit(z[c]) * propagator(pab) * emit(z[b]) * propagator(pa) * emit(z[a]), u1);
      } while (std::next_permutation(perm, perm + 3));
      // Higgs exchange: the beams' Z* radiates Z_c and an H* that gives Z_a Z_b.
      const V4 js = Current(vb2, u1, kCL, kCR);
      Vec qs;
      for (int i = 0; i < 4; ++i) qs[i] = k1[i] + k2[i];
      const double s = Mink(qs, qs);
      C qjs = qs[0] * js[0] - qs[1] * js[1] - qs[2] * js[2] - qs[3] * js[3];
      V4 zs;
      for (int mu = 0; mu < 4; ++mu) zs[mu] = (-js[mu] + qs[mu] * qjs / (mz * mz)) / C(s - mz * mz, mz * gamz);
      auto dot = [](const V4 &x, const V4 &y) { return x[0] * y[0] - x[1] * y[1] - x[2] * y[2] - x[3] * y[3]; };
      for (int c = 0; c < 3; ++c) {
         const int a = (c + 1) % 3, b = (c + 2) % 3;
         Vec qab;
         for (int i = 0; i < 4; ++i) qab[i] = q[a][i] + q[b][i];
         const double m2 = Mink(qab, qab);
         const C h = gzzh * dot(z[a], z[b]) / C(m2 - mh * mh, m2 > 0. ? mh * gamh : 0.);
         higgsExchange += gzzh * dot(zs, z[c]) * h;
      }
   }
};
} // namespace

TEST(CompleteFinalStates, ZZZHiggsExchangeAgainstExplicitGammaMatrices)
{
   for (double sqrts : {500., 1000.}) {
      auto make = [](int diagrams) {
         return Quiet<lcme::LCMEZZZ>([=] {
            auto *me = new lcme::LCMEZZZ("zzz", "ZZZ", 0., 0.);
            me->SetZDecayMode(1, 2, 3);
            me->SetDiagrams(diagrams);
            return me;
         });
      };
      auto electron = make(lcme::LCMEZZZ::kElectronExchange), higgs = make(lcme::LCMEZZZ::kHiggsExchange),
           complete = make(lcme::LCMEZZZ::kComplete);
      int comparable = 0;
      for (Event ev : Events("ZZZ", 20, 17, {1, 2, 3}, sqrts)) {
         TextbookZZZ t(ev, sqrts, electron->GetHiggsMass(), electron->GetHiggsWidth());
         for (auto *me : {electron.get(), higgs.get(), complete.get()}) me->SetMomentumFinal(ev.data());
         const double toFb = Single(*electron, {-1, -1, -1, -1}) / std::norm(t.electronExchange);
         EXPECT_TRUE(RelativelyClose(Single(*higgs, {-1, -1, -1, -1}), toFb * std::norm(t.higgsExchange), 1e-6))
            << sqrts;
         EXPECT_TRUE(RelativelyClose(Single(*complete, {-1, -1, -1, -1}),
                                     toFb * std::norm(t.electronExchange + t.higgsExchange), 1e-6))
            << sqrts;
         EXPECT_GT(Single(*higgs, {-1, -1, -1, -1}), 0.);
         if (std::abs(t.higgsExchange) > 0.1 * std::abs(t.electronExchange)) {
            ++comparable;
            EXPECT_FALSE(RelativelyClose(Single(*complete, {-1, -1, -1, -1}),
                                         toFb * std::norm(t.electronExchange - t.higgsExchange), 1e-3));
         }
      }
      EXPECT_GT(comparable, 0) << sqrts << ": the sign must be tested where the two are comparable";
   }
}
