// Many events at once: the batch evaluation gives, to the bit, what the
// one-event path gives (SetMomentumFinal, then GetMatrixElement2), for every
// process, any batch size and hostile events; caller errors change nothing;
// threads with objects of their own agree with one thread.

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/Capture.h"
#include "support/ProcessTests.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZZ.h"

using mirelta_test::QuietProcess;

namespace {

// Events as the batch takes them: (E, px, py, pz) of every momentum, event
// after event.
std::vector<double> Flatten(const std::vector<mirelta_test::Event> &events, int nfinal)
{
   std::vector<double> flat;
   // Only the first nfinal slots of an event are taken, four numbers each, so event i starts at
   // entry i * nfinal * 4: with three final-state momenta, event 2 begins at entry 24.
   for (const mirelta_test::Event &e : events)
      for (int k = 0; k < nfinal; ++k) flat.insert(flat.end(), {e[k].E(), e[k].Px(), e[k].Py(), e[k].Pz()});
   return flat;
}

// Owns the process under test next to its input and the values it must reproduce. A matrix element
// reference taken from process is used only while the fixture lives.
struct Fixture {
   std::unique_ptr<lcgen::Process> process;
   int nfinal;
   std::vector<mirelta_test::Event> events;
   // flat has nfinal * 4 entries per event and expected has one, both in the order of events, so
   // index i means the same event throughout.
   std::vector<double> flat, expected;
};

Fixture Make(const std::string &name, int n)
{
   Fixture f;
   f.process = QuietProcess(name);
   f.nfinal = f.process->MatrixElement().GetNumberOfFinalStates();
   f.events = mirelta_test::RandomEvents(f.process->Tree(), f.process->Sqrts(), n, 21);
   // The hostile events go after the n random ones: the first n entries are always the random
   // events, and callers that want the whole set take events.size(), not n.
   for (const mirelta_test::Event &h : mirelta_test::HostileEvents(f.nfinal, 5)) f.events.push_back(h);
   f.flat = Flatten(f.events, f.nfinal);
   // A second object computes the expected values, so nothing the one-event path leaves behind in
   // it can reach the object whose batches are tested.
   auto reference = QuietProcess(name);
   f.expected = mirelta_test::Evaluate(reference->MatrixElement(), f.events);
   return f;
}

bool SameBits(double a, double b)
{
   // Comparing the bytes tells 0. from -0., which == would call equal. The second test accepts two
   // NaNs with different bits, since only a NaN differs from itself.
   return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

} // namespace

TEST(Batch, SameBitsAsOneEventAtATimeForEveryProcessAndBatchSize)
{
   for (const std::string &name : lcgen::ProcessNames()) {
      SCOPED_TRACE(name);
      Fixture f = Make(name, 10000);
      // One object serves all four batch sizes in turn, so a batch that depended on what an
      // earlier one left behind would show up as a difference.
      lcme::LCMEBase &me = f.process->MatrixElement();
      const long long n = f.events.size();
      // All sizes are odd, so packs of 2, 4 or 8 events never divide a batch evenly and the
      // leftover events are exercised too.
      for (long long size : {1LL, 3LL, 7LL, 1001LL}) {
         // An entry that no batch writes stays at -1 and so counts as different from any other
         // expected value.
         std::vector<double> out(n, -1.);
         // The last batch is cut to what is left: with n = 10000 and size 1001, nine full batches
         // cover 9009 events and the last takes 991. Input advances by nfinal * 4 numbers per
         // event, output by one.
         for (long long first = 0; first < n; first += size)
            me.GetMatrixElement2Batch(std::min(size, n - first), f.flat.data() + first * f.nfinal * 4, out.data() + first);
         // Differences are counted and reported once per batch size, rather than with a failure
         // for every event.
         int different = 0;
         for (long long i = 0; i < n; ++i) different += !SameBits(out[i], f.expected[i]);
         EXPECT_EQ(different, 0) << "batches of " << size;
      }
      // Afterwards the object holds the last event.
      EXPECT_TRUE(SameBits(me.GetMatrixElement2(), f.expected.back()));
   }
}

// ZH, ZZ, ZZZ, NNH and NNHH evaluate their batches on SIMD packs: every setting the pack
// evaluation reads keeps the one-event bits (polarisations, what a single
// helicity returns, the general vertices, the diagrams, neutrino, lepton and
// quark channels).
TEST(Batch, PacksKeepTheOneEventBitsForEverySetting)
{
   // apply takes the base class, so settings for different process classes fit in one table.
   struct Setting {
      const char *process;
      const char *name;
      std::function<void(lcme::LCMEBase &)> apply;
   };
   // These wrappers turn a captureless lambda on a concrete class into a function on the base
   // class. The function pointer is captured by value because the returned closure outlives the
   // call. The cast is to a reference, so an object of another class throws std::bad_cast instead
   // of going on untested.
   auto zh = [](void (*f)(lcme::LCMEZH &)) { return [f](lcme::LCMEBase &m) { f(dynamic_cast<lcme::LCMEZH &>(m)); }; };
   auto nnh = [](void (*f)(lcme::LCMENNH &)) { return [f](lcme::LCMEBase &m) { f(dynamic_cast<lcme::LCMENNH &>(m)); }; };
   auto nnhh = [](void (*f)(lcme::LCMENNHH &)) { return [f](lcme::LCMEBase &m) { f(dynamic_cast<lcme::LCMENNHH &>(m)); }; };
   auto zz = [](void (*f)(lcme::LCMEZZ &)) { return [f](lcme::LCMEBase &m) { f(dynamic_cast<lcme::LCMEZZ &>(m)); }; };
   auto zzz = [](void (*f)(lcme::LCMEZZZ &)) { return [f](lcme::LCMEBase &m) { f(dynamic_cast<lcme::LCMEZZZ &>(m)); }; };
   // The process name in a row has to match the class its wrapper casts to.
   const Setting settings[] = {
      {"ZH", "unpolarised", [](lcme::LCMEBase &m) { m.SetBeamPol(0., 0.); }},
      {"ZH", "(+1, -1)", [](lcme::LCMEBase &m) { m.SetBeamPol(1., -1.); }},
      {"ZH", "(-1, +1)", [](lcme::LCMEBase &m) { m.SetBeamPol(-1., 1.); }},
      {"ZH", "|amplitude|^2", [](lcme::LCMEBase &m) { m.SetMEType(2); }},
      {"ZH", "no single-helicity value", [](lcme::LCMEBase &m) { m.SetMEType(0); }},
      {"ZH", "general vertex", zh([](lcme::LCMEZH &m) { m.SetAnomalous(1.2, 0.4, -0.3); })},
      {"ZH", "Z -> nu_e nu_ebar", zh([](lcme::LCMEZH &m) { m.SetZDecayMode(1); })},
      {"ZH", "Z -> e- e+", zh([](lcme::LCMEZH &m) { m.SetZDecayMode(4); })},
      {"ZH", "Z -> u ubar", zh([](lcme::LCMEZH &m) { m.SetZDecayMode(7); })},
      {"ZH", "Z -> b bbar", zh([](lcme::LCMEZH &m) { m.SetZDecayMode(11); })},
      {"NNH", "(+1, -1)", [](lcme::LCMEBase &m) { m.SetBeamPol(1., -1.); }},
      {"NNH", "Higgs-strahlung", nnh([](lcme::LCMENNH &m) { m.SetDiagrams(lcme::LCMENNH::kHiggsStrahlung); })},
      {"NNH", "both diagrams", nnh([](lcme::LCMENNH &m) { m.SetDiagrams(lcme::LCMENNH::kComplete); })},
      {"NNH", "general vertex", nnh([](lcme::LCMENNH &m) { m.SetAnomalous(1.2, 0.4, -0.3); })},
      {"NNHH", "unpolarised", [](lcme::LCMEBase &m) { m.SetBeamPol(0., 0.); }},
      {"NNHH", "double Higgs-strahlung", nnhh([](lcme::LCMENNHH &m) { m.SetDiagrams(lcme::LCMENNHH::kDoubleHiggsStrahlung); })},
      {"NNHH", "both diagrams", nnhh([](lcme::LCMENNHH &m) { m.SetDiagrams(lcme::LCMENNHH::kComplete); })},
      {"NNHH", "general vertex", nnhh([](lcme::LCMENNHH &m) { m.SetAnomalous(1.2, 0.4, -0.3); })},
      {"ZZ", "unpolarised", [](lcme::LCMEBase &m) { m.SetBeamPol(0., 0.); }},
      {"ZZ", "(-1, +1)", [](lcme::LCMEBase &m) { m.SetBeamPol(-1., 1.); }},
      {"ZZ", "|amplitude|^2", [](lcme::LCMEBase &m) { m.SetMEType(2); }},
      {"ZZ", "quarks", zz([](lcme::LCMEZZ &m) { m.SetZDecayMode(11, 7); })},
      {"ZZ", "with the Z line shapes", zz([](lcme::LCMEZZ &m) { m.SetPropagator(kTRUE); })},
      {"ZZZ", "unpolarised", [](lcme::LCMEBase &m) { m.SetBeamPol(0., 0.); }},
      {"ZZZ", "(+1, -1)", [](lcme::LCMEBase &m) { m.SetBeamPol(1., -1.); }},
      {"ZZZ", "Higgs exchange", zzz([](lcme::LCMEZZZ &m) { m.SetDiagrams(lcme::LCMEZZZ::kHiggsExchange); })},
      {"ZZZ", "all diagrams", zzz([](lcme::LCMEZZZ &m) { m.SetDiagrams(lcme::LCMEZZZ::kComplete); })},
      {"ZZZ", "quarks and neutrinos", zzz([](lcme::LCMEZZZ &m) { m.SetZDecayMode(11, 1, 8); })},
   };
   for (const Setting &setting : settings) {
      SCOPED_TRACE(std::string(setting.process) + ", " + setting.name);
      // Both objects get the same setting before any evaluation; one supplies the expected values
      // event by event, the other runs the batch.
      auto batch = QuietProcess(setting.process), one = QuietProcess(setting.process);
      lcme::LCMEBase &mb = batch->MatrixElement(), &mo = one->MatrixElement();
      // The channel setters announce the mode and print the decay table.
      mirelta_test::CaptureStderr([&] { mirelta_test::CaptureStdout([&] { setting.apply(mb), setting.apply(mo); }); });
      const int nfinal = mb.GetNumberOfFinalStates();
      std::vector<mirelta_test::Event> events = mirelta_test::RandomEvents(batch->Tree(), batch->Sqrts(), 1000, 5);
      for (const mirelta_test::Event &h : mirelta_test::HostileEvents(nfinal, 7)) events.push_back(h);
      const std::vector<double> flat = Flatten(events, nfinal), expected = mirelta_test::Evaluate(mo, events);
      std::vector<double> out(events.size(), -1.);
      // The whole set goes in as a single batch, so random and hostile events pass through the
      // same call.
      mb.GetMatrixElement2Batch(events.size(), flat.data(), out.data());
      int different = 0;
      for (std::size_t i = 0; i < events.size(); ++i) different += !SameBits(out[i], expected[i]);
      EXPECT_EQ(different, 0);
   }
}

TEST(Batch, CallerErrorsAreReportedAndChangeNothing)
{
   Fixture f = Make("ZH", 3);
   lcme::LCMEBase &me = f.process->MatrixElement();
   // Gives the object a known event to hold, so that a refused call that disturbed it could be
   // noticed. The result overwrites expected[0], which is not compared later in this test.
   me.GetMatrixElement2Batch(1, f.flat.data(), f.expected.data()); // holds event 0
   const double before = me.GetMatrixElement2();
   double out[3] = {-1., -1., -1.};
   struct Case {
      long long n;
      const double *momenta;
      double *out;
      const char *message;
   };
   // Each case breaks one argument and keeps the others valid, so the message can only come from
   // that one.
   for (const Case &c : {Case{-1, f.flat.data(), out, "a negative number of events (n = -1)"},
                         Case{2, nullptr, out, "a null array (n = 2)"}, Case{2, f.flat.data(), nullptr, "a null array"}}) {
      const std::string err = mirelta_test::CaptureStderr([&] { me.GetMatrixElement2Batch(c.n, c.momenta, c.out); });
      // The message must follow directly after the name of the concrete class and method, though
      // the call is made through the base class.
      EXPECT_NE(err.find("lcme::LCMEZH::GetMatrixElement2Batch: " + std::string(c.message)), std::string::npos) << err;
      EXPECT_EQ(out[0], -1.);
      EXPECT_TRUE(SameBits(me.GetMatrixElement2(), before));
   }
   me.GetMatrixElement2Batch(0, nullptr, nullptr); // nothing to do, nothing said
}

// The sized form evaluates arrays of the right lengths as the raw form does
// and refuses any other length without touching memory beyond it.
TEST(Batch, SizedFormChecksTheLengths)
{
   Fixture f = Make("ZH", 3);
   lcme::LCMEBase &me = f.process->MatrixElement();
   // Three events of three momenta with four components each make 36 numbers. Hostile events lie
   // after these in flat and are not part of the stated length.
   const long long full = 3 * 3 * 4;
   std::vector<double> out(3, -1.);
   me.GetMatrixElement2Batch(3, f.flat.data(), full, out.data(), 3);
   for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(out[i], f.expected[i])) << i;
   const double before = me.GetMatrixElement2();
   struct Case {
      long long n, momentaSize, outSize;
      const char *message;
   };
   // The lengths must match exactly: two events need 24 components, so 36 is refused as well as 35
   // for three. With the largest long long, n * 12 would overflow, so that count has to be turned
   // away before the product is formed.
   for (const Case &c : {Case{3, full, 2, "3 events of 3 final-state momenta need arrays of 36 momentum components "
                                          "and 3 results, got 36 and 2; nothing changed"},
                         Case{3, full - 1, 3, "got 35 and 3"}, Case{2, full, 2, "need arrays of 24"},
                         Case{-1, full, 3, "n = -1 is not a number of events"},
                         Case{std::numeric_limits<long long>::max(), full, 3, "is not a number of events"}}) {
      // Allocated with exactly the stated length, so any result written past outSize would fall
      // outside the vector.
      std::vector<double> small(c.outSize, -1.);
      const std::string err = mirelta_test::CaptureStderr(
         [&] { me.GetMatrixElement2Batch(c.n, f.flat.data(), c.momentaSize, small.data(), c.outSize); });
      EXPECT_NE(err.find("lcme::LCMEZH::GetMatrixElement2Batch: "), std::string::npos) << err;
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      // A refused call is expected to set the requested results to 0 as far as the array reaches:
      // n = 3 with two slots gives 0 in both, while n = -1 leaves all three at -1.
      for (long long i = 0; i < c.outSize; ++i) EXPECT_EQ(small[i], i < c.n ? 0. : -1.) << c.message;
      EXPECT_TRUE(SameBits(me.GetMatrixElement2(), before)) << c.message;
   }
}

