/*
 * Lets output files appear under their final names only once finished, and turns the texts of a
 * run into printable or shell-ready form. A TemporaryFile first deletes what dead processes left
 * for the same target, then makes sure the signal handlers are installed and enters its path in a
 * slot table. Commit renames the file to its target; without a successful commit the destructor
 * deletes it. The slot table is shared with the signal handler, which unlinks every path
 * registered there. CheckOutputPath applies the same temporary naming in advance, and Printable
 * and ShellWord rest on one UTF-8 check.
 */
#include "gen/files/OutputFiles.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lcgen {

namespace {

// The temporaries open now, in a table the signal handler can read without
// allocating: a slot is claimed by its flag and filled before it is marked
// in use.
constexpr int kSlots = 16;
struct Slot {
   std::atomic<int> state{0}; // 0 free, 1 claimed, 2 in use
   char path[PATH_MAX];
};
Slot gSlots[kSlots];

// Returns -1 if the path with its terminating null does not fit or all slots are taken; the file
// is then still usable, but a signal will not remove it.
int Claim(const std::string &path)
{
   if (path.size() >= PATH_MAX) return -1;
   for (int i = 0; i < kSlots; ++i) {
      // Reset for each slot, because a failed exchange overwrites it with the state it found.
      int expected = 0;
      if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
      std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
      // Set only after the copy, so the handler never reads a half-written path.
      gSlots[i].state.store(2);
      return i;
   }
   return -1;
}

void Release(int slot)
{
   if (slot >= 0) gSlots[slot].state.store(0);
}

// Runs in signal context, so it must keep to async-signal-safe calls such as unlink: no
// allocation, no streams, no locks.
extern "C" void RemoveTemporariesAndDie(int sig)
{
   for (Slot &s : gSlots)
      if (s.state.load() == 2) unlink(s.path);
   // End by the same signal: it is blocked while the handler runs and
   // delivered, with its default action, when the handler returns.
   std::signal(sig, SIG_DFL);
   std::raise(sig);
}

// The host name as it goes into file names: letters, digits, '.' and '_'.
std::string HostTag()
{
   char host[256] = {0};
   // The last byte is held back from gethostname, so the name stays null-terminated even if it is
   // cut.
   if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return "localhost";
   std::string tag;
   for (const char *c = host; *c; ++c)
      tag += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '.') ? *c : '_';
   return tag;
}

// "run.lhe" gives "." and "run.lhe", "/run.lhe" gives "/" and "run.lhe"; "out/" gives "out" and an
// empty name, which CheckOutputPath refuses.
void SplitPath(const std::string &path, std::string &dir, std::string &name)
{
   const std::size_t slash = path.rfind('/');
   dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
   name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessIsGone(long pid)
{
   if (pid == long(getpid())) return true; // not written yet by this process: left by an earlier one
   // Signal 0 only tests for existence. Just ESRCH counts as gone: EPERM means the process lives
   // under another user.
   return pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Removes <target>.incomplete-<this host>-<pid>[.ext] of processes that are gone.
void RemoveStaleTemporaries(const std::string &target)
{
   std::string dir, name;
   SplitPath(target, dir, name);
   // The host is part of the prefix because a pid means nothing on another machine sharing the
   // directory.
   const std::string prefix = name + ".incomplete-" + HostTag() + "-";
   DIR *d = opendir(dir.c_str());
   if (!d) return;
   while (const dirent *e = readdir(d)) {
      const std::string entry = e->d_name;
      if (entry.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = entry.substr(prefix.size()), pid = rest.substr(0, rest.find('.'));
      // At most nine digits keep std::stol and the conversion to pid_t from overflowing.
      if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (ProcessIsGone(std::stol(pid))) unlink((dir + "/" + entry).c_str());
   }
   closedir(d);
}

// The length of the printable UTF-8 character at s[i], 0 if there is none.
std::size_t PrintableCharacter(const std::string &s, std::size_t i)
{
   // Past the end this yields 0, which is below every allowed continuation byte, so a truncated
   // sequence is rejected without reading out of range.
   const auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
   const unsigned c = byte(i);
   if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) return 1;
   // Lead byte: the length and the range of the first continuation byte
   // (no overlong forms, no surrogates, nothing above U+10FFFF).
   std::size_t n = 0;
   unsigned lo = 0x80, hi = 0xbf;
   if (c >= 0xc2 && c <= 0xdf) n = 2;
   else if (c >= 0xe0 && c <= 0xef) n = 3, lo = c == 0xe0 ? 0xa0 : 0x80, hi = c == 0xed ? 0x9f : 0xbf;
   else if (c >= 0xf0 && c <= 0xf4) n = 4, lo = c == 0xf0 ? 0x90 : 0x80, hi = c == 0xf4 ? 0x8f : 0xbf;
   else return 0;
   if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
   for (std::size_t k = 2; k < n; ++k)
      if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
   // C1 controls (U+0080 to U+009F) and the non-characters U+FFFE, U+FFFF.
   if (c == 0xc2 && byte(i + 1) < 0xa0) return 0;
   if (c == 0xef && byte(i + 1) == 0xbf && byte(i + 2) >= 0xbe) return 0;
   return n;
}

std::string HexByte(unsigned char c)
{
   char buf[5];
   std::snprintf(buf, sizeof buf, "\\x%02x", c);
   return buf;
}

} // namespace

// An invalid byte advances by one only, so reading resumes at the next valid character.
// Backslashes already in the text stay as they are, so the result cannot be decoded back
// unambiguously.
std::string Printable(const std::string &text)
{
   std::string out;
   for (std::size_t i = 0; i < text.size();) {
      const std::size_t n = PrintableCharacter(text, i);
      out += n ? text.substr(i, n) : HexByte(static_cast<unsigned char>(text[i]));
      i += n ? n : 1;
   }
   return out;
}

// Picks the simplest quoting that works: plain words stay bare, an empty argument becomes '', and
// "it's" becomes $'it\'s'. A newline becomes \x0a, which keeps the command on one line.
std::string ShellWord(const std::string &argument)
{
   const bool plain = !argument.empty() && argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                      "0123456789,./:=@%+_-") == std::string::npos;
   if (plain) return argument;
   if (Printable(argument) == argument && argument.find_first_of("'\n\t") == std::string::npos)
      return "'" + argument + "'";
   std::string out = "$'";
   for (std::size_t i = 0; i < argument.size();) {
      const char c = argument[i];
      const std::size_t n = c == '\n' || c == '\t' ? 0 : PrintableCharacter(argument, i);
      out += c == '\'' || c == '\\' ? std::string("\\") + c
             : n              ? argument.substr(i, n)
                              : HexByte(static_cast<unsigned char>(c));
      i += n ? n : 1;
   }
   return out + "'";
}

