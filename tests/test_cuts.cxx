// Cuts on the final state (--cut): how they read, what they keep point by
// point, and what keeps a photon's sigma finite.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen/setup/Cuts.h"

namespace {

using lcgen::Cut;
using lcgen::CutSet;

Cut Parsed(const std::string &text)
{
   Cut c;
   std::string error;
   EXPECT_TRUE(lcgen::ParseCut(text, c, error)) << text << ": " << error;
   return c;
}

CutSet Cuts(const std::vector<std::string> &texts)
{
   std::vector<Cut> cuts;
   for (const std::string &t : texts) cuts.push_back(Parsed(t));
   return CutSet(cuts);
}

// A massless momentum of energy e at polar angle theta and azimuth phi [rad].
TLorentzVector Massless(double e, double theta, double phi = 0.)
{
   return TLorentzVector(e * std::sin(theta) * std::cos(phi), e * std::sin(theta) * std::sin(phi),
                         e * std::cos(theta), e);
}

} // namespace

// Spaces do not matter; the cut reads back in one form.
TEST(CutText, ReadsBackInOneForm)
{
   const std::pair<const char *, const char *> kTexts[] = {
      {"pt(a)>10", "pt(a) > 10"},
      {" e ( mu- ) < 250.5 ", "e(mu-) < 250.5"},
      {"|cos(l-)| < 0.95", "|cos(l-)| < 0.95"},
      {"cos(e+) > -0.5", "cos(e+) > -0.5"},
      {"m(mu+, mu-) > 80", "m(mu+,mu-) > 80"},
      {"angle(a,j) > 5", "angle(a,j) > 5"},
      {"pt(22) > 1e1", "pt(22) > 10"},
   };
   for (const auto &[text, form] : kTexts) EXPECT_EQ(Parsed(text).Text(), form) << text;
   EXPECT_EQ(Cuts({"pt(a) > 10", "|cos(a)| < 0.9"}).Text(), "pt(a) > 10; |cos(a)| < 0.9");
}

// A cut on a label holds for every particle it stands for, and a pair cut
// for every pair of distinct particles.
TEST(CutSet, HoldsForEveryParticleAndPair)
{
   // e- along 30 degrees, mu- along 90, a photon along 60, all of 100 GeV.
   const TLorentzVector p[3] = {Massless(100., M_PI / 6.), Massless(100., M_PI / 2.), Massless(100., M_PI / 3., M_PI)};
   const int pdg[3] = {11, 13, 22};
   struct Case {
      const char *cut;
      bool passes;
   };
   const Case kCases[] = {
      {"|cos(mu-)| < 0.1", true},
      {"|cos(l-)| < 0.1", false}, // the e- at cos = 0.87
      {"|cos(l-)| < 0.9", true},
      {"cos(l-) > 0.5", false},   // the mu- at cos = 0
      {"pt(l-) > 49", true},      // 50 and 100 GeV
      {"pt(l-) > 51", false},
      {"pt(11) > 51", false},
      {"pt(13) > 51", true},
      {"e(a) > 99", true},
      {"e(a) < 99", false},
      {"pt(mu+) > 1000", true},   // no mu+: nothing to cut
      // Opening angles: e- to mu- 60 degrees, e- to a 90, mu- to a 150.
      {"angle(l-,a) > 89", true},
      {"angle(l-,a) > 91", false},
      {"angle(l-,l-) > 59", true}, // the pair e- mu-, not a particle with itself
      {"angle(l-,l-) > 61", false},
      {"angle(e-,e-) > 1", true},  // one e-: no pair
      // m^2 = 2 E E' (1 - cos): e- mu- 100 GeV, e- a 141.4, mu- a 193.2.
      {"m(l-,a) > 141", true},
      {"m(l-,a) > 142", false},
      {"m(l-,a) < 193", false},
      {"m(e-,mu-) < 100.001", true},
      {"m(e-,mu-) < 99.999", false},
   };
   for (const Case &c : kCases) EXPECT_EQ(Cuts({c.cut}).Passes(p, pdg, 3), c.passes) << c.cut;
   EXPECT_TRUE(Cuts({"pt(a) > 10", "|cos(a)| < 0.9"}).Passes(p, pdg, 3));
   EXPECT_FALSE(Cuts({"pt(a) > 10", "|cos(a)| < 0.4"}).Passes(p, pdg, 3));
}

// What keeps a photon's sigma off the electron mass: an angle from the
// beams, and beside other particles a lower energy; a lower pt does both.
TEST(CutSet, BoundsPhotonsAsTheirSigmaNeeds)
{
   struct Case {
      std::vector<std::string> cuts;
      bool twoBody, threeBody; // BoundsPhoton(22, 2), BoundsPhoton(22, 3)
   };
   const Case kCases[] = {
      {{"pt(a) > 10"}, true, true},
      {{"pt(a) > 0"}, false, false},
      {{"pt(a) < 10"}, false, false},
      {{"|cos(a)| < 0.95"}, true, false},
      {{"|cos(a)| < 1"}, false, false},
      {{"|cos(a)| < 0.95", "e(a) > 10"}, true, true},
      {{"|cos(a)| < 0.95", "e(a) > 0"}, true, false},
      {{"cos(a) < 0.9", "cos(a) > -0.9"}, true, false},
      {{"cos(a) < 0.9"}, false, false},
      {{"cos(a) < 0.9", "cos(a) > -0.9", "e(a) > 5"}, true, true},
      {{"e(a) > 10"}, false, false},
      {{"|cos(mu-)| < 0.9", "pt(mu-) > 10"}, false, false},
      {{"pt(22) > 10"}, true, true},
   };
   for (const Case &c : kCases) {
      const CutSet cuts = Cuts(c.cuts);
      EXPECT_EQ(cuts.BoundsPhoton(22, 2), c.twoBody) << cuts.Text();
      EXPECT_EQ(cuts.BoundsPhoton(22, 3), c.threeBody) << cuts.Text();
   }
   EXPECT_TRUE(Cuts({"|cos(l-)| < 0.99"}).BoundsAngle(11));
   EXPECT_FALSE(Cuts({"|cos(l-)| < 0.99"}).BoundsAngle(-11));
}
