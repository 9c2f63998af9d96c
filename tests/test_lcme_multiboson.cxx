// e+e- -> ZHH, ZZH, ZZZ and nu nubar HH.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "LCME/LCMENNHH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"
#include "support/Capture.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {
// Colour factor of one quark pair: three colours times the first-order QCD correction 1 +
// alpha_s/pi. ColourAndPolarisation applies it once per pair when a charged lepton channel is
// replaced by a quark channel.
const double kCq = 3. * (1. + kAlphaS / kPi);

// Builds the object inside Quiet, so that its construction and channel messages stay out of the
// test log. The lambda hands over a raw pointer, and the unique_ptr returned here owns it. The
// tests pass mh = 0 to switch off the Higgs self-coupling.
std::unique_ptr<lcme::LCMEZHH> MakeZHH(double mh, int mode, double pe = 0., double pp = 0.)
{
   return Quiet<lcme::LCMEZHH>([=] {
      auto *p = new lcme::LCMEZHH("zhh", "ZHH", mh, pe, pp);
      p->SetZDecayMode(mode);
      return p;
   });
}
} // namespace

//_________________________________________________________________________
TEST(MultiBoson, AnnouncementsAndEvaluationCounts)
{
   // The strings and pointers are declared outside the lambdas because the objects are needed for
   // the evaluations below, after both captures have ended. The stderr capture is nested in the
   // stdout one, so each stream can be checked by itself.
   std::string out;
   std::unique_ptr<Counting<lcme::LCMEZHH>> zhh;
   std::unique_ptr<Counting<lcme::LCMEZZH>> zzh;
   std::unique_ptr<Counting<lcme::LCMEZZZ>> zzz;
   std::unique_ptr<Counting<lcme::LCMENNHH>> nnhh;
   std::string err;
   out = CaptureStdout([&] {
      err = CaptureStderr([&] {
         zhh = std::make_unique<Counting<lcme::LCMEZHH>>("a", "ZHH", 125., 0., 0.);
         zhh->SetZDecayMode(5);
         zzh = std::make_unique<Counting<lcme::LCMEZZH>>("b", "ZZH", 125., 0., 0.);
         zzh->SetZDecayMode(5, 11);
         zzz = std::make_unique<Counting<lcme::LCMEZZZ>>("c", "ZZZ", 0., 0.);
         zzz->SetZDecayMode(4, 5, 11);
         nnhh = std::make_unique<Counting<lcme::LCMENNHH>>("d", "NNHH", 125., 0., 0.);
      });
   });
   EXPECT_EQ(out, "Init LCMEZHH \nset Z decay mode to be 5\n"
                  "Init LCMEZZH \nset Z1 decay mode to be 5\nset Z2 decay mode to be 11\n"
                  "Init LCMEZZZ \nset Z1 decay mode to be 4\nset Z2 decay mode to be 5\nset Z decay mode to be 11\n"
                  "Init LCMENNHH \n");
   // Each table prints two separator lines. ZHH prints one table, ZZH two, ZZZ three and NNHH one
   // for the W, which makes 2 * 7 = 14.
   EXPECT_EQ(CountOf(err, "======================="), 2 * (1 + 2 + 3 + 1)) << "one table per channel choice, and the W";

   // Works on a local copy of the event, which stays alive until GetMatrixElement2 has returned,
   // so it does not matter whether the object reads the array at once or during the evaluation.
   auto eval = [](auto &me, const Event &ev) {
      Event e = ev;
      me.SetMomentumFinal(e.data());
      return me.GetMatrixElement2();
   };
   EXPECT_GT(eval(*zhh, Events("ZHH", 1, 1)[0]), 0.);
   EXPECT_GT(eval(*zzh, Events("ZZH", 1, 2, {5, 11})[0]), 0.);
   EXPECT_GT(eval(*zzz, Events("ZZZ", 1, 3, {4, 5, 11})[0]), 0.);
   EXPECT_GT(eval(*nnhh, Events("NNHH", 1, 4, {}, 1000.)[0]), 0.);
   // With unpolarised beams no helicity combination is skipped: two electron helicities times two
   // for each Z give 2 * 2 = 4 here, 2 * 2 * 2 = 8 for ZZH and 16 for ZZZ. NNHH also makes 4
   // calls, from two entries of two values each.
   EXPECT_EQ(zhh->calls, 4);
   EXPECT_EQ(zzh->calls, 8);
   EXPECT_EQ(zzz->calls, 16);
   EXPECT_EQ(nnhh->calls, 4);
}

