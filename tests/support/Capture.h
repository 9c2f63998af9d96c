#ifndef MIRELTA_TEST_CAPTURE_H
#define MIRELTA_TEST_CAPTURE_H
// Captures what a piece of code writes to standard output or standard error
// (both the C++ streams and the C stdio that ROOT's own reports use).

#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace mirelta_test {

template <typename F>
std::string CaptureStderr(F &&f)
{
   std::cerr.flush();
   testing::internal::CaptureStderr();
   f();
   std::cerr.flush();
   std::fflush(stderr);
   return testing::internal::GetCapturedStderr();
}

template <typename F>
std::string CaptureStdout(F &&f)
{
   std::cout.flush();
   testing::internal::CaptureStdout();
   f();
   std::cout.flush();
   std::fflush(stdout);
   return testing::internal::GetCapturedStdout();
}

// Restores the formatting flags and precision of a stream when it goes out of
// scope; several debug prints leave fixed notation behind on purpose.
class StreamStateGuard {
public:
   explicit StreamStateGuard(std::ostream &os) : fOs(os), fFlags(os.flags()), fPrec(os.precision()) {}
   ~StreamStateGuard()
   {
      fOs.flags(fFlags);
      fOs.precision(fPrec);
   }

private:
   std::ostream &fOs;
   std::ios_base::fmtflags fFlags;
   std::streamsize fPrec;
};

} // namespace mirelta_test

#endif
