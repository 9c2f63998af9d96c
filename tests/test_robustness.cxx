// What users' generators may hand over: degenerate and non-finite momenta,
// random helicity arrays, bad decay-channel numbers, damaged files; and
// evaluations on several threads.

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LCME/LCMEBase.h"
#include "LCME/LCMEEEZ.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"
#include "TFile.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

std::unique_ptr<xsec::Process> QuietProcess(const std::string &name)
{
   xsec::Setup s;
   s.process = name;
   s.sqrts = name == "NNHH" ? 1000. : 500.;
   std::unique_ptr<xsec::Process> p;
   CaptureStdout([&] { CaptureStderr([&] { p = xsec::MakeProcess(s); }); });
   return p;
}

// Degenerate and hostile final states with n particles.
std::vector<Event> HostileEvents(int n, unsigned seed)
{
   const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
   std::vector<Event> out;
   auto uniform = [&](double v) {
      Event e;
      for (int i = 0; i < n; ++i) e[i] = TLorentzVector(v, v, v, v);
      return e;
   };
   out.push_back(uniform(0.));
   out.push_back(uniform(nan));
   out.push_back(uniform(inf));
   out.push_back(uniform(-inf));
   out.push_back(uniform(1e300));
   out.push_back(uniform(-1e300));
   out.push_back(uniform(1e-300));
   Event neg;
   for (int i = 0; i < n; ++i) neg[i] = TLorentzVector(1, 2, 3, -50. - i);
   out.push_back(neg);
   Event collinear;
   for (int i = 0; i < n; ++i) collinear[i] = TLorentzVector(0, 0, 40. + i, 40. + i);
   out.push_back(collinear);
   Event rest; // every particle at rest: pairs at threshold
   for (int i = 0; i < n; ++i) rest[i] = TLorentzVector(0, 0, 0, 50.);
   out.push_back(rest);
   Event back; // back-to-back massless pairs
   for (int i = 0; i < n; ++i) back[i] = TLorentzVector(0, 0, i % 2 ? -60. : 60., 60.);
   out.push_back(back);
   std::mt19937_64 rng(seed);
   std::uniform_real_distribution<double> u(-500., 500.);
   for (int k = 0; k < 40; ++k) {
      Event e;
      for (int i = 0; i < n; ++i) e[i] = TLorentzVector(u(rng), u(rng), u(rng), u(rng));
      out.push_back(e);
   }
   return out;
}

::testing::AssertionResult ZeroFiniteOrNaN(double v)
{
   if (v == 0. || std::isfinite(v) || std::isnan(v)) return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << v;
}

} // namespace

TEST(HostileInput, EveryProcessSurvivesDegenerateMomentaAndRandomHelicities)
{
   std::mt19937_64 rng(99);
   std::uniform_int_distribution<int> anyInt(INT_MIN, INT_MAX), small(-3, 3);
   for (const std::string &name : xsec::ProcessNames()) {
      auto p = QuietProcess(name);
      lcme::LCMEBase &me = p->MatrixElement();
      for (Event e : HostileEvents(p->NumParticles(), 7)) {
         me.SetMomentumFinal(e.data());
         EXPECT_TRUE(ZeroFiniteOrNaN(me.GetMatrixElement2())) << name;
         for (int k = 0; k < 4; ++k) {
            int hel[8];
            for (int &h : hel) h = k % 2 ? anyInt(rng) : small(rng);
            EXPECT_TRUE(ZeroFiniteOrNaN(me.GetMatrixElement2(hel))) << name;
         }
      }
      // The object still works afterwards.
      Event good = RandomEvents(p->Tree(), p->Sqrts(), 1, 3)[0];
      me.SetMomentumFinal(good.data());
      EXPECT_GT(me.GetMatrixElement2(), 0.) << name;
   }
}

// Every decay-channel setter refuses numbers outside the table with a message
// and leaves the object as it was.
TEST(HostileInput, BadDecayChannelNumbersChangeNothing)
{
   struct Case {
      const char *process;
      std::function<void(lcme::LCMEBase &, int)> set; // sets the last boson's channel to the given number
      int tableSize;
   };
   const Case cases[] = {
      {"ZH", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEZH &>(m).SetZDecayMode(n); }, 11},
      {"ZZ", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEZZ &>(m).SetZDecayMode(4, n); }, 11},
      {"WW", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEWW &>(m).SetWDecayMode(2, n); }, 9},
      {"EEZ", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEEEZ &>(m).SetZDecayMode(n); }, 11},
      {"ZHH", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEZHH &>(m).SetZDecayMode(n); }, 11},
      {"ZZH", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEZZH &>(m).SetZDecayMode(5, n); }, 11},
      {"ZZZ", [](lcme::LCMEBase &m, int n) { static_cast<lcme::LCMEZZZ &>(m).SetZDecayMode(4, 5, n); }, 11},
   };
   for (const Case &c : cases) {
      auto p = QuietProcess(c.process);
      lcme::LCMEBase &me = p->MatrixElement();
      Event e = RandomEvents(p->Tree(), p->Sqrts(), 1, 11)[0];
      me.SetMomentumFinal(e.data());
      const double before = me.GetMatrixElement2();
      for (int bad : {0, -1, c.tableSize + 1, INT_MAX}) {
         std::string out, err = CaptureStderr([&] { out = CaptureStdout([&] { c.set(me, bad); }); });
         EXPECT_EQ(out, "") << c.process << " " << bad;
         EXPECT_NE(err.find(std::string("lcme::LCME") + c.process), std::string::npos) << err;
         EXPECT_NE(err.find("decay mode " + std::to_string(bad)), std::string::npos) << err;
         EXPECT_NE(err.find("1 to " + std::to_string(c.tableSize)), std::string::npos) << err;
         EXPECT_EQ(me.GetMatrixElement2(), before) << c.process << " " << bad;
      }
   }
}

