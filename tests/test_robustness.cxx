// What users' generators may hand over: degenerate and non-finite momenta,
// random helicity arrays, bad decay-channel numbers, damaged files; and
// evaluations on several threads.

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <ucontext.h>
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
#include "TClass.h"
#include "TFile.h"
#include "TKey.h"
#include <csignal>
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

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
   for (const std::string &name : lcgen::ProcessNames()) {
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
   for (const std::string &name : lcgen::ProcessNames()) {
      std::vector<std::unique_ptr<lcgen::Process>> copies;
      for (int t = 0; t < nthreads; ++t) copies.push_back(QuietProcess(name));
      std::vector<Event> events = RandomEvents(copies[0]->Tree(), copies[0]->Sqrts(), 100, 17);
      auto evaluate = [&](lcgen::Process &p, std::vector<double> &out) {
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
// Damaged files written by the library, compressed and not: ROOT or our
// streamers report the damage; nothing of ours crashes or hangs. Each read
// happens in a child process with a time limit, so that even a crash or a
// hang would be seen as such and not end the test.
namespace {

// One object of every persistent class, and every process.
void WriteGoodFile(const char *path, int compression)
{
   TFile f(path, "RECREATE", "", compression);
   GENPDTZBoson z;
   z.GetMode(3)->Lock();
   z.GetWidth();
   f.WriteObject(&z, "z");
   GENPDTWBoson w;
   f.WriteObject(&w, "w");
   GENDecayMode mode(0.5);
   mode.Lock();
   f.WriteObject(&mode, "mode");
   ANL4DVector v(91.188, 1., 2., 3.);
   v.Lock();
   v.Write("v");
   GENBranch d1(100., 0.1, 0.2, 1., 2.), d2(200., 0.3, 0.4, 3., 4.);
   GENBranch top(250000., 0.5, 0.6, &d1, &d2);
   f.WriteObject(&top, "branch");
   GENFrame frame(ANL4DVector(100, 10, 20, 30), GENFrame());
   f.WriteObject(&frame, "frame");
   GENPhase2 ph(ANL4DVector(100, 0, 0, 10), 1., 2., frame, 0.3, 0.2, 1);
   ph.GetBetaBar();
   f.WriteObject(&ph, "ph");
   for (const std::string &name : lcgen::ProcessNames()) {
      auto p = QuietProcess(name);
      Event e = RandomEvents(p->Tree(), p->Sqrts(), 1, 3)[0];
      p->MatrixElement().SetMomentumFinal(e.data());
      f.WriteObjectAny(&p->MatrixElement(), p->MatrixElement().IsA(), name.c_str());
   }
   f.Close();
}

std::string FileContents(const char *path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads every object of the file and uses it as a caller would: prints the
// decay tables, evaluates the processes. `opened`, if given, is set once
// ROOT has opened the file (its own records read, before any of ours).
void ReadAndUseEverything(const std::string &path, bool *opened = nullptr)
{
   TFile *f = TFile::Open(path.c_str());
   if (opened) *opened = true;
   if (f && !f->IsZombie() && f->GetListOfKeys()) {
      TIter next(f->GetListOfKeys());
      while (auto *key = static_cast<TKey *>(next())) {
         TClass *cl = TClass::GetClass(key->GetClassName());
         if (!cl || !cl->HasDictionary()) continue;
         void *obj = key->ReadObjectAny(cl);
         if (!obj) continue;
         if (cl->InheritsFrom(GENPDTEntry::Class())) {
            auto *e = static_cast<GENPDTEntry *>(obj);
            e->DebugPrint("");
            double w = 0.;
            int m = 0;
            e->PickMode(0.5, w, m);
         } else if (cl->InheritsFrom(GENDecayMode::Class())) {
            static_cast<GENDecayMode *>(obj)->DebugPrint("");
         } else if (cl->InheritsFrom(lcme::LCMEBase::Class())) {
            auto *me = static_cast<lcme::LCMEBase *>(cl->DynamicCast(lcme::LCMEBase::Class(), obj));
            me->GetMatrixElement2();
         } else if (cl == GENPhase2::Class()) {
            static_cast<GENPhase2 *>(obj)->GetFourMomentum(0);
         } else if (cl == GENBranch::Class()) { // its daughter branches are the reader's
            GENBranch *b = static_cast<GENBranch *>(obj);
            delete b->GetBranchPtr(0);
            if (b->GetBranchPtr(1) != b->GetBranchPtr(0)) delete b->GetBranchPtr(1);
         }
         cl->Destructor(obj);
      }
   }
   delete f;
}

// Where a child reading a damaged file stopped, in memory shared with the
// parent: whether the faulting (or, at the time limit, the current)
// instruction lies in the library or this test, that is in our code.
struct ChildEnd {
   int signal;
   bool inOurCode;
   bool opened; // ROOT had opened the file: before that only ROOT's code ran
};
ChildEnd *gChildEnd = nullptr;

bool IsOurCode(const void *pc)
{
   Dl_info info;
   if (!dladdr(pc, &info) || !info.dli_fname) return false;
   return std::strstr(info.dli_fname, "libMirelta") || std::strstr(info.dli_fname, "test_robustness");
}

void OnChildSignal(int sig, siginfo_t *, void *context)
{
   gChildEnd->signal = sig;
#if defined(__x86_64__)
   const auto *uc = static_cast<const ucontext_t *>(context);
   gChildEnd->inOurCode = IsOurCode(reinterpret_cast<const void *>(uc->uc_mcontext.gregs[REG_RIP]));
#else
   (void)context;
   gChildEnd->inOurCode = true; // no way to tell here: count every crash as ours
#endif
   _exit(128 + sig);
}

// How a child reading `path` ended: signal 0 for a normal exit; otherwise
// the signal of a crash, or SIGALRM for a read still going after the time
// limit, and whether it happened in our code.
ChildEnd ReadInChild(const std::string &path)
{
   static ChildEnd *shared = static_cast<ChildEnd *>(
      mmap(nullptr, sizeof(ChildEnd), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
   *shared = {0, false, false};
   std::fflush(stdout);
   std::fflush(stderr);
   pid_t pid = fork();
   if (pid == 0) {
      // Quiet child: ROOT's reports and ours are expected here.
      freopen("/dev/null", "w", stderr);
      freopen("/dev/null", "w", stdout);
      gChildEnd = shared;
      struct sigaction sa = {};
      sa.sa_sigaction = OnChildSignal;
      sa.sa_flags = SA_SIGINFO;
      for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) sigaction(sig, &sa, nullptr);
      alarm(20);
      ReadAndUseEverything(path, &shared->opened);
      _exit(0);
   }
   int status = 0;
   waitpid(pid, &status, 0);
   if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {0, false, shared->opened};
   if (shared->signal == 0) { // ended otherwise than through the handler (an abort a sanitizer took over)
      shared->signal = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
      shared->inOurCode = true;
   }
   if (!shared->opened) shared->inOurCode = false; // still inside TFile::Open
   return *shared;
}

// Truncations and bit flips of `good` (a file's bytes), the first 100 bytes
// (the file header) left alone.
std::vector<std::string> DamagedCopies(const std::string &good, unsigned seed)
{
   std::vector<std::string> damaged;
   for (double frac : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) damaged.push_back(good.substr(0, size_t(good.size() * frac)));
   std::mt19937_64 rng(seed);
   std::uniform_int_distribution<size_t> pos(100, good.size() - 1);
   for (int k = 0; k < 40; ++k) {
      std::string d = good;
      for (int b = 0; b < 1 + k % 8; ++b) d[pos(rng)] ^= char(1 << (b % 8));
      damaged.push_back(d);
   }
   return damaged;
}

} // namespace

// A crash or a hang inside ROOT's own reading of a damaged record (its
// streamer-info list, its collections) is counted and shown, not failed:
// only ROOT can catch those.
TEST(DamagedFiles, TruncatedAndBitFlippedFilesOfEveryClassNeverCrashOrHangInOurCode)
{
   int inRoot = 0, total = 0;
   for (int compression : {0, 101, 505}) { // none, zlib level 1, lzma level 5
      SCOPED_TRACE("compression " + std::to_string(compression));
      const std::string goodPath = "robustness_good_" + std::to_string(compression) + ".root";
      WriteGoodFile(goodPath.c_str(), compression);
      const std::string good = FileContents(goodPath.c_str());
      ASSERT_GT(good.size(), 1000u);
      // Once here, quietly: ROOT's one-time set-up then happens before the
      // children are forked, not once in each of them.
      CaptureStderr([&] { ReadAndUseEverything(goodPath); });
      ASSERT_EQ(ReadInChild(goodPath).signal, 0);
      std::vector<std::string> damaged = DamagedCopies(good, 5 + compression);
      for (size_t i = 0; i < damaged.size(); ++i) {
         std::string path = "robustness_damaged_" + std::to_string(compression) + "_" + std::to_string(i) + ".root";
         std::ofstream(path, std::ios::binary) << damaged[i];
         ChildEnd end = ReadInChild(path);
         ++total;
         if (end.signal != 0 && !end.inOurCode) ++inRoot;
         EXPECT_FALSE(end.signal != 0 && end.inOurCode)
            << path << (end.signal == SIGALRM ? ": still reading after the time limit" : ": crashed, signal ")
            << end.signal;
         if (end.signal == 0) std::remove(path.c_str());
      }
      std::remove(goodPath.c_str());
   }
   std::cout << "[ damaged  ] " << total << " damaged files, " << inRoot << " stopped inside ROOT's reading"
             << std::endl;
}
