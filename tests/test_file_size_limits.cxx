// A file-size limit (ulimit -f, RLIMIT_FSIZE) met by the programs as a full
// disk: one message, status 1, and nothing left under the output's name or
// as a temporary beside it, in every format and for every file a run writes
// (events, their Pythia settings, histograms, their picture, standard
// output). The limit is set in the child before exec, with SIGXFSZ at its
// default action, as a shell's `ulimit -f` leaves it.

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Outcome {
   bool exited = false; // by exit, not by a signal
   int status = -1;     // the exit status, or the signal
   std::string out, err;
};

// Reads both pipes to their ends.
void Drain(int outFd, int errFd, Outcome &r)
{
   pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
   std::string *sinks[2] = {&r.out, &r.err};
   int open = (outFd >= 0) + 1;
   if (outFd < 0) fds[0].fd = -1;
   char buffer[4096];
   while (open > 0 && poll(fds, 2, -1) > 0)
      for (int i = 0; i < 2; ++i) {
         if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
         const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
         if (n > 0) {
            sinks[i]->append(buffer, std::size_t(n));
         } else {
            close(fds[i].fd);
            fds[i].fd = -1;
            --open;
         }
      }
}

// `args` run with files limited to `bytes`; standard output into `stdoutFile`
// (under the limit too) if given, else a pipe, as standard error always is.
Outcome RunLimited(const std::vector<std::string> &args, rlim_t bytes, const std::string &stdoutFile = "")
{
   int out[2] = {-1, -1}, err[2];
   if ((stdoutFile.empty() && pipe(out) != 0) || pipe(err) != 0) return {};
   const pid_t pid = fork();
   if (pid == 0) {
      const rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_DFL);
      const int stdoutFd = stdoutFile.empty() ? out[1] : open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(stdoutFd, 1);
      dup2(err[1], 2);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      std::vector<char *> argv;
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
   }
   if (stdoutFile.empty()) close(out[1]);
   close(err[1]);
   Outcome r;
   Drain(stdoutFile.empty() ? out[0] : -1, err[0], r);
   int status = 0;
   waitpid(pid, &status, 0);
   r.exited = WIFEXITED(status);
   r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
   return r;
}

// The names in the test's temporary directory that start with `stem`.
std::vector<std::string> Named(const std::string &stem)
{
   std::vector<std::string> names;
   if (DIR *d = opendir(testing::TempDir().c_str())) {
      while (dirent *e = readdir(d))
         if (std::string(e->d_name).rfind(stem, 0) == 0) names.push_back(e->d_name);
      closedir(d);
   }
   return names;
}

// The lines of standard error that are not progress lines.
std::vector<std::string> Messages(const std::string &err)
{
   std::vector<std::string> lines;
   for (std::size_t a = 0, b; a < err.size(); a = b + 1) {
      b = err.find_first_of("\n\r", a);
      if (b == std::string::npos) b = err.size();
      const std::string line = err.substr(a, b - a);
      if (!line.empty() && line.find(" points, sigma = ") == std::string::npos &&
          line.find(" events/s") == std::string::npos)
         lines.push_back(line);
   }
   return lines;
}

void ExpectOneMessage(const Outcome &r, const std::string &program, const std::string &fragment,
                      const std::string &stem, const std::string &what)
{
   ASSERT_TRUE(r.exited) << what << ": ended by signal " << r.status;
   EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
   const std::vector<std::string> messages = Messages(r.err);
   ASSERT_EQ(messages.size(), 1u) << what << "\n" << r.err;
   EXPECT_EQ(messages[0].rfind(program + ": " + fragment, 0), 0u) << what << "\n" << messages[0];
   EXPECT_TRUE(Named(stem).empty()) << what << ": " << Named(stem)[0];
}

} // namespace

// Every event format, past the limit in the events (200 KiB), and past it in
// the first bytes (the Les Houches file's Pythia settings, 100 bytes).
TEST(FileSizeLimit, GeneratorGivesOneMessageAndLeavesNothing)
{
   for (const char *format : {"lhe", "lhe.gz", "root", "hepmc"})
      for (rlim_t bytes : {rlim_t(200 << 10), rlim_t(100)}) {
         const std::string stem = std::string("limit_gen.") + format;
         const Outcome r = RunLimited({MIRELTA_GEN, "-p", "ZH", "-e", "250", "-N", "100000", "--precision", "0.05",
                                       "-o", testing::TempDir() + stem},
                                      bytes);
         ExpectOneMessage(r, "mirelta-gen", "", stem, stem + " at " + std::to_string(bytes) + " bytes");
         EXPECT_TRUE(r.err.find("writing ") != std::string::npos || r.err.find("cannot write ") != std::string::npos)
            << r.err;
      }
}

// The calculator's histograms (ROOT) and their picture (PNG): the limit
// stops the first at 1 KiB, the second at 20 KiB (the ROOT file takes 14).
TEST(FileSizeLimit, CalculatorHistogramsAndPicture)
{
   const std::string stem = "limit_xsec";
   const std::vector<std::string> args = {MIRELTA_XSEC, "-p", "ZH", "-n", "2000", "-o", testing::TempDir() + stem + ".root"};
   const Outcome root = RunLimited(args, 1 << 10);
   ExpectOneMessage(root, "mirelta-xsec", "writing " + testing::TempDir() + stem + ".root.incomplete-", stem, "root");
   const Outcome png = RunLimited(args, 20 << 10);
   ExpectOneMessage(png, "mirelta-xsec", "writing " + testing::TempDir() + stem + ".png.incomplete-", stem, "png");
   // Without the limit both files are written.
   const Outcome free = RunLimited(args, RLIM_INFINITY);
   EXPECT_EQ(free.status, 0) << free.err;
   EXPECT_EQ(Named(stem).size(), 2u);
   for (const std::string &name : Named(stem)) unlink((testing::TempDir() + name).c_str());
}

// Results sent to a file past the limit are not lost without a word.
TEST(FileSizeLimit, StandardOutputToAFile)
{
   const std::string table = testing::TempDir() + "limit_stdout.txt";
   const Outcome xsec = RunLimited({MIRELTA_XSEC, "-p", "ZH", "-n", "1000"}, 0, table);
   ASSERT_TRUE(xsec.exited) << "signal " << xsec.status;
   EXPECT_EQ(xsec.status, 1) << xsec.err;
   EXPECT_EQ(Messages(xsec.err), std::vector<std::string>{"mirelta-xsec: writing the results to standard output failed (disk full?)"});
   const std::string events = testing::TempDir() + "limit_stdout.lhe";
   const Outcome gen = RunLimited({MIRELTA_GEN, "-p", "ZH", "-e", "250", "-N", "10", "--precision", "0.05", "-o", events},
                                  4 << 20, table);
   unlink(table.c_str());
   // The summary alone fits: it is written.
   EXPECT_EQ(gen.status, 0) << gen.err;
   unlink(events.c_str());
   unlink((events + ".cmnd").c_str());
}