//_________________________________________________________________________
// N objects of one process on N threads, evaluating the same points, give
// exactly the results of one thread.
TEST(Threads, SameResultsOnEveryThread)
{
   const int nthreads = 4;
   for (const std::string &name : xsec::ProcessNames()) {
      std::vector<std::unique_ptr<xsec::Process>> copies;
      for (int t = 0; t < nthreads; ++t) copies.push_back(QuietProcess(name));
      std::vector<Event> events = RandomEvents(copies[0]->Tree(), copies[0]->Sqrts(), 100, 17);
      auto evaluate = [&](xsec::Process &p, std::vector<double> &out) {
         for (Event e : events) {
            p.MatrixElement().SetMomentumFinal(e.data());
            out.push_back(p.MatrixElement().GetMatrixElement2());
         }
      };
      std::vector<double> reference;
      evaluate(*copies[0], reference);
      std::vector<std::vector<double>> results(nthreads);
      std::vector<std::thread> pool;
      for (int t = 0; t < nthreads; ++t) pool.emplace_back([&, t] { evaluate(*copies[t], results[t]); });
      for (std::thread &th : pool) th.join();
      for (int t = 0; t < nthreads; ++t) EXPECT_EQ(results[t], reference) << name << " thread " << t;
   }
}

//_________________________________________________________________________
// Damaged files written by the library: ROOT reports the damage; nothing of
// ours crashes. Each read happens in a child process, so that even a crash
// would be seen as such and not end the test.
namespace {

const char *kGoodFile = "robustness_good.root";

void WriteGoodFile()
{
   TFile f(kGoodFile, "RECREATE", "", 0); // uncompressed: damage reaches the streamers
   GENPDTZBoson z;
   z.GetMode(3)->Lock();
   z.GetWidth();
   ANL4DVector v(91.188, 1., 2., 3.);
   v.Lock();
   f.WriteObject(&z, "z");
   v.Write("v");
   GENPhase2 ph(ANL4DVector(100, 0, 0, 10), 1., 2., GENFrame(), 0.3, 0.2, 1);
   ph.GetBetaBar();
   f.WriteObject(&ph, "ph");
   f.Close();
}

std::string ReadFile()
{
   std::ifstream in(kGoodFile, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), {});
}

// Status of a child that opens `path` and reads every object in it.
int ReadInChild(const std::string &path)
{
   std::fflush(stdout);
   std::fflush(stderr);
   pid_t pid = fork();
   if (pid == 0) {
      // Quiet child: ROOT's reports are expected here.
      freopen("/dev/null", "w", stderr);
      freopen("/dev/null", "w", stdout);
      TFile *f = TFile::Open(path.c_str());
      if (f && !f->IsZombie()) {
         delete f->Get<GENPDTZBoson>("z");
         delete f->Get<ANL4DVector>("v");
         delete f->Get<GENPhase2>("ph");
      }
      delete f;
      _exit(0);
   }
   int status = 0;
   waitpid(pid, &status, 0);
   return status;
}

} // namespace

TEST(DamagedFiles, TruncatedAndCorruptedFilesGiveErrorsNotCrashes)
{
   WriteGoodFile();
   const std::string good = ReadFile();
   ASSERT_GT(good.size(), 1000u);
   EXPECT_EQ(ReadInChild(kGoodFile), 0);
   std::vector<std::string> damaged;
   for (double frac : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) damaged.push_back(good.substr(0, size_t(good.size() * frac)));
   std::mt19937_64 rng(5);
   for (int k = 0; k < 30; ++k) {
      std::string d = good;
      std::uniform_int_distribution<size_t> pos(100, d.size() - 1);
      for (int b = 0; b < 1 + k % 8; ++b) d[pos(rng)] ^= char(1 << (b % 8));
      damaged.push_back(d);
   }
   for (size_t i = 0; i < damaged.size(); ++i) {
      std::string path = "robustness_damaged_" + std::to_string(i) + ".root";
      std::ofstream(path, std::ios::binary) << damaged[i];
      int status = ReadInChild(path);
      EXPECT_TRUE(WIFEXITED(status)) << path << " ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      std::remove(path.c_str());
   }
}
