/*
 * Reads a file one character at a time, so that a limit stops it before more is stored; a failure
 * midway leaves the lines read so far in `lines`.
 */
#include "TextFiles.h"

#include <fstream>

namespace xsec {

bool ReadLines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
   std::ifstream in(path);
   if (!in) {
      error = path + ": cannot be read";
      return false;
   }
   lines.clear();
   std::size_t bytes = 0;
   std::string line;
   for (char c; in.get(c);) {
      if (++bytes > kMaxTextBytes) {
         error = path + ": larger than " + std::to_string(kMaxTextBytes) + " bytes; not a text file of this kind";
         return false;
      }
      if (c == '\n') {
         lines.push_back(line);
         line.clear();
         continue;
      }
      // Tested after the newline, so exactly 1000 characters and a newline pass; a 1001st is
      // refused.
      if (line.size() == kMaxLineLength) {
         error = path + " line " + std::to_string(lines.size() + 1) + ": longer than " +
                 std::to_string(kMaxLineLength) + " characters; not a text file of this kind";
         return false;
      }
      line += c;
   }
   if (in.bad()) {
      error = path + ": reading failed";
      return false;
   }
   // A last line needs no newline: "a\nb" gives two lines, "a\n" one.
   if (!line.empty()) lines.push_back(line);
   return true;
}

} // namespace xsec
