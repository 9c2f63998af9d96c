// Unweighted events: the helicity terms of every process, the event record
// (conservation laws, resonances, colour lines, helicities), the weights for
// polarised beams, the accept-reject sampler (independent of the threads),
// and the event files read back by HepMC3's own readers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "gen/phasespace/BeamEffects.h"
#include "gen/events/CouplingWeights.h"
#include "gen/unweighting/EventGenerator.h"
#include "gen/events/EventRecord.h"
#include "gen/files/EventWriters.h"
#include "gen/setup/ParameterFiles.h"
#include "genlib/GENLib.h"
#include "HepMC3/GenCrossSection.h"
#include "HepMC3/GenEvent.h"
#include "HepMC3/GenParticle.h"
#include "HepMC3/LHEF.h"
#include "HepMC3/ReaderAscii.h"
#include "Math/ProbFuncMathCore.h"
#include "TFile.h"
#include "TTree.h"
#include "support/ProcessTests.h"

using lcme::LCMEBase;
using mirelta_test::QuietProcess;

namespace {

// Electric charge of a lepton, quark or boson by its PDG code, in units of e/3.
int ThirdsOfCharge(int pdg)
{
   static const std::map<int, int> kCharge = {{1, -1}, {2, 2},   {3, -1}, {4, 2},  {5, -1}, {6, 2}, {11, -3},
                                              {12, 0}, {13, -3}, {14, 0}, {15, -3}, {16, 0}, {23, 0}, {24, 3},
                                              {25, 0}};
   const int q = kCharge.at(std::abs(pdg));
   return pdg < 0 ? -q : q;
}

// Events of a process's tree with their helicity terms.
struct Sampled {
   std::vector<TLorentzVector> p;
   std::vector<LCMEBase::HelicityTerm> terms;
   double sum;
};

std::vector<Sampled> Sample(lcgen::Process &process, int n, unsigned seed)
{
   std::vector<Sampled> out;
   for (const mirelta_test::Event &e : mirelta_test::RandomEvents(process.Tree(), process.Sqrts(), n, seed)) {
      Sampled s;
      s.p.assign(e.begin(), e.end());
      process.MatrixElement().SetMomentumFinal(s.p.data());
      s.sum = process.MatrixElement().GetHelicityTerms(s.terms);
      out.push_back(s);
   }
   return out;
}

} // namespace

// Each recorded term is the single-helicity value asked for; the terms add up
// to the polarised sum; the annihilation processes have opposite beam
// helicities only.
TEST(HelicityTerms, AllProcesses)
{
   for (const std::string &name : lcgen::ProcessNames()) {
      SCOPED_TRACE(name);
      auto process = QuietProcess(name);
      LCMEBase &me = process->MatrixElement();
      int equalBeams = 0;
      for (Sampled &s : Sample(*process, 20, 7)) {
         ASSERT_FALSE(s.terms.empty());
         me.SetMomentumFinal(s.p.data());
         EXPECT_EQ(s.sum, me.GetMatrixElement2()) << "the sum itself is unchanged";
         double weighted = 0.;
         for (LCMEBase::HelicityTerm &t : s.terms) {
            const double single = me.GetMatrixElement2(t.fHel);
            EXPECT_EQ(std::memcmp(&single, &t.fValue, sizeof single), 0);
            if (!process->HasEqualBeamHelicities()) {
               EXPECT_NE(t.fElectron, t.fPositron);
            }
            equalBeams += t.fElectron == t.fPositron;
            weighted += t.fWeight * t.fValue;
         }
         EXPECT_NEAR(weighted, s.sum, 1e-12 * s.sum);
      }
      EXPECT_EQ(equalBeams > 0, process->HasEqualBeamHelicities());
   }
}

// The record of every process: four-momentum and charge conserved, each
// resonance (Z, W, t) the sum of its daughters, every quark in one colour line with
// its partner, fermion helicities +-1 and scalars 0.
TEST(EventRecord, ConservationResonancesColourHelicities)
{
   for (const std::string &name : lcgen::ProcessNames()) {
      for (std::vector<int> channels : {std::vector<int>{}, std::vector<int>{7, 11, 9}}) {
         lcgen::Setup setup;
         setup.process = name;
         setup.sqrts = name == "NNHH" ? 1000. : 500.;
         const std::string bosons = lcgen::FindTraits(name)->bosons;
         if (!channels.empty()) {
            if (bosons.empty()) continue;
            channels.resize(bosons.size());
            for (size_t i = 0; i < bosons.size(); ++i)
               if (bosons[i] == 'W') channels[i] = 5 + int(i); // hadronic W
         }
         setup.channels = channels;
         SCOPED_TRACE(name + (channels.empty() ? "" : " hadronic"));
         std::unique_ptr<lcgen::Process> process;
         mirelta_test::CaptureStdout([&] { mirelta_test::CaptureStderr([&] { process = lcgen::MakeProcess(setup); }); });
         for (Sampled &s : Sample(*process, 5, 11)) {
            lcgen::EventRecord r;
            lcgen::FillRecord(*process, s.p.data(), s.terms.back(), r);
            TLorentzVector in, out;
            int charge = 0;
            std::map<int, int> colours;
            for (size_t i = 0; i < r.particles.size(); ++i) {
               const lcgen::RecordParticle &p = r.particles[i];
               TLorentzVector v(p.p[1], p.p[2], p.p[3], p.p[0]);
               // The mass on the shell of the momentum, to the rounding of E^2 - p^2;
               // neutrinos and photons exactly massless.
               EXPECT_NEAR(v.M2(), p.mass * p.mass, 1e-12 * p.p[0] * p.p[0]);
               const int a = std::abs(p.pdg);
               if (a == 12 || a == 14 || a == 16 || a == 22) {
                  EXPECT_EQ(p.mass, 0.);
               }
               if (p.status == -1) in += v, charge += ThirdsOfCharge(p.pdg);
               if (p.status == 1) {
                  out += v, charge -= ThirdsOfCharge(p.pdg);
                  EXPECT_EQ(p.spin, std::abs(p.pdg) == 25 ? 0. : (p.spin > 0 ? 1. : -1.));
               }
               if (p.status == 2) {
                  EXPECT_TRUE(p.pdg == 23 || std::abs(p.pdg) == 24 || std::abs(p.pdg) == 6);
                  TLorentzVector daughters;
                  int qd = 0;
                  for (const lcgen::RecordParticle &d : r.particles)
                     if (d.mother1 == int(i) + 1) {
                        daughters += TLorentzVector(d.p[1], d.p[2], d.p[3], d.p[0]);
                        qd += ThirdsOfCharge(d.pdg);
                     }
                  EXPECT_NEAR((daughters - v).P(), 0., 1e-9);
                  EXPECT_EQ(qd, ThirdsOfCharge(p.pdg));
               }
               if (p.colour) ++colours[p.colour];
               if (p.anticolour) --colours[p.anticolour];
               const bool quark = std::abs(p.pdg) <= 6;
               EXPECT_EQ(quark, p.colour + p.anticolour != 0);
            }
            EXPECT_EQ(charge, 0);
            EXPECT_NEAR((in - out).P(), 0., 1e-9 * process->Sqrts());
            EXPECT_NEAR(in.E() - out.E(), 0., 1e-9 * process->Sqrts());
            for (auto &c : colours) EXPECT_EQ(c.second, 0) << "colour line " << c.first;
         }
      }
   }
}

