#ifndef MIRELTA_GEN_SILENCE_H
#define MIRELTA_GEN_SILENCE_H
//*************************************************************************
//* lcgen::Silence
//*   Sends a stream to nowhere while it lives, unless asked to keep it: the
//*   programs keep the library's announcements and decay tables off the
//*   terminal unless --verbose.
//*************************************************************************

#include <ostream>
#include <streambuf>

namespace lcgen {

class Silence {
public:
   Silence(std::ostream &s, bool keep) : fStream(s), fSaved(keep ? nullptr : s.rdbuf(&fNull)) {}
   ~Silence()
   {
      if (fSaved) fStream.rdbuf(fSaved);
   }
   Silence(const Silence &) = delete;
   Silence &operator=(const Silence &) = delete;

private:
   struct NullBuffer : std::streambuf {
      int overflow(int c) override { return c; }
   } fNull;
   std::ostream &fStream;
   std::streambuf *fSaved;
};

} // namespace lcgen

#endif