TEST(MultiBoson, BadChannelsAndMissingChannels)
{
   // No decay mode is set, so the matrix element has to come back as exactly 0 with a message on
   // stderr that names the class.
   auto zzz = Quiet<lcme::LCMEZZZ>([] { return new lcme::LCMEZZZ("c", "ZZZ", 0., 0.); });
   Event ev = Events("ZZZ", 1, 5)[0];
   zzz->SetMomentumFinal(ev.data());
   std::string err = CaptureStderr([&] { EXPECT_EQ(zzz->GetMatrixElement2(), 0.); });
   EXPECT_NE(err.find("lcme::LCMEZZZ"), std::string::npos);
   std::string out;
   // Modes 4 and 5 are accepted elsewhere, but the 0 in third place makes the whole call fail: no
   // mode is announced on stdout, and the evaluation below still returns 0, so the first two modes
   // were not kept on their own.
   err = CaptureStderr([&] { out = CaptureStdout([&] { zzz->SetZDecayMode(4, 5, 0); }); });
   EXPECT_EQ(out, "");
   EXPECT_NE(err.find("lcme::LCMEZZZ::SetZDecayMode: Z decay mode 0"), std::string::npos) << err;
   CaptureStderr([&] { EXPECT_EQ(zzz->GetMatrixElement2(), 0.) << "nothing was chosen"; });

   auto zzh = Quiet<lcme::LCMEZZH>([] { return new lcme::LCMEZZH("b", "ZZH", 125., 0., 0.); });
   // The bad mode is in first place here, and the message must say which Z it belongs to. Stdout
   // is captured only to keep the log quiet.
   err = CaptureStderr([&] { out = CaptureStdout([&] { zzh->SetZDecayMode(12, 3); }); });
   EXPECT_NE(err.find("Z1 decay mode 12"), std::string::npos);
   auto zhh = Quiet<lcme::LCMEZHH>([] { return new lcme::LCMEZHH("a", "ZHH", 125., 0., 0.); });
   err = CaptureStderr([&] { out = CaptureStdout([&] { zhh->SetZDecayMode(-1); }); });
   EXPECT_NE(err.find("lcme::LCMEZHH::SetZDecayMode: Z decay mode -1"), std::string::npos);
}

//_________________________________________________________________________
TEST(ZHH, HiggsExchangeSymmetry)
{
   auto zhh = MakeZHH(125., 5);
   for (Event ev : Events("ZHH", 10, 7)) {
      Event sw = ev;
      // Entries 2 and 3 are the Higgs bosons. Exchanging them turns the two radiation diagrams
      // into each other, so the terms are added in another order and the results agree to
      // rounding, not necessarily bit for bit.
      std::swap(sw[2], sw[3]);
      for (int a : {-1, 1})
         for (int b : {-1, 1}) {
            // One object serves both events, so the momenta have to be set again before each
            // evaluation; otherwise the second helicity pair would start from the swapped event.
            zhh->SetMomentumFinal(ev.data());
            double v = Single(*zhh, {a, b});
            zhh->SetMomentumFinal(sw.data());
            EXPECT_TRUE(RelativelyClose(Single(*zhh, {a, b}), v, 1e-12));
         }
   }
}