// Massless fermions couple to the W left-handed; the Z pairs of ZH have
// opposite helicities; the beams carry the helicities of the term.
TEST(EventRecord, HelicitiesOfTheTerm)
{
   auto ww = QuietProcess("WW");
   Sampled s = Sample(*ww, 1, 3)[0];
   lcgen::EventRecord r;
   lcgen::FillRecord(*ww, s.p.data(), s.terms[0], r);
   const double expected[] = {-1, 1, +1, -1, -1, +1}; // beams (e-L e+R), then slots 0-3 after the two W
   EXPECT_EQ(r.particles[0].spin, expected[0]);
   EXPECT_EQ(r.particles[1].spin, expected[1]);
   for (int s = 0; s < 4; ++s) EXPECT_EQ(r.particles[4 + s].spin, expected[2 + s]) << s;

   auto zh = QuietProcess("ZH");
   const Sampled event = Sample(*zh, 1, 3)[0];
   for (const LCMEBase::HelicityTerm &t : event.terms) {
      lcgen::FillRecord(*zh, event.p.data(), t, r);
      EXPECT_EQ(r.particles[0].spin, t.fElectron);
      EXPECT_EQ(r.particles[1].spin, t.fPositron);
      EXPECT_EQ(r.particles[3].spin, t.fHel[1]);  // mu-
      EXPECT_EQ(r.particles[4].spin, -t.fHel[1]); // mu+
      EXPECT_EQ(r.particles[5].spin, 0.);         // H
   }
}

// The beam-combination weights reweight exactly: their polarisation-weighted
// sum is the nominal weight for the nominal beams; a process without equal
// beam helicities has none of those weights.
TEST(EventWeights, ReweightingIdentity)
{
   for (const char *name : {"ZH", "ZZZ", "EEZ", "EEH"}) {
      SCOPED_TRACE(name);
      auto process = QuietProcess(name);
      const double pe = process->MatrixElement().GetBeamPolE(), pp = process->MatrixElement().GetBeamPolP();
      for (Sampled &s : Sample(*process, 10, 5)) {
         lcgen::EventRecord r;
         lcgen::SetWeights(2.5, s.terms, r);
         double back = 0.;
         for (int c = 0; c < lcgen::kNumBeamCombinations; ++c) back += lcgen::BeamShare(c, pe, pp) * r.beamWeights[c];
         EXPECT_NEAR(back, 2.5, 1e-12);
         if (!process->HasEqualBeamHelicities()) {
            EXPECT_EQ(r.beamWeights[lcgen::kELPL], 0.);
            EXPECT_EQ(r.beamWeights[lcgen::kERPR], 0.);
         }
      }
   }
   EXPECT_DOUBLE_EQ(lcgen::BeamShare(lcgen::kELPR, -0.8, 0.3), 0.9 * 0.65);
   EXPECT_DOUBLE_EQ(lcgen::BeamShare(lcgen::kERPR, -0.8, 0.3), 0.1 * 0.65);
   EXPECT_DOUBLE_EQ(lcgen::BeamShare(lcgen::kELPL, 1., -1.), 0.);
}

// Terms are picked in proportion to their share of the polarised sum; terms
// of zero share never.
TEST(EventWeights, PickTermFollowsTheShares)
{
   std::vector<LCMEBase::HelicityTerm> terms(4);
   const double values[] = {1., 0., 3., 6.};
   for (int i = 0; i < 4; ++i) terms[i] = {{i}, -1, 1, values[i], 0.5};
   std::mt19937_64 rng(1);
   std::uniform_real_distribution<double> u(0., 1.);
   int counts[4] = {0};
   const int n = 100000;
   for (int k = 0; k < n; ++k) ++counts[lcgen::PickTerm(terms, u(rng)).fHel[0]];
   EXPECT_EQ(counts[1], 0);
   for (int i : {0, 2, 3}) EXPECT_NEAR(counts[i] / double(n), values[i] / 10., 0.006) << i;
   EXPECT_EQ(lcgen::PickTerm(terms, std::nextafter(1., 0.)).fHel[0], 3);
   EXPECT_EQ(lcgen::PickTerm(terms, 0.).fHel[0], 0);
}

namespace {

// An adapted grid and N events of ZZ at 250 GeV, generated with `threads`
// objects, and the first momentum component of every particle.
struct Sample2 {
   std::vector<double> bits;
   lcgen::GenerationResult result;
};

// ZZ at 250 GeV, one process object per thread, and its grid adapted and
// sigma estimated on 20000 points.
struct AdaptedZZ {
   std::vector<std::unique_ptr<lcgen::Process>> copies;
   std::vector<lcgen::Process *> processes;
   std::unique_ptr<lcgen::Integrator> grid;
   lcgen::IntegrationResult sigma;
};

AdaptedZZ Adapt(int threads, lcgen::Shard shard = {})
{
   AdaptedZZ a;
   for (int t = 0; t < threads; ++t) {
      lcgen::Setup s;
      s.process = "ZZ";
      s.sqrts = 250.;
      mirelta_test::CaptureStdout(
         [&] { mirelta_test::CaptureStderr([&] { a.copies.push_back(lcgen::MakeProcess(s)); }); });
      a.processes.push_back(a.copies.back().get());
   }
   // The multichannel grid: the points come from channels picked at random.
   a.grid = std::make_unique<lcgen::Integrator>(lcgen::MakeIntegrator(*a.copies[0], 99));
   std::vector<lcgen::Integrator::ChunkIntegrand> integrands;
   for (lcgen::Process *p : a.processes) integrands.push_back(lcgen::MakeIntegrand(*p, *a.grid));
   lcgen::IntegrationOptions io;
   io.adaptIterations = 3;
   io.pointsPerAdaptation = 20000;
   io.fixedPoints = 20000;
   io.threads = threads;
   io.shard = shard;
   a.sigma = a.grid->Integrate(integrands, io);
   return a;
}

Sample2 Generate(int threads, lcgen::Shard shard, long long n)
{
   AdaptedZZ a = Adapt(threads);
   const lcgen::IntegrationResult &sigma = a.sigma;
   lcgen::EventGenerator gen(a.processes, *a.grid);
   lcgen::GenerationOptions go;
   go.events = n;
   go.maxWeight = 1.2 * sigma.maxWeight;
   go.eventWeight = 1.;
   go.shard = shard;
   go.threads = threads;
   go.chunksPerBatch = 3; // several hand-overs
   Sample2 out;
   out.result = gen.Generate(go, [&](const lcgen::EventRecord &e) {
      for (const lcgen::RecordParticle &p : e.particles) out.bits.push_back(p.p[1]);
      out.bits.push_back(e.beamWeights[0]);
      return true;
   });
   return out;
}

} // namespace

