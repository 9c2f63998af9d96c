// The programs on processes given by their final state: --list-diagrams,
// and mirelta-xsec's sigma of a process string against the class of the
// same final state, on the same points (same seed, same channels).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/Command.h"

namespace {

using mirelta_test::RunResult;

// The listing of a string: a line naming the subprocess, one naming the
// legs, one per diagram, and "N diagrams".
struct Listing {
   const char *process;
   int diagrams;
};

// The four-fermion counts of the literature, with the Higgs left out.
const Listing kListings[] = {
   {"e+ e- > w+ w-, w+ > u d~, w- > mu- vm~ / h", 3}, // CC03
   {"e+ e- > mu- vm~ u d~ / h", 10},                   // CC10
   {"e+ e- > e- ve~ u d~ / h", 20},                    // CC20
   {"e+ e- > mu+ mu- b b~ / h", 24},                   // NC24
};

int Lines(const std::string &text)
{
   int n = 0;
   for (char c : text) n += c == '\n';
   return n;
}

class DiagramListing : public testing::TestWithParam<Listing> {};

} // namespace

TEST_P(DiagramListing, PrintsOneLinePerDiagramInBothPrograms)
{
   const Listing &l = GetParam();
   for (const char *program : {MIRELTA_XSEC, MIRELTA_GEN}) {
      const RunResult r = mirelta_test::RunProgram(program, std::string("-p '") + l.process + "' --list-diagrams");
      EXPECT_EQ(r.status, 0) << program << " " << l.process << "\n" << r.err;
      EXPECT_EQ(r.err, "") << program;
      EXPECT_EQ(r.out.rfind("subprocess 1 of 1: e+ e- >", 0), 0u) << r.out;
      const std::string last = std::to_string(l.diagrams) + " diagrams\n";
      ASSERT_GE(r.out.size(), last.size());
      EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
      EXPECT_EQ(Lines(r.out), l.diagrams + 3) << r.out;
   }
}

INSTANTIATE_TEST_SUITE_P(FourFermion, DiagramListing, testing::ValuesIn(kListings));

// A label makes one listing per subprocess.
TEST(DiagramListing, ListsEverySubprocessOfALabel)
{
   const RunResult r = mirelta_test::RunProgram(MIRELTA_XSEC, "-p 'e+ e- > l+ l-' --list-diagrams");
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("subprocess 1 of 2: e+ e- > e+ e-\n"), std::string::npos) << r.out;
   EXPECT_NE(r.out.find("subprocess 2 of 2: e+ e- > mu+ mu-\n"), std::string::npos) << r.out;
   EXPECT_NE(r.out.find("\n4 diagrams\n"), std::string::npos) << r.out; // Bhabha: s and t, photon and Z
   EXPECT_NE(r.out.find("\n2 diagrams\n"), std::string::npos) << r.out;
}

//_________________________________________________________________________
// sigma of a string and of its class on the same points: the string's
// dsigma/dPhi_n times dPhi_n per unit of the tree must be the class's
// dsigma per unit of its variables, so that the two agree far within the
// statistical error. The classes neglect the helicity flips of the massive
// decay fermions (the muons of ZH and WW), a few 1e-6.
namespace {

struct Pair {
   const char *process; // the string
   const char *name;    // the class, with its channels
   const char *row;     // the class's row in the csv output
   double tolerance;    // relative
};

const Pair kPairs[] = {
   {"e+ e- > mu- mu+", "FF -c 5", "FF,", 1e-9},
   {"e+ e- > z h, z > mu- mu+", "ZH -c 5", "ZH,", 2e-5},
};

double Sigma(const RunResult &r, const std::string &row)
{
   const std::size_t at = r.out.find("\n" + row);
   if (at == std::string::npos) return -1.;
   const std::size_t pol = r.out.find(",-0.8,0.3,", at);
   return pol == std::string::npos ? -1. : std::stod(r.out.substr(pol + 10));
}

class StringAgainstClass : public testing::TestWithParam<Pair> {};

} // namespace

TEST_P(StringAgainstClass, GivesTheClassSigmaOnTheSamePoints)
{
   const Pair &c = GetParam();
   const std::string run = " -n 1000 -s 5 -t 2 --format csv --no-time";
   const RunResult s = mirelta_test::RunProgram(MIRELTA_XSEC, std::string("-p '") + c.process + "'" + run);
   const RunResult k = mirelta_test::RunProgram(MIRELTA_XSEC, std::string("-p ") + c.name + run);
   ASSERT_EQ(s.status, 0) << s.err;
   ASSERT_EQ(k.status, 0) << k.err;
   const std::string row = std::string(c.process).find(',') == std::string::npos
                              ? std::string(c.process) + ","
                              : "\"" + std::string(c.process) + "\",";
   const double a = Sigma(s, row), b = Sigma(k, c.row);
   ASSERT_GT(a, 0.) << s.out;
   ASSERT_GT(b, 0.) << k.out;
   EXPECT_NEAR(a / b, 1., c.tolerance) << a << " " << b;
}

