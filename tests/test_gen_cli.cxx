// The generator's command line: bad values, an unwritable output and
// unknown formats are refused before any work with status 2; a run writes
// exactly N events under the final name and leaves no temporary file; the
// summary alone goes to standard output.

#include <cstdio>
#include <fstream>
#include <string>

#include <dirent.h>

#include <gtest/gtest.h>

#include "support/Command.h"

namespace {

using mirelta_test::RunResult;

RunResult Generator(const std::string &args)
{
   return mirelta_test::RunProgram(MIRELTA_GEN, args);
}

std::string Out(const std::string &name)
{
   return testing::TempDir() + name;
}

using mirelta_test::BadCase;

const BadCase kBadCases[] = {
   {"-N 0 -o x.lhe", "--events: value 0 is not an event count of 1 or more"},
   {"-N 1e6 -o x.lhe", "--events: value 1e6 is not a whole number"},
   {"-N 100", "--output is required"},
   {"-o x.txt", "--output: value x.txt does not end in .lhe, .lhe.gz, .root or .hepmc"},
   {"-o x.lhe.bz2", "--output: value x.lhe.bz2 does not end in"},
   {"-o /nonexistent/dir/x.lhe", "--output /nonexistent/dir/x.lhe: directory /nonexistent/dir does not exist"},
   {"-o x.lhe --shard 3/2", "--shard: value 3/2 is not a shard K/M with 1 <= K <= M"},
   {"-o x.lhe --shard 0/4", "--shard: value 0/4 is not a shard K/M"},
   {"-o x.lhe --shard 1/4x", "--shard: value 1/4x is not a shard K/M"},
   {"-o x.lhe --margin 0.9", "--margin: value 0.9 is not a margin from 1 to 100"},
   {"-o x.lhe -p ZH,ZZ", "--process"},
   {"-o x.lhe -p ZH -e 100", "--sqrts 100: at or below the threshold of ZH"},
   {"-o x.lhe -p WW -c 10,1", "--channels 10,1: W channel 10 of process WW is not in 1 to 9"},
   {"-o x.lhe --pol 2,0", "--pol: value 2 is not a polarisation in [-1, 1]"},
   {"-o x.lhe -p ZH --cos-cut 0.5", "--cos-cut 0.5: process ZH has no angular cut"},
};

class BadGeneratorInvocation : public testing::TestWithParam<BadCase> {};

// No file of that name or a temporary one beside it.
bool NothingNamed(const std::string &dir, const std::string &stem)
{
   DIR *d = opendir(dir.c_str());
   if (!d) return true;
   bool none = true;
   while (dirent *e = readdir(d)) none = none && std::string(e->d_name).rfind(stem, 0) != 0;
   closedir(d);
   return none;
}

int CountOf(const std::string &text, const std::string &what)
{
   int n = 0;
   for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
   return n;
}

std::string Contents(const std::string &path)
{
   std::ifstream f(path);
   return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace

TEST_P(BadGeneratorInvocation, IsRefusedBeforeAnyWorkWithStatus2)
{
   const BadCase &c = GetParam();
   mirelta_test::ExpectRefused(Generator(c.args), c, "mirelta-gen");
   EXPECT_TRUE(NothingNamed(".", "x.")) << c.args;
}

INSTANTIATE_TEST_SUITE_P(Generator, BadGeneratorInvocation, testing::ValuesIn(kBadCases));

TEST(GeneratorRun, HelpListsFormatsProcessesAndChannels)
{
   RunResult r = Generator("--help");
   EXPECT_EQ(r.status, 0);
   for (const char *s : {"--events", "--shard", "--inclusive", ".lhe.gz", "HepMC3", "ZZZ   channels of Z, Z, Z",
                         " 5  Z -> mu- mu+", "Exit status"})
      EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

TEST(GeneratorRun, ExactlyNEventsUnderTheFinalNameAndNothingElse)
{
   const std::string path = Out("gen_cli_zh.lhe");
   std::remove(path.c_str());
   RunResult r = Generator("-p ZH -e 250 -N 137 -o " + path);
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(CountOf(Contents(path), "<event>"), 137);
   EXPECT_NE(Contents(path).find("</LesHouchesEvents>"), std::string::npos);
   EXPECT_TRUE(NothingNamed(testing::TempDir(), "gen_cli_zh.lhe.incomplete"));
   EXPECT_NE(r.out.find("events         137 in " + path), std::string::npos) << r.out;
   for (const char *line : {"sigma ", "efficiency", "overweight", "max. weight"})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
   EXPECT_EQ(r.out.find("Init LCMEZH"), std::string::npos) << "announcements stay off the terminal";
   EXPECT_EQ(r.err, "") << "no progress lines when standard error is not a terminal";
}

// The same seed gives the same file on any number of threads; another shard
// gives other events; an existing file is replaced only at the end.
TEST(GeneratorRun, ThreadsDoNotChangeTheEventsShardsDo)
{
   const std::string one = Out("gen_cli_t1.lhe"), four = Out("gen_cli_t4.lhe"), shard = Out("gen_cli_s2.lhe");
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 -t 1 -o " + one).status, 0);
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 -t 4 -o " + four).status, 0);
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 --shard 2/3 -o " + shard).status, 0);
   auto events = [](const std::string &text) { return text.substr(text.find("<event>")); };
   EXPECT_EQ(events(Contents(one)), events(Contents(four)));
   EXPECT_NE(events(Contents(one)).substr(0, 2000), events(Contents(shard)).substr(0, 2000));
   EXPECT_EQ(CountOf(Contents(shard), "<event>"), 300);
}

TEST(GeneratorRun, MissedPrecisionIsReportedInTheExitStatus)
{
   const std::string path = Out("gen_cli_missed.root");
   RunResult r = Generator("-p ZH -N 10 --precision 0.00001 --max-points 20000 -o " + path);
   EXPECT_EQ(r.status, 3) << r.err;
   EXPECT_NE(r.out.find("missed the target precision"), std::string::npos) << r.out;
   EXPECT_FALSE(Contents(path).empty()) << "the events are written all the same";
}
