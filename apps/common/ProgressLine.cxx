/*
 * Prints printf-style progress to standard error, holding back repeats within a phase in a log;
 * Finish() must follow the last Report() to end a terminal's line.
 */
#include "ProgressLine.h"

#include <cstdarg>
#include <cstdio>

#include <unistd.h>

namespace xsec {

ProgressLine::ProgressLine() : fTerminal(isatty(fileno(stderr))) {}

void ProgressLine::Report(const char *phase, const char *format, ...)
{
   const auto now = std::chrono::steady_clock::now();
   if (!fTerminal && phase == fPhase && now - fLast < std::chrono::seconds(10)) return;
   fPhase = phase;
   fLast = now;
   char text[512];
   va_list args;
   va_start(args, format);
   std::vsnprintf(text, sizeof text, format, args);
   va_end(args);
   // The trailing blanks cover what a slightly longer previous text left behind.
   std::fprintf(stderr, fTerminal ? "\r%s        " : "%s\n", text);
   fOpen = fTerminal;
}

void ProgressLine::Finish()
{
   if (fOpen) std::fprintf(stderr, "\n");
   fOpen = false;
}

} // namespace xsec
