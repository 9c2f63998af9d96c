// The terms of the processes whose sums, terms and packs come from one
// description (LCMEBase's driver): every helicity term against the
// reference evaluation (every wave function a HEL object, term by term
// through its own DSigmaDX), and the recorded terms against the sum. The
// largest relative difference of a term is printed: the terms are expected
// to keep their bits.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEEEH.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "reference/LCMEEEH.h"
#include "reference/LCMEZH.h"
#include "reference/LCMEZHH.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

bool SameBits(double a, double b)
{
   return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Every term of GetHelicityTerms of the library's object, its value through
// GetMatrixElement2(vHel) of the reference's, over n events of the
// process's tree; returns the largest relative difference.
template <typename Lib, typename Ref>
double CompareTerms(Lib &lib, Ref &ref, const char *process, std::vector<int> channels, double sqrts)
{
   double largest = 0.;
   int terms = 0;
   for (Event e : Events(process, 200, 43, channels, sqrts)) {
      lib.SetMomentumFinal(e.data());
      ref.SetMomentumFinal(e.data());
      std::vector<lcme::LCMEBase::HelicityTerm> recorded;
      const double sum = lib.GetHelicityTerms(recorded);
      EXPECT_TRUE(SameBits(sum, lib.GetMatrixElement2())) << process << ": the recorded sum is the sum";
      EXPECT_TRUE(SameBits(sum, ref.GetMatrixElement2())) << process << ": the sum is the reference's";
      for (lcme::LCMEBase::HelicityTerm &t : recorded) {
         const double mine = t.fValue, theirs = ref.GetMatrixElement2(t.fHel);
         EXPECT_TRUE(SameBits(mine, lib.GetMatrixElement2(t.fHel))) << process << ": a term is its single value";
         if (theirs != 0.) largest = std::max(largest, std::fabs(mine - theirs) / std::fabs(theirs));
         EXPECT_TRUE(SameBits(mine, theirs)) << process << " term " << t.fHel[0] << " " << t.fHel[1] << ": " << mine
                                             << " vs " << theirs;
         ++terms;
      }
   }
   EXPECT_GT(terms, 0);
   std::cout << process << ": " << terms << " terms, largest relative difference " << largest << std::endl;
   return largest;
}

} // namespace

TEST(Description, TermsAreTheReferenceTerms)
{
   lcme::LCMEBase::SetAnnouncements(kFALSE);
   for (const auto &pol : {std::pair<double, double>{0., 0.}, {-0.8, 0.3}}) {
      std::unique_ptr<lcme::LCMEZH> zh;
      std::unique_ptr<mirelta_reference::LCMEZH> zhRef;
      std::unique_ptr<lcme::LCMEZHH> zhh;
      std::unique_ptr<mirelta_reference::LCMEZHH> zhhRef;
      std::unique_ptr<lcme::LCMEEEH> eeh;
      std::unique_ptr<mirelta_reference::LCMEEEH> eehRef;
      CaptureStdout([&] {
         zh.reset(new lcme::LCMEZH("zh", "ZH", 125., pol.first, pol.second));
         zhRef.reset(new mirelta_reference::LCMEZH("zh", "ZH", 125., pol.first, pol.second));
         zh->SetZDecayMode(5);
         zhRef->SetZDecayMode(5);
         zhh.reset(new lcme::LCMEZHH("zhh", "ZHH", 125., pol.first, pol.second));
         zhhRef.reset(new mirelta_reference::LCMEZHH("zhh", "ZHH", 125., pol.first, pol.second));
         zhh->SetZDecayMode(11);
         zhhRef->SetZDecayMode(11);
         eeh.reset(new lcme::LCMEEEH("eeh", "EEH", 125., pol.first, pol.second));
         eehRef.reset(new mirelta_reference::LCMEEEH("eeh", "EEH", 125., pol.first, pol.second));
      });
      EXPECT_EQ(CompareTerms(*zh, *zhRef, "ZH", {5}, 500.), 0.);
      EXPECT_EQ(CompareTerms(*zhh, *zhhRef, "ZHH", {11}, 500.), 0.);
      EXPECT_EQ(CompareTerms(*eeh, *eehRef, "EEH", {}, 500.), 0.);
   }
}
