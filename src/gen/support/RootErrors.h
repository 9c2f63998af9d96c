#ifndef MIRELTA_GEN_ROOTERRORS_H
#define MIRELTA_GEN_ROOTERRORS_H
//*************************************************************************
//* lcgen::RootErrorCapture
//*   ROOT's error messages while it lives are kept, not printed: a file
//*   that cannot be written (a full disk, a file-size limit) makes ROOT
//*   report every basket, and the writer reports the first of them once
//*   instead. One at a time.
//*************************************************************************

#include <string>

#include "TError.h"

namespace lcgen {

class RootErrorCapture {
public:
   RootErrorCapture() : fPrevious(SetErrorHandler(&Capture)) { FirstError().clear(); }
   ~RootErrorCapture() { SetErrorHandler(fPrevious); }
   RootErrorCapture(const RootErrorCapture &) = delete;
   RootErrorCapture &operator=(const RootErrorCapture &) = delete;
   // "location: message" of the first error, empty if none.
   static std::string &FirstError()
   {
      static std::string first;
      return first;
   }

private:
   static void Capture(int level, Bool_t abort, const char *location, const char *message)
   {
      if (level < kError) return DefaultErrorHandler(level, abort, location, message);
      if (FirstError().empty()) FirstError() = std::string(location) + ": " + message;
   }
   ErrorHandlerFunc_t fPrevious;
};

} // namespace lcgen

#endif
