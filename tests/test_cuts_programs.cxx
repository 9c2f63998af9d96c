// The programs with cuts on the final state: sigma with a cut against the
// integral of a closed-form angular distribution over the cut region;
// e+e- -> gamma gamma against its closed form; the cuts in the summaries
// and file headers, and in every event.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/Command.h"

namespace {

using mirelta_test::RunResult;

// The value of "key": in the first JSON object of the text.
double JsonNumber(const std::string &json, const std::string &key)
{
   const std::size_t at = json.find("\"" + key + "\": ");
   return at == std::string::npos ? NAN : std::stod(json.substr(at + key.size() + 4));
}

struct Sigma {
   double value, error;
};

Sigma XsecSigma(const std::string &args)
{
   const RunResult r = mirelta_test::RunProgram(MIRELTA_XSEC, args + " --format json --no-time");
   EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
   return {JsonNumber(r.out, "sigma_fb"), JsonNumber(r.out, "error_fb")};
}

} // namespace

// e+e- -> mu+ mu- through the photon and the Z, massless: dsigma/dcos is
// A (1 + cos^2) + B cos whatever the couplings and polarisations, so that
// the share of sigma within |cos| < c is (c + c^3/3)/(4/3), 13/32 for c =
// 1/2. Every cut that means |cos(mu-)| < 1/2 in the two-body final state
// at 500 GeV keeps that share; those that every point passes keep it all.
TEST(CutRegion, KeepsTheShareOfTheAngularDistribution)
{
   const std::string run = "-p FF -c 5 -s 3 -t 2 --precision 0.001";
   const Sigma all = XsecSigma(run);
   ASSERT_GT(all.value, 0.);
   struct Case {
      const char *cuts;
      double share;
   };
   const Case kCases[] = {
      {"--cut '|cos(mu-)| < 0.5'", 13. / 32.},
      {"--cut '|cos(mu+)| < 0.5'", 13. / 32.},
      {"--cut '|cos(l-)| < 0.5'", 13. / 32.},
      {"--cut 'cos(mu-) < 0.5' --cut 'cos(mu-) > -0.5'", 13. / 32.},
      {"--cut 'pt(mu-) > 216.50635'", 13. / 32.}, // 250 GeV sin(theta) > 250 sqrt(3)/2
      {"--cut 'e(mu+) > 249.99'", 1.},
      {"--cut 'm(mu-,mu+) > 499.99'", 1.},
      {"--cut 'angle(mu-,mu+) > 179.99'", 1.},
   };
   for (const Case &c : kCases) {
      const Sigma cut = XsecSigma(run + " " + c.cuts);
      const double share = cut.value / all.value;
      const double error = share * std::hypot(cut.error / cut.value, all.error / all.value);
      EXPECT_NEAR(share, c.share, 4. * error) << c.cuts << ": " << cut.value << " of " << all.value << " fb";
   }
}

// e+e- -> gamma gamma: dsigma/dcos = (2 pi alpha^2/s)(1 + cos^2)/(1 - cos^2)
// for unpolarised massless beams, counted once for the two identical
// photons: sigma(|cos| < c) = (2 pi alpha^2/s)[ln((1 + c)/(1 - c)) - c]
// (e.g. Berestetskii, Lifshitz and Pitaevskii, Quantum Electrodynamics,
// section 88). Only opposite beam helicities annihilate, so that polarised
// beams give (1 - P(e-) P(e+)) times that; alpha is the run's own.
TEST(PhotonPair, AgreesWithTheClosedForm)
{
   const double c = 0.9, sqrts = 250., polE = -0.8, polP = 0.3;
   const RunResult r = mirelta_test::RunProgram(
      MIRELTA_XSEC, "-p 'e+ e- > a a' --cut '|cos(a)| < 0.9' -e 250 -n 4000 -s 7 -t 2 --format json --no-time");
   ASSERT_EQ(r.status, 0) << r.err;
   const double alpha = JsonNumber(r.out, "alpha"), sigma = JsonNumber(r.out, "sigma_fb");
   const double error = JsonNumber(r.out, "error_fb");
   ASSERT_GT(alpha, 0.) << r.out;
   const double kGeV2ToFb = 0.3893793721e12; // (hbar c)^2
   const double s = sqrts * sqrts;
   const double unpolarised = 2. * M_PI * alpha * alpha / s * (std::log((1. + c) / (1. - c)) - c) * kGeV2ToFb;
   const double closed = (1. - polE * polP) * unpolarised;
   EXPECT_NEAR(sigma, closed, 3. * error) << "alpha = " << alpha;
   EXPECT_LT(error, 0.01 * closed);
   EXPECT_NE(r.out.find("\"cuts\": \"|cos(a)| < 0.9\""), std::string::npos) << r.out;
}

// The cuts go into the summary and the Les Houches header, and every event
// keeps them: with collinear ISR in the frame of the colliding beams, which
// the events' hard process moves with.
class CutRecord : public testing::TestWithParam<const char *> {};

TEST_P(CutRecord, InTheSummaryTheHeaderAndEveryEvent)
{
   const std::string path = testing::TempDir() + "cuts_ff.lhe";
   const RunResult r = mirelta_test::RunProgram(MIRELTA_GEN, std::string("-p FF -c 5 -N 200 -s 5 ") + GetParam() +
                                                                " --cut '|cos(l-)| < 0.5' --cut 'pt(mu+) > 10' -o " + path);
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("  cuts           |cos(l-)| < 0.5; pt(mu+) > 10\n"), std::string::npos) << r.out;
   std::ifstream in(path);
   std::stringstream text;
   text << in.rdbuf();
   const std::string lhe = text.str();
   const std::size_t block = lhe.find("<mirelta>");
   ASSERT_NE(block, std::string::npos);
   EXPECT_NE(lhe.find("cuts: |cos(l-)| &lt; 0.5; pt(mu+) &gt; 10\n", block), std::string::npos)
      << lhe.substr(block, 600);
   // Every outgoing mu-: "13 1 m1 m2 c1 c2 px py pz E m ...".
   int muons = 0;
   std::istringstream lines(lhe);
   for (std::string line; std::getline(lines, line);) {
      std::istringstream f(line);
      int id = 0, status = 0, m1, m2, c1, c2;
      double px, py, pz, e;
      if (!(f >> id >> status >> m1 >> m2 >> c1 >> c2 >> px >> py >> pz >> e) || id != 13 || status != 1) continue;
      ++muons;
      EXPECT_LT(std::fabs(pz) / std::sqrt(px * px + py * py + pz * pz), 0.5) << line;
   }
   EXPECT_EQ(muons, 200);
}

INSTANTIATE_TEST_SUITE_P(Beams, CutRecord, testing::Values("", "--isr --isr-collinear"));
