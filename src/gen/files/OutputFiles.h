#ifndef MIRELTA_GEN_OUTPUTFILES_H
#define MIRELTA_GEN_OUTPUTFILES_H
//*************************************************************************
//* lcgen::TemporaryFile, lcgen::CheckOutputPath
//*   How the programs write their files: a file is written under a
//*   temporary name beside its target, <target>.incomplete-<host>-<pid>[.ext], and
//*   renamed to the target only when it is complete, so that a file under
//*   the target's name is always whole. A run ended by SIGINT, SIGTERM or
//*   SIGHUP removes its temporaries and then ends by that signal. A
//*   temporary left by a run that could not clean up (SIGKILL, a crash) is
//*   recognised by its name: the next run writing the same target on the
//*   same host removes it once its process is gone.
//*************************************************************************

#include <string>

namespace lcgen {

class TemporaryFile {
public:
   // The temporary for `target`, with `extension` at its end for writers
   // that tell the format by it; nothing is created yet. Temporaries of
   // `target` left by dead processes of this host are removed.
   explicit TemporaryFile(const std::string &target, const std::string &extension = "");
   ~TemporaryFile(); // removes the temporary unless committed
   TemporaryFile(const TemporaryFile &) = delete;
   TemporaryFile &operator=(const TemporaryFile &) = delete;

   const std::string &Path() const { return fPath; }
   const std::string &Target() const { return fTarget; }
   // Renames the temporary to the target; false, with the reason, if that
   // failed (the temporary is then removed).
   bool Commit(std::string &error);

   // The temporary name this process would use for `target`.
   static std::string NameFor(const std::string &target);

private:
   std::string fTarget, fPath;
   int fSlot = -1; // in the table of files the signal handler removes
   bool fCommitted = false;
};

// The directory of `path`: "." for a bare name, "/" for one at the root.
std::string DirectoryOf(const std::string &path);

// Whether `path` can become a file of this program before any work: not an
// existing directory, its parent an existing writable directory, an
// existing file writable, and its name (and its temporary's) short enough
// for the file system. The reason otherwise.
bool CheckOutputPath(const std::string &path, std::string &error);

// `text` with every byte that is not printable UTF-8 written as \xNN:
// control characters (but newline and tab), bytes of no valid UTF-8
// sequence, and the characters XML does not allow. The result can go into
// any text header.
std::string Printable(const std::string &text);
// One argument as a POSIX shell reads it back: as it is when it holds only
// letters, digits and ,./:=@%+_-; in '...' when it is printable; in $'...'
// with \xNN escapes otherwise. Always printable.
std::string ShellWord(const std::string &argument);
// The command line as a shell takes it back (ShellWord of every argument).
std::string CommandOf(int argc, char **argv);

// Makes SIGINT, SIGTERM and SIGHUP remove every open temporary before they
// end the program (done by the first TemporaryFile; idempotent).
void RemoveTemporariesOnSignals();

// Ignores SIGXFSZ, so that a file-size limit (ulimit -f) makes a write fail
// with EFBIG, which every writer reports as it does a full disk, instead of
// the signal ending the program with its temporaries left behind. Called
// first thing by the programs.
void TreatFileSizeLimitAsFullDisk();
// Flushes standard output; false if any of what the program printed there
// could not be written (a file on a full disk or past a file-size limit).
bool StandardOutputWritten();

} // namespace lcgen

#endif
