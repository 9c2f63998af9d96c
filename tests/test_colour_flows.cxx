// Events of two or more quark pairs: with electroweak diagrams alone each
// quark forms a colour singlet with the antiquark at the other end of its
// fermion line, and an event's colour lines are one such pairing of them
// all (a colour flow), picked by the weights |A_flow|^2 of its helicities.
// The flows are derived here from the diagrams' fermion lines; the picks
// are counted against the weights recomputed from the written events; the
// same seed gives the same events on any number of threads; and an
// unweighted sample goes to a Les Houches file that Pythia 8 showers
// (tests/python/gen_colour_flows.py).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEProcess.h"
#include "gen/events/EventRecord.h"
#include "gen/files/EventWriters.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/unweighting/EventGenerator.h"
#include "model/Diagrams.h"
#include "model/SMModel.h"
#include "support/Capture.h"

namespace {

// Two flows: the u and d lines closed by a Z each, or joined by two W.
const char *const kTwoFlows = "e+ e- > u u~ d d~ / h a";
// Two flows alike: identical quarks, their lines closed by Z bosons.
const char *const kIdentical = "e+ e- > u u~ u u~ / h a";
// One flow, fixed by the decays: each quark pair a W's.
const char *const kWPairs = "e+ e- > w+ w-, w+ > u d~, w- > d u~";

// A colour flow: (quark slot, antiquark slot) pairs, in order.
using Flow = std::vector<std::pair<int, int>>;

bool IsQuark(int pdg)
{
   const lcme::model::Particle *p = lcme::model::FindParticle(pdg);
   return p && p->IsQuark();
}

bool IsFermion(int pdg)
{
   const lcme::model::Particle *p = lcme::model::FindParticle(pdg);
   return p && p->spin == lcme::model::Spin::kFermion;
}

// The colour flows of the diagrams of a process string, from their fermion
// lines: every line that a boson's vertex closes joins the two legs at its
// far ends; a line whose ends are a quark and an antiquark is a singlet.
std::set<Flow> DiagramFlows(const std::string &process)
{
   lcme::model::ProcessDefinition def;
   std::string error;
   EXPECT_TRUE(lcme::model::ParseProcess(process, def, error)) << error;
   const std::vector<lcme::model::Subprocess> subs = lcme::model::Subprocesses(def, error);
   lcme::model::Diagrams diagrams(subs.at(0), def.excluded);
   std::set<Flow> flows;
   for (const lcme::model::Diagram &d : diagrams.List()) {
      std::map<unsigned, lcme::model::Split> splits;
      for (const auto &v : d.vertices) splits[v.first.legs] = v.second;
      // The leg (bit) at the far end of a fermion line.
      std::function<int(const lcme::model::Line &)> end = [&](const lcme::model::Line &l) {
         if ((l.legs & (l.legs - 1)) == 0) return __builtin_ctz(l.legs);
         const lcme::model::Split &s = splits.at(l.legs);
         for (int k = 0; k < s.nparts; ++k)
            if (IsFermion(s.parts[k].pdg)) return end(s.parts[k]);
         return -1;
      };
      Flow flow;
      for (const auto &[line, split] : d.vertices) {
         if (IsFermion(line.pdg)) continue;
         std::vector<int> ends;
         for (int k = 0; k < split.nparts; ++k)
            if (IsFermion(split.parts[k].pdg)) ends.push_back(end(split.parts[k]));
         if (ends.size() != 2) continue;
         // Legs 3, 4, ... (bits 2, 3, ...) are the slots 0, 1, ...
         const int a = diagrams.Outgoing(ends[0]), b = diagrams.Outgoing(ends[1]);
         if (!IsQuark(a) || !IsQuark(b)) continue;
         flow.push_back(a > 0 ? std::make_pair(ends[0] - 2, ends[1] - 2) : std::make_pair(ends[1] - 2, ends[0] - 2));
      }
      std::sort(flow.begin(), flow.end());
      flows.insert(flow);
   }
   return flows;
}

std::unique_ptr<lcme::LCMEProcess> MakeME(const char *process)
{
   std::unique_ptr<lcme::LCMEProcess> me;
   mirelta_test::CaptureStdout([&] { me = std::make_unique<lcme::LCMEProcess>("me", process, process, 0., 0.); });
   return me;
}

Flow FlowOf(const lcme::LCMEProcess &me, int i)
{
   Flow f = me.GetColourFlow(i);
   std::sort(f.begin(), f.end());
   return f;
}

// The final particles of an event record, in slot order.
std::vector<const lcgen::RecordParticle *> Finals(const lcgen::EventRecord &e)
{
   std::vector<const lcgen::RecordParticle *> out;
   for (const lcgen::RecordParticle &p : e.particles)
      if (p.status == 1) out.push_back(&p);
   return out;
}

// The colour flow of an event as its colour tags give it: each quark with
// the antiquark whose anticolour is its colour; every quark and antiquark
// has exactly one tag, every tag one quark and one antiquark, nothing else
// a tag.
Flow FlowOfRecord(const lcgen::EventRecord &e)
{
   const std::vector<const lcgen::RecordParticle *> f = Finals(e);
   std::map<int, std::vector<int>> quarks, antiquarks; // by tag
   for (std::size_t s = 0; s < f.size(); ++s) {
      const lcgen::RecordParticle &p = *f[s];
      if (!IsQuark(p.pdg)) {
         EXPECT_EQ(p.colour, 0) << p.pdg;
         EXPECT_EQ(p.anticolour, 0) << p.pdg;
         continue;
      }
      EXPECT_EQ(p.pdg > 0 ? p.anticolour : p.colour, 0) << p.pdg;
      const int tag = p.pdg > 0 ? p.colour : p.anticolour;
      EXPECT_GT(tag, 500) << p.pdg;
      (p.pdg > 0 ? quarks : antiquarks)[tag].push_back(int(s));
   }
   Flow flow;
   EXPECT_EQ(quarks.size(), antiquarks.size());
   for (const auto &[tag, slots] : quarks) {
      EXPECT_EQ(slots.size(), 1u) << tag;
      EXPECT_EQ(antiquarks[tag].size(), 1u) << tag;
      if (slots.size() == 1 && antiquarks[tag].size() == 1) flow.push_back({slots[0], antiquarks[tag][0]});
   }
   std::sort(flow.begin(), flow.end());
   return flow;
}

// The index of the lepton pair of the beams' helicities (LCMEBase).
int BeamPairIndex(int electron, int positron)
{
   return electron < 0 ? (positron < 0 ? -2 : -1) : (positron < 0 ? 1 : 2);
}

// The weights |A_flow|^2 of the event's own helicities at its momenta, by
// a matrix element of its own.
std::vector<double> WeightsOfRecord(lcme::LCMEProcess &me, const lcgen::EventRecord &e)
{
   const std::vector<const lcgen::RecordParticle *> f = Finals(e);
   std::vector<TLorentzVector> p;
   Int_t hel[8] = {BeamPairIndex(int(e.particles[0].spin), int(e.particles[1].spin))};
   for (std::size_t s = 0; s < f.size(); ++s) {
      p.emplace_back(f[s]->p[1], f[s]->p[2], f[s]->p[3], f[s]->p[0]);
      hel[1 + s] = int(f[s]->spin);
   }
   me.SetMomentumFinal(p.data());
   return me.GetColourFlowWeights(hel);
}

// A process of the generator on each of `threads` threads, its grid adapted
// on a few points only: the events are drawn as the programs draw them,
// from a poorer grid.
struct Generator {
   std::vector<std::unique_ptr<lcgen::Process>> copies;
   std::vector<lcgen::Process *> processes;
   std::unique_ptr<lcgen::Integrator> grid;
   lcgen::IntegrationResult sigma;
   lcgen::Setup setup;

