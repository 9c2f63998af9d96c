/*
 * Reads text files into lines within size limits, and finds a data file by trying a list of
 * directories in order.
 */
#include "TextFiles.h"

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace xsec {

bool ReadLines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
   std::ifstream in(path);
   if (!in) {
      error = path + ": cannot be read";
      return false;
   }
   // A failed open leaves the caller's lines untouched; a later failure leaves those read so far.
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
      if (line.size() == kMaxLineLength) {
         error = path + " line " + std::to_string(lines.size() + 1) + ": longer than " +
                 std::to_string(kMaxLineLength) + " characters; not a text file of this kind";
         return false;
      }
      line += c;
   }
   // The loop also ends on a read error, which bad() tells from the end of the file.
   if (in.bad()) {
      error = path + ": reading failed";
      return false;
   }
   // A last line without a newline is kept; a final newline adds no empty one.
   if (!line.empty()) lines.push_back(line);
   return true;
}

std::string ShippedFile(const std::string &relative)
{
   std::vector<std::string> dirs;
   if (const char *dir = std::getenv("MIRELTA_DATA_DIR")) dirs.push_back(dir);
   char exe[4096];
   // readlink() writes no terminating zero, so the string below is built from n.
   const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
   if (n > 0) {
      const std::string bin(exe, n);
      dirs.push_back(bin.substr(0, bin.rfind('/')) + "/../share/mirelta");
   }
   dirs.push_back(MIRELTA_DATA_INSTALL);
   dirs.push_back(MIRELTA_DATA_SOURCE);
   for (const std::string &d : dirs)
      if (std::ifstream(d + "/" + relative)) return d + "/" + relative;
   return "";
}

} // namespace xsec