// Threads, each with an object of its own, give the one-thread bits.
TEST(BatchThreads, ObjectsOfTheirOwnAgreeWithOneThread)
{
   for (const char *name : {"ZH", "ZZZ"}) {
      Fixture f = Make(name, 2000);
      const long long n = f.events.size();
      const int threads = 4;
      std::vector<std::unique_ptr<lcgen::Process>> own;
      // The objects are built one after the other on the main thread; only the evaluation runs in
      // parallel.
      for (int t = 0; t < threads; ++t) own.push_back(QuietProcess(name));
      // Every result array has its full size before a thread starts. Each thread writes only to
      // its own, and all of them share flat for reading.
      std::vector<std::vector<double>> out(threads, std::vector<double>(n));
      std::vector<std::thread> pool;
      for (int t = 0; t < threads; ++t)
         pool.emplace_back([&, t] { own[t]->MatrixElement().GetMatrixElement2Batch(n, f.flat.data(), out[t].data()); });
      // Joining comes before the results are read, and also before the vectors the threads refer
      // to go away; destroying a thread that is still joinable would end the program.
      for (std::thread &th : pool) th.join();
      for (int t = 0; t < threads; ++t)
         for (long long i = 0; i < n; ++i) ASSERT_TRUE(SameBits(out[t][i], f.expected[i])) << name << " " << t << " " << i;
   }
}
