/*
 * Formats a report into a buffer and writes it to standard error, rewriting one terminal line or
 * throttling a log.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace lcgen {

ProgressLine::ProgressLine() : fTerminal(isatty(fileno(stderr))) {}

void ProgressLine::Report(const char *phase, const char *format, ...)
{
   const auto now = std::chrono::steady_clock::now();
   // A skipped report leaves fLast alone, so the ten seconds count from the last line printed.
   if (!fTerminal && phase == fPhase && now - fLast < std::chrono::seconds(10)) return;
   fPhase = phase;
   fLast = now;
   char text[512];
   va_list args;
   va_start(args, format);
   std::vsnprintf(text, sizeof text, format, args);
   va_end(args);
   // On a terminal the new text covers the whole of the previous one.
   const int width = int(std::strlen(text));
   // After 50 characters, a text of 42 gets 8 blanks.
   if (fTerminal)
      std::fprintf(stderr, "\r%s%*s", text, fOpen ? std::max(0, fWidth - width) : 0, "");
   else
      std::fprintf(stderr, "%s\n", text);
   fWidth = width;
   fOpen = fTerminal;
}

void ProgressLine::Finish()
{
   if (fOpen) std::fprintf(stderr, "\n");
   fOpen = false;
}

} // namespace lcgen
