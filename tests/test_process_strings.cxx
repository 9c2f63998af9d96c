// Process strings and their tree-level diagrams: the four-fermion counts of
// the LEP2 literature (CC03, CC10, CC20 and NC24; e.g. the "Report of the
// four-fermion working group", CERN 96-01 vol. 1, and Bardin et al.), the
// diagram sets of the library's hand-written classes, the flavours of labels
// and the order of the final momenta, and the messages that name the
// offending token of a string that cannot be a process.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Diagrams.h"
#include "model/SMModel.h"

namespace {

using lcme::model::Diagrams;
using lcme::model::ParseProcess;
using lcme::model::ProcessDefinition;
using lcme::model::Subprocess;
using lcme::model::Subprocesses;

// The subprocesses of a string, with their diagrams counted; a failure is
// reported by the test.
struct Counted {
   ProcessDefinition       def;
   std::vector<Subprocess> subprocesses;
   std::vector<long long>  diagrams;
   std::string             error;
};

Counted Count(const std::string &text)
{
   Counted c;
   if (!ParseProcess(text, c.def, c.error)) return c;
   c.subprocesses = Subprocesses(c.def, c.error);
   for (const Subprocess &s : c.subprocesses) c.diagrams.push_back(Diagrams(s, c.def.excluded).Count());
   return c;
}

struct DiagramCase {
   const char *process;
   long long   diagrams;
   const char *what;
};

TEST(Diagrams, CountsOfTheLiteratureAndOfTheClasses)
{
   const DiagramCase cases[] = {
      {"e+ e- > w+ w-, w+ > u d~, w- > mu- vm~", 3, "CC03: t-channel neutrino, s-channel photon and Z"},
      {"e+ e- > mu- vm~ u d~ / h", 10, "CC10"},
      {"e+ e- > e- ve~ u d~ / h", 20, "CC20"},
      {"e+ e- > mu+ mu- b b~ / h", 24, "NC24: 8 conversion and 16 bremsstrahlung diagrams"},
      {"e+ e- > mu+ mu-", 2, "s-channel photon and Z; the beams couple to no Higgs"},
      {"e+ e- > e+ e-", 4, "Bhabha scattering: photon and Z in the s and t channels"},
      {"e+ e- > a a", 2, "electron exchange in the t and u channels"},
      {"e+ e- > w+ w-", 3, "on-shell W pairs"},
      {"e+ e- > z h, z > mu- mu+", 1, "LCMEZH"},
      {"e+ e- > ve ve~ h / z", 1, "LCMENNH, W fusion"},
      {"e+ e- > ve ve~ h", 2, "LCMENNH complete: W fusion and Higgs-strahlung"},
      {"e+ e- > e- e+ h", 2, "LCMEEEH complete: Z fusion and Higgs-strahlung"},
      {"e+ e- > e- e+ z, z > mu- mu+", 16,
       "LCMEEEZ's eight of the scattered beams, and eight of their annihilation"},
      {"e+ e- > z z h, z > mu- mu+, z > b b~", 4, "LCMEZZH: t- and u-channel electrons, the Higgs off either Z line"},
      {"e+ e- > ve ve~ h h / z", 4, "LCMENNHH, W fusion"},
      {"e+ e- > ve ve~ h h", 8, "LCMENNHH complete: W fusion and double Higgs-strahlung"},
      {"e+ e- > z z z / h", 6, "LCMEZZZ: the electron line in the six orders"},
      {"e+ e- > z z z", 9, "LCMEZZZ complete: and Z* -> Z H*, H* -> Z Z three ways"},
      {"e+ e- > t t~, (t > b w+, w+ > u d~), (t~ > b~ w-, w- > mu- vm~)", 2, "LCMETT"},
      {"e+ e- > h", 0, "no e-e-H vertex"},
   };
   for (const DiagramCase &c : cases) {
      const Counted counted = Count(c.process);
      ASSERT_EQ(counted.diagrams.size(), 1u) << c.process << ": " << counted.error;
      EXPECT_EQ(counted.diagrams[0], c.diagrams) << c.process << " (" << c.what << ")";
   }
}

TEST(Diagrams, TheListHasOneLinePerDiagramAndTheCount)
{
   const Counted cc03 = Count("e+ e- > w+ w-, w+ > u d~, w- > mu- vm~");
   ASSERT_EQ(cc03.subprocesses.size(), 1u) << cc03.error;
   const std::string text = Diagrams(cc03.subprocesses[0], cc03.def.excluded).Describe();
   EXPECT_EQ(text, "legs: 1 e- (in) 2 e+ (in) 3 u 4 d~ 5 mu- 6 vm~\n"
                   "1: ve(2,3,4) w+(3,4) w-(5,6)  | [1 ve(2,3,4) w-(5,6)] [ve(2,3,4) 2 w+(3,4)] [w+(3,4) 3 4] "
                   "[w-(5,6) 5 6]\n"
                   "2: a(3,4,5,6) w+(3,4) w-(5,6)  | [1 2 a(3,4,5,6)] [a(3,4,5,6) w+(3,4) w-(5,6)] [w+(3,4) 3 4] "
                   "[w-(5,6) 5 6]\n"
                   "3: z(3,4,5,6) w+(3,4) w-(5,6)  | [1 2 z(3,4,5,6)] [z(3,4,5,6) w+(3,4) w-(5,6)] [w+(3,4) 3 4] "
                   "[w-(5,6) 5 6]\n"
                   "3 diagrams\n");
}

TEST(Diagrams, EveryVertexUsedIsAVertexOfTheModel)
{
   // Rebuild each vertex of every NC24 diagram as outgoing legs and find it
   // in the model's list: the recursion's bookkeeping of flows and
   // antiparticles, checked against the plain list.
   const Counted nc = Count("e+ e- > mu+ mu- b b~");
   ASSERT_EQ(nc.subprocesses.size(), 1u) << nc.error;
   Diagrams d(nc.subprocesses[0], nc.def.excluded);
   const std::vector<lcme::model::Diagram> all = d.List();
   ASSERT_EQ((long long)all.size(), d.Count());
   for (const auto &diagram : all)
      for (const auto &v : diagram.vertices) {
         std::vector<int> legs = {lcme::model::Antiparticle(v.first.pdg)};
         for (int k = 0; k < v.second.nparts; ++k) legs.push_back(v.second.parts[k].pdg);
         std::sort(legs.begin(), legs.end());
         bool found = false;
         for (const auto &m : lcme::model::Vertices()) found = found || m.legs == legs;
         EXPECT_TRUE(found);
      }
}

TEST(ProcessStrings, FinalMomentaInTheWrittenOrderWithDecayProductsInPlace)
{
   const std::vector<Subprocess> subs =
      Count("e+ e- > t t~, (t > b w+, w+ > u d~), (t~ > b~ w-, w- > mu- vm~)").subprocesses;
   ASSERT_EQ(subs.size(), 1u);
   EXPECT_EQ(subs[0].finals, (std::vector<int>{5, 2, -1, -5, 13, -14}));
   // Forced lines: the t over b u d~, its W+ over u d~, and likewise for the t~.
   ASSERT_EQ(subs[0].forced.size(), 4u);
   EXPECT_EQ(subs[0].forced[0].legs, 0x07u);
   EXPECT_EQ(subs[0].forced[0].pdg, 6);
   EXPECT_EQ(subs[0].forced[1].legs, 0x06u);
   EXPECT_EQ(subs[0].forced[1].pdg, 24);
}

TEST(ProcessStrings, ADecayRuleDecaysEveryRemainingParticleOfItsKind)
{
   const std::vector<Subprocess> both = Count("e+ e- > z z, z > mu+ mu-").subprocesses;
   ASSERT_EQ(both.size(), 1u);
   EXPECT_EQ(both[0].finals, (std::vector<int>{-13, 13, -13, 13}));
   const std::vector<Subprocess> two = Count("e+ e- > z z, z > mu+ mu-, z > b b~").subprocesses;
   ASSERT_EQ(two.size(), 1u);
   EXPECT_EQ(two[0].finals, (std::vector<int>{-13, 13, 5, -5}));
}

TEST(ProcessStrings, LabelsMakeTheSubprocessesThatConserveTheCharges)
{
   struct LabelCase {
      const char      *process;
      std::size_t      subprocesses;
      std::vector<int> first;
   };
   const LabelCase cases[] = {
      // e+ e-, mu+ mu-; e+ mu- and mu+ e- break the lepton numbers.
      {"e+ e- > l+ l-", 2, {-11, 11}},
      // Each quark with its antiquark, and the flavour-changing pairs that
      // conserve charge (which have no diagram); u~ u is u u~ again.
      {"e+ e- > j j", 8, {2, -2}},
      {"e+ e- > vl vl~", 3, {12, -12}},
      {"e+ e- > z h, z > j j", 8, {2, -2, 25}},
      {"-11 11 > 13 -13", 1, {13, -13}},
   };
   for (const LabelCase &c : cases) {
      const Counted counted = Count(c.process);
      EXPECT_EQ(counted.subprocesses.size(), c.subprocesses) << c.process << ": " << counted.error;
      if (!counted.subprocesses.empty()) {
         EXPECT_EQ(counted.subprocesses[0].finals, c.first) << c.process;
      }
   }
}

TEST(ProcessStrings, WhatCannotBeAProcessIsNamed)
{
   struct BadString {
      const char *process;
      const char *message;
   };
   const BadString cases[] = {
      {"e+ e- > mu+ xyz", "unknown particle 'xyz'"},
      {"e+ e- > 99", "unknown particle '99'"},
      {"e+ e- >", "no particle in the final state"},
      {"e+ e- mu+ mu-", "expected '>' at the end"},
      {"e+ e- > mu+ mu- )", "unexpected ')'"},
      {"e+ e- > z h, z >", "no particle in a decay"},
      {"e+ e- > z h, (z > mu+ mu-", "expected ')' at the end"},
      {"e+ e- > z h, z h > mu+ mu-", "a decay has one particle before '>', not 'h'"},
      {"e+ e- > j j, j > u d~", "a label cannot decay: 'j'"},
      {"e+ e- > z h, w+ > u d~", "no 'w+' to decay in the process"},
      {"mu+ mu- > z h", "the beams are e+ e-, not 'mu+'"},
      {"e- e- > z h", "the beams are one e+ and one e-"},
      {"e+ e- > mu+ mu+", "the charge of 'mu+ mu+' is not that of the beams"},
      {"e+ e- > mu+ e-", "the electron number of 'mu+ e-' is not that of the beams"},
      {"e+ e- > u u", "the charge of 'u u' is not that of the beams"},
      {"e+ e- > z h, z > mu+ e-", "the electron number of 'mu+ e-' is not that of 'z'"},
      {"e+ e- > w+ w-, w+ > mu+ ve", "the electron number of 'mu+ ve' is not that of 'w+'"},
   };
   for (const BadString &c : cases) {
      const Counted counted = Count(c.process);
      EXPECT_TRUE(counted.subprocesses.empty()) << c.process;
      EXPECT_NE(counted.error.find(c.message), std::string::npos)
         << c.process << ": got \"" << counted.error << "\"";
   }
}

} // namespace
