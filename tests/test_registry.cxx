// The registry of the hand-written processes against what it describes: the
// classes its factories build, the generator's set-ups (final states, fixed
// helicities, default energies), the compile-time list of the classes, and
// the chirality of the W couplings behind the fixed helicities.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEProcesses.h"
#include "LCME/LCMERegistry.h"
#include "TClass.h"
#include "gen/setup/Processes.h"
#include "model/SMModel.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

std::vector<std::string> Words(const std::string &text)
{
   std::istringstream in(text);
   std::vector<std::string> words;
   for (std::string w; in >> w;) words.push_back(w);
   return words;
}

struct Listed {
   const char *name;
   const char *className;
   int numFinal;
};

std::unique_ptr<lcme::LCMEBase> Made(const lcme::ProcessEntry &e, double polE, double polP)
{
   return Quiet<lcme::LCMEBase>([&] { return e.Make(polE, polP); });
}

} // namespace

// The registry, the programs' names and the classes' list are one list, in
// one order.
TEST(Registry, IsTheListOfTheClassesAndThePrograms)
{
#define MIRELTA_LISTED(Name, Class, NFinal, Sum) {#Name, "lcme::" #Class, NFinal},
   const Listed listed[] = {MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_LISTED)};
#undef MIRELTA_LISTED
   const std::vector<lcme::ProcessEntry> &all = lcme::Processes();
   ASSERT_EQ(all.size(), std::size(listed));
   ASSERT_EQ(lcgen::ProcessNames().size(), all.size());
   std::set<std::string> names;
   for (std::size_t i = 0; i < all.size(); ++i) {
      const lcme::ProcessEntry &e = all[i];
      EXPECT_STREQ(e.name, listed[i].name);
      EXPECT_STREQ(e.className, listed[i].className);
      EXPECT_EQ(e.numFinal, listed[i].numFinal) << e.name;
      EXPECT_EQ(lcgen::ProcessNames()[i], e.name);
      EXPECT_EQ(lcme::FindProcess(e.name), &e);
      EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
      // One default channel per boson, and the traits the programs see.
      EXPECT_EQ(e.channels.size(), std::strlen(e.bosons)) << e.name;
      const lcgen::ProcessTraits *t = lcgen::FindTraits(e.name);
      ASSERT_NE(t, nullptr) << e.name;
      EXPECT_STREQ(t->bosons, e.bosons);
      EXPECT_EQ(t->hasAngularCut, bool(e.hasAngularCut)) << e.name;
      EXPECT_EQ(t->hasComplete, e.complete != nullptr) << e.name;
      EXPECT_EQ(e.couplings == lcme::ProcessEntry::kNoCouplings, e.couplingVertex == nullptr) << e.name;
   }
   EXPECT_EQ(lcme::FindProcess("XX"), nullptr);
   EXPECT_EQ(lcme::FindProcess(nullptr), nullptr);
   EXPECT_EQ(lcgen::FindTraits("XX"), nullptr);
}

// Each factory builds its class in the default
// channels, at the polarisations asked for.
TEST(Registry, FactoriesBuildTheirClasses)
{
   for (const lcme::ProcessEntry &e : lcme::Processes()) {
      std::unique_ptr<lcme::LCMEBase> me = Made(e, 0.5, -0.25);
      ASSERT_NE(me, nullptr) << e.name;
      EXPECT_STREQ(me->IsA()->GetName(), e.className);
      EXPECT_EQ(me->GetNumberOfFinalStates(), e.numFinal) << e.name;
      EXPECT_EQ(me->GetBeamPolE(), 0.5) << e.name;
      EXPECT_EQ(me->GetBeamPolP(), -0.25) << e.name;
   }
}

// The generator's set-up of each process in its defaults: the final state
// the registry states, above threshold at the default energy, and the same
// matrix element as the factory's object, to the bit.
TEST(Registry, GeneratorSetUpsHaveTheRegistrysFinalStates)
{
   for (const lcme::ProcessEntry &e : lcme::Processes()) {
      lcgen::Setup s;
      s.process = e.name;
      s.sqrts = lcgen::DefaultSqrts(e.name);
      EXPECT_EQ(s.sqrts, e.sqrts);
      std::unique_ptr<lcgen::Process> p = QuietProcess(s);
      ASSERT_NE(p, nullptr) << e.name << " has no set-up";
      ASSERT_EQ(p->NumParticles(), e.numFinal) << e.name;
      EXPECT_LT(p->Threshold(), e.sqrts) << e.name;
      std::vector<int> hel(e.numFinal), pdg(e.numFinal), vHel(8, 1);
      p->SlotStates(vHel.data(), hel.data(), pdg.data());
      std::vector<std::string> slots;
      for (int code : pdg) {
         const lcme::model::Particle *particle = lcme::model::FindParticle(code);
         slots.push_back(particle ? particle->name : std::to_string(code));
      }
      EXPECT_EQ(slots, Words(e.finalState)) << e.name;

      std::unique_ptr<lcme::LCMEBase> made = Made(e, s.polE, s.polP);
      for (Event ev : RandomEvents(p->Tree(), e.sqrts, 3, 17)) {
         made->SetMomentumFinal(ev.data());
         p->MatrixElement().SetMomentumFinal(ev.data());
         const double value = made->GetMatrixElement2();
         EXPECT_GT(value, 0.) << e.name;
         EXPECT_EQ(value, p->MatrixElement().GetMatrixElement2()) << e.name;
      }
   }
}

// The fixed helicities are those of W daughters, coupled as massless
// fermions: left-handed fermions and right-handed antifermions, the helicity
// opposite to the sign of the PDG code; the event records give them to those
// slots.
TEST(Registry, FixedHelicitiesAreTheChiralityOfTheWCouplings)
{
   int fixed = 0;
   for (const lcme::ProcessEntry &e : lcme::Processes()) {
      if (e.fixedHelicities.empty()) continue;
      ASSERT_EQ(int(e.fixedHelicities.size()), e.numFinal) << e.name;
      std::unique_ptr<lcgen::Process> p = QuietProcess(e.name);
      std::vector<int> hel(e.numFinal), pdg(e.numFinal), vHel(8, 1);
      p->SlotStates(vHel.data(), hel.data(), pdg.data());
      for (int slot = 0; slot < e.numFinal; ++slot) {
         const int h = e.fixedHelicities[slot];
         if (h == 0) continue;
         ++fixed;
         EXPECT_EQ(h, pdg[slot] > 0 ? -1 : +1) << e.name << " slot " << slot;
         const auto &w = p->Resonances();
         EXPECT_TRUE(std::any_of(w.begin(), w.end(), [slot](const lcgen::Process::Resonance &r) {
            return std::abs(r.pdg) == 24 && (r.slot1 == slot || r.slot2 == slot);
         })) << e.name << " slot " << slot << " is no W daughter";
         EXPECT_EQ(hel[slot], h) << e.name << " slot " << slot;
      }
   }
   EXPECT_EQ(fixed, 8) << "the four W daughters of W pairs and of t tbar";
}

TEST(Registry, DefaultEnergies)
{
   // W fusion into two Higgs bosons at a TeV collider, every other process at 500 GeV.
   for (const lcme::ProcessEntry &e : lcme::Processes())
      EXPECT_EQ(e.sqrts, std::string(e.name) == "NNHH" ? 1000. : 500.) << e.name;
   EXPECT_EQ(lcgen::DefaultSqrts("e+ e- > mu+ mu-"), 500.);
}