// With the Higgs mass 0 the self-coupling vanishes, and the amplitude is the
// sum of the contact and the two radiation diagrams, built here from the
// toolkit's classes.
TEST(ZHH, WithoutSelfCouplingTheOtherThreeDiagramsRemain)
{
   auto zhh = MakeZHH(0., 5);
   GENPDTZBoson z;
   // The Z width enters each Z propagator below. The Z-Z-H coupling is g_Z m_Z and the Z-Z-H-H
   // contact coupling g_Z^2 / 2.
   const double gamz = z.GetWidth(), gzzh = kGz * kM_z, gzzhh = kGz * kGz / 2.;
   // These follow from -g_Z (T3 - Q sin^2) and g_Z Q sin^2 with T3 = -1/2 and Q = -1. One pair of
   // values serves both the beam current and the final-state pair.
   const double gle = -kGz * (-0.5 + kSin2W), gre = -kGz * kSin2W; // electron and muon
   for (Event ev : Events("ZHH", 5, 11)) {
      zhh->SetMomentumFinal(ev.data());
      double s = (ev[0] + ev[1] + ev[2] + ev[3]).M2();
      // The beams are rebuilt from the final state, which assumes an event in the centre-of-mass
      // frame with the beams along z. Writing the momentum as (E - m)(E + m) avoids losing the
      // small electron mass in the difference of two large squares.
      double eb = std::sqrt(s) / 2, pb = std::sqrt((eb - kM_e) * (eb + kM_e));
      ANL4DVector k1(eb, 0, 0, pb), k2(eb, 0, 0, -pb), p[4] = {ev[0], ev[1], ev[2], ev[3]};
      for (int he : {-1, 1})
         for (int hf : {-1, 1}) {
            // Each antifermion gets the helicity opposite to its partner's, as a vector or axial
            // current requires up to mass effects. That is why two labels, he and hf, are enough
            // for four fermions.
            HELFermion em(k1, kM_e, he, +1, kTRUE), ep(k2, kM_e, -he, -1, kFALSE);
            HELFermion f(p[0], p[0].GetMass(), hf, +1, kFALSE), fb(p[1], p[1].GetMass(), -hf, -1, kTRUE);
            HELScalar h1(p[2], 1), h2(p[3], 1);
            HELVector zf(fb, f, gle, gre, kM_z, gamz), zs(em, ep, gle, gre, kM_z, gamz);
            Complex_t contact = HELVertex(zs, zf, h1, h2, gzzhh);
            // The first Higgs is attached to the Z that decays, giving a new off-shell Z, and the
            // second is attached where that Z meets the one from the beams. The next line
            // exchanges the two Higgs bosons.
            Complex_t rad1 = HELVertex(zs, HELVector(zf, h1, gzzh, kM_z, gamz), h2, gzzh);
            Complex_t rad2 = HELVertex(zs, HELVector(zf, h2, gzzh, kM_z, gamz), h1, gzzh);
            double amp2 = std::norm(contact + rad1 + rad2);
            // dsigma = (1/2) flux |A|^2 dPhase, the 1/2 for the identical Higgs bosons.
            double mh1 = p[2].GetMass(), mh2 = p[3].GetMass(), q2hh = (ev[2] + ev[3]).M2(), q2z = (ev[0] + ev[1]).M2();
            // Velocity factor of a two-body system with unequal masses. For mh1 = mh2 = m it
            // reduces to sqrt(1 - 4 m^2 / q^2), the form used for the fermion pair below.
            double betah = std::sqrt(1 - 2 * (mh1 * mh1 + mh2 * mh2) / q2hh + std::pow((mh1 * mh1 - mh2 * mh2) / q2hh, 2));
            double mf = p[0].GetMass();
            double betaf = std::sqrt(1 - 4 * mf * mf / q2z);
            double betax = std::sqrt(1 - 2 * (q2z + q2hh) / s + std::pow((q2z - q2hh) / s, 2));
            // The flux is 1 / (2 s beta), where beta = pb / eb is the velocity of a beam particle.
            double flux = 1. / (2 * s * pb / eb);
            // The phase space is a chain of three two-body steps, each giving beta / (32 pi^2),
            // and two mass integrations, each giving 1 / (2 pi). Their product is 1 / (2^17 pi^8),
            // which is 2 pi / (4 pi)^9. The last factor converts GeV^-2 to fb.
            double expected = 0.5 * flux * amp2 * (2 * M_PI / std::pow(4 * M_PI, 9)) * betax * betaf * betah * kGeV2fb;
            EXPECT_TRUE(RelativelyClose(Single(*zhh, {he, hf}), expected, 1e-9)) << he << " " << hf;
         }
   }
}

TEST(ZHH, SelfCouplingMatters)
{
   // Both objects see the same event and channel, so a difference can come only from the Higgs
   // mass given to the constructor.
   auto sm = MakeZHH(125., 5), none = MakeZHH(0., 5);
   Event ev = Events("ZHH", 1, 13)[0];
   sm->SetMomentumFinal(ev.data());
   none->SetMomentumFinal(ev.data());
   EXPECT_NE(sm->GetMatrixElement2(), none->GetMatrixElement2());
}

