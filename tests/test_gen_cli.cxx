// The generator's command line: bad values, an unwritable output and
// unknown formats are refused before any work with status 2; a run writes
// exactly N events under the final name and leaves no temporary file, not
// even when a signal ends it or the disk is full; shards share no event;
// the summary alone goes to standard output.

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TFile.h"
#include "TTree.h"
#include "support/Command.h"

namespace {

using mirelta_test::RunResult;

// The arguments are one string that a shell splits, so a row of the tables below can quote a name
// with a space in it. MIRELTA_GEN has to be a string literal, because later code joins it to other
// text by adjacency.
RunResult Generator(const std::string &args)
{
   return mirelta_test::RunProgram(MIRELTA_GEN, args);
}

// Joins without a separator, so it relies on TempDir() ending in a slash.
std::string Out(const std::string &name)
{
   return testing::TempDir() + name;
}

using mirelta_test::BadCase;

const BadCase kBadCases[] = {
   {"-N 0 -o x.lhe", "--events: value 0 is not an event count from 1 to 1000000000"},
   {"-N 1e6 -o x.lhe", "--events: value 1e6 is not a whole number"},
   // Whole numbers are decimal, and never clamped.
   {"-N 010 -o x.lhe", "--events: value 010 is not a whole number in decimal digits"},
   {"-N 0x10 -o x.lhe", "--events: value 0x10 is not a whole number in decimal digits"},
   {"-N +5 -o x.lhe", "--events: value +5 is not a whole number in decimal digits"},
   {"-N 1e20 -o x.lhe", "--events: value 1e20 is not a whole number in decimal digits"},
   {"-N 9223372036854775808 -o x.lhe", "--events: value 9223372036854775808 is not an event count from 1 to"},
   {"-N 1000000001 -o x.lhe", "--events: value 1000000001 is not an event count from 1 to 1000000000"},
   {"-o x.lhe -c 010", "--channels: value 010 is not a whole number in decimal digits"},
   {"-o x.lhe -p WW -c 01,011", "--channels: value 01 is not a whole number in decimal digits"},
   {"-o x.lhe -s 010", "--seed: value 010 is not a whole number in decimal digits"},
   {"-o x.lhe -s 18446744073709551616", "--seed: value 18446744073709551616 is not a seed from 0 to"},
   {"-o x.lhe -t 02", "--threads: value 02 is not a whole number in decimal digits"},
   {"-o x.lhe --max-points 0x100", "--max-points: value 0x100 is not a whole number in decimal digits"},
   {"-o x.lhe --shard 010/020", "--shard: value 010/020 is not a shard K/M"},
   {"-o x.lhe --shard 4294967297/4294967296", "--shard: value 4294967297/4294967296 is not a shard K/M"},
   {"-o x.lhe --shard 1/18446744073709551616", "--shard: value 1/18446744073709551616 is not a shard K/M"},
   {"-o x.lhe --beamstrahlung /dev/zero", "--beamstrahlung /dev/zero: /dev/zero: not a regular file; only regular files and /dev/null are read"},
   {"-o 'x y.lhe'", "--output x y.lhe: a Les Houches file's name cannot hold white space, '!' or '#'"},
   {"-o 'x!.lhe.gz'", "--output x!.lhe.gz: a Les Houches file's name cannot hold"},
   {"-o x.lhe --isr-pt", "--isr-pt: turns the photons of --isr; add --isr"},
   {"-o x.lhe --isr-collinear", "--isr-collinear: keeps the photons of --isr along the beams; add --isr"},
   {"-o x.lhe --isr --isr-pt --isr-collinear", "--isr-collinear: the photons cannot be collinear and at angles"},
   // The beams of circular colliders and of beam-beam files.
   {"-o x.lhe --collider FCCee", "--collider FCCee: give the collision energy with -e (91.2, 160, 240, 350, 365 GeV)"},
   {"-o x.lhe --collider FCCee -e 250",
    "--collider FCCee: no preset at sqrt(s) = 250 GeV; FCCee has 91.2, 160, 240, 350, 365 GeV (within 1 %)"},
   {"-o x.lhe --collider CEPC -e 365",
    "--collider CEPC: no preset at sqrt(s) = 365 GeV; CEPC has 91, 160, 240, 360 GeV"},
   {"-o x.lhe --collider LEP -e 91.2", "--collider: LEP not in {FCCee,CEPC}"},
   {"-o x.lhe --crossing-angle 101", "--crossing-angle: value 101 is not a half-angle from 0 to 100 mrad"},
   {"-o x.lhe --crossing-angle -15", "--crossing-angle: value -15 is not a half-angle from 0 to 100 mrad"},
   {"-o x.lhe --energy-spread 0.001,0.2", "--energy-spread: value 0.2 is not a relative width in [0, 0.1]"},
   {"-o x.lhe --energy-spread 0.001,0.001,0.001", "--energy-spread"},
   {"-o x.lhe --beamstrahlung ILC250,LEP", "--beamstrahlung LEP: neither a file nor one of the configurations"},
   {"-o x.lhe -e 250 --beam-events /nonexistent/beams.txt",
    "--beam-events /nonexistent/beams.txt: cannot be read (No such file or directory)"},
   {"-o x.lhe -e 250 --beam-events " MIRELTA_TEST_DATA "/beam-events-bad-line.txt",
    "--beam-events " MIRELTA_TEST_DATA
    "/beam-events-bad-line.txt: line 3: not a collision \"E(e-) E(e+)\" of two beam energies in GeV"},
   {"-o x.lhe -e 250 --beam-events " MIRELTA_TEST_DATA "/beam-events-above-sqrts.txt",
    "--beam-events " MIRELTA_TEST_DATA
    "/beam-events-above-sqrts.txt: line 2: beam energy 260 GeV outside (0, sqrt(s)] = (0, 250] GeV"},
   {"-o x.lhe -e 250 --beam-events " MIRELTA_TEST_DATA "/beam-events-above-sqrts.txt --beamstrahlung ILC250",
    "--beam-events " MIRELTA_TEST_DATA "/beam-events-above-sqrts.txt: its collisions have their beamstrahlung; "
    "leave out --beamstrahlung ILC250"},
   {"-o /dev/null/x.lhe", "--output /dev/null/x.lhe: /dev/null is not a directory"},
   {"-N 100", "--output is required"},
   {"-o x.txt", "--output: value x.txt does not end in .lhe, .lhe.gz, .root or .hepmc"},
   {"-o x.lhe.bz2", "--output: value x.lhe.bz2 does not end in"},
   // Other programs' formats under names that end in one of ours.
   {"-o x.edm4hep.root", "--output: value x.edm4hep.root: .edm4hep.root is the name of another program's format"},
   {"-o x.podio.root", "--output: value x.podio.root: .podio.root is the name of another program's format"},
   {"-o x.hepmc.bz2", "--output: value x.hepmc.bz2 does not end in .lhe, .lhe.gz, .root or .hepmc[.gz]"},
   // Weighted samples: whole chunks of points, and no shards.
   {"-o x.lhe --weighted -N 1500", "--events 1500: the points of a weighted sample come in whole chunks"},
   {"-o x.lhe --weighted --shard 1/2", "--weighted: shards are merged as unweighted samples"},
   {"-o /nonexistent/dir/x.lhe", "--output /nonexistent/dir/x.lhe: directory /nonexistent/dir does not exist"},
   {"-o x.lhe --shard 3/2", "--shard: value 3/2 is not a shard K/M with 1 <= K <= M"},
   {"-o x.lhe --shard 0/4", "--shard: value 0/4 is not a shard K/M"},
   {"-o x.lhe --shard 1/4x", "--shard: value 1/4x is not a shard K/M"},
   {"-o x.lhe --margin 0.9", "--margin: value 0.9 is not a margin from 1 to 100"},
   {"-o x.lhe --truncation 0.02", "--truncation: value 0.02 is not a share from 0 to 0.01"},
   {"-o x.lhe --truncation -1e-4", "--truncation: value -1e-4 is not a share from 0 to 0.01"},
   {"-o x.lhe -p ZH,ZZ", "--process"},
   {"-o x.lhe -p ZH -e 100", "--sqrts 100: at or below the threshold of ZH"},
   {"-o x.lhe -p TT -c 0,0 -e 340 --energy-spread 0.001", "--sqrts 340 (the beams reach 341.7 GeV): at or below the "
                                                          "threshold of TT"},
   {"-o x.lhe -p WW -c 10,1", "--channels 10,1: W channel 10 of process WW is not in 0 (undecayed) to 9"},
   {"-o x.lhe --pol 2,0", "--pol: value 2 is not a polarisation in [-1, 1]"},
   {"-o x.lhe -p ZH --cos-cut 0.5", "--cos-cut 0.5: process ZH has no angular cut"},
   // "all" for a boson's channel, refused where mirelta-xsec refuses it.
   {"-o x.lhe -p ZZ -c 0,all", "--channels 0,all: process ZZ leaves the last bosons undecayed"},
   {"-o x.lhe -p FF -c all", "--channels all: process FF makes its fermion pair directly, with no boson decay"},
   {"-o x.lhe -p ZZZ -c all,5 ", "--channels all,5: process ZZZ takes 3 channel numbers (ZZZ)"},
   {"-o x.lhe -c all --inclusive", "--channels all: --inclusive picks every channel itself; leave out --channels"},
   // --eft-weights: not on a process string, which takes --coupling.
   {"-o x.lhe -p 'e+ e- > w+ w-' --eft-weights la",
    "--eft-weights la: a process string takes --coupling, not yet --eft-weights"},
   // --eft-weights: no empty name, wherever it stands.
   {"-o x.lhe -p WW --eft-weights la,,kz", "--eft-weights la,,kz: an empty coupling name (two commas in a row"},
   {"-o x.lhe -p WW --eft-weights la,", "--eft-weights la,: an empty coupling name"},
   {"-o x.lhe -p WW --eft-weights ,la", "--eft-weights ,la: an empty coupling name"},
   {"-o x.lhe -p WW --eft-weights ''", "--eft-weights '': an empty coupling name"},
   // --parameters: a file named, regular, whose top mass lets the top decay.
   {"-o x.lhe --parameters ''", "--parameters '': no file named; give a file or one of the shipped sets default, pdg"},
   {"-o x.lhe --parameters /dev/zero", "--parameters /dev/zero: not a regular file; only regular files and /dev/null"},
   {"-o x.lhe --parameters /tmp", "--parameters /tmp: a directory; only regular files and /dev/null are read"},
   // Process strings: checked as mirelta-xsec checks them.
   {"-o x.lhe -p 'e+ e- > mu+ foo'", "-p \"e+ e- > mu+ foo\": unknown particle 'foo'"},
   {"-o x.lhe -p 'e+ e- > l+ l-'", "-p \"e+ e- > l+ l-\": a t-channel photon on the line of e"},
   {"-p ZH --list-diagrams", "--list-diagrams: takes one process string in -p"},
   {"-o x.lhe -p 'e+ e- > a a'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang on the electron mass"},
   {"-o x.lhe -p 'e+ e- > mu+ mu- a' --cut 'pt(mu-) > 10'", "-p \"e+ e- > mu+ mu- a\": a final-state photon makes"},
   {"-o x.lhe --cut 'pt(a) = 10'", "--cut 'pt(a) = 10': not EXPR < VALUE or EXPR > VALUE"},
   {"-o x.lhe --cut 'm(a,b) > q'", "--cut 'm(a,b) > q': value q is not a finite number"},
   {"-o x.lhe -p ZH -c 5 --cut 'e(b) > 10'", "--cut 'e(b) > 10': the final state of ZH (Z -> mu- mu+) has no"},
};

class BadGeneratorInvocation : public testing::TestWithParam<BadCase> {};

// No file of that name or a temporary one beside it.
bool NothingNamed(const std::string &dir, const std::string &stem)
{
   // A directory that cannot be opened counts as holding no such file, so the answer means
   // something only for a directory that exists.
   DIR *d = opendir(dir.c_str());
   if (!d) return true;
   // Searching backwards from position 0 can match only at the start of the name, which makes this
   // a prefix test: stem "x." catches x.lhe and x.lhe.cmnd but not ax.lhe. One hit keeps the flag
   // false for the rest of the scan, and the loop still ends normally so that the directory is
   // closed.
   bool none = true;
   while (dirent *e = readdir(d)) none = none && std::string(e->d_name).rfind(stem, 0) != 0;
   closedir(d);
   return none;
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" occurs twice in "aaa".
int CountOf(const std::string &text, const std::string &what)
{
   int n = 0;
   for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
   return n;
}

// A file that cannot be opened reads as an empty string, so callers notice it through a failed
// search or count. Compressed and ROOT files come back as raw bytes.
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
   // The rows name relative outputs, hence the search in the working directory. The prefix covers
   // the final name as well as temporaries and companions derived from it.
   EXPECT_TRUE(NothingNamed(".", "x.")) << c.args;
}

// The generated tests are numbered by position in the table, so inserting a row in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Generator, BadGeneratorInvocation, testing::ValuesIn(kBadCases));

TEST(GeneratorRun, HelpListsFormatsProcessesAndChannels)
{
   RunResult r = Generator("--help");
   EXPECT_EQ(r.status, 0);
   for (const char *s : {"--events", "--shard", "--inclusive", ".lhe.gz", "HepMC3", "ZZZ   channels of Z, Z, Z",
                         " 5  Z -> mu- mu+", "all for a boson picks its channel event by event", "Exit status"})
      EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

TEST(GeneratorRun, ExactlyNEventsUnderTheFinalNameAndNothingElse)
{
   const std::string path = Out("gen_cli_zh.lhe");
   // A file left by an earlier run of the tests would otherwise satisfy the checks even if this
   // run wrote nothing.
   std::remove(path.c_str());
   RunResult r = Generator("-p ZH -e 250 -N 137 -o " + path);
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_EQ(CountOf(Contents(path), "<event>"), 137);
   // The closing tag comes last in the format, so finding it shows that the file was finished and
   // not cut off after the last event.
   EXPECT_NE(Contents(path).find("</LesHouchesEvents>"), std::string::npos);
   EXPECT_TRUE(NothingNamed(testing::TempDir(), "gen_cli_zh.lhe.incomplete"));
   EXPECT_TRUE(NothingNamed(testing::TempDir(), "gen_cli_zh.lhe.cmnd.incomplete"));
   // The companion settings must point at the final name: a temporary name written there would be
   // stale after the rename.
   EXPECT_NE(Contents(path + ".cmnd").find("Beams:LHEF = " + path + "\n"), std::string::npos) << "Pythia's settings";
   EXPECT_NE(r.out.find("events         137 in " + path), std::string::npos) << r.out;
   for (const char *line : {"sigma ", "efficiency", "overweight", "max. weight"})
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
   EXPECT_EQ(r.out.find("Init LCMEZH"), std::string::npos) << "announcements stay off the terminal";
   // In a log, progress comes in whole lines, one per phase here.
   for (const char *line : {"mirelta-gen: adapting, ", "mirelta-gen: estimating, ", "mirelta-gen: 137/137 events"})
      EXPECT_EQ(CountOf(r.err, line), 1) << line << "\n" << r.err;
   EXPECT_EQ(r.err.find("Init LCMEZH"), std::string::npos) << "announcements stay off standard error too";
   // A carriage return would mean progress redrawn in place, which suits a terminal but garbles a
   // captured log.
   EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

// The same seed gives the same file on any number of threads; another shard
// gives other events; an existing file is replaced only at the end.
TEST(GeneratorRun, ThreadsDoNotChangeTheEventsShardsDo)
{
   const std::string one = Out("gen_cli_t1.lhe"), four = Out("gen_cli_t4.lhe"), shard = Out("gen_cli_s2.lhe");
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 -t 1 -o " + one).status, 0);
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 -t 4 -o " + four).status, 0);
   ASSERT_EQ(Generator("-p ZZ -N 300 -s 4 --shard 2/3 -o " + shard).status, 0);
   // Cuts off everything before the first event, so the comparison covers events and not the
   // header, which may record the differing options. A text without an event makes substr throw,
   // so an empty file cannot pass as equal.
   auto events = [](const std::string &text) { return text.substr(text.find("<event>")); };
   EXPECT_EQ(events(Contents(one)), events(Contents(four)));
   // The first 2000 characters are enough to show that the two streams start differently; the
   // stricter test that no event is shared comes further down.
   EXPECT_NE(events(Contents(one)).substr(0, 2000), events(Contents(shard)).substr(0, 2000));
   // The count given with -N applies to the shard itself: shard 2/3 of 300 writes 300 events, not
   // 100.
   EXPECT_EQ(CountOf(Contents(shard), "<event>"), 300);
}

TEST(GeneratorRun, MissedPrecisionIsReportedInTheExitStatus)
{
   const std::string path = Out("gen_cli_missed.root");
   // The target is out of reach by design. A Monte Carlo error falls as one over the square root
   // of the points, and for 20000 points that factor is about 0.007, far above 0.00001.
   RunResult r = Generator("-p ZH -N 10 --precision 0.00001 --max-points 20000 -o " + path);
   EXPECT_EQ(r.status, 3) << r.err;
   EXPECT_NE(r.out.find("missed the target precision"), std::string::npos) << r.out;
   EXPECT_FALSE(Contents(path).empty()) << "the events are written all the same";
}

namespace {

// Output paths that cannot become event files, refused before any work.
struct PathCase {
   std::string path, message;
};

std::vector<PathCase> UnwritablePaths()
{
   // Results of the calls that follow are not checked, because on a repeated run the directories
   // and the pipe already exist and serve just as well.
   const std::string dir = Out("gen_cli_paths/");
   mkdir(dir.c_str(), 0755);
   mkdir((dir + "events.lhe").c_str(), 0755);
   std::ofstream(dir + "plain");
   // Opening a pipe for writing blocks until a reader appears, so a generator that tried the open
   // instead of looking at the file type would hang here.
   mkfifo((dir + "pipe.lhe").c_str(), 0644);
   // With ".lhe" the name has 254 bytes, which still fits the usual limit of 255. The refusal
   // therefore has to allow for the longer names built from it; ".cmnd" alone brings it to 259.
   const std::string longName(250, 'n');
   auto refused = [](const std::string &path, const std::string &why) {
      return PathCase{path, "--output " + path + ": " + why};
   };
   return {refused(dir + "events.lhe", "is an existing directory"),
           refused(dir + "plain/x.lhe", dir + "plain is not a directory"),
           refused(dir + "pipe.lhe", "exists and is not a regular file"),
           refused(dir + longName + ".lhe", "the name is too long for the file system"),
           {dir + "x.lhe.d/", "--output: value " + dir + "x.lhe.d/ does not end in .lhe"}};
}

// Starts the generator in the background (its own process, by exec) with
// both streams to /dev/null.
pid_t Start(const std::string &args)
{
   const pid_t pid = fork();
   if (pid == 0) {
      // The leading exec replaces the shell with the generator, so the returned pid is the
      // generator's own. Without it a signal could hit the shell instead, and the wait status
      // would describe the shell.
      const std::string cmd = std::string("exec ") + MIRELTA_GEN + " " + args + " >/dev/null 2>&1 </dev/null";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffered output that the
      // child inherited from the test process, which exit would run and flush a second time.
      _exit(127);
   }
   return pid;
}

// Waits up to two minutes for a file whose name starts with `stem`, while the
// run `pid` is alive; a run that ended early is reaped and reported.
::testing::AssertionResult AppearsIn(const std::string &dir, const std::string &stem, pid_t pid)
{
   for (int i = 0; i < 1200; ++i) {
      if (!NothingNamed(dir, stem)) return ::testing::AssertionSuccess();
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
         return ::testing::AssertionFailure() << "the run ended with status " << status << " before " << stem << "*";
      usleep(100000);
   }
   return ::testing::AssertionFailure() << "no " << stem << "* within two minutes";
}

// A run long enough to be interrupted (a minute or more), whose sample fits
// on a small disk in every format.
const char *const kLongRun = "-p ZH -e 250 -N 3000000 --precision 0.05 ";

// The events of a Les Houches file, each as the text of its particle lines.
std::set<std::string> EventsOf(const std::string &path)
{
   const std::string text = Contents(path);
   std::set<std::string> events;
   // The text of an event ends where its weights begin, so two events with the same particles
   // count as equal even if their weights differ. The set merges repeats, which lets a caller
   // detect duplicates within one file from its size, and its sorted order is what
   // set_intersection needs.
   for (size_t p = text.find("<event>"); p != std::string::npos; p = text.find("<event>", p + 1))
      events.insert(text.substr(p, text.find("<weights>", p) - p));
   return events;
}

bool Exists(const std::string &path)
{
   struct stat st;
   return stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(GeneratorOutput, UnwritablePathsAreRefusedBeforeAnyWork)
{
   for (const PathCase &c : UnwritablePaths()) {
      // The row borrows the text of the path case, which stays alive because the loop holds the
      // returned vector until it ends.
      const BadCase bad = {c.path.c_str(), c.message.c_str()};
      mirelta_test::ExpectRefused(Generator("-N 10 -o " + c.path), bad, "mirelta-gen");
   }
}

TEST(GeneratorOutput, ZeroSigmaHasAStatusOfItsOwn)
{
   const std::string path = Out("gen_cli_zero.lhe");
   RunResult r = Generator("-p ZH --pol 1,1 -N 10 -o " + path);
   EXPECT_EQ(r.status, 4) << r.err;
   EXPECT_NE(r.err.find("no events of ZH to generate: no point had a weight"), std::string::npos) << r.err;
   EXPECT_TRUE(NothingNamed(testing::TempDir(), "gen_cli_zero.lhe"));
}

// SIGINT, SIGTERM and SIGHUP end a run by that signal and leave no file of
// the output's name behind, in every format.
TEST(GeneratorOutput, SignalsLeaveNothingBehind)
{
   const struct {
      const char *format;
      int signal;
   } cases[] = {{"lhe", SIGINT}, {"lhe.gz", SIGTERM}, {"root", SIGHUP}, {"hepmc", SIGTERM}, {"lhe", SIGHUP},
                {"hepmc.gz", SIGINT}};
   for (const auto &c : cases) {
      const std::string name = std::string("gen_cli_signal.") + c.format;
      const pid_t pid = Start(std::string(kLongRun) + "-t 2 -o " + Out(name));
      ASSERT_TRUE(AppearsIn(testing::TempDir(), name + ".incomplete-", pid)) << name;
      usleep(200000);
      kill(pid, c.signal);
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name << " status " << status;
      EXPECT_TRUE(NothingNamed(testing::TempDir(), name)) << name;
   }
}

// A temporary left by a killed run is removed by the next run of the same
// output; one of another host, or of a live process, is left alone.
TEST(GeneratorOutput, TemporaryOfAKilledRunIsRemovedByTheNext)
{
   const std::string name = "gen_cli_killed.lhe", path = Out(name);
   const pid_t pid = Start(std::string(kLongRun) + "-o " + path);
   ASSERT_TRUE(AppearsIn(testing::TempDir(), name + ".incomplete-", pid));
   kill(pid, SIGKILL);
   waitpid(pid, nullptr, 0);
   ASSERT_FALSE(NothingNamed(testing::TempDir(), name + ".incomplete-")) << "SIGKILL leaves the temporary";
   const std::string otherHost = path + ".incomplete-elsewhere-1", live = path + ".incomplete-";
   std::ofstream{otherHost};
   ASSERT_EQ(Generator("-p ZH -e 250 -N 10 --precision 0.05 -o " + path).status, 0);
   EXPECT_TRUE(Exists(path));
   EXPECT_TRUE(Exists(otherHost));
   std::remove(otherHost.c_str());
   EXPECT_TRUE(NothingNamed(testing::TempDir(), name + ".incomplete-"));
}

// Shards of any runs with the same seed share no event: shard 1/2 is not
// 1/4, and K/M is read as a 64-bit number, not wrapped.
TEST(GeneratorOutput, ShardsShareNoEvent)
{
   std::vector<std::set<std::string>> samples;
   // The last shard is 2^32 + 1 of 2^32 + 2. Cut to 32 bits it would become 1/2, repeat the first
   // sample and show up as 300 common events.
   for (const char *shard : {"1/2", "1/4", "2/4", "4294967297/4294967298"}) {
      // The shard text holds a slash and cannot be part of a file name, so the files are numbered
      // by the samples collected so far, from 0 to 3.
      const std::string path = Out(std::string("gen_cli_shard") + std::to_string(samples.size()) + ".lhe");
      RunResult r = Generator("-p ZH -e 250 -N 300 --precision 0.02 --shard " + std::string(shard) + " -o " + path);
      ASSERT_EQ(r.status, 0) << shard << r.err;
      // The summary spells the shard in words, so "1/2" is looked up as "1 of 2".
      EXPECT_NE(r.out.find("shard          " + std::string(shard).replace(std::string(shard).find('/'), 1, " of ")),
                std::string::npos)
         << r.out;
      samples.push_back(EventsOf(path));
      // Since the set merges equal events, a size of 300 also proves that no event repeats within
      // the shard.
      ASSERT_EQ(samples.back().size(), 300u) << shard;
   }
   // Starting b after a compares each pair once and no sample with itself: six pairs for four
   // samples.
   for (size_t a = 0; a < samples.size(); ++a)
      for (size_t b = a + 1; b < samples.size(); ++b) {
         std::vector<std::string> common;
         std::set_intersection(samples[a].begin(), samples[a].end(), samples[b].begin(), samples[b].end(),
                               std::back_inserter(common));
         EXPECT_TRUE(common.empty()) << "shards " << a << " and " << b << " share " << common.size() << " events";
      }
}

// A file system that takes no more (a file-size limit here) gives one
// message and status 1, and no file under the output's name.
TEST(GeneratorOutput, FullDiskGivesOneMessage)
{
   for (const char *format : {"lhe", "lhe.gz", "root", "hepmc", "hepmc.gz"}) {
      const std::string name = std::string("gen_cli_full.") + format;
      RunResult r = mirelta_test::RunProgram("ulimit -f 200; trap '' XFSZ; " MIRELTA_GEN,
                                             "-p ZH -e 250 -N 100000 --precision 0.05 -o " + Out(name));
      EXPECT_EQ(r.status, 1) << format << r.err;
      EXPECT_EQ(CountOf(r.err, "\n") - CountOf(r.err, " points, sigma = ") - CountOf(r.err, " events/s, "), 1)
         << "one line besides the progress, in " << format << "\n" << r.err;
      EXPECT_NE(r.err.find("mirelta-gen: writing "), std::string::npos) << r.err;
      EXPECT_TRUE(NothingNamed(testing::TempDir(), name)) << format;
   }
}

TEST(GeneratorOutput, SampleLargerThanTheFreeSpaceIsRefused)
{
   struct statvfs fs;
   ASSERT_EQ(statvfs(testing::TempDir().c_str(), &fs), 0);
   // f_bavail counts the blocks open to ordinary users, in units of f_frsize; the product is taken
   // in double so that it cannot overflow. The threshold of 5e11 bytes is 500 bytes for each of
   // the 1e9 events, and with more room than that the request might really fit.
   if (double(fs.f_bavail) * fs.f_frsize > 5e11) GTEST_SKIP() << "more than 500 GB free";
   const std::string path = Out("gen_cli_huge.hepmc");
   const BadCase c = {"-N 1000000000", "--events 1000000000: 1000000000 events need at least"};
   mirelta_test::ExpectRefused(Generator("-p ZZZ -N 1000000000 -o " + path), c, "mirelta-gen");
}

TEST(GeneratorOutput, SpectrumOfAnotherEnergyDrawsAWarning)
{
   RunResult r = Generator("-p ZH -e 500 --beamstrahlung ILC250 --check -o " + Out("gen_cli_warn.lhe"));
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.err.find("mirelta-gen: warning: --beamstrahlung ILC250 is the spectrum of sqrt(s) = 250 GeV, used for "
                        "ZH at 500 GeV"),
             std::string::npos)
      << r.err;
   // A gap of 2 GeV between the run and the spectrum is tolerated, and comparing with the empty
   // string also rules out other output on standard error.
   EXPECT_EQ(Generator("-p ZH -e 252 --beamstrahlung ILC250 --check -o " + Out("gen_cli_warn.lhe")).err, "");
}

// ISR photons at angles, what --isr gives, change the events' photons and
// the recoil of the hard system, not sigma: the run trees hold the same bits
// as with collinear photons.
TEST(GeneratorOutput, IsrAtAnglesKeepsSigmaToTheBit)
{
   const std::string collinear = Out("gen_cli_isr.root"), angles = Out("gen_cli_isrpt.root");
   RunResult c = Generator("-p ZH -e 250 -N 50 --isr --isr-collinear --precision 0.02 -o " + collinear);
   ASSERT_EQ(c.status, 0) << c.err;
   EXPECT_NE(c.out.find("beam effects: ISR\n"), std::string::npos) << c.out;
   RunResult r = Generator("-p ZH -e 250 -N 50 --isr --precision 0.02 -o " + angles);
   ASSERT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("beam effects: ISR with pT"), std::string::npos) << r.out;
   auto run = [](const std::string &path) {
      TFile f(path.c_str());
      std::array<double, 2> v{-1., -1.};
      if (auto *t = f.Get<TTree>("run")) {
         t->SetBranchAddress("sigma_pb", &v[0]);
         t->SetBranchAddress("error_pb", &v[1]);
         t->GetEntry(0);
      }
      return v;
   };
   const std::array<double, 2> a = run(collinear), b = run(angles);
   EXPECT_GT(a[0], 0.);
   // The files say which photons they have, as files of every version do:
   // "ISR" alone for collinear ones.
   auto title = [](const std::string &path) {
      TFile f(path.c_str());
      const TTree *t = f.Get<TTree>("run");
      return std::string(t ? t->GetTitle() : "");
   };
   EXPECT_NE(title(collinear).find("beam effects: ISR\n"), std::string::npos) << title(collinear);
   EXPECT_NE(title(angles).find("beam effects: ISR with pT\n"), std::string::npos) << title(angles);
   EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0) << a[0] << " " << b[0];
}

//_________________________________________________________________________
// Where no point has a weight or the weights overflow, the generator says
// so, as the calculator does, writes nothing and exits with status 4.
TEST(GeneratorOutput, NoWeightsOrOverflowingWeightsAreNamed)
{
   const struct {
      const char *args;
      const char *message;
   } cases[] = {
      {"-p EEZ --cos-cut 1e-9", "no events of EEZ to generate: no point had a weight: none passed the cuts"},
      {"-p WW --coupling la=1e300", "no events of WW to generate: the weights overflow: "},
   };
   const std::string path = Out("gen_cli_unusable.lhe");
   for (const auto &c : cases) {
      const RunResult r = Generator(std::string(c.args) + " -N 10 --max-points 100000 -o " + path);
      EXPECT_EQ(r.status, 4) << c.args << "\n" << r.err;
      EXPECT_NE(r.err.find("mirelta-gen: " + std::string(c.message)), std::string::npos) << c.args << "\n" << r.err;
      EXPECT_EQ(r.out, "") << c.args;
      EXPECT_TRUE(NothingNamed(testing::TempDir(), "gen_cli_unusable.lhe")) << c.args;
   }
}

// Beams with an energy spread reach above the nominal threshold: t tbar at
// 350 GeV with a spread of 10 % passes the checks.
TEST(GeneratorRun, BeamsWithASpreadReachAboveTheNominalThreshold)
{
   const RunResult r = Generator("-p TT -c 0,0 -e 350 --energy-spread 0.1 --check -o " + Out("gen_cli_tt.lhe"));
   EXPECT_EQ(r.status, 0) << r.err;
}

// A narrow cut on f fbar is generated within it: every muon of the sample
// lies within |cos(theta)| < 1e-6, and the file's sigma is the cut's.
TEST(GeneratorRun, NarrowCutOfFermionPairsIsGeneratedWithinIt)
{
   const std::string path = Out("gen_cli_narrow.lhe");
   const RunResult r = Generator("-p FF -c 5 --cos-cut 1e-6 -N 200 -o " + path);
   ASSERT_EQ(r.status, 0) << r.err;
   std::ifstream in(path);
   int muons = 0;
   bool inEvent = false;
   for (std::string line; std::getline(in, line);) {
      if (line.find("<event") == 0) {
         inEvent = true;
         std::getline(in, line); // the event's own line
         continue;
      }
      if (line.find("</event>") == 0 || line.find('<') == 0) inEvent = false;
      if (!inEvent) continue;
      std::istringstream is(line);
      int id, status, m1, m2, c1, c2;
      double px, py, pz;
      if (!(is >> id >> status >> m1 >> m2 >> c1 >> c2 >> px >> py >> pz) || std::abs(id) != 13) continue;
      ++muons;
      EXPECT_LT(std::fabs(pz) / std::sqrt(px * px + py * py + pz * pz), 1e-6) << line;
   }
   EXPECT_EQ(muons, 400);
   EXPECT_NE(r.out.find("sigma          0.000448"), std::string::npos) << r.out;
}

// Final states of two or more quark pairs are taken: their events pick a
// colour flow each.
TEST(GeneratorRun, TwoQuarkPairsAreTaken)
{
   for (const char *process : {"e+ e- > u u~ d d~", "e+ e- > w+ w-, w+ > u d~, w- > d u~"}) {
      const RunResult r = Generator(std::string("-p '") + process + "' --check -o " + Out("gen_cli_quarks.lhe"));
      EXPECT_EQ(r.status, 0) << process << ": " << r.err;
   }
}