   Generator(const char *process, int threads)
   {
      setup.process = process;
      setup.sqrts = 250.;
      for (int t = 0; t < threads; ++t) {
         mirelta_test::CaptureStdout([&] { copies.push_back(lcgen::MakeProcess(setup)); });
         processes.push_back(copies.back().get());
      }
      grid = std::make_unique<lcgen::Integrator>(lcgen::MakeIntegrator(*copies[0], 41));
      std::vector<lcgen::Integrator::ChunkIntegrand> integrands;
      for (lcgen::Process *p : processes) integrands.push_back(lcgen::MakeIntegrand(*p, *grid));
      lcgen::IntegrationOptions io;
      io.adaptIterations = 1;
      io.pointsPerAdaptation = 1000;
      io.fixedPoints = 1000;
      io.chunk = 250;
      io.threads = threads;
      sigma = grid->Integrate(integrands, io);
   }

   lcgen::GenerationOptions Options(int threads) const
   {
      lcgen::GenerationOptions go;
      go.threads = threads;
      go.chunk = 250;
      go.chunksPerBatch = 2;
      go.maxWeight = 1.2 * sigma.maxWeight;
      go.eventWeight = sigma.value / 1000.;
      go.weightScale = 1. / (1000. * double(sigma.points));
      return go;
   }