TEST(ZHH, PropagatorsAndThreshold)
{
   auto zhh = MakeZHH(125., 5);
   zhh->SetPropagator(kTRUE);
   Event ev = Events("ZHH", 1, 17)[0];
   // Higgs bosons slightly off their mass shell, 124 and 126 GeV.
   ev[2].SetVectM(ev[2].Vect(), 124.);
   // SetVectM keeps the three-momentum and recomputes the energy. The two different masses make it
   // possible to tell which Higgs a printed line belongs to.
   ev[3].SetVectM(ev[3].Vect(), 126.);
   zhh->SetMomentumFinal(ev.data());
   // A single helicity combination is evaluated, so each Higgs prints its line once. The full sum
   // would repeat the pair of lines for every combination.
   std::string out = CaptureStdout([&] { Single(*zhh, {-1, -1}); });
   ASSERT_EQ(CountOf(out, "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = "), 2);
   EXPECT_LT(out.find("= 126"), out.find("= 124")) << "the second Higgs's line first";

   // A Higgs pair at rest in its own frame: betah = 0.
   zhh->SetPropagator(kFALSE);
   // A pair of mass 250 moving with pz = 100 has E = sqrt(72500), about 269.26. Half of it is E =
   // 134.63 and pz = 50, a mass of exactly 125, so two equal halves are at rest relative to each
   // other. The Z system takes the remaining energy and the opposite momentum, for a total of 500
   // at rest.
   TLorentzVector hh(0, 0, 100, std::sqrt(250. * 250 + 100 * 100));
   TLorentzVector h(0, 0, 50, hh.E() / 2);
   TLorentzVector z(0, 0, -100, 500. - hh.E());
   GENPhase2 mm(z, 0.10566 * 0.10566, 0.10566 * 0.10566, GENFrame(), 0.2, 0.3, 1);
   TLorentzVector v[4] = {mm.GetFourMomentum(0), mm.GetFourMomentum(1), h, h};
   zhh->SetMomentumFinal(v);
   // The vanishing velocity factor must give exactly 0. A radicand rounded below zero would give
   // NaN, which compares unequal to 0 and fails here.
   EXPECT_EQ(Single(*zhh, {-1, -1}), 0.);
}

//_________________________________________________________________________
TEST(ZZH, ExchangingTheTwoZPairs)
{
   auto make = [](int m1, int m2) {
      return Quiet<lcme::LCMEZZH>([=] {
         auto *p = new lcme::LCMEZZH("b", "ZZH", 125., 0., 0.);
         p->SetZDecayMode(m1, m2);
         return p;
      });
   };
   auto a = make(5, 11), b = make(11, 5);
   for (Event ev : Events("ZZH", 10, 19, {5, 11})) {
      // The pairs occupy entries 0-1 and 2-3, and the Higgs entry 4 stays in place. Since b has
      // the modes in exchanged order, each pair keeps its own channel, and the helicities must be
      // exchanged as well in the comparison.
      Event sw = {ev[2], ev[3], ev[0], ev[1], ev[4]};
      a->SetMomentumFinal(ev.data());
      b->SetMomentumFinal(sw.data());
      for (int e : {-1, 1})
         for (int h1 : {-1, 1})
            for (int h2 : {-1, 1}) EXPECT_TRUE(RelativelyClose(Single(*a, {e, h1, h2}), Single(*b, {e, h2, h1}), 1e-12));
   }
}

TEST(ZZH, HiggsMassesAndPropagator)
{
   auto a = Quiet<lcme::LCMEZZH>([] {
      auto *p = new lcme::LCMEZZH("b", "ZZH", 125., 0., 0.);
      p->SetZDecayMode(5, 11);
      return p;
   });
   auto b = Quiet<lcme::LCMEZZH>([] {
      auto *p = new lcme::LCMEZZH("b", "ZZH", 300., 0., 0.);
      p->SetZDecayMode(5, 11);
      return p;
   });
   Event ev = Events("ZZH", 1, 23, {5, 11})[0];
   a->SetMomentumFinal(ev.data());
   b->SetMomentumFinal(ev.data());
   EXPECT_EQ(a->GetMatrixElement2(), b->GetMatrixElement2()) << "the constructor's mass is not used";
   // Taken while the propagator is still off, because it is the reference for the value with the
   // propagator on.
   const double plain = Single(*a, {-1, -1, 1});
   a->SetPropagator(kTRUE);
   // With the mass set to that of the event's Higgs, the real part of the Breit-Wigner denominator
   // vanishes and only i m Gamma is left. The squared amplitude is then divided by (m Gamma)^2:
   // for m = 125 and a width of 0.0043 that is 0.5375^2, about 0.289.
   a->SetHiggsMass(ev[4].M());
   std::string out = CaptureStdout([&] { EXPECT_TRUE(RelativelyClose(Single(*a, {-1, -1, 1}), plain / std::pow(ev[4].M() * 0.0043, 2), 1e-9)); });
   EXPECT_EQ(CountOf(out, "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = "), 1);
   // A helicity label outside -1 and +1 gives the same result as -1.
   EXPECT_EQ(Single(*a, {7, 7, 7}), Single(*a, {-1, -1, -1}));
}

