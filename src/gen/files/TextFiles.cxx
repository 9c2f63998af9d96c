/*
 * Turns a text file into a vector of lines under fixed limits, and searches a list of directories
 * for shipped data files. ReadLines gets a descriptor from OpenTextFile, feeds it block by block
 * to a LineSplitter, and calls Finish only after a clean end of file. Errors come back as text;
 * paths in them pass through Printable, so odd bytes in a name cannot garble the message.
 */
#include "gen/files/TextFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gen/files/OutputFiles.h"

namespace lcgen {

namespace {

// The UTF-8 byte-order mark some editors put in front of a text file.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Only a regular file or /dev/null: a FIFO or a device would block the
// reading or never end.
bool IsReadableKind(const struct stat &st)
{
   if (S_ISREG(st.st_mode)) return true;
   struct stat null;
   // /dev/null is recognised by its device number, not its name, so another node or link to the
   // same device passes too.
   return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

std::string KindReason(const struct stat &st)
{
   return std::string(S_ISDIR(st.st_mode) ? "a directory" : "not a regular file") +
          "; only regular files and /dev/null are read";
}

std::string KindRefused(const std::string &path, const struct stat &st)
{
   return Printable(path) + ": " + KindReason(st);
}

// Reads errno, so call it before anything else can change that.
std::string UnreadableReason()
{
   return std::string("cannot be read (") + std::strerror(errno) + ")";
}

std::string Unreadable(const std::string &path)
{
   return Printable(path) + ": " + UnreadableReason();
}

// The file's descriptor, opened without blocking, once its kind is known to
// be readable; -1, with the reason, if not. A device or FIFO is not opened at
// all, and the kind is checked again on the open file.
int OpenTextFile(const std::string &path, std::string &error)
{
   struct stat st;
   if (stat(path.c_str(), &st) != 0) {
      error = Unreadable(path);
      return -1;
   }
   if (!IsReadableKind(st)) {
      error = KindRefused(path, st);
      return -1;
   }
   // The path may have been replaced since stat: O_NONBLOCK keeps open from waiting on a FIFO
   // without a writer, and fstat then judges what was really opened.
   const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
   if (fd < 0 || fstat(fd, &st) != 0 || !IsReadableKind(st)) {
      error = fd < 0 ? Unreadable(path) : KindRefused(path, st);
      if (fd >= 0) close(fd);
      return -1;
   }
   return fd;
}

// Splits the bytes into lines within the limits.
class LineSplitter {
public:
   LineSplitter(const std::string &path, std::vector<std::string> &lines) : fPath(path), fLines(lines) {}

   bool Add(const char *data, std::size_t n, std::string &error)
   {
      for (std::size_t i = 0; i < n; ++i) {
         // Newlines and a byte-order mark count too; exactly kMaxTextBytes bytes still pass.
         if (++fBytes > kMaxTextBytes) {
            error = Printable(fPath) + ": larger than " + std::to_string(kMaxTextBytes) +
                    " bytes; not a text file of this kind";
            return false;
         }
         if (data[i] == '\n') {
            Close();
            continue;
         }
         // Tested before appending: 1000 bytes fit, the 1001st is refused. A carriage return is
         // kept as part of the line.
         if (fLine.size() == kMaxLineLength) {
            error = Printable(fPath) + " line " + std::to_string(fLines.size() + 1) + ": longer than " +
                    std::to_string(kMaxLineLength) + " characters; not a text file of this kind";
            return false;
         }
         fLine += data[i];
      }
      return true;
   }
   void Finish()
   {
      // A last line without a newline still counts: "a\nb" gives two lines, "a\n" one.
      if (!fLine.empty()) Close();
   }

private:
   void Close()
   {
      // No stored line yet means this is the first one; elsewhere the three bytes are kept as
      // data.
      if (fLines.empty() && fLine.compare(0, 3, kByteOrderMark) == 0) fLine.erase(0, 3);
      fLines.push_back(fLine);
      fLine.clear();
   }

   const std::string &fPath;
   std::vector<std::string> &fLines;
   std::string fLine;
   std::size_t fBytes = 0;
};

} // namespace

bool IsTextFileKind(const std::string &path, std::string &error)
{
   struct stat st;
   if (stat(path.c_str(), &st) != 0) {
      error = UnreadableReason();
      return false;
   }
   if (IsReadableKind(st)) return true;
   error = KindReason(st);
   return false;
}

bool ReadLines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
   const int fd = OpenTextFile(path, error);
   if (fd < 0) return false;
   // A failed open leaves the caller's lines untouched; a later failure leaves those read so far.
   lines.clear();
   LineSplitter splitter(path, lines);
   char buffer[4096];
   bool ok = true;
   ssize_t n;
   // A line may span two blocks, its start waiting in the splitter. /dev/null ends at once, giving
   // success with no lines.
   while (ok && (n = read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
         error = Printable(path) + ": reading failed (" + std::strerror(errno) + ")";
         ok = false;
      } else {
         ok = splitter.Add(buffer, std::size_t(n), error);
      }
   }
   close(fd);
   if (ok) splitter.Finish();
   return ok;
}

bool Exists(const std::string &path)
{
   // stat follows links, so a dangling one does not exist here.
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

std::string ShippedFile(const std::string &relative)
{
   std::vector<std::string> dirs;
   if (const char *dir = std::getenv("MIRELTA_DATA_DIR")) dirs.push_back(dir);
   char exe[4096];
   const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
   if (n > 0) {
      // readlink writes no terminating null, hence the explicit length.
      const std::string bin(exe, n);
      // /opt/m/bin/prog gives /opt/m/bin/../share/mirelta.
      dirs.push_back(bin.substr(0, bin.rfind('/')) + "/../share/mirelta");
   }
   dirs.push_back(MIRELTA_DATA_INSTALL);
   dirs.push_back(MIRELTA_DATA_SOURCE);
   for (const std::string &d : dirs)
      if (Exists(d + "/" + relative)) return d + "/" + relative;
   return "";
}

} // namespace lcgen