   // The weighted events of the estimate's first `points` points.
   std::vector<lcgen::EventRecord> Replay(long long points, int threads)
   {
      std::vector<lcgen::EventRecord> events;
      lcgen::EventGenerator(processes, *grid).Replay(Options(threads), points, [&](const lcgen::EventRecord &e) {
         events.push_back(e);
         return true;
      });
      return events;
   }

   std::vector<lcgen::EventRecord> Generate(long long n)
   {
      lcgen::GenerationOptions go = Options(int(processes.size()));
      go.events = n;
      std::vector<lcgen::EventRecord> events;
      lcgen::EventGenerator(processes, *grid).Generate(go, [&](const lcgen::EventRecord &e) {
         events.push_back(e);
         return true;
      });
      return events;
   }
};

// The generator of the process of two flows on two threads, made once.
Generator &TwoFlows()
{
   static Generator g(kTwoFlows, 2);
   return g;
}

} // namespace

// The flows of the matrix element are those of the diagrams' fermion lines:
// two where the quark lines can be closed by neutral bosons and by W bosons
// alike, one where the flavours or the decays fix them.
TEST(ColourFlows, AreThePairingsOfTheDiagramsFermionLines)
{
   const struct {
      const char *process;
      int flows;
   } kCases[] = {
      {kTwoFlows, 2},
      {"e+ e- > u d~ d u~", 2},
      {"e+ e- > u u~ u u~ / h", 2},
      {kIdentical, 2},
      {"e+ e- > u u~ c c~", 1},
      {kWPairs, 1},
      {"e+ e- > z z, z > b b~, z > c c~", 1},
      {"e+ e- > mu+ mu- b b~", 1},
      {"e+ e- > mu+ mu-", 1},
   };
   for (const auto &c : kCases) {
      SCOPED_TRACE(c.process);
      const std::unique_ptr<lcme::LCMEProcess> me = MakeME(c.process);
      ASSERT_TRUE(me->IsValid());
      ASSERT_EQ(me->GetNumberOfColourFlows(), c.flows);
      std::set<Flow> flows;
      for (int i = 0; i < c.flows; ++i) flows.insert(FlowOf(*me, i));
      EXPECT_EQ(flows, DiagramFlows(c.process));
   }
   const std::unique_ptr<lcme::LCMEProcess> me = MakeME(kTwoFlows);
   EXPECT_TRUE(mirelta_test::CaptureStderr([&] { EXPECT_TRUE(me->GetColourFlow(2).empty()); })
                  .find("lcme::LCMEProcess::GetColourFlow: no colour flow 2") != std::string::npos);
}

// PickShare takes the index at the fraction u of the weights' sum.
TEST(ColourFlows, PickShareFollowsTheCumulativeSum)
{
   const std::vector<double> w = {1., 0., 3.};
   EXPECT_EQ(lcgen::PickShare(w, 0.), 0u);
   EXPECT_EQ(lcgen::PickShare(w, 0.2499), 0u);
   EXPECT_EQ(lcgen::PickShare(w, 0.25), 2u);
   EXPECT_EQ(lcgen::PickShare(w, std::nextafter(1., 0.)), 2u);
   EXPECT_EQ(lcgen::PickShare({0., 0.}, 0.5), 0u);
}