// Exactly N events, the same ones whatever the number of threads; another
// stream (another shard) gives other events; the efficiency is that of the
// sampled weights.
TEST(EventGenerator, ExactCountSameEventsOnAnyThreadsOtherStreamsDiffer)
{
   const Sample2 one = Generate(1, {}, 1500), three = Generate(3, {}, 1500), shard = Generate(2, {2, 3}, 1500);
   EXPECT_EQ(one.result.events, 1500);
   EXPECT_EQ(three.result.events, 1500);
   ASSERT_EQ(one.bits.size(), three.bits.size());
   EXPECT_EQ(std::memcmp(one.bits.data(), three.bits.data(), one.bits.size() * sizeof(double)), 0);
   EXPECT_EQ(one.result.tally.points, three.result.tally.points);
   ASSERT_EQ(shard.bits.size(), one.bits.size());
   EXPECT_NE(std::memcmp(one.bits.data(), shard.bits.data(), one.bits.size() * sizeof(double)), 0);
   const lcgen::GenerationResult &r = one.result;
   EXPECT_GT(r.Efficiency(), 0.05);
   EXPECT_LT(r.Efficiency(), 1.);
   EXPECT_GE(r.OverweightShare(), 0.);
   EXPECT_LT(r.OverweightShare(), 0.01);
}

// A maximum below the weights: a point gives w / wmax events on average,
// copies of one event, so that the events are unbiased whatever the
// maximum. Given the points' weights, the number of events is their sum
// over wmax up to the Bernoulli choices of the fractions (a variance of at
// most 1/4 per point) and the copies the last point lost at the end; the
// repeats are the events equal to the one before.
TEST(EventGenerator, PointsAboveTheMaximumAreRepeatedAsOftenAsTheirWeightSays)
{
   const long long events = 30000;
   struct Repeated {
      lcgen::GenerationResult result;
      std::vector<double> momenta; // of every event, one after the other
      long long repeats = 0;       // events equal to the one before
      double maxWeight = 0.;
   };
   auto generate = [events](int threads) {
      AdaptedZZ a = Adapt(threads);
      lcgen::EventGenerator gen(a.processes, *a.grid);
      lcgen::GenerationOptions go;
      go.events = events;
      go.maxWeight = a.sigma.value / 3.;
      go.eventWeight = 1.;
      go.threads = threads;
      go.chunksPerBatch = 3; // several hand-overs
      Repeated out;
      out.maxWeight = go.maxWeight;
      out.result = gen.Generate(go, [&](const lcgen::EventRecord &e) {
         std::vector<double> momenta;
         for (const lcgen::RecordParticle &p : e.particles) momenta.insert(momenta.end(), p.p.begin(), p.p.end());
         const std::size_t n = momenta.size();
         out.repeats += out.momenta.size() >= n && std::equal(momenta.begin(), momenta.end(), out.momenta.end() - n);
         out.momenta.insert(out.momenta.end(), momenta.begin(), momenta.end());
         return true;
      });
      return out;
   };
   const Repeated one = generate(1), three = generate(3);
   EXPECT_EQ(one.momenta, three.momenta);
   EXPECT_EQ(one.result.tally.points, three.result.tally.points);
   const lcgen::GenerationResult &r = one.result;
   ASSERT_EQ(r.events, events);
   const double expected = r.tally.sum / one.maxWeight, points = double(r.tally.points);
   EXPECT_NEAR(double(r.events), expected, 5. * std::sqrt(points / 4.) + 100.);
   EXPECT_NEAR(r.Efficiency(), 3., 0.3);
   EXPECT_GT(r.tally.overweight, r.tally.points / 4);
   EXPECT_EQ(r.tally.repeated, one.repeats);
   EXPECT_GT(r.tally.repeated, r.events / 2);
   EXPECT_EQ(r.tally.truncated, 0.);
   EXPECT_EQ(r.TruncatedShare(), 0.);
}

// The replay gives the points of sigma's estimate back, with their own
// weights, whatever the number of threads: their weights sum to sigma, and
// the cross sections of the beam combinations, by their shares in the
// beams, make it too. The points of a shard are the shard's.
TEST(EventGenerator, ReplayGivesTheEstimatesPointsOnAnyThreads)
{
   struct Replayed {
      lcgen::GenerationResult result;
      lcgen::IntegrationResult sigma;
      std::vector<double> bits;
      double sum = 0., combined = 0.;
   };
   auto replay = [](int threads, lcgen::Shard shard) {
      AdaptedZZ a = Adapt(threads, shard);
      lcgen::EventGenerator gen(a.processes, *a.grid);
      lcgen::GenerationOptions go;
      go.weightScale = 1. / double(a.sigma.points); // fb
      go.shard = shard;
      go.threads = threads;
      go.chunksPerBatch = 3;
      const std::vector<int> combinations = {lcgen::kELPR, lcgen::kERPL};
      lcgen::WeightIntegrals integrals(combinations, 0, a.sigma.points);
      Replayed out;
      out.sigma = a.sigma;
      out.result = gen.Replay(go, a.sigma.points, [&](const lcgen::EventRecord &e) {
         for (const lcgen::RecordParticle &p : e.particles) out.bits.push_back(p.p[1]);
         out.bits.push_back(e.weight);
         out.sum += e.weight;
         integrals.Add(e);
         return true;
      });
      const lcgen::Setup setup; // the polarisations of Adapt()
      for (std::size_t c = 0; c < combinations.size(); ++c)
         out.combined += lcgen::BeamShare(combinations[c], setup.polE, setup.polP) * integrals.Sigma(c);
      return out;
   };
   const Replayed one = replay(1, {}), three = replay(3, {}), shard = replay(2, {2, 3});
   EXPECT_EQ(one.result.tally.points, 20000);
   EXPECT_GT(one.result.events, 15000) << "the points of zero weight are left out, and few";
   EXPECT_NEAR(one.sum, one.sigma.value, 1e-12 * one.sigma.value);
   EXPECT_NEAR(one.result.tally.sum / 20000., one.sigma.value, 1e-12 * one.sigma.value);
   EXPECT_NEAR(one.combined, one.sigma.value, 1e-12 * one.sigma.value);
   ASSERT_EQ(one.bits.size(), three.bits.size());
   EXPECT_EQ(std::memcmp(one.bits.data(), three.bits.data(), one.bits.size() * sizeof(double)), 0);
   EXPECT_NEAR(shard.sum, shard.sigma.value, 1e-12 * shard.sigma.value);
   EXPECT_NE(shard.sigma.value, one.sigma.value);
}

