// The programs' runs as calls (what the Python package uses): refused
// options come back as the status and message the programs would give,
// without exiting; sigma is that of the library's IntegrateSigma for the
// same set-up and seed; the events in memory have the shapes and weights
// the call describes.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Calls.h"
#include "gen/run/Sigma.h"

namespace {

// The cross-section test writes these options out again as a Setup, an integrator seed and a
// precision, and the events test expects 250 as the summed energy, so a change here must be made
// there too.
const std::vector<std::string> kZH = {"-p", "ZH", "-e", "250", "-c", "5", "--precision", "0.05", "-s", "9"};

// The words are taken by value, so appending to them leaves the shared kZH as it was.
std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string> &more)
{
   words.insert(words.end(), more.begin(), more.end());
   return words;
}

// The two calls return different types; reducing each to the same pair lets one conditional
// expression choose between them.
template <typename Call>
std::pair<int, std::string> Ending(const Call &call)
{
   return {call.status, call.message};
}

// One refused command line: generate selects CallGenerate over CallCrossSection, and message need
// only be a part of the text that comes back.
struct Refusal {
   bool generate;
   std::vector<std::string> words;
   const char *message;
};

TEST(Calls, RefuseBadOptionsWithTheProgramsMessagesAndGoOn)
{
   const Refusal cases[] = {
      {false, {"--pol=2,0"}, "--pol: value 2 is not a polarisation in [-1, 1]"},
      {false, {"-p", "ZH", "-c", "12"}, "--channels 12: Z channel 12 of process ZH is not in 0 (undecayed) to 11"},
      {false, {"--colour"}, "--colour"},
      {false, {"--help"}, "--help and --list-diagrams print"},
      {false, {"-p", "ZH,WW"}, "--process: one process, not 2"},
      {false, {"-p", "ZH", "-e", "100"}, "--sqrts 100: at or below the threshold of ZH"},
      {true, {"-p", "ZH", "--margin", "0.5"}, "--margin: value 0.5 is not a margin from 1 to 100"},
      {true, {"-p", "ZH", "-o", "zh.txt"}, "--output: value zh.txt does not end in .lhe"},
      {true, {"-p", "ZH", "--isr-pt"}, "--isr-pt: turns the photons of --isr; add --isr"},
   };
   for (const Refusal &c : cases) {
      // The label reads the first word unchecked, so a case needs at least one. Several cases
      // share the label "-p ZH"; the message printed on a failure tells them apart.
      const std::string what = c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "");
      const auto [status, message] =
         c.generate ? Ending(lcgen::CallGenerate(c.words)) : Ending(lcgen::CallCrossSection(c.words));
      EXPECT_EQ(status, 2) << what;
      EXPECT_NE(message.find(c.message), std::string::npos) << what << ": " << message;
   }
}

TEST(Calls, CrossSectionIsTheLibrarysSigmaOfTheSameSetUpAndSeed)
{
   const lcgen::CrossSectionCall call = lcgen::CallCrossSection(kZH);
   ASSERT_EQ(call.status, 0) << call.message;
   lcgen::Setup setup;
   setup.process = "ZH";
   setup.sqrts = 250.;
   setup.channels = {5};
   auto copies = lcgen::MakeCopies(setup, 1, false);
   lcgen::Integrator grid = lcgen::MakeIntegrator(*copies[0], 9);
   lcgen::SigmaSettings settings;
   settings.precision = 0.05;
   const lcgen::IntegrationResult direct = lcgen::IntegrateSigma(copies, grid, settings);
   // Compared exactly, not within a tolerance: the same seed and settings must give the same
   // points, summed in the same order.
   EXPECT_EQ(call.result.value, direct.value);
   EXPECT_EQ(call.result.error, direct.error);
   EXPECT_EQ(call.result.points, direct.points);
   EXPECT_TRUE(call.result.converged);
   EXPECT_EQ(call.channel, "Z -> mu- mu+");
   EXPECT_EQ(call.notConverged, "");
}

TEST(Calls, EventsInMemoryCarryTheirParticlesAndNamedWeights)
{
   const lcgen::GenerationCall call = lcgen::CallGenerate(With(kZH, {"-N", "50"}));
   ASSERT_EQ(call.status, 0) << call.message;
   ASSERT_EQ(call.events, 50);
   ASSERT_EQ(call.particles, 3);
   EXPECT_EQ(call.output, "");
   EXPECT_EQ(call.momenta.size(), 50u * 3 * 4);
   // The expected codes run event by event, 13, -13, 25 repeated 50 times, which also fixes the
   // order of the particles within an event.
   EXPECT_EQ(call.pdg, [] {
      std::vector<int> muons;
      for (int i = 0; i < 50; ++i) muons.insert(muons.end(), {13, -13, 25});
      return muons;
   }());
   const std::vector<std::string> names = {"nominal", "eLpR", "eRpL"};
   ASSERT_EQ(call.weightNames, names);
   // Weights lie flat, three per event, so 150 here; a wrong size stops the test before the
   // indexing below.
   ASSERT_EQ(call.weights.size(), 50u * names.size());
   // Unweighted events: each carries sigma / N [pb].
   const double sigma = call.sigma.result.value / 1000.;
   // The nominal weight comes first in each event's three: event 2 has it at index 6.
   for (int i = 0; i < 50; ++i) EXPECT_DOUBLE_EQ(call.weights[i * names.size()], sigma / 50) << i;
   // Every event's four-momentum is that of the beams.
   for (int i = 0; i < 50; ++i)
      for (int mu = 0; mu < 4; ++mu) {
         double sum = 0.;
         // Momenta lie flat by event, particle and component, energy first: event 2, particle 1,
         // component 3 is at (2 * 3 + 1) * 4 + 3 = 31.
         for (int k = 0; k < 3; ++k) sum += call.momenta[(i * 3 + k) * 4 + mu];
         EXPECT_NEAR(sum, mu == 0 ? 250. : 0., 1e-9) << i << " " << mu;
      }
}

} // namespace
