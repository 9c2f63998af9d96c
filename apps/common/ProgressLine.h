#ifndef MIRELTA_APPS_PROGRESSLINE_H
#define MIRELTA_APPS_PROGRESSLINE_H
//*************************************************************************
//* lcgen::ProgressLine
//*   Progress of a long run on standard error: on a terminal one line that
//*   keeps changing; in a log (standard error not a terminal) a line when
//*   the phase changes and at most one every ten seconds otherwise.
//*************************************************************************

#include <chrono>
#include <string>

namespace lcgen {

class ProgressLine {
public:
   ProgressLine();
   bool OnTerminal() const { return fTerminal; }
   // Reports `text` (a printf format and its values) of `phase`.
   void Report(const char *phase, const char *format, ...) __attribute__((format(printf, 3, 4)));
   // Ends the changing line on a terminal.
   void Finish();

private:
   bool fTerminal;
   bool fOpen = false; // a changing line is on the terminal
   int fWidth = 0;     // the characters of the last text
   std::string fPhase;
   std::chrono::steady_clock::time_point fLast;
};

} // namespace lcgen

#endif