namespace {

lcgen::RunInfo TestRun()
{
   lcgen::RunInfo run;
   run.process = "ZH";
   run.channel = "Z -> mu- mu+";
   run.sqrts = 500.;
   run.beamEnergy = 250.;
   run.polE = -0.8;
   run.polP = 0.3;
   run.sigma = 0.0112;
   run.error = 0.0001;
   run.events = 3;
   run.weightNames = {"eLpR", "eRpL"};
   run.variables = {"m(Z)", "cos(theta_Z)"};
   run.generator = "mirelta-gen";
   run.command = "test <&>";
   run.parameters = lcgen::ParameterRecord(GENSMParameters());
   run.alpha = GENSMParameters().Alpha();
   return run;
}

// Three ZH events in a file of the given name; false if it was not written.
bool WriteThree(const std::string &path, std::vector<lcgen::EventRecord> &written,
               const lcgen::RunInfo &run = TestRun())
{
   auto zh = QuietProcess("ZH");
   std::string error;
   auto writer = lcgen::OpenEventFile(path, run, error);
   if (!writer) return false;
   for (Sampled &s : Sample(*zh, 3, 2)) {
      lcgen::EventRecord r;
      lcgen::FillRecord(*zh, s.p.data(), s.terms[0], r);
      lcgen::SetWeights(0.0112 / 3, s.terms, r);
      r.variables = {91., 0.5};
      if (!writer->Write(r)) return false;
      written.push_back(r);
   }
   return writer->Finish(error);
}

bool Exists(const std::string &path)
{
   FILE *f = std::fopen(path.c_str(), "r");
   if (f) std::fclose(f);
   return f != nullptr;
}

} // namespace

// Every format is read back by its own client library: LHEF by HepMC3's
// LHEF reader (the gzip file after decompression by zlib's gzip tool is the
// same text), HepMC3 by ReaderAscii, the tree by ROOT; momenta, PDG codes,
// statuses, mothers and weights survive.
TEST(EventFiles, ReadBackByTheirClients)
{
   const std::string dir = testing::TempDir();
   std::vector<lcgen::EventRecord> written;
   ASSERT_TRUE(WriteThree(dir + "events.lhe", written));
   {
      LHEF::Reader reader(dir + "events.lhe");
      EXPECT_EQ(reader.heprup.IDBMUP.first, 11);
      EXPECT_EQ(reader.heprup.IDBMUP.second, -11);
      EXPECT_DOUBLE_EQ(reader.heprup.EBMUP.first, 250.);
      EXPECT_NEAR(reader.heprup.XSECUP[0], 0.0112, 1e-12);
      EXPECT_NE(reader.headerBlock.find("<weight id=\"eLpR\"/>"), std::string::npos) << reader.headerBlock;
      for (const lcgen::EventRecord &r : written) {
         ASSERT_TRUE(reader.readEvent());
         ASSERT_EQ(reader.hepeup.NUP, int(r.particles.size()));
         for (int i = 0; i < reader.hepeup.NUP; ++i) {
            EXPECT_EQ(reader.hepeup.IDUP[i], r.particles[i].pdg);
            EXPECT_EQ(reader.hepeup.ISTUP[i], r.particles[i].status);
            EXPECT_EQ(reader.hepeup.MOTHUP[i].first, r.particles[i].mother1);
            EXPECT_EQ(reader.hepeup.PUP[i][3], r.particles[i].p[0]) << "the numbers read back to the same bits";
            EXPECT_EQ(reader.hepeup.SPINUP[i], r.particles[i].spin);
         }
         ASSERT_EQ(reader.hepeup.namedweights.size(), 2u);
         EXPECT_EQ(reader.hepeup.namedweights[0].name, "eLpR");
         EXPECT_EQ(reader.hepeup.namedweights[0].weights[0], r.beamWeights[lcgen::kELPR]);
         EXPECT_EQ(reader.hepeup.namedweights[1].name, "eRpL");
         EXPECT_EQ(reader.hepeup.namedweights[1].weights[0], r.beamWeights[lcgen::kERPL]);
      }
      EXPECT_FALSE(reader.readEvent());
   }
   ASSERT_TRUE(WriteThree(dir + "events.hepmc", written));
   {
      HepMC3::ReaderAscii reader(dir + "events.hepmc");
      HepMC3::GenEvent evt;
      int n = 0;
      while (reader.read_event(evt) && !reader.failed()) {
         const lcgen::EventRecord &r = written[3 + n++];
         EXPECT_EQ(evt.particles().size(), r.particles.size());
         EXPECT_EQ(evt.beams().size(), 2u);
         EXPECT_NEAR(evt.weight("eLpR"), r.beamWeights[lcgen::kELPR], 1e-15);
         EXPECT_NEAR(evt.weight("nominal"), r.weight, 1e-15);
         double e = 0.;
         for (auto &p : evt.particles())
            if (p->status() == 1) e += p->momentum().e();
         EXPECT_NEAR(e, 500., 1e-6);
      }
      EXPECT_EQ(n, 3);
   }
   ASSERT_TRUE(WriteThree(dir + "events.root", written));
   {
      TFile f((dir + "events.root").c_str());
      auto *t = f.Get<TTree>("events");
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->GetEntries(), 3);
      EXPECT_NE(t->GetBranch("m_Z"), nullptr);
      EXPECT_NE(t->GetBranch("cos_theta_Z"), nullptr);
      EXPECT_NE(t->GetBranch("weight_eRpL"), nullptr);
      EXPECT_EQ(t->Draw("pdg", "status==2", "goff"), 3);
      EXPECT_NE(f.Get<TTree>("run"), nullptr);
   }
   for (const char *f : {"events.lhe", "events.hepmc", "events.root"}) {
      const std::string leftover = lcgen::TemporaryFile::NameFor(dir + f);
      EXPECT_FALSE(Exists(leftover)) << leftover;
   }
}