INSTANTIATE_TEST_SUITE_P(Classes, StringAgainstClass, testing::ValuesIn(kPairs));

//_________________________________________________________________________
// A string with labels is the sum of its subprocesses: mirelta-xsec's sigma
// of e+ e- > vl vl~ (t-channel W and Z for ve, the Z alone for vm and vt)
// is the sum of the three integrated one by one, within the errors, and its
// channel column names the three.
namespace {

struct Csv {
   std::string channel;
   double sigma = -1., error = -1.;
};

// The first row of mirelta-xsec's csv output of a string without commas.
Csv FirstRow(const RunResult &r)
{
   Csv c;
   const std::size_t row = r.out.find('\n');
   const std::size_t open = r.out.find(",\"", row), close = r.out.find("\",", open + 2);
   const std::size_t pol = r.out.find(",-0.8,0.3,", close);
   if (row == std::string::npos || open == std::string::npos || close == std::string::npos || pol == std::string::npos)
      return c;
   c.channel = r.out.substr(open + 2, close - open - 2);
   std::size_t used = 0;
   c.sigma = std::stod(r.out.substr(pol + 10), &used);
   c.error = std::stod(r.out.substr(pol + 10 + used + 1));
   return c;
}

Csv Integrate(const std::string &process)
{
   const RunResult r =
      mirelta_test::RunProgram(MIRELTA_XSEC, "-p '" + process + "' -e 250 -n 10000 -s 5 -t 2 --format csv --no-time");
   EXPECT_EQ(r.status, 0) << process << "\n" << r.err;
   return FirstRow(r);
}

} // namespace

TEST(Labels, SigmaIsTheSumOfTheSubprocesses)
{
   const Csv label = Integrate("e+ e- > vl vl~");
   EXPECT_EQ(label.channel, "ve ve~ + vm vm~ + vt vt~");
   double sum = 0., variance = label.error * label.error;
   for (const char *sub : {"e+ e- > ve ve~", "e+ e- > vm vm~", "e+ e- > vt vt~"}) {
      const Csv c = Integrate(sub);
      ASSERT_GT(c.sigma, 0.) << sub;
      sum += c.sigma;
      variance += c.error * c.error;
   }
   ASSERT_GT(label.sigma, 0.);
   EXPECT_LT(std::fabs(label.sigma - sum), 4. * std::sqrt(variance)) << label.sigma << " " << sum;
}

//_________________________________________________________________________
// Two quark pairs: both programs run the string and say that its diagrams
// are electroweak alone, mirelta-gen in its summary and in the Les Houches
// header of the events it writes with their colour flows.
TEST(ColourFlows, BothProgramsNoteTheMissingGluonDiagrams)
{
   const std::string process = "e+ e- > u u~ d d~ / h a";
   const char *note = "electroweak diagrams only, no gluon exchange";
   const RunResult x = mirelta_test::RunProgram(MIRELTA_XSEC, "-p '" + process + "' -n 10000 -s 3 -t 2 --no-time");
   EXPECT_EQ(x.status, 0) << x.err;
   EXPECT_NE(x.out.find(process + ": " + note), std::string::npos) << x.out;

   const std::string lhe = testing::TempDir() + "colour_flows_program.lhe";
   const RunResult g = mirelta_test::RunProgram(MIRELTA_GEN, "-p '" + process + "' -N 20 -s 3 -t 2 -o " + lhe);
   ASSERT_EQ(g.status, 0) << g.err;
   EXPECT_NE(g.out.find(std::string("  diagrams       ") + note), std::string::npos) << g.out;
   std::ifstream in(lhe);
   const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   EXPECT_NE(text.find(std::string("diagrams: ") + note), std::string::npos);
   std::size_t events = 0;
   for (std::size_t at = text.find("<event>"); at != std::string::npos; at = text.find("<event>", at + 1)) ++events;
   EXPECT_EQ(events, 20u);
   std::remove(lhe.c_str());
   std::remove((lhe + ".cmnd").c_str());
}

//_________________________________________________________________________
// CC20 with its electron kept off the beam: the photon off the e- splits
// into a quark along the beam and the rest, a peak of the quark's
// propagator that its own channel maps. With the default seed and
// precision the estimate converges, every diagnostic agreeing (without
// that channel one point carried 42.6 % of the variance).
TEST(TChannelPhoton, SingleWWithTheElectronOffTheBeamConverges)
{
   const RunResult x = mirelta_test::RunProgram(
      MIRELTA_XSEC, "-p 'e+ e- > e- ve~ u d~' --cut '|cos(e-)| < 0.99' -t 2 --format json --no-time");
   EXPECT_EQ(x.status, 0) << x.out << x.err;
   EXPECT_NE(x.out.find("\"converged\": true"), std::string::npos) << x.out;
}