void RemoveTemporariesOnSignals()
{
   // The static initialiser runs once, so later calls cost nothing.
   static const bool installed = [] {
      struct sigaction sa;
      std::memset(&sa, 0, sizeof sa);
      sa.sa_handler = RemoveTemporariesAndDie;
      sigemptyset(&sa.sa_mask);
      for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
      return true;
   }();
   (void)installed;
}

void TreatFileSizeLimitAsFullDisk()
{
   // With the signal ignored, a write beyond the limit fails with an error instead of ending the
   // process.
   std::signal(SIGXFSZ, SIG_IGN);
}

bool StandardOutputWritten()
{
   std::cout.flush();
   return std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

std::string DirectoryOf(const std::string &path)
{
   std::string dir, name;
   SplitPath(path, dir, name);
   return dir;
}

// The temporary lies in the target's directory, so the rename stays within one file system.
// RemoveStaleTemporaries parses this pattern; change both together.
std::string TemporaryFile::NameFor(const std::string &target)
{
   return target + ".incomplete-" + HostTag() + "-" + std::to_string(getpid());
}

TemporaryFile::TemporaryFile(const std::string &target, const std::string &extension)
   : fTarget(target), fPath(NameFor(target) + extension)
{
   // Must come before this process creates the file, since its own pid counts as stale.
   RemoveStaleTemporaries(target);
   RemoveTemporariesOnSignals();
   fSlot = Claim(fPath);
}

TemporaryFile::~TemporaryFile()
{
   // Removed before the slot is released, so a signal in between still finds the path.
   if (!fCommitted) std::remove(fPath.c_str());
   Release(fSlot);
}

bool TemporaryFile::Commit(std::string &error)
{
   if (std::rename(fPath.c_str(), fTarget.c_str()) != 0) {
      // Composed before the remove below, which may change errno.
      error = "cannot rename " + fPath + " to " + fTarget + ": " + std::strerror(errno);
      std::remove(fPath.c_str());
      return false;
   }
   fCommitted = true;
   Release(fSlot);
   // Keeps the destructor from releasing a slot that another TemporaryFile may have claimed since.
   fSlot = -1;
   return true;
}

bool CheckOutputPath(const std::string &path, std::string &error)
{
   std::string dir, name;
   SplitPath(path, dir, name);
   struct stat st;
   if (name.empty() || name == "." || name == "..") {
      error = "names a directory, not a file";
      return false;
   }
   if (stat(dir.c_str(), &st) != 0) {
      error = "directory " + dir + " does not exist";
      return false;
   }
   if (!S_ISDIR(st.st_mode)) {
      error = dir + " is not a directory";
      return false;
   }
   if (access(dir.c_str(), W_OK | X_OK) != 0) {
      error = "directory " + dir + " is not writable";
      return false;
   }
   if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
         error = "is an existing directory";
         return false;
      }
      // A device or a pipe would be replaced by the finished file.
      if (!S_ISREG(st.st_mode)) {
         error = "exists and is not a regular file";
         return false;
      }
      // A rename needs write permission on the directory only, so a read-only target has to be
      // refused explicitly.
      if (access(path.c_str(), W_OK) != 0) {
         error = "the file exists and is not writable";
         return false;
      }
   }
   std::string tdir, temporary;
   SplitPath(TemporaryFile::NameFor(path), tdir, temporary);
   // Room for the extension some temporaries carry.
   const std::size_t extension = 8;
   const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
   // With a name limit of 255, the temporary name may have 247 characters before its extension.
   const std::size_t longest = (nameMax > 0 ? std::size_t(nameMax) : NAME_MAX) - extension;
   if (temporary.size() > longest || TemporaryFile::NameFor(path).size() + extension >= PATH_MAX) {
      error = "the name is too long for the file system (" + std::to_string(temporary.size()) +
              " characters with the temporary suffix, at most " + std::to_string(longest) + ")";
      return false;
   }
   return true;
}

std::string CommandOf(int argc, char **argv)
{
   std::string c;
   for (int i = 0; i < argc; ++i) c += (i ? " " : "") + ShellWord(argv[i]);
   return c;
}

} // namespace lcgen