// Header texts: printable UTF-8 is kept, every other byte becomes \xNN; an
// argument is quoted as a POSIX shell reads it back.
TEST(EventFiles, HeaderTextsArePrintable)
{
   const struct {
      std::string in, printable, shell;
   } cases[] = {
      {"-o", "-o", "-o"},
      {"zh.lhe", "zh.lhe", "zh.lhe"},
      {"a b", "a b", "'a b'"},
      {"\xce\xbc\xce\xbc.lhe", "\xce\xbc\xce\xbc.lhe", "'\xce\xbc\xce\xbc.lhe'"}, // UTF-8 mu mu
      {"ev\xff\x01<&>", "ev\\xff\\x01<&>", "$'ev\\xff\\x01<&>'"},
      {"it's", "it's", "$'it\\'s'"},
      {"line\nbreak", "line\nbreak", "$'line\\x0abreak'"},
      {"\xc2\x85\xef\xbf\xbe\xed\xa0\x80", "\\xc2\\x85\\xef\\xbf\\xbe\\xed\\xa0\\x80",
       "$'\\xc2\\x85\\xef\\xbf\\xbe\\xed\\xa0\\x80'"}, // C1 control, U+FFFE, a surrogate
      {"", "", "''"},
   };
   for (const auto &c : cases) {
      EXPECT_EQ(lcgen::Printable(c.in), c.printable) << c.in;
      EXPECT_EQ(lcgen::ShellWord(c.in), c.shell) << c.in;
   }
}

// Every phase-space variable of every process has a branch and attribute
// name of its own (the W- and W+ of WW among them).
TEST(EventFiles, EveryVariableHasANameOfItsOwn)
{
   for (const std::string &name : lcgen::ProcessNames()) {
      auto process = QuietProcess(name);
      std::set<std::string> keys;
      for (const std::string &v : process->Tree().VariableNames()) keys.insert(lcgen::VariableKey(v));
      EXPECT_EQ(keys.size(), process->Tree().VariableNames().size()) << name;
   }
   EXPECT_EQ(lcgen::VariableKey("m(W-)"), "m_Wminus");
   EXPECT_EQ(lcgen::VariableKey("cos(ZH)"), "cos_ZH");
}