// At a few points of the phase space, the flow picked in helicity terms
// across the sum and at fractions across [0, 1) makes the colour lines of
// one of the diagrams' flows, and both flows come about. The check of the
// sanitizer builds, which leave the samples below to the normal one.
TEST(ColourFlows, PicksMakeColourLinesAtAFewPoints)
{
   lcgen::Setup s;
   s.process = kTwoFlows;
   s.sqrts = 250.;
   std::unique_ptr<lcgen::Process> p;
   mirelta_test::CaptureStdout([&] { p = lcgen::MakeProcess(s); });
   ASSERT_EQ(p->NumColourFlows(), 2);
   const std::set<Flow> flows = DiagramFlows(kTwoFlows);
   std::mt19937_64 rng(7);
   std::uniform_real_distribution<double> uniform(0., 1.);
   std::vector<double> x(p->Dimension());
   std::vector<TLorentzVector> momenta(std::max(8, p->NumParticles()));
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
   std::set<Flow> seen;
   int points = 0;
   for (int tries = 0; points < 4 && tries < 100; ++tries) {
      for (double &v : x) v = uniform(rng);
      if (!(p->Weight(x.data(), momenta.data(), nullptr, &terms) > 0.)) continue;
      ++points;
      for (double pick : {0.001, 0.5, 0.999}) {
         const lcme::LCMEBase::HelicityTerm &term = lcgen::PickTerm(terms, pick);
         for (double u : {0., 0.5, 0.999}) {
            const lcgen::ColourSinglets singlets = p->PickColourFlow(term.fHel, u);
            lcgen::EventRecord r;
            lcgen::FillRecord(*p, momenta.data(), term, r, nullptr, &singlets);
            const Flow flow = FlowOfRecord(r);
            EXPECT_TRUE(flows.count(flow)) << flow.size();
            seen.insert(flow);
         }
      }
   }
   EXPECT_EQ(points, 4);
   EXPECT_EQ(seen.size(), 2u);
}

// Each weighted event's flow is picked with probability w_i / sum_j w_j of
// its own helicities and momenta: the count of the first flow is the sum
// of those probabilities within four standard deviations, and both flows
// occur. The weights are recomputed from the written records. At the
// event where the flows are most alike, the process picks the first flow
// just below its share and the second just above.
TEST(ColourFlows, EventsPickTheFlowsInProportionToTheirWeights)
{
   const std::vector<lcgen::EventRecord> events = TwoFlows().Replay(750, 2);
   ASSERT_GT(events.size(), 500u);
   const std::unique_ptr<lcme::LCMEProcess> me = MakeME(kTwoFlows);
   const Flow first = FlowOf(*me, 0), second = FlowOf(*me, 1);
   double expected = 0., variance = 0., closest = 1.;
   const lcgen::EventRecord *balanced = nullptr;
   int count = 0;
   for (const lcgen::EventRecord &e : events) {
      const Flow f = FlowOfRecord(e);
      ASSERT_TRUE(f == first || f == second);
      const std::vector<double> w = WeightsOfRecord(*me, e);
      ASSERT_EQ(w.size(), 2u);
      ASSERT_GT(w[0] + w[1], 0.);
      const double p = w[0] / (w[0] + w[1]);
      expected += p;
      variance += p * (1. - p);
      count += f == first;
      if (std::fabs(p - 0.5) < closest) {
         closest = std::fabs(p - 0.5);
         balanced = &e;
      }
   }
   EXPECT_GT(count, 10);
   EXPECT_GT(int(events.size()) - count, 10);
   EXPECT_LT(std::fabs(count - expected), 4. * std::sqrt(variance)) << count << " " << expected;
   std::printf("first flow: %d of %zu events, expected %.1f +- %.1f\n", count, events.size(), expected,
               std::sqrt(variance));

   lcgen::Process &process = *TwoFlows().copies[0];
   auto &own = static_cast<lcme::LCMEProcess &>(process.MatrixElement());
   const std::vector<double> w = WeightsOfRecord(own, *balanced); // the process's momenta set to the event's
   const double share = w[0] / (w[0] + w[1]);
   ASSERT_GT(share, 0.01);
   ASSERT_LT(share, 0.99);
   const std::vector<const lcgen::RecordParticle *> f = Finals(*balanced);
   Int_t hel[8] = {BeamPairIndex(int(balanced->particles[0].spin), int(balanced->particles[1].spin))};
   for (std::size_t s = 0; s < f.size(); ++s) hel[1 + s] = int(f[s]->spin);
   auto picked = [&](double u) {
      Flow flow = process.PickColourFlow(hel, u);
      std::sort(flow.begin(), flow.end());
      return flow;
   };
   EXPECT_EQ(picked(share * (1. - 1e-9)), first);
   EXPECT_EQ(picked(share * (1. + 1e-9)), second);
}

