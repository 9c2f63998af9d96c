// The diagrams a final state has besides each class's default set, turned on
// with SetDiagrams: each added piece alone equals the class that has it as
// its own process, the default set stays as it was, and the Higgs exchange
// in ZZZ keeps the symmetry of the three Z bosons.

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

// The Higgs-exchange diagrams, alone and with the electron exchange, keep the
// symmetry of the three Z bosons: any permutation of the pairs (with their
// channels) gives the same amplitude, up to the velocity factors of the tree.
TEST(CompleteFinalStates, HiggsExchangeInZZZIsSymmetricInTheThreeZBosons)
{
   auto beta = [](double x1, double x2) { return std::sqrt(1 - 2 * (x1 + x2) + (x1 - x2) * (x1 - x2)); };
   auto treeFactor = [&](const lcme::LCMEZZZ &me) {
      double s = me.GetQ2ZZZ(), zz = me.GetQ2ZZ();
      return beta(me.GetQ2Z1() / zz, me.GetQ2Z2() / zz) * beta(zz / s, me.GetQ2Z() / s);
   };
   const std::array<int, 3> modes = {4, 9, 11};
   for (int diagrams : {lcme::LCMEZZZ::kHiggsExchange, lcme::LCMEZZZ::kComplete}) {
      auto make = [=](const std::array<int, 3> &m) {
         return Quiet<lcme::LCMEZZZ>([=] {
            auto *p = new lcme::LCMEZZZ("c", "ZZZ", 0., 0.);
            p->SetZDecayMode(m[0], m[1], m[2]);
            p->SetDiagrams(diagrams);
            return p;
         });
      };
      auto ref = make(modes);
      std::vector<Event> events = Events("ZZZ", 3, 31, {4, 9, 11});
      std::array<int, 3> perm = {0, 1, 2};
      do {
         auto me = make({modes[perm[0]], modes[perm[1]], modes[perm[2]]});
         for (Event ev : events) {
            Event p;
            for (int n = 0; n < 3; ++n) {
               p[2 * n] = ev[2 * perm[n]];
               p[2 * n + 1] = ev[2 * perm[n] + 1];
            }
            ref->SetMomentumFinal(ev.data());
            me->SetMomentumFinal(p.data());
            const double a = me->GetMatrixElement2() / treeFactor(*me);
            const double b = ref->GetMatrixElement2() / treeFactor(*ref);
            EXPECT_GT(b, 0.);
            EXPECT_TRUE(RelativelyClose(a, b, 1e-10)) << diagrams;
         }
      } while (std::next_permutation(perm.begin(), perm.end()));
   }
}