//_________________________________________________________________________
// The amplitude is symmetric under any permutation of the three pairs; the
// velocity factors of the tree (which two Z bosons form the inner system)
// are not, so they are divided out.
TEST(ZZZ, AnyPermutationOfTheThreePairs)
{
   // Velocity factor of a two-body system, with both squared masses given as fractions of the
   // system's squared mass.
   auto beta = [](double x1, double x2) { return std::sqrt(1 - 2 * (x1 + x2) + (x1 - x2) * (x1 - x2)); };
   auto treeFactor = [&](const lcme::LCMEZZZ &me) {
      // The invariants are read from the object, so the factor belongs to the event set last. The
      // velocity factors of the Z decays stay with their own pairs under a permutation and need no
      // division.
      double s = me.GetQ2ZZZ(), zz = me.GetQ2ZZ();
      return beta(me.GetQ2Z1() / zz, me.GetQ2Z2() / zz) * beta(zz / s, me.GetQ2Z() / s);
   };
   const std::array<int, 3> modes = {4, 9, 11};
   // The electron exchange, the Higgs exchange and both.
   for (int diagrams : {lcme::LCMEZZZ::kElectronExchange, lcme::LCMEZZZ::kHiggsExchange, lcme::LCMEZZZ::kComplete}) {
      auto make = [=](const std::array<int, 3> &m) {
         return Quiet<lcme::LCMEZZZ>([=] {
            auto *p = new lcme::LCMEZZZ("c", "ZZZ", 0., 0.);
            p->SetZDecayMode(m[0], m[1], m[2]);
            p->SetDiagrams(diagrams);
            return p;
         });
      };
      auto ref = make(modes);
      std::vector<Event> events = Events("ZZZ", 3, 29, {4, 9, 11});
      // next_permutation ends after the last arrangement in sorted order, so the start must be the
      // sorted one for all six to be visited, the identity included.
      std::array<int, 3> perm = {0, 1, 2};
      do {
         auto me = make({modes[perm[0]], modes[perm[1]], modes[perm[2]]});
         for (Event ev : events) {
            Event p;
            for (int n = 0; n < 3; ++n) {
               // Slot n receives pair perm[n]. For perm = {1, 2, 0} the first slot gets entries 2
               // and 3 of the event, together with mode 9 and helicity h1, so momenta, channels
               // and helicities all move together.
               p[2 * n] = ev[2 * perm[n]];
               p[2 * n + 1] = ev[2 * perm[n] + 1];
            }
            ref->SetMomentumFinal(ev.data());
            me->SetMomentumFinal(p.data());
            for (int e : {-1, 1})
               for (int h0 : {-1, 1})
                  for (int h1 : {-1, 1})
                     for (int h2 : {-1, 1}) {
                        const int h[3] = {h0, h1, h2};
                        double a = Single(*me, {e, h[perm[0]], h[perm[1]], h[perm[2]]}) / treeFactor(*me);
                        double b = Single(*ref, {e, h0, h1, h2}) / treeFactor(*ref);
                        EXPECT_TRUE(RelativelyClose(a, b, 1e-11)) << diagrams;
                     }
         }
      } while (std::next_permutation(perm.begin(), perm.end()));
   }
}