// The same seed gives the same events, colour lines included, on one
// thread and on two.
TEST(ColourFlows, SameEventsOnAnyThreads)
{
   const std::vector<lcgen::EventRecord> a = TwoFlows().Replay(500, 1), b = TwoFlows().Replay(500, 2);
   ASSERT_EQ(a.size(), b.size());
   std::set<Flow> seen;
   for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].particles.size(), b[i].particles.size());
      for (std::size_t k = 0; k < a[i].particles.size(); ++k) {
         const lcgen::RecordParticle &x = a[i].particles[k], &y = b[i].particles[k];
         EXPECT_EQ(x.colour, y.colour);
         EXPECT_EQ(x.anticolour, y.anticolour);
         EXPECT_EQ(std::memcmp(x.p.data(), y.p.data(), sizeof x.p), 0);
      }
      seen.insert(FlowOfRecord(a[i]));
   }
   EXPECT_EQ(seen.size(), 2u);
}

// Unweighted events: every event's colour lines are one of the diagrams'
// flows, the decayed W's daughters one line each; the samples go to Les
// Houches files for Pythia 8, whose header says that the diagrams are
// electroweak alone.
TEST(ColourFlows, UnweightedEventsCarryAFlowOfTheDiagramsToTheFiles)
{
   Generator identical(kIdentical, 2), wPairs(kWPairs, 2);
   const std::map<std::string, std::string> files = {
      {kTwoFlows, "colour_flows_two.lhe"}, {kIdentical, "colour_flows_identical.lhe"}, {kWPairs, "colour_flows_w_pairs.lhe"}};
   for (Generator *generator : {&TwoFlows(), &identical, &wPairs}) {
      Generator &g = *generator;
      const std::string process = g.copies[0]->Name();
      SCOPED_TRACE(process);
      const std::set<Flow> flows = DiagramFlows(process);
      const std::vector<lcgen::EventRecord> events = g.Generate(100);
      ASSERT_EQ(events.size(), 100u);
      for (const lcgen::EventRecord &e : events) {
         const Flow f = FlowOfRecord(e);
         EXPECT_TRUE(flows.count(f)) << f.size();
      }
      lcgen::Process &p = *g.copies[0];
      EXPECT_NE(p.DiagramNote().find("electroweak diagrams only, no gluon exchange"), std::string::npos);
      lcgen::RunInfo run;
      run.process = p.Name();
      run.channel = p.Channel();
      run.diagramNote = p.DiagramNote();
      run.sqrts = p.Sqrts();
      run.beamEnergy = p.Sqrts() / 2.;
      run.polE = g.setup.polE;
      run.polP = g.setup.polP;
      run.sigma = g.sigma.value / 1000.;
      run.error = g.sigma.error / 1000.;
      run.events = long(events.size());
      run.weightNames = {"eLpR", "eRpL"};
      run.parameters = lcgen::ParameterRecord(p.Parameters());
      run.alpha = p.Parameters().Alpha();
      run.alphaS = p.Parameters().AlphaS();
      run.generator = "test_colour_flows";
      run.command = "test_colour_flows";
      // The sample of two flows in every format, the others as Les Houches files.
      const std::string stem = files.at(process);
      for (const char *format : {"", ".hepmc", ".root"}) {
         if (*format && process != kTwoFlows) continue;
         const std::string path = *format ? stem.substr(0, stem.size() - 4) + format : stem;
         std::string error;
         std::unique_ptr<lcgen::EventWriter> writer = lcgen::OpenEventFile(path, run, error);
         ASSERT_TRUE(writer) << error;
         for (const lcgen::EventRecord &e : events) ASSERT_TRUE(writer->Write(e));
         ASSERT_TRUE(writer->Finish(error)) << error;
      }
   }
   lcgen::Setup one;
   one.process = "e+ e- > mu+ mu- b b~";
   one.sqrts = 250.;
   std::unique_ptr<lcgen::Process> p;
   mirelta_test::CaptureStdout([&] { p = lcgen::MakeProcess(one); });
   EXPECT_EQ(p->DiagramNote(), "");
   EXPECT_EQ(p->NumColourFlows(), 1);
}
