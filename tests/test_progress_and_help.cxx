// What the programs show a person: the W+ channels named in --help beside
// the W- ones, and progress lines as the README describes them: on a
// terminal one line that keeps changing (each text covering the whole of the
// one before), in a log a line per change of phase.

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Command.h"

namespace {

// The program run with standard error on a pseudo-terminal (standard output
// to /dev/null): what the terminal received.
std::string OnATerminal(const std::string &command)
{
   int master = -1;
   const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
   if (pid == 0) {
      execl("/bin/sh", "sh", "-c", (command + " >/dev/null </dev/null").c_str(), static_cast<char *>(nullptr));
      _exit(127);
   }
   std::string text;
   char buffer[4096];
   for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
   close(master);
   waitpid(pid, nullptr, 0);
   return text;
}

// The lines the terminal shows once every carriage return has moved the
// cursor back to the start of its line and the text after it overwritten
// what was there; with the texts that were written, line by line.
struct Screen {
   std::vector<std::string> lines;
   std::vector<std::vector<std::string>> texts;
};
Screen Show(const std::string &received)
{
   Screen s{{""}, {{}}};
   std::size_t column = 0;
   bool fresh = true; // the next character starts a text
   for (char c : received) {
      if (c == '\n' || c == '\r') {
         if (c == '\n') {
            s.lines.emplace_back();
            s.texts.emplace_back();
         }
         column = 0;
         fresh = true;
         continue;
      }
      std::string &line = s.lines.back();
      if (column < line.size())
         line[column] = c;
      else
         line += c;
      ++column;
      if (fresh) s.texts.back().emplace_back();
      fresh = false;
      s.texts.back().back() += c;
   }
   return s;
}

std::string TrimmedRight(std::string s)
{
   s.erase(s.find_last_not_of(' ') + 1);
   return s;
}

} // namespace

TEST(Help, NamesTheWPlusChannelsBesideTheWMinusOnes)
{
   for (const char *program : {MIRELTA_XSEC, MIRELTA_GEN}) {
      mirelta_test::RunResult r = mirelta_test::RunProgram(program, "--help");
      ASSERT_EQ(r.status, 0) << program;
      for (const char *line : {"W decay channels (the same number for the W- and the W+):\n",
                               "   1  W- -> e- nu_ebar          W+ -> nu_e e+\n",
                               "   4  W- -> down upbar          W+ -> up downbar\n",
                               "   9  W- -> bottom charmbar     W+ -> charm bottombar\n"})
         EXPECT_NE(r.out.find(line), std::string::npos) << program << ": " << line << r.out;
   }
}

// On a terminal each progress text covers the whole of the one it replaces,
// so that the line shown is the last text; the integration and the
// generation each end their line. (In a log, the same texts come as whole
// lines: GeneratorRun tests that.)
TEST(ProgressLines, OnATerminalTheLastTextIsWhatIsShown)
{
   const Screen s = Show(OnATerminal(std::string(MIRELTA_GEN) + " -p ZH -e 250 -N 2000 --precision 0.02 -o " +
                                     testing::TempDir() + "progress.lhe"));
   ASSERT_GE(s.lines.size(), 3u) << "the integration's line, the generation's, and the end";
   for (std::size_t i = 0; i + 1 < s.lines.size(); ++i) {
      ASSERT_FALSE(s.texts[i].empty()) << i;
      EXPECT_EQ(TrimmedRight(s.lines[i]), TrimmedRight(s.texts[i].back())) << "line " << i << " shows more than its last text";
   }
   EXPECT_EQ(s.texts[0][0].rfind("mirelta-gen: adapting, ", 0), 0u) << s.texts[0][0];
   EXPECT_EQ(s.texts[0].back().rfind("mirelta-gen: estimating, ", 0), 0u) << s.texts[0].back();
   EXPECT_EQ(s.texts[1].back().rfind("mirelta-gen: 2000/2000 events, ", 0), 0u) << s.texts[1].back();
   unlink((testing::TempDir() + "progress.lhe").c_str());
   unlink((testing::TempDir() + "progress.lhe.cmnd").c_str());
}
