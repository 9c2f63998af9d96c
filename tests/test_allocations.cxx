// No heap allocation in any evaluation: every allocation of the process is
// counted, through the global operator new and malloc, while the matrix
// elements evaluate.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "LCME/LCMEBase.h"
#include "support/ProcessTests.h"

namespace {
// Both atomics are constant-initialised, so allocations made before main already find counting
// off.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

// The C library's own entry points let the replacements below forward a request without calling
// themselves.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

extern "C" void *malloc(size_t n)
{
   if (gCounting) ++gAllocations;
   return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m)
{
   if (gCounting) ++gAllocations;
   return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n)
{
   if (gCounting) ++gAllocations;
   return __libc_realloc(p, n);
}
// Going straight to __libc_malloc counts one new once; through the malloc above it would count
// twice. A request for zero bytes becomes one byte, since new must return a non-null pointer.
void *operator new(size_t n)
{
   if (gCounting) ++gAllocations;
   if (void *p = __libc_malloc(n ? n : 1)) return p;
   throw std::bad_alloc();
}
// The scalar form does the counting, so an array allocation also adds just one.
void *operator new[](size_t n) { return operator new(n); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

using namespace mirelta_test;

TEST(Allocations, TheCounterSeesAllocations)
{
   gAllocations = 0;
   gCounting = true;
   int *volatile p = new int(3); // volatile: the compiler may not elide the pair
   delete p;
   void *volatile q = std::malloc(16);
   std::free(q);
   gCounting = false;
   // One count comes from new and one from malloc; releasing memory is not counted.
   EXPECT_EQ(gAllocations.load(), 2);
}

namespace {
// No allocation while |M|^2 and one helicity term of 20 events of `process`
// are evaluated, after a first event that sizes the workspaces and sets the
// phase-space constants.
void ExpectNoAllocations(const std::string &process, double sqrts)
{
   lcgen::Setup s;
   s.process = process;
   s.sqrts = sqrts;
   std::unique_ptr<lcgen::Process> p;
   CaptureStdout([&] { CaptureStderr([&] { p = lcgen::MakeProcess(s); }); });
   ASSERT_TRUE(p) << process;
   lcme::LCMEBase &me = p->MatrixElement();
   std::vector<Event> events = RandomEvents(p->Tree(), s.sqrts, 20, 1);
   int hel[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
   me.SetMomentumFinal(events[0].data());
   double sum = me.GetMatrixElement2() + me.GetMatrixElement2(hel);
   gAllocations = 0;
   gCounting = true;
   for (Event &e : events) {
      me.SetMomentumFinal(e.data());
      sum += me.GetMatrixElement2();
      sum += me.GetMatrixElement2(hel);
   }
   gCounting = false;
   EXPECT_EQ(gAllocations.load(), 0) << process;
   EXPECT_GT(sum, 0.) << process;
}
} // namespace

TEST(Allocations, NoneInAnyEvaluation)
{
   for (const std::string &name : lcgen::ProcessNames()) ExpectNoAllocations(name, lcgen::DefaultSqrts(name));
}

TEST(Allocations, NoneInTheEvaluationOfProcessStrings)
{
   for (const char *text : {"e+ e- > mu- mu+", "e+ e- > z h, z > mu+ mu-", "e+ e- > mu- vm~ u d~"})
      ExpectNoAllocations(text, 250.);
}