TEST(ZZZ, ColourAndPolarisation)
{
   auto make = [](int m1, int m2, int m3, double pe, double pp) {
      return Quiet<lcme::LCMEZZZ>([=] {
         auto *p = new lcme::LCMEZZZ("c", "ZZZ", pe, pp);
         p->SetZDecayMode(m1, m2, m3);
         return p;
      });
   };
   // Massless decay products make helicity and chirality the same, which the factorised ratio
   // below depends on.
   Event ev = Massless(Events("ZZZ", 1, 31)[0]);
   // Full polarisation gives the left-handed electron term weight 1 and the right-handed one
   // weight 0. The matrix element must therefore equal the plain sum over the eight final helicity
   // combinations.
   auto left = make(4, 5, 6, -1., 1.);
   left->SetMomentumFinal(ev.data());
   double sumLeft = 0;
   for (int j : {-1, 1})
      for (int k : {-1, 1})
         for (int l : {-1, 1}) sumLeft += Single(*left, {-1, j, k, l});
   EXPECT_TRUE(RelativelyClose(left->GetMatrixElement2(), sumLeft, 1e-14)) << "only e-(L) e+(R) counts";
   auto downs = make(9, 10, 9, 0., 0.), charged = make(4, 5, 4, 0., 0.);
   downs->SetMomentumFinal(ev.data());
   charged->SetMomentumFinal(ev.data());
   // With massless decay products a single helicity combination factorises in
   // the three decay couplings: down quarks against charged leptons differ by
   // prod (g_d/g_e)^2 for the chosen helicities, and by c_q per quark pair.
   auto gz = [](double q, double t3, int h) { return h < 0 ? -kGz * (t3 - q * kSin2W) : kGz * q * kSin2W; };
   for (int j : {-1, 1})
      for (int k : {-1, 1})
         for (int l : {-1, 1}) {
            double ratio = 1.;
            // For a right-handed pair the coupling ratio is just the charge ratio 1/3, so the
            // factor is c_q / 9. Left-handed pairs also involve T3, and their ratio depends on
            // sin^2. The beam helicity is the same on both sides and cancels.
            for (int h : {j, k, l}) ratio *= std::pow(gz(-1. / 3., -0.5, h) / gz(-1., -0.5, h), 2) * kCq;
            EXPECT_TRUE(RelativelyClose(Single(*downs, {-1, j, k, l}), Single(*charged, {-1, j, k, l}) * ratio, 1e-12));
         }
}

//_________________________________________________________________________
TEST(NNHH, HelicitiesSymmetryAndConstruction)
{
   std::unique_ptr<lcme::LCMENNHH> me;
   std::string err, out = CaptureStdout([&] {
      err = CaptureStderr([&] { me = std::make_unique<lcme::LCMENNHH>("d", "NNHH", 125., -1., 1.); });
   });
   EXPECT_EQ(out, "Init LCMENNHH \n");
   // The W table printed by the constructor must show nine channels switched on.
   EXPECT_EQ(CountOf(err, ": on  :"), 9);
   for (Event ev : Events("NNHH", 10, 37, {}, 1000.)) {
      Event sw = ev;
      std::swap(sw[2], sw[3]);
      me->SetMomentumFinal(ev.data());
      EXPECT_EQ(Single(*me, {-1, 1}), 0.);
      double v = Single(*me, {-1, -1});
      // Beam polarisations of -1 and +1 leave one contributing combination with weight 1, so the
      // sum must reproduce the single term exactly, with no tolerance.
      EXPECT_EQ(me->GetMatrixElement2(), v);
      me->SetMomentumFinal(sw.data());
      EXPECT_TRUE(RelativelyClose(Single(*me, {-1, -1}), v, 1e-12));
   }
   // Two propagator lines, the second Higgs first.
   Event ev = Events("NNHH", 1, 41, {}, 1000.)[0];
   ev[2].SetVectM(ev[2].Vect(), 124.);
   ev[3].SetVectM(ev[3].Vect(), 126.);
   me->SetMomentumFinal(ev.data());
   me->SetPropagator(kTRUE);
   out = CaptureStdout([&] { Single(*me, {-1, -1}); });
   ASSERT_EQ(CountOf(out, "Higgs Propagator (Breit-Wigner) is called: sqrt(Q2) = "), 2);
   EXPECT_LT(out.find("= 126"), out.find("= 124"));
}

TEST(NNHH, TripleHiggsCouplingMatters)
{
   auto a = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("d", "NNHH", 125., 0., 0.); });
   auto b = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("d", "NNHH", 125., 0., 0.); });
   // The mass is changed after construction here, and it must still take effect on the
   // triple-Higgs coupling. The remaining diagrams keep the result above zero.
   b->SetMass(0.);
   Event ev = Events("NNHH", 1, 43, {}, 1000.)[0];
   a->SetMomentumFinal(ev.data());
   b->SetMomentumFinal(ev.data());
   EXPECT_NE(a->GetMatrixElement2(), b->GetMatrixElement2());
   EXPECT_GT(b->GetMatrixElement2(), 0.);
}

