#ifndef MIRELTA_TEST_COMMAND_H
#define MIRELTA_TEST_COMMAND_H
// Runs one of the programs as a user would, capturing both streams.

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace mirelta_test {

struct RunResult {
   int status = -1;
   std::string out, err;
};

// A refused invocation: its arguments and a fragment of what standard error
// says about them.
struct BadCase {
   const char *args;
   const char *message;
};

// `program` with `args` (a shell word list), standard input from /dev/null.
inline RunResult RunProgram(const std::string &program, const std::string &args)
{
   const std::string errFile = testing::TempDir() + "command_stderr_" + std::to_string(getpid()) + ".txt";
   const std::string cmd = program + " " + args + " 2>" + errFile + " </dev/null";
   RunResult r;
   FILE *p = popen(cmd.c_str(), "r");
   if (!p) return r;
   char buf[4096];
   while (fgets(buf, sizeof buf, p)) r.out += buf;
   int st = pclose(p);
   r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
   if (FILE *e = fopen(errFile.c_str(), "r")) {
      while (fgets(buf, sizeof buf, e)) r.err += buf;
      fclose(e);
   }
   return r;
}

// A refusal as the programs give it: status 2, nothing on standard output,
// the program's name and the message on standard error, and no integration.
inline void ExpectRefused(const RunResult &r, const BadCase &c, const std::string &program)
{
   EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
   EXPECT_EQ(r.out, "") << c.args;
   EXPECT_NE(r.err.find(program + ": " + c.message), std::string::npos) << c.args << "\n" << r.err;
   EXPECT_EQ(r.err.find("points, sigma"), std::string::npos) << c.args << ": no integration ran";
}

} // namespace mirelta_test

#endif
