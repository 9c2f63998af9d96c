// Evaluation speed of the ten processes over a fixed set of 1000 valid
// phase-space points: the full polarised helicity sum GetMatrixElement2()
// and one helicity combination GetMatrixElement2(vHel); and the same sum
// through the reference evaluation (HEL objects for every wave function and
// every helicity combination), on the same events, so that every speed-up
// is a ratio within one run (Sum/X against Reference/X).

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "LCME/LCMEBase.h"
#include "gen/setup/Processes.h"
#include "reference/ReferenceProcesses.h"
#include "support/Capture.h"
#include "support/Events.h"

namespace {

struct Fixture {
   std::unique_ptr<lcgen::Process> process;
   std::unique_ptr<lcme::LCMEBase> reference; // the same set-up, evaluated the reference way
   std::vector<mirelta_test::Event> events;
   std::vector<int> helicities;
};

// Process strings, by the short name of their entries: e+e- -> mu+ mu-
// against FF, ZH with its Z decayed against ZH, and the four-fermion CC10
// final state at 250 GeV.
struct StringProcess {
   const char *name;
   const char *process;
   double      sqrts;
};
const StringProcess kStrings[] = {
   {"FF", "e+ e- > mu- mu+", 500.},
   {"ZH", "e+ e- > z h, z > mu+ mu-", 500.},
   {"CC10", "e+ e- > mu- vm~ u d~", 250.},
};

double Sqrts(const std::string &name)
{
   for (const StringProcess &s : kStrings)
      if (name == s.process) return s.sqrts;
   return lcgen::DefaultSqrts(name);
}

Fixture Make(const std::string &name)
{
   // The threaded benchmark builds one fixture per thread; the capture of the
   // announcements is one at a time.
   static std::mutex mutex;
   std::lock_guard<std::mutex> lock(mutex);
   lcgen::Setup s;
   s.process = name;
   s.sqrts = Sqrts(name);
   Fixture f;
   mirelta_test::CaptureStdout([&] {
      mirelta_test::CaptureStderr([&] {
         f.process = lcgen::MakeProcess(s);
         f.reference = mirelta_reference::MakeReference(name, s.polE, s.polP);
      });
   });
   f.events = mirelta_test::RandomEvents(f.process->Tree(), s.sqrts, 1000, 20261220);
   // One typical combination: left-handed electron, first final row.
   f.helicities = {-1, -1, -1, -1};
   if (name == "EEH" || name == "EEZ") f.helicities = {-1, -1, -1, -1};
   return f;
}

// The momenta go in through the setter the process uses.
void SetMomenta(lcgen::Process &p, mirelta_test::Event &e)
{
   // Weight() would also generate; here only the matrix element is timed.
   p.MatrixElement().SetMomentumFinal(e.data());
}

void BM_Sum(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   size_t i = 0;
   for (auto _ : state) {
      mirelta_test::Event &e = f.events[i++ % f.events.size()];
      SetMomenta(*f.process, e);
      benchmark::DoNotOptimize(f.process->MatrixElement().GetMatrixElement2());
   }
   state.SetItemsProcessed(state.iterations());
}

void BM_Reference(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   size_t i = 0;
   for (auto _ : state) {
      mirelta_test::Event &e = f.events[i++ % f.events.size()];
      f.reference->SetMomentumFinal(e.data());
      benchmark::DoNotOptimize(f.reference->GetMatrixElement2());
   }
   state.SetItemsProcessed(state.iterations());
}

// Sum against Reference in alternating passes over the same 1000 events, so
// that both sides of each ratio see the same state of a shared host: the
// counter is the median over passes of Reference time / Sum time.
void BM_Ratio(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   auto seconds = [&](lcme::LCMEBase &me) {
      const auto start = std::chrono::steady_clock::now();
      for (mirelta_test::Event &e : f.events) {
         me.SetMomentumFinal(e.data());
         benchmark::DoNotOptimize(me.GetMatrixElement2());
      }
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   };
   std::vector<double> ratios;
   for (auto _ : state) {
      const bool sumFirst = ratios.size() % 2 == 0; // neither side always runs first
      const double a = seconds(sumFirst ? f.process->MatrixElement() : *f.reference);
      const double b = seconds(sumFirst ? *f.reference : f.process->MatrixElement());
      ratios.push_back(sumFirst ? b / a : a / b);
   }
   std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
   state.counters["ratio"] = ratios[ratios.size() / 2];
   state.SetItemsProcessed(state.iterations() * f.events.size());
}

// The same events through the batch interface, all in one call; items are
// events, so that the rate compares with Sum's.
void BM_Batch(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   const int nfinal = f.process->MatrixElement().GetNumberOfFinalStates();
   std::vector<double> momenta;
   for (const mirelta_test::Event &e : f.events)
      for (int k = 0; k < nfinal; ++k) momenta.insert(momenta.end(), {e[k].E(), e[k].Px(), e[k].Py(), e[k].Pz()});
   std::vector<double> out(f.events.size());
   for (auto _ : state) {
      f.process->MatrixElement().GetMatrixElement2Batch(out.size(), momenta.data(), out.data());
      benchmark::DoNotOptimize(out.data());
   }
   state.SetItemsProcessed(state.iterations() * out.size());
}

void BM_Single(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   size_t i = 0;
   for (auto _ : state) {
      mirelta_test::Event &e = f.events[i++ % f.events.size()];
      SetMomenta(*f.process, e);
      benchmark::DoNotOptimize(f.process->MatrixElement().GetMatrixElement2(f.helicities.data()));
   }
   state.SetItemsProcessed(state.iterations());
}

// One helicity combination at a fixed point: the evaluation without the setter.
void BM_SingleOnly(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   SetMomenta(*f.process, f.events[0]);
   for (auto _ : state) benchmark::DoNotOptimize(f.process->MatrixElement().GetMatrixElement2(f.helicities.data()));
}

// The momentum setter alone, to separate it from the evaluations.
void BM_SetMomentum(benchmark::State &state, const std::string &name)
{
   Fixture f = Make(name);
   size_t i = 0;
   for (auto _ : state) {
      mirelta_test::Event &e = f.events[i++ % f.events.size()];
      SetMomenta(*f.process, e);
      benchmark::ClobberMemory();
   }
}

// N objects on N threads evaluating the same points.
void BM_SumThreads(benchmark::State &state, const std::string &name)
{
   static thread_local std::map<std::string, Fixture> fixtures; // one object per thread and process
   Fixture &f = fixtures[name];
   if (!f.process) f = Make(name);
   size_t i = 0;
   for (auto _ : state) {
      mirelta_test::Event &e = f.events[i++ % f.events.size()];
      SetMomenta(*f.process, e);
      benchmark::DoNotOptimize(f.process->MatrixElement().GetMatrixElement2());
   }
   state.SetItemsProcessed(state.iterations());
}

int Register()
{
   for (const std::string &name : lcgen::ProcessNames()) {
      benchmark::RegisterBenchmark(("Sum/" + name).c_str(), BM_Sum, name);
      // The processes that have a reference evaluation (tests/reference).
      bool hasReference = false;
      mirelta_test::CaptureStdout([&] {
         mirelta_test::CaptureStderr([&] { hasReference = mirelta_reference::MakeReference(name) != nullptr; });
      });
      if (hasReference) {
         benchmark::RegisterBenchmark(("Reference/" + name).c_str(), BM_Reference, name);
         benchmark::RegisterBenchmark(("Ratio/" + name).c_str(), BM_Ratio, name)->Iterations(20);
      }
      benchmark::RegisterBenchmark(("Batch/" + name).c_str(), BM_Batch, name);
      benchmark::RegisterBenchmark(("Single/" + name).c_str(), BM_Single, name);
      benchmark::RegisterBenchmark(("SetMomentum/" + name).c_str(), BM_SetMomentum, name);
      benchmark::RegisterBenchmark(("SingleAtOnePoint/" + name).c_str(), BM_SingleOnly, name);
   }
   for (const StringProcess &s : kStrings) {
      benchmark::RegisterBenchmark((std::string("Sum/String/") + s.name).c_str(), BM_Sum, std::string(s.process));
      benchmark::RegisterBenchmark((std::string("Batch/String/") + s.name).c_str(), BM_Batch, std::string(s.process));
   }
   int cores = std::max(1u, std::thread::hardware_concurrency());
   for (const std::string &name : {std::string("ZH"), std::string("ZZZ")})
      benchmark::RegisterBenchmark(("Threads/" + name).c_str(), BM_SumThreads, name)->ThreadRange(1, cores)->UseRealTime();
   return 0;
}
const int kRegistered = Register();

} // namespace