// The general W-W-H vertex at the triple-Higgs vertex and at both
// vertices of the W exchange: the Standard Model couplings (1, 0, 0) keep
// its bits; other couplings change |M|^2, with the contact term left as it
// is even a1 = 0 leaves it; copies keep the couplings.
TEST(NNHH, GeneralWWHVertex)
{
   auto make = [](double a1, double a2, double a3) {
      auto me = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("d", "NNHH", 125., -0.8, 0.3); });
      me->SetAnomalous(a1, a2, a3);
      return me;
   };
   // This object never calls SetAnomalous, so comparing it with the one set to (1, 0, 0) shows
   // that the defaults and the explicit Standard Model couplings take results with the same bits.
   auto sm = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("d", "NNHH", 125., -0.8, 0.3); });
   auto one = make(1., 0., 0.), a2 = make(1., 0.5, 0.), a3 = make(1., 0., 0.5), none = make(0., 0., 0.);
   // The copy is made after the couplings are set and is used next to its source, so it must carry
   // a2 = 0.5 itself.
   lcme::LCMENNHH copy(*a2);
   for (Event ev : Events("NNHH", 10, 47, {}, 1000.)) {
      for (lcme::LCMENNHH *m : {sm.get(), one.get(), a2.get(), a3.get(), none.get(), &copy}) m->SetMomentumFinal(ev.data());
      const double s = sm->GetMatrixElement2();
      EXPECT_EQ(one->GetMatrixElement2(), s);
      // Being close is the failure here: each extra coupling has to move the result by more than
      // about one part in a thousand, well above rounding.
      EXPECT_FALSE(RelativelyClose(a2->GetMatrixElement2(), s, 1e-3));
      EXPECT_FALSE(RelativelyClose(a3->GetMatrixElement2(), s, 1e-3));
      EXPECT_GT(none->GetMatrixElement2(), 0.) << "the W W H H contact term";
      EXPECT_EQ(copy.GetMatrixElement2(), a2->GetMatrixElement2());
   }
}

//_________________________________________________________________________
TEST(MultiBoson, RotationAboutTheBeamAxis)
{
   auto zhh = MakeZHH(125., 11);
   auto zzh = Quiet<lcme::LCMEZZH>([] {
      auto *p = new lcme::LCMEZZH("b", "ZZH", 125., 0., 0.);
      p->SetZDecayMode(5, 11);
      return p;
   });
   auto zzz = Quiet<lcme::LCMEZZZ>([] {
      auto *p = new lcme::LCMEZZZ("c", "ZZZ", 0., 0.);
      p->SetZDecayMode(4, 5, 11);
      return p;
   });
   auto nnhh = Quiet<lcme::LCMENNHH>([] { return new lcme::LCMENNHH("d", "NNHH", 125., 0., 0.); });
   // The beams lie along z, so the rotation leaves them unchanged and can only multiply a helicity
   // amplitude by a phase. The reference value is taken before the momenta are replaced by the
   // rotated ones.
   auto check = [](auto &me, Event ev, std::initializer_list<int> hel, double angle) {
      me.SetMomentumFinal(ev.data());
      double v = Single(me, hel);
      Event r = RotatedAboutBeam(ev, angle);
      me.SetMomentumFinal(r.data());
      EXPECT_TRUE(RelativelyClose(Single(me, hel), v, 1e-10));
   };
   for (double angle : {0.9, -2.2}) {
      // The channels given to Events match the modes set on the objects above, so that the
      // generated pairs belong to the channel being evaluated.
      for (Event ev : Events("ZHH", 3, 47, {11}))
         for (int a : {-1, 1})
            for (int b : {-1, 1}) check(*zhh, ev, {a, b}, angle);
      for (Event ev : Events("ZZH", 3, 53, {5, 11}))
         for (int a : {-1, 1})
            for (int b : {-1, 1})
               for (int c : {-1, 1}) check(*zzh, ev, {a, b, c}, angle);
      for (Event ev : Events("ZZZ", 3, 59, {4, 5, 11}))
         for (int a : {-1, 1})
            for (int b : {-1, 1})
               for (int c : {-1, 1})
                  for (int d : {-1, 1}) check(*zzz, ev, {a, b, c, d}, angle);
      for (Event ev : Events("NNHH", 3, 61, {}, 1000.))
         for (int a : {-1, 1}) check(*nnhh, ev, {a, -1}, angle);
   }
}