// A compressed file holds exactly the text of the plain one, through the
// buffers of the thread that compresses (megabytes of them here).
TEST(EventFiles, CompressedFileHoldsThePlainText)
{
   const std::string dir = testing::TempDir();
   auto zh = QuietProcess("ZH");
   std::vector<Sampled> events = Sample(*zh, 4000, 7);
   for (const char *name : {"many.lhe", "many.lhe.gz"}) {
      std::string error;
      auto writer = lcgen::OpenEventFile(dir + name, TestRun(), error);
      ASSERT_NE(writer, nullptr) << error;
      for (Sampled &s : events) {
         lcgen::EventRecord r;
         lcgen::FillRecord(*zh, s.p.data(), s.terms[0], r);
         lcgen::SetWeights(0.0112 / 4000, s.terms, r);
         r.variables = {91., 0.5};
         ASSERT_TRUE(writer->Write(r));
      }
      ASSERT_TRUE(writer->Finish(error)) << error;
   }
   std::ifstream plain(dir + "many.lhe", std::ios::binary);
   const std::string text((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
   gzFile gz = gzopen((dir + "many.lhe.gz").c_str(), "rb");
   ASSERT_NE(gz, nullptr);
   std::string unpacked;
   char buffer[1 << 16];
   for (int n; (n = gzread(gz, buffer, sizeof buffer)) > 0;) unpacked.append(buffer, n);
   EXPECT_EQ(gzclose(gz), Z_OK);
   EXPECT_GT(text.size(), std::size_t(3) << 20);
   EXPECT_TRUE(text == unpacked) << text.size() << " bytes plain, " << unpacked.size() << " unpacked";
}

// Every weight of a HepMC3 file has its own cross section, read back by
// HepMC3 to all its digits, and the compressed file holds the same text.
TEST(EventFiles, HepMCWeightsHaveTheirOwnCrossSectionsCompressedOrNot)
{
   const std::string dir = testing::TempDir();
   lcgen::RunInfo run = TestRun();
   run.weightSigmas = {0.1 / 3., 0.2 / 7.};
   run.weightErrors = {1e-4 / 3., 2e-4 / 7.};
   std::vector<lcgen::EventRecord> written;
   ASSERT_TRUE(WriteThree(dir + "sigmas.hepmc", written, run));
   ASSERT_TRUE(WriteThree(dir + "sigmas.hepmc.gz", written, run));
   HepMC3::ReaderAscii reader(dir + "sigmas.hepmc");
   HepMC3::GenEvent evt;
   int n = 0;
   while (reader.read_event(evt) && !reader.failed()) {
      ++n;
      auto xs = evt.attribute<HepMC3::GenCrossSection>("GenCrossSection");
      ASSERT_NE(xs, nullptr);
      EXPECT_EQ(xs->xsec("nominal"), run.sigma);
      EXPECT_EQ(xs->xsec_err("nominal"), run.error);
      EXPECT_EQ(xs->xsec("eLpR"), run.weightSigmas[0]);
      EXPECT_EQ(xs->xsec_err("eLpR"), run.weightErrors[0]);
      EXPECT_EQ(xs->xsec("eRpL"), run.weightSigmas[1]);
      EXPECT_EQ(xs->xsec_err("eRpL"), run.weightErrors[1]);
   }
   EXPECT_EQ(n, 3);
   std::ifstream plain(dir + "sigmas.hepmc", std::ios::binary);
   std::string text((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
   gzFile gz = gzopen((dir + "sigmas.hepmc.gz").c_str(), "rb");
   ASSERT_NE(gz, nullptr);
   EXPECT_EQ(gzdirect(gz), 0) << "compressed";
   std::string unpacked;
   char buffer[1 << 16];
   for (int k; (k = gzread(gz, buffer, sizeof buffer)) > 0;) unpacked.append(buffer, k);
   EXPECT_EQ(gzclose(gz), Z_OK);
   // The same but for the temporary's name in the header.
   auto body = [](const std::string &t) { return t.substr(t.find("\nE ")); };
   EXPECT_EQ(body(text), body(unpacked));
}

// A writer that is not finished leaves no file behind, under either name; an
// unopenable path is reported.
TEST(EventFiles, UnfinishedLeavesNothingUnopenableIsReported)
{
   const std::string path = testing::TempDir() + "unfinished.lhe";
   std::remove(path.c_str());
   {
      std::string error;
      auto writer = lcgen::OpenEventFile(path, TestRun(), error);
      ASSERT_NE(writer, nullptr);
      EXPECT_TRUE(Exists(lcgen::TemporaryFile::NameFor(path)));
   }
   EXPECT_FALSE(Exists(path));
   EXPECT_FALSE(Exists(lcgen::TemporaryFile::NameFor(path)));
   for (const char *bad : {"/nonexistent-dir/x.lhe", "/nonexistent-dir/x.root", "/nonexistent-dir/x.hepmc",
                           "/nonexistent-dir/x.lhe.gz"}) {
      std::string error;
      EXPECT_EQ(lcgen::OpenEventFile(bad, TestRun(), error), nullptr) << bad;
      EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
   }
   std::string error;
   EXPECT_EQ(lcgen::OpenEventFile("x.txt", TestRun(), error), nullptr);
   EXPECT_NE(error.find("not an event file name"), std::string::npos);
}

namespace {

// sigma of a set-up at 250 GeV from a fixed number of points of an adapted grid.
lcgen::IntegrationResult Sigma(lcgen::Setup s, std::uint64_t seed)
{
   s.sqrts = 250.;
   const std::unique_ptr<lcgen::Process> p = QuietProcess(s);
   lcgen::Integrator grid = lcgen::MakeIntegrator(*p, seed);
   std::vector<lcgen::Integrator::ChunkIntegrand> f = {lcgen::MakeIntegrand(*p, grid)};
   lcgen::IntegrationOptions io;
   io.fixedPoints = 100000;
   return grid.Integrate(f, io);
}

} // namespace

// Inclusive decays sum sigma over the channels: sigma(ZH) with every Z
// channel is sigma(ZH -> mu mu H) / BR(Z -> mu mu), and ZZ with every channel
// that of a channel pair over the share of the inclusive decays that make its
// final state, 2 BR(e e) BR(mu mu) (either Z may decay into e e); the events
// carry the picked channel's particles.
TEST(Inclusive, SigmaIsSummedOverTheChannelsAndEventsCarryThePickedOnes)
{
   GENPDTZBoson z;
   const double brMuMu = z.GetMode(5)->GetGamma() / z.GetWidth(), brEE = z.GetMode(4)->GetGamma() / z.GetWidth();
   struct Case {
      const char *process;
      std::vector<int> channels;
      double br;
   };
   for (const Case &c : {Case{"ZH", {5}, brMuMu}, Case{"ZZ", {4, 5}, 2. * brEE * brMuMu}}) {
      SCOPED_TRACE(c.process);
      lcgen::Setup exclusive, inclusive;
      exclusive.process = inclusive.process = c.process;
      exclusive.channels = c.channels;
      inclusive.inclusive = true;
      const lcgen::IntegrationResult one = Sigma(exclusive, 5), all = Sigma(inclusive, 6);
      const double expected = one.value / c.br, error = one.error / c.br;
      EXPECT_NEAR(all.value, expected, 4. * std::hypot(all.error, error)) << all.value << " vs " << expected;
   }
   lcgen::Setup s;
   s.inclusive = true;
   auto zh = [&] {
      std::unique_ptr<lcgen::Process> p;
      mirelta_test::CaptureStdout([&] { mirelta_test::CaptureStderr([&] { p = lcgen::MakeProcess(s); }); });
      return p;
   }();
   EXPECT_EQ(zh->Channel(), "Z -> all (inclusive)");
   std::mt19937_64 rng(3);
   std::uniform_real_distribution<double> u(0.02, 0.98);
   std::map<int, int> seen;
   std::vector<double> x(zh->Dimension());
   std::vector<LCMEBase::HelicityTerm> terms;
   TLorentzVector p[6];
   for (int n = 0; n < 2000; ++n) {
      for (double &v : x) v = u(rng);
      if (zh->Weight(x.data(), p, nullptr, &terms) <= 0.) continue;
      lcgen::EventRecord r;
      lcgen::FillRecord(*zh, p, terms[0], r);
      ++seen[r.particles[3].pdg];
      EXPECT_EQ(r.particles[3].pdg, -r.particles[4].pdg);
      EXPECT_NEAR(r.particles[3].mass, r.particles[4].mass, 1e-4) << "a pair of the same flavour";
   }
   EXPECT_EQ(seen.size(), 11u) << "every Z channel appears";
   EXPECT_GT(seen[5], seen[13]) << "b quarks are more frequent than muons";
}

namespace {

// The next point of `process` with a weight, drawn with `rng`: its momenta
// in p and the terms of its helicity sum in `terms`.
void NextWeightedPoint(lcgen::Process &process, std::mt19937_64 &rng, TLorentzVector *p,
                       std::vector<LCMEBase::HelicityTerm> &terms)
{
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<double> x(process.Dimension());
   do {
      for (double &v : x) v = u(rng);
   } while (process.Weight(x.data(), p, nullptr, &terms) <= 0.);
}

} // namespace

// The coefficient weights of an event are its polynomial in the couplings
// (quadratic, quartic for nu nubar H H): at random points of them, for every
// beam combination, the polynomial read from the weights' names equals the
// matrix element evaluated there directly, to 1e-10 of its largest term; at
// the generation point and polarisation it is the event's weight; and the
// matrix element is left at the generation point, bit for bit. Samples
// generated at the Standard Model and away from it.
TEST(CouplingWeights, PolynomialEqualsTheDirectEvaluation)
{
   struct Case {
      const char *process;
      double sqrts;
      lcgen::CouplingPoint generation;
   };
   const Case cases[] = {{"WW", 500., {}},          {"WW", 500., {{"la", 0.2}, {"g5z", -0.1}}},
                         {"ZH", 250., {}},          {"NNH", 500., {{"a2", 0.3}}},
                         {"EEH", 500., {}},         {"NNHH", 1000., {}}};
   std::mt19937_64 rng(17);
   std::uniform_real_distribution<double> u(-0.6, 0.6);
   for (const Case &c : cases) {
      lcgen::Setup s;
      s.process = c.process;
      s.sqrts = c.sqrts;
      s.couplings = c.generation;
      std::unique_ptr<lcgen::Process> process;
      mirelta_test::CaptureStdout([&] { mirelta_test::CaptureStderr([&] { process = lcgen::MakeProcess(s); }); });
      const std::vector<std::string> &names = lcgen::CouplingNames(process->Couplings());
      std::vector<int> combinations = {lcgen::kELPR, lcgen::kERPL};
      if (process->HasEqualBeamHelicities()) combinations.insert(combinations.end(), {lcgen::kELPL, lcgen::kERPR});
      const lcgen::CouplingWeights weights(names, process->CouplingDegree(), combinations, c.generation);
      TLorentzVector p[8];
      std::vector<LCMEBase::HelicityTerm> terms, again;
      std::vector<double> coefficients;
      for (int event = 0; event < 4; ++event) {
         NextWeightedPoint(*process, rng, p, terms);
         const double weight = 0.37, before = process->MatrixElement().GetHelicityTerms(again);
         weights.Compute(*process, weight, terms, coefficients);
         ASSERT_EQ(coefficients.size(), weights.Names().size());
         double polarised = 0.;
         for (const LCMEBase::HelicityTerm &t : terms) polarised += t.fWeight * t.fValue;
         EXPECT_EQ(process->MatrixElement().GetHelicityTerms(again), before) << c.process << " left as generated";

         // The polynomial at a point, for one beam combination, read from the
         // weights' names: eft_<beams>_sm, or the couplings of a monomial.
         auto form = [&](const lcgen::CouplingPoint &x, int combination, double &largest) {
            const std::string beams = std::string("eft_") + lcgen::BeamCombinationName(combination) + "_";
            double sum = 0.;
            largest = 0.;
            for (size_t w = 0; w < coefficients.size(); ++w) {
               const std::string &name = weights.Names()[w];
               if (name.compare(0, beams.size(), beams) != 0) continue;
               double term = coefficients[w];
               std::istringstream monomial(name.substr(beams.size()));
               for (std::string c; std::getline(monomial, c, '_');)
                  if (c != "sm") term *= x.count(c) ? x.at(c) : 0.;
               sum += term;
               largest = std::max(largest, std::fabs(term));
            }
            return sum;
         };
         for (int trial = 0; trial < 3; ++trial) {
            lcgen::CouplingPoint point;
            for (const std::string &n : names) point[n] = u(rng);
            process->SetCouplings(point);
            process->MatrixElement().GetHelicityTerms(again);
            std::vector<double> direct(lcgen::kNumBeamCombinations, 0.);
            for (const LCMEBase::HelicityTerm &t : again)
               direct[lcgen::BeamCombinationOf(t.fElectron, t.fPositron)] += t.fValue * weight / polarised;
            for (size_t k = 0; k < combinations.size(); ++k) {
               double largest = 0.;
               const double value = form(point, combinations[k], largest);
               EXPECT_NEAR(value, direct[combinations[k]], 1e-10 * std::max(largest, std::fabs(value)))
                  << c.process << " " << lcgen::BeamCombinationName(combinations[k]);
            }
         }
         process->SetCouplings(c.generation);
         // At the generation point and the nominal beams the form is the weight.
         double total = 0., largest = 0.;
         for (int k : combinations) total += lcgen::BeamShare(k, s.polE, s.polP) * form(c.generation, k, largest);
         EXPECT_NEAR(total, weight, 1e-10 * weight) << c.process;
      }
   }
}

// With ISR, spread and beamstrahlung the record carries the e+- as they
// arrive (their energies spread about the nominal), the energy each lost to
// beamstrahlung as a photon (mothers: its beam and 0) and its ISR photon
// (mothers: its beam twice), collinear with it; four-momentum is conserved
// in the laboratory and the final state has the mass sqrt(s_hat).
TEST(BeamEffects, PhotonsAndConservationInTheLaboratory)
{
   lcgen::Setup s;
   s.sqrts = 250.;
   s.beams.isr = true;
   s.beams.energySpread = {0.002, 0.002};
   std::string error;
   lcgen::BeamstrahlungSpectrum ilc250;
   ASSERT_TRUE(lcgen::FindBeamstrahlung("ILC250", ilc250, error)) << error;
   s.beams.SetBeamstrahlung(ilc250);
   const std::unique_ptr<lcgen::Process> zh = QuietProcess(s);
   EXPECT_EQ(zh->Beams().Describe(), "ISR, spread 0.2 %, beamstrahlung ILC250");
   std::mt19937_64 rng(12);
   std::vector<LCMEBase::HelicityTerm> terms;
   TLorentzVector p[6];
   int photons = 0, beamstrahlung = 0;
   for (int events = 0; events < 300; ++events) {
      NextWeightedPoint(*zh, rng, p, terms);
      lcgen::EventRecord r;
      lcgen::FillRecord(*zh, p, terms[0], r);
      TLorentzVector in, out, hard;
      int n = 0;
      for (const lcgen::RecordParticle &q : r.particles) {
         TLorentzVector v(q.p[1], q.p[2], q.p[3], q.p[0]);
         if (q.status == -1) in += v;
         if (q.status == 1) out += v;
         if (q.status == 1 && q.pdg != 22) hard += v;
         if (q.pdg == 22) {
            const int beam = q.mother1 - 1;
            EXPECT_EQ(beam, q.p[3] > 0 ? 0 : 1) << "the photon of the e- goes along +z";
            EXPECT_NEAR(v.Pt(), 0., 1e-12);
            EXPECT_EQ(q.mass, 0.);
            const lcgen::Collision &c = zh->LastCollision();
            const bool bs = std::string(lcgen::BeamPhotonKind(q)) == "beamstrahlung";
            EXPECT_EQ(q.mother2, bs ? 0 : beam + 1);
            EXPECT_NEAR(q.p[0], 125. * (bs ? c.spread[beam] - c.beam[beam] : c.beam[beam] * (1. - c.isr[beam])), 1e-9);
            (bs ? beamstrahlung : n) += 1;
         }
      }
      const lcgen::Collision &c = zh->LastCollision();
      EXPECT_EQ(n, (c.isr[0] < 1.) + (c.isr[1] < 1.));
      photons += n;
      EXPECT_NEAR((in - out).P(), 0., 1e-6);
      EXPECT_NEAR(in.E() - out.E(), 0., 1e-6);
      EXPECT_NEAR(hard.M(), zh->SqrtsHat(), 1e-6);
      EXPECT_NEAR(r.particles[0].p[0], 125. * c.spread[0], 1e-9) << "the e- as it arrives";
      EXPECT_NE(c.spread[0], 1.);
   }
   EXPECT_GT(photons, 500) << "nearly every beam radiates";
   EXPECT_GT(beamstrahlung, 40) << "a good share of the beams lose energy to beamstrahlung";
}

// ISR photons at angles: four-momentum is still conserved, the hard system
// keeps the mass sqrt(s_hat), and each photon's direction follows
// dN/dcos(theta) ~ 1/(1 - beta cos(theta)), written here: ln(1 - beta cos)
// is uniform between ln(1 - beta) and ln(1 + beta) (a chi^2 over 20 bins).
TEST(BeamEffects, IsrPhotonsAtAnglesConserveMomentumAndFollowTheLeadingLogs)
{
   lcgen::Setup s;
   s.sqrts = 250.;
   s.beams.isr = s.beams.isrPt = true;
   const std::unique_ptr<lcgen::Process> zh = QuietProcess(s);
   EXPECT_EQ(zh->Beams().Describe(), "ISR with pT");
   std::mt19937_64 rng(21);
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<LCMEBase::HelicityTerm> terms;
   TLorentzVector p[6];
   const int bins = 20;
   std::vector<int> counts(bins, 0);
   int photons = 0;
   for (int events = 0; events < 3000; ++events) {
      NextWeightedPoint(*zh, rng, p, terms);
      const double angles[4] = {u(rng), u(rng), u(rng), u(rng)};
      lcgen::EventRecord r;
      lcgen::FillRecord(*zh, p, terms[0], r, angles);
      TLorentzVector in, out, hard;
      for (const lcgen::RecordParticle &q : r.particles) {
         const TLorentzVector v(q.p[1], q.p[2], q.p[3], q.p[0]);
         if (q.status == -1) in += v;
         if (q.status == 1) out += v;
         if (q.status == 1 && q.pdg != 22) hard += v;
         if (q.pdg != 22) continue;
         // The radiating electron's energy: the photon's over 1 - x, before
         // the recoil's small rescaling of the photon energies.
         const int beam = q.mother1 - 1;
         const double energy = 125. * zh->LastCollision().beam[beam];
         const double m2 = std::pow(kM_e / energy, 2), beta = std::sqrt(1. - m2), omb = m2 / (1. + beta);
         const double cosTheta = (beam ? -v.Pz() : v.Pz()) / v.P(); // to the beam's own direction
         const double omc = cosTheta > 0. ? v.Perp2() / (v.P() * (v.P() + v.P() * cosTheta)) : 1. - cosTheta;
         const double t = (std::log(omb + beta * omc) - std::log(omb)) / (std::log(1. + beta) - std::log(omb));
         ++counts[std::min(bins - 1, int(t * bins))];
         ++photons;
      }
      EXPECT_NEAR((in - out).P(), 0., 1e-9);
      EXPECT_NEAR(in.E() - out.E(), 0., 1e-9);
      EXPECT_NEAR(hard.M(), zh->SqrtsHat(), 1e-7 * zh->SqrtsHat());
   }
   double chi2 = 0.;
   for (int c : counts) chi2 += std::pow(c - photons / double(bins), 2) / (photons / double(bins));
   EXPECT_LT(chi2, 45.) << "20 bins: the 0.9995 quantile of chi^2(19) is 45";
   EXPECT_GT(photons, 5000);
}

// The beamstrahlung spectrum: the peak holds a0, the continuum has the mean
// of its Beta distribution; the shipped table and user files are read, and
// what is not a configuration is reported.
TEST(BeamEffects, BeamstrahlungSpectrumAndItsFiles)
{
   const lcgen::BeamstrahlungSpectrum s{"test", 0.6, 1.5, -2. / 3.};
   std::mt19937_64 rng(4);
   std::uniform_real_distribution<double> u(0., 1.);
   int peak = 0;
   double continuum = 0.;
   const int n = 200000;
   for (int i = 0; i < n; ++i) {
      const double x = s.Sample(u(rng), u(rng));
      if (x == 1.) ++peak;
      else continuum += x;
   }
   EXPECT_NEAR(peak / double(n), 0.6, 0.004);
   EXPECT_NEAR(continuum / (n - peak), (s.a1 + 1.) / (s.a1 + s.a2 + 2.), 0.002);

   lcgen::BeamstrahlungSpectrum found;
   std::string error;
   ASSERT_TRUE(lcgen::FindBeamstrahlung("ILC500", found, error)) << error;
   EXPECT_EQ(found.name, "ILC500");
   // The CIRCE1 fit of ILC at 500 GeV: a mean loss of 2.06 % per beam.
   EXPECT_NEAR((1. - found.a0) * (found.a2 + 1.) / (found.a1 + found.a2 + 2.), 0.0206, 0.0001)
      << "the mean energy loss of the fit";
   EXPECT_EQ(found.sqrts, 500.);
   EXPECT_TRUE(found.Fits(509.));
   EXPECT_FALSE(found.Fits(250.));
   EXPECT_FALSE(lcgen::FindBeamstrahlung("LEP", found, error));
   EXPECT_NE(error.find("neither a file nor one of the configurations ILC200, ILC230, ILC250, ILC350, ILC500"),
             std::string::npos)
      << error;

   const std::string good = testing::TempDir() + "spectrum.txt", bad = testing::TempDir() + "bad_spectrum.txt";
   for (const char *text : {"# mine\nmine 0.5 1 -0.5\nother 0.2 1 1\n", "mine 0.5 1 -0.5 240  \n"}) {
      std::ofstream(good) << text;
      ASSERT_TRUE(lcgen::FindBeamstrahlung(good, found, error)) << error;
      EXPECT_EQ(found.name, "mine");
      EXPECT_EQ(found.a2, -0.5);
      EXPECT_EQ(found.sqrts, std::string(text)[0] == '#' ? 0. : 240.);
      EXPECT_TRUE(std::string(text)[0] == '#' || !found.Fits(250.));
   }
   for (const char *text : {"mine 1.5 1 -0.5\n", "mine 0.5 1 -0.5 250 x\n", "mine 0.5 1 -0.5 -250\n"}) {
      std::ofstream(bad) << text;
      EXPECT_FALSE(lcgen::FindBeamstrahlung(bad, found, error)) << text;
      EXPECT_NE(error.find("line 1: not a configuration"), std::string::npos) << error;
   }
}

// The largest s_hat / s the beams reach is that of both spreads at their
// cut, 5 widths: no collision goes beyond it, a collision at the cut
// reaches it, one just beyond is left out; beamstrahlung and ISR only lower
// it, and without a spread it is 1.
TEST(BeamEffects, TheLargestSqrtsHatIsThatOfTheSpreadsCut)
{
   lcgen::BeamOptions o;
   o.isr = true;
   std::string error;
   lcgen::BeamstrahlungSpectrum ilc350;
   ASSERT_TRUE(lcgen::FindBeamstrahlung("ILC350", ilc350, error)) << error;
   o.SetBeamstrahlung(ilc350);
   EXPECT_EQ(lcgen::BeamEffects(350. * 350., o).MaxShatOverS(), 1.);
   o.energySpread = {0.1, 0.1};
   const lcgen::BeamEffects beams(350. * 350., o);
   EXPECT_DOUBLE_EQ(beams.MaxShatOverS(), 1.5 * 1.5);
   ASSERT_EQ(beams.Dimension(), 8);
   // The spreads' numbers first, then the beamstrahlung's, then the ISR's.
   const double atCut = ROOT::Math::normal_cdf(5. * (1. - 1e-9)), beyond = ROOT::Math::normal_cdf(5. + 1e-6);
   double u[8] = {atCut, atCut, 0., 0.5, 0., 0.5, 0., 0.};
   lcgen::Collision c;
   ASSERT_GT(beams.Sample(u, c), 0.);
   EXPECT_NEAR(c.ShatOverS(), beams.MaxShatOverS(), 1e-8);
   u[1] = beyond;
   EXPECT_EQ(beams.Sample(u, c), 0.);
   std::mt19937_64 rng(8);
   std::uniform_real_distribution<double> uniform(0., 1.);
   double largest = 0.;
   for (int n = 0; n < 100000; ++n) {
      for (double &v : u) v = uniform(rng);
      if (beams.Sample(u, c) > 0.) largest = std::max(largest, c.ShatOverS());
   }
   EXPECT_LE(largest, beams.MaxShatOverS());
   EXPECT_GT(largest, 1.2) << "the spread of 10 % reaches well above the nominal energy";
}
