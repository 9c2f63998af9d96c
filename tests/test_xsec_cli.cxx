// The calculator's command line as a user meets it: bad values are refused
// before any work with a message naming the option and the value and exit
// status 2; good runs print the table alone on standard output; a run that
// misses its target precision says so in its exit status.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "gen/setup/ParameterFiles.h"
#include "LCME/LCMERegistry.h"
#include "TFile.h"
#include "TNamed.h"
#include "genlib/GENLib.h"
#include "support/Command.h"

namespace {

using mirelta_test::RunResult;

// Runs the calculator with `args`, which holds the whole argument list as one string, and hands
// back its exit status, standard output and standard error for the tests to compare.
RunResult Calculator(const std::string &args)
{
   return mirelta_test::RunProgram(MIRELTA_XSEC, args);
}

using mirelta_test::BadCase;

const BadCase kBadCases[] = {
   {"-e -250", "--sqrts: value -250 is not a finite energy above 0"},
   {"-e 0", "--sqrts: value 0 is not a finite energy above 0"},
   {"-e nan", "--sqrts: value nan is not a finite energy above 0"},
   {"-e 250abc", "--sqrts: value 250abc is not a number"},
   {"-p ZH -e 100", "--sqrts 100: at or below the threshold of ZH (Z -> mu- mu+), 125.211 GeV"},
   {"-p ZHH -e 250", "--sqrts 250: at or below the threshold of ZHH"},
   {"-p TT -c 0,0 -e 340 --energy-spread 0.001",
    "--sqrts 340 (the beams reach 341.7 GeV): at or below the threshold of TT (t tbar on shell), 350 GeV"},
   {"-n 0", "--points: value 0 is not a point count of 1 or more"},
   {"-n 1e5", "--points: value 1e5 is not a whole number"},
   {"--pol 1.5,0", "--pol: value 1.5 is not a polarisation in [-1, 1]"},
   {"--pol nan,0", "--pol: value nan is not a polarisation in [-1, 1]"},
   {"--pol 0.5", "--pol"},
   {"-p ZH -c -1", "--channels -1: Z channel -1 of process ZH is not in 0 (undecayed) to 11"},
   {"-p ZH -c 12", "--channels 12: Z channel 12 of process ZH is not in 0 (undecayed) to 11"},
   {"-p WW -c 10,10", "--channels 10,10: W channel 10 of process WW is not in 0 (undecayed) to 9"},
   {"-p EEZ -c 0", "--channels 0: Z channel 0 of process EEZ is not in 1 to 11"},
   {"-p ZZ -c 0,5", "--channels 0,5: process ZZ leaves the last bosons undecayed (channel 0 after the decaying ones"},
   {"-p WW -c 0,4", "--channels 0,4: process WW leaves all its bosons undecayed (-c 0,0) or none"},
   {"-p WW -c 2,0", "--channels 2,0: process WW leaves all its bosons undecayed (-c 0,0) or none"},
   {"-p ZH -c 5,5,5", "--channels 5,5,5: process ZH takes 1 channel number (Z)"},
   {"-p NNH -c 5", "--channels 5: process NNH takes 0 channel numbers"},
   {"-p EEZ --cos-cut 0", "--cos-cut: value 0 is not a cut in (0, 1]"},
   {"-p EEZ --cos-cut -1", "--cos-cut: value -1 is not a cut in (0, 1]"},
   {"-p EEZ --cos-cut 1.5", "--cos-cut: value 1.5 is not a cut in (0, 1]"},
   {"-p ZH --cos-cut 0.9", "--cos-cut 0.9: process ZH has no angular cut"},
   {"--precision 0", "--precision: value 0 is not a relative error in (0, 1)"},
   {"--precision -1", "--precision: value -1 is not a relative error in (0, 1)"},
   {"--precision nan", "--precision: value nan is not a relative error in (0, 1)"},
   {"-o /nonexistent/dir/x.root", "--output /nonexistent/dir/x.root: directory /nonexistent/dir does not exist"},
   {"-t 0", "--threads: value 0 is not a thread count from 1 to"},
   {"-t 100000", "--threads: value 100000 is not a thread count from 1 to"},
   {"-s -1", "--seed: value -1 is not a seed from 0 to 18446744073709551615"},
   // Whole numbers are decimal, and never clamped.
   {"-s 010", "--seed: value 010 is not a whole number in decimal digits"},
   {"-n 0x400", "--points: value 0x400 is not a whole number in decimal digits"},
   {"-n 9223372036854775808", "--points: value 9223372036854775808 is not a point count of 1 or more"},
   {"-p ZH -c 010", "--channels: value 010 is not a whole number in decimal digits"},
   {"-t 1e1", "--threads: value 1e1 is not a whole number in decimal digits"},
   {"--max-points 05", "--max-points: value 05 is not a whole number in decimal digits"},
   {"-o /tmp", "--output /tmp: is an existing directory"},
   {"--beamstrahlung /dev/zero", "--beamstrahlung /dev/zero: /dev/zero: not a regular file; only regular files and /dev/null are read"},
   {"-p XX", "--process: XX not in {ZH,ZZ,WW,NNH,EEH,EEZ,ZHH,ZZH,ZZZ,NNHH,FF,TT,all}"},
   {"-p FF -c 12", "--channels 12: f channel 12 of process FF is not in 1 to 11"},
   {"-p FF --inclusive", "--inclusive: process FF has no boson decays to pick"},
   // Couplings: NAME=VALUE, a known name once, a finite value, a process that has it.
   {"--coupling a1", "--coupling a1: not NAME=VALUE"},
   {"--coupling g1=0.1", "--coupling g1=0.1: unknown coupling g1 (the couplings are a1, a2 and a3 of the "
                         "Higgs-vector vertex and g1z, g1a, kz, ka, lz, la, g4z, g4a, g5z, g5a, ktz, kta, ltz, lta"},
   {"-p ZH --coupling g1z=0.1", "--coupling g1z=0.1: process ZH has no W-W-V vertex couplings (only WW has)"},
   {"-p WW --coupling la=0.1 --coupling la=0.1", "--coupling la=0.1: coupling la given twice"},
   {"-p WW --coupling lta=inf", "--coupling lta=inf: value inf is not a finite number"},
   {"--coupling a1=", "--coupling a1=: no value"},
   {"--coupling a2=0.1x", "--coupling a2=0.1x: value 0.1x is not a finite number"},
   {"--coupling a3=nan", "--coupling a3=nan: value nan is not a finite number"},
   {"--coupling a1=1e999", "--coupling a1=1e999: value 1e999 is not a finite number"},
   {"--coupling a1=0.1 --coupling a1=0.2", "--coupling a1=0.2: coupling a1 given twice"},
   // A process string takes the couplings of the vertices its diagrams have.
   {"-p 'e+ e- > mu+ mu-' --coupling la=0.1",
    "--coupling la=0.1: process \"e+ e- > mu+ mu-\" has no W-W-photon or W-W-Z vertex in its diagrams"},
   {"-p 'e+ e- > w+ w-' --coupling a2=0.1",
    "--coupling a2=0.1: process \"e+ e- > w+ w-\" has no Z-Z-H or W-W-H vertex in its diagrams"},
   {"-p WW --coupling a1=0.1",
    "--coupling a1=0.1: process WW has no Higgs-vector vertex couplings (only ZH, EEH, NNH and NNHH have)"},
   {"--format xml", "--format: xml not in {table,csv,json}"},
   {"--max-points 0", "--max-points: value 0 is not a point count of 1 or more"},
   {"--bogus", "The following argument was not expected: --bogus"},
   {"--energy-spread 0.5", "--energy-spread: value 0.5 is not a relative width in [0, 0.1]"},
   {"--energy-spread -0.001", "--energy-spread: value -0.001 is not a relative width in [0, 0.1]"},
   {"--beamstrahlung LEP", "--beamstrahlung LEP: neither a file nor one of the configurations ILC200, ILC230, ILC250, ILC350, ILC500"},
   {"--beamstrahlung ILC250,ILC500,ILC350", "--beamstrahlung"},
   {"--energy-spread 0.001,-0.001", "--energy-spread: value -0.001 is not a relative width in [0, 0.1]"},
   {"-e 240 --collider FCC", "--collider: FCC not in {FCCee,CEPC}"},
   {"-e 250 --collider CEPC",
    "--collider CEPC: no preset at sqrt(s) = 250 GeV; CEPC has 91, 160, 240, 360 GeV (within 1 %)"},
   {"--collider FCCee", "--collider FCCee: give the collision energy with -e"},
   {"--crossing-angle 1e3", "--crossing-angle: value 1e3 is not a half-angle from 0 to 100 mrad"},
   {"-e 250 --beam-events " MIRELTA_TEST_DATA "/beam-events-bad-line.txt",
    "--beam-events " MIRELTA_TEST_DATA "/beam-events-bad-line.txt: line 3: not a collision"},
   {"-p ZH -e 240 --beam-events " MIRELTA_TEST_DATA "/beam-events-above-sqrts.txt",
    "--beam-events " MIRELTA_TEST_DATA
    "/beam-events-above-sqrts.txt: line 2: beam energy 260 GeV outside (0, sqrt(s)] = (0, 240] GeV"},
   {"-p ZH --complete", "--complete: process ZH has no diagrams to add (only NNH, EEH, ZZZ and NNHH have)"},
   {"-p NNH,ZZ --complete", "--complete: process ZZ has no diagrams to add"},
   {"-p NNH --inclusive", "--inclusive: process NNH has no boson decays to pick"},
   {"-p ZH -c 5 --inclusive", "--channels 5: --inclusive picks every channel itself; leave out --channels"},
   // "all" picks one boson's channel event by event: a boson with a decay
   // table, in a place where it decays, not beside --inclusive.
   {"-p ZZ -c 5,all --inclusive", "--channels 5,all: --inclusive picks every channel itself; leave out --channels"},
   {"-p FF -c all", "--channels all: process FF makes its fermion pair directly, with no boson decay to pick"},
   {"-p ZZ -c 0,all", "--channels 0,all: process ZZ leaves the last bosons undecayed (channel 0 after the decaying"},
   {"-p WW -c all,0", "--channels all,0: process WW leaves all its bosons undecayed (-c 0,0) or none"},
   {"-p ZZ -c all,all,all", "--channels all,all,all: process ZZ takes 2 channel numbers (ZZ)"},
   {"-p NNH -c all", "--channels all: process NNH takes 0 channel numbers"},
   {"-p ZH -c ALL", "--channels: value ALL is not a whole number in decimal digits"},
   {"-p ZH -c -2147483648", "--channels: value -2147483648 is not a channel number"},
   {"--parameters ''", "--parameters '': no file named; give a file or one of the shipped sets default, pdg"},
   {"--parameters /dev/zero", "--parameters /dev/zero: not a regular file; only regular files and /dev/null are read"},
   {"--parameters /tmp", "--parameters /tmp: a directory; only regular files and /dev/null are read"},
   {"--parameters ./nothing", "--parameters ./nothing: neither a readable file nor one of the shipped sets"},
   {"-p ZH -c -2147483648", "--channels: value -2147483648 is not a channel number"},   // Process strings: the parser's message names the offending token; what
   // the programs cannot stand behind yet is refused with the cut it needs.
   {"-p 'e+ e- > mu+ foo'", "-p \"e+ e- > mu+ foo\": unknown particle 'foo'"},
   {"-p 'e+ e- > mu+ mu+'", "-p \"e+ e- > mu+ mu+\": the charge of 'mu+ mu+' is not that of the beams"},
   {"-p 'e+ e- > mu+ e-'", "-p \"e+ e- > mu+ e-\": "},
   {"-p 'e+ e- > mu+ mu-,'", "-p \"e+ e- > mu+ mu-,\": "},
   {"-p 'e+ e- > mu+ mu+' --list-diagrams", "-p \"e+ e- > mu+ mu+\": the charge of 'mu+ mu+'"},
   {"-p ZH --list-diagrams", "--list-diagrams: takes one process string in -p"},
   {"-p ZH,XX", "--process: XX not in {ZH,ZZ,WW,NNH,EEH,EEZ,ZHH,ZZH,ZZZ,NNHH,FF,TT,all} nor a process string"},
   {"-p 'e+ e- > a a'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang on the electron mass; it needs "
                        "a cut such as --cut 'pt(a) > 10', or --cut '|cos(a)| < 0.95'"},
   {"-p 'e+ e- > e+ e-'", "-p \"e+ e- > e+ e-\": a t-channel photon on the line of e- makes sigma hang on the "
                          "electron mass; it needs a cut such as --cut '|cos(e-)| < 0.99'"},
   {"-p 'e+ e- > l+ l-'", "-p \"e+ e- > l+ l-\": a t-channel photon on the line of e"},
   {"-p 'e+ e- > mu+ mu-' -c 5", "--channels 5: process e+ e- > mu+ mu- takes 0 channel numbers"},
   {"-p 'e+ e- > mu+ mu-' --complete", "--complete: process e+ e- > mu+ mu- has no diagrams to add"},
   // --cut: the expression, the particles, the value; and the cuts that
   // photons need: one from the beams, and from zero energy beside other
   // particles.
   {"--cut 'pt(a) 10'", "--cut 'pt(a) 10': not EXPR < VALUE or EXPR > VALUE, e.g. 'pt(a) > 10'"},
   {"--cut 'pt(a) > 10 > 3'", "--cut 'pt(a) > 10 > 3': not EXPR < VALUE or EXPR > VALUE"},
   {"--cut 'eta(a) > 1'", "--cut 'eta(a) > 1': unknown expression eta(a) (e(P), pt(P), cos(P), |cos(P)|, m(P,Q) or "
                          "angle(P,Q))"},
   {"--cut '|cos(a) < 0.5'", "--cut '|cos(a) < 0.5': unknown expression |cos(a)"},
   {"--cut 'pt() > 1'", "--cut 'pt() > 1': unknown particle ''"},
   {"--cut 'pt(foo) > 1'", "--cut 'pt(foo) > 1': unknown particle 'foo' (a name such as mu-, a label such as l+"},
   {"--cut 'm(mu-) > 1'", "--cut 'm(mu-) > 1': m(P,Q) takes two particles, not mu-"},
   {"--cut 'angle(a,mu-,mu+) > 1'", "--cut 'angle(a,mu-,mu+) > 1': angle(P,Q) takes two particles, not a,mu-,mu+"},
   {"--cut 'pt(mu-,mu+) > 1'", "--cut 'pt(mu-,mu+) > 1': pt(P) takes one particle, not mu-,mu+"},
   {"--cut 'pt(a) > x'", "--cut 'pt(a) > x': value x is not a finite number"},
   {"--cut 'pt(a) >'", "--cut 'pt(a) >': no value after >"},
   {"--cut 'e(a) > inf'", "--cut 'e(a) > inf': value inf is not a finite number"},
   {"--cut 'pt(a) > -1'", "--cut 'pt(a) > -1': value -1 is not a transverse momentum of 0 GeV or more"},
   {"--cut '|cos(a)| < 1.5'", "--cut '|cos(a)| < 1.5': value 1.5 is not a cosine in [0, 1]"},
   {"--cut 'cos(a) > -2'", "--cut 'cos(a) > -2': value -2 is not a cosine in [-1, 1]"},
   {"--cut 'angle(a,mu-) > 200'", "--cut 'angle(a,mu-) > 200': value 200 is not an angle in [0, 180] degrees"},
   {"-p ZH -c 5 --cut 'pt(a) > 10'", "--cut 'pt(a) > 10': the final state of ZH (Z -> mu- mu+) has no particle it"},
   {"-p FF -c 5 --cut 'm(mu-,b) > 10'", "--cut 'm(mu-,b) > 10': the final state of FF (mu- mu+) has no particle"},
   {"-p 'e+ e- > a a' --cut 'e(a) > 10'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang on the "
                                         "electron mass; it needs"},
   {"-p 'e+ e- > a a' --cut 'cos(a) < 0.9'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang"},
   {"-p 'e+ e- > a a' --cut '|cos(a)| < 1'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang"},
   {"-p 'e+ e- > a a' --cut '|cos(mu-)| < 0.9'", "-p \"e+ e- > a a\": a final-state photon makes sigma hang"},
   {"-p 'e+ e- > mu+ mu- a' --cut '|cos(a)| < 0.9'",
    "-p \"e+ e- > mu+ mu- a\": a final-state photon makes sigma hang on the electron mass and on its soft limit; "
    "it needs a cut such as --cut 'pt(a) > 10', or --cut 'e(a) > 10' with --cut '|cos(a)| < 0.95'"},
   {"-p 'e+ e- > mu+ mu- a' --cut 'e(a) > 10'", "-p \"e+ e- > mu+ mu- a\": a final-state photon makes sigma hang"},
   {"-p 'e+ e- > e+ e-' --cut 'pt(mu-) > 10'", "-p \"e+ e- > e+ e-\": a t-channel photon on the line of e-"},
};

// Empty fixture that carries one table row as its parameter, so that each row runs and fails as a
// test of its own.
class BadInvocation : public testing::TestWithParam<BadCase> {};

} // namespace

TEST_P(BadInvocation, IsRefusedBeforeAnyWorkWithStatus2)
{
   const BadCase &c = GetParam();
   mirelta_test::ExpectRefused(Calculator(c.args), c, "mirelta-xsec");
}

// googletest numbers these tests by position in the table, so a row inserted in the middle shifts
// the numbers of the rows after it; append new rows if a test filter relies on them.
INSTANTIATE_TEST_SUITE_P(Calculator, BadInvocation, testing::ValuesIn(kBadCases));

//_________________________________________________________________________
// Parameter files: a refused file names its line and key; the shipped sets
// are what they say.
namespace {

std::string WriteParameterFile(const std::string &name, const std::string &text)
{
   const std::string path = testing::TempDir() + name;
   std::ofstream(path) << text;
   return path;
}

struct BadParameterFile {
   const char *text;
   const char *message; // after "--parameters <path>"
};

const BadParameterFile kBadParameterFiles[] = {
   {"mz = 91.2\nfoo = 1\n", " line 2: unknown key foo (the keys: scheme, alpha, sin2w, gf, mz, mw, mh"},
   {"mh = 125\n# a comment\nmh = 126\n", " line 3: key mh repeated (first given on line 1)"},
   {"mh 125\n", " line 1: \"mh 125\" is not a line \"key = value\""},
   {"mh =\n", " line 1: \"mh =\" is not a line \"key = value\""},
   {"mh = -125\n", " line 1: mh = -125 is not a finite positive number"},
   {"mt = 0\n", " line 1: mt = 0 is not a finite positive number"},
   {"mz = inf\n", " line 1: mz = inf is not a finite positive number"},
   {"wz = nan\n", " line 1: wz = nan is not a finite positive number"},
   {"alpha = 1/128\n", " line 1: alpha = 1/128 is not a finite positive number"},
   {"mw = 80.4 GeV\n", " line 1: mw = 80.4 GeV is not a finite positive number"},
   {"scheme = msbar\n", " line 1: scheme msbar is neither fixed nor gmu"},
   {"mw = 80.4\n", " line 1: key mw does not belong to the fixed scheme (its inputs: alpha, sin2w)"},
   {"scheme = gmu\ngf = 1.166e-5\nmw = 80.4\nsin2w = 0.22\n",
    " line 4: key sin2w does not belong to the gmu scheme (its inputs: gf, mw)"},
   {"scheme = gmu\nmw = 80.4\n", " line 1: the gmu scheme needs both gf and mw"},
   {"scheme = gmu\ngf = 1.166e-5\nmw = 91.2\nmz = 91.1876\n", " line 3: mw = 91.2 is not below mz = 91.1876"},
   {"sin2w = 1.2\n", " line 1: sin2w = 1.2 is not below 1"},
   {"mb = 46\n", " line 1: mb = 46 closes the channels Z -> b bbar and W -> c bbar"},
   {"mz = 8\n", " line 1: mz = 8 closes the channels Z -> b bbar and W -> c bbar (mb = 4.7)"},
   // The top decays: mt above mW + mb, whichever of them the file gives.
   {"mt = 50\n", " line 1: mt = 50 closes the decay t -> b W+"},
   {"mt = 84.7\n", " line 1: mt = 84.7 closes the decay t -> b W+"},
   {"scheme = gmu\ngf = 1.166e-5\nmw = 90\nmt = 94\n", " line 4: mt = 94 closes the decay t -> b W+"},
   {"scheme = gmu\ngf = 1.166e-5\nmz = 200\nmw = 171\n", " line 4: mw = 171 closes the decay t -> b W+ (mt = 175)"},
   // Extreme masses name the key the file gives, not a default of another.
   {"mz = 1e-300\n", " line 1: mz = 1e-300 closes the channels Z -> b bbar and W -> c bbar (mb = 4.7)"},
   {"mz = 1e300\n", " line 1: mz = 1e300 closes the decay t -> b W+ (mt = 175)"},
   {"scheme = gmu\ngf = 1e308\nmw = 80.4\n", " line 2: gf = 1e308 gives couplings or widths outside the range"},
   // alphas: 0 (tree level) up to 1.
   {"alphas = -0.1\n", " line 1: alphas = -0.1 is not a strong coupling in [0, 1) (0: tree level)"},
   {"alphas = 1\n", " line 1: alphas = 1 is not a strong coupling in [0, 1)"},
   {"alphas = nan\n", " line 1: alphas = nan is not a strong coupling in [0, 1)"},
   {"alphas = 0.118 # PDG\nalphas = 0\n", " line 2: key alphas repeated (first given on line 1)"},
   // Bytes that would not print as themselves are escaped; a byte-order
   // mark in front of the first line is skipped.
   {"m\x01h = 125\n", " line 1: unknown key m\\x01h (the keys:"},
   {"mh = 125\x7f\n", " line 1: mh = 125\\x7f is not a finite positive number"},
   {"\xEF\xBB\xBF" "foo = 1\n", " line 1: unknown key foo (the keys:"},
   {"\xEF\xBB\xBF\xEF\xBB\xBFmh = 1\n", " line 1: unknown key \xEF\xBB\xBFmh (the keys:"},
   {"mh = 125\xff\n", " line 1: mh = 125\\xff is not a finite positive number"},
};

} // namespace

TEST(ParameterFiles, RefusedNamingTheLineAndTheKey)
{
   int n = 0;
   for (const BadParameterFile &c : kBadParameterFiles) {
      const std::string path = WriteParameterFile("bad_parameters_" + std::to_string(n++) + ".txt", c.text);
      const std::string message = "--parameters " + path + c.message;
      mirelta_test::ExpectRefused(Calculator("-p ZH --parameters " + path), {c.text, message.c_str()}, "mirelta-xsec");
   }
   mirelta_test::ExpectRefused(Calculator("-p ZH --parameters nothing"),
                               {"nothing", "--parameters nothing: neither a readable file nor one of the shipped sets "
                                           "default, pdg"},
                               "mirelta-xsec");
   mirelta_test::ExpectRefused(Calculator("-p ZH --parameters /dev/zero"),
                               {"/dev/zero", "--parameters /dev/zero: not a regular file; only regular files and /dev/null are read"},
                               "mirelta-xsec");
}

// The shipped default set is the built-in one to the bit; the PDG set is
// the G_mu scheme of its file; a record read back as a file gives its set.
TEST(ParameterFiles, ShippedSetsAndRecordsReadBack)
{
   std::string error;
   GENSMParameters shipped;
   ASSERT_TRUE(shipped.SetMH(100.));
   ASSERT_TRUE(lcgen::ReadParameters("default", shipped, error)) << error;
   EXPECT_TRUE(shipped == GENSMParameters());
   EXPECT_EQ(shipped.Gz(), kGz);
   EXPECT_EQ(shipped.MW(), kM_w);

   GENSMParameters pdg;
   ASSERT_TRUE(lcgen::ReadParameters("pdg", pdg, error)) << error;
   EXPECT_EQ(pdg.GetScheme(), GENSMParameters::kGmu);
   EXPECT_EQ(pdg.MW(), 80.3692);
   EXPECT_EQ(pdg.WidthZ(), 2.4955);
   EXPECT_EQ(GENPDTZBoson(pdg).GetWidth(), 2.4955);

   // A record of the PDG set, with its derived alpha and sin2w left out
   // (they are not inputs of the gmu scheme), read back.
   std::string text;
   for (const auto &[key, value] : lcgen::ParameterRecord(pdg))
      if (key != "alpha" && key != "sin2w") text += key + " = " + value + "\n";
   GENSMParameters back;
   ASSERT_TRUE(lcgen::ReadParameters(WriteParameterFile("record.txt", text), back, error)) << error;
   EXPECT_EQ(back.MW(), pdg.MW());
   EXPECT_EQ(back.Alpha(), pdg.Alpha());
   EXPECT_EQ(back.WidthT(), pdg.WidthT());
}

// The calculator's outputs name every value of the set: the table's header,
// CSV columns, JSON fields, and the record of the histogram file (with the
// command line and the seed).
TEST(ParameterFiles, OutputsRecordTheSet)
{
   const std::string args = "-p ZH -n 2000 --no-time --parameters pdg";
   RunResult table = Calculator(args);
   ASSERT_EQ(table.status, 0) << table.err;
   EXPECT_NE(table.out.find("Standard Model inputs: scheme=gmu alpha=0.0075700141954494"), std::string::npos)
      << table.out;
   EXPECT_NE(table.out.find(" mw=80.3692 mh=125.2 mt=172.57 mb=4.78 mc=1.67 mtau=1.77693 wz=2.4955 ww=2.085 "
                            "wh=0.0041 wt=1.42 alphas=0.1178\n"),
             std::string::npos)
      << table.out;
   RunResult csv = Calculator(args + " --format csv");
   ASSERT_EQ(csv.status, 0) << csv.err;
   EXPECT_NE(csv.out.find(",beams,scheme,alpha,sin2w,gf,mz,mw,mh,mt,mb,mc,mtau,wz,ww,wh,wt,alphas\n"), std::string::npos)
      << csv.out;
   EXPECT_NE(csv.out.find(",gmu,0.0075700141954494"), std::string::npos) << csv.out;
   RunResult json = Calculator(args + " --format json");
   ASSERT_EQ(json.status, 0) << json.err;
   EXPECT_NE(json.out.find("\"parameters\": {\"scheme\": \"gmu\", \"alpha\": 0.0075700141954494"), std::string::npos)
      << json.out;
   const std::string histograms = testing::TempDir() + "parameters_histograms.root";
   ASSERT_EQ(Calculator(args + " -s 77 -o " + histograms).status, 0);
   std::unique_ptr<TFile> f(TFile::Open(histograms.c_str()));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<TNamed> run(f->Get<TNamed>("run"));
   ASSERT_TRUE(run);
   const std::string record = run->GetTitle();
   for (const std::string part : {"program: mirelta-xsec", "--parameters pdg", "seed: 77\n",
                                  "Standard Model inputs: scheme=gmu alpha=0.0075700141954494"})
      EXPECT_NE(record.find(part), std::string::npos) << part << "\n" << record;
}

// sigma is printed to the digits its error allows.
TEST(GoodInvocation, SigmaHasTheDigitsOfItsError)
{
   const struct {
      double value, error;
      const char *text;
   } cases[] = {{11.268612, 0.0053, "11.2686 +- 0.0053"}, {2.4282034e-4, 8.8e-7, "0.00024282 +- 8.8e-07"},
                {1234.75, 50., "1235 +- 50"},         {0.5, 0.5, "0.50 +- 0.50"},
                {100., 0., "100 +- 0"},                {-3.14159, 0.01, "-3.142 +- 0.010"},
                {600.03, 1.6, "600.0 +- 1.6"}}; // trailing zeros are digits too
   for (const auto &c : cases) EXPECT_EQ(lcgen::Measured(c.value, c.error), c.text) << c.value;
   EXPECT_EQ(lcgen::RoundedToError(11.268612, 0.0053), "11.2686");
}

TEST(GoodInvocation, HelpListsProcessesAndEveryChannel)
{
   RunResult r = Calculator("--help");
   EXPECT_EQ(r.status, 0);
   for (const char *s : {"ZZZ   channels of Z, Z, Z", "EEZ   channels of Z; --cos-cut applies", "NNHH  no channels",
                         " 5  Z -> mu- mu+", "11  Z -> bottom bottombar", " 2  W- -> mu- nu_mubar",
                         " 9  W- -> bottom charmbar", "all for a boson picks its channel event by event", "Exit status"})
      EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

// The registry's processes: --list-processes prints each on a line of its
// own (name, default energy, class, final state) and stops, --help has a row
// for each, and an unknown name is refused with the registry's names.
TEST(GoodInvocation, ListsTheRegistrysProcesses)
{
   const RunResult list = Calculator("--list-processes"), help = Calculator("--help"), bad = Calculator("-p XX");
   ASSERT_EQ(list.status, 0) << list.err;
   EXPECT_EQ(list.err, "");
   std::istringstream lines(list.out);
   std::string line, names;
   for (const lcme::ProcessEntry &e : lcme::Processes()) {
      ASSERT_TRUE(std::getline(lines, line)) << list.out;
      std::istringstream words(line);
      std::string name, className, state;
      double sqrts = 0.;
      words >> name >> sqrts >> className >> std::ws;
      std::getline(words, state);
      EXPECT_EQ(name, e.name) << line;
      EXPECT_EQ(sqrts, e.sqrts) << line;
      EXPECT_EQ(className, e.className) << line;
      EXPECT_EQ(state, e.finalState) << line;
      EXPECT_NE(help.out.find("\n  " + name + std::string(6 - name.size(), ' ')), std::string::npos) << name;
      names += name + ",";
   }
   EXPECT_FALSE(std::getline(lines, line)) << line;
   EXPECT_EQ(bad.status, 2);
   EXPECT_NE(bad.err.find("XX not in {" + names + "all}"), std::string::npos) << bad.err;
}

TEST(GoodInvocation, TableAloneOnStandardOutputAndTheGivenPointCount)
{
   RunResult r = Calculator("-p ZH -e 216.1 -n 1500 --no-time");
   EXPECT_EQ(r.status, 0) << r.err;
   // The verbose test below requires this same text and "Gamma_tot" to appear, so a reworded
   // announcement fails there instead of letting these two absence checks pass for nothing.
   EXPECT_EQ(r.out.find("Init LCMEZH"), std::string::npos) << "announcements stay off the terminal";
   EXPECT_EQ(r.err.find("Gamma_tot"), std::string::npos) << "decay tables stay off the terminal";
   EXPECT_NE(r.out.find("ZH        216.1  Z -> mu- mu+"), std::string::npos) << r.out;
   // Chunks hold 1000 points, so 1500 becomes 2000. The newline in the expected text requires the
   // count to be the last thing on its row.
   EXPECT_NE(r.out.find("  2000\n"), std::string::npos) << "1500 points are rounded up to whole chunks\n" << r.out;
}

// The calculator evaluates each chunk's matrix elements in one SIMD batch;
// one event at a time (MIRELTA_SIMD=scalar) gives the same table to the
// last digit of the JSON (which prints every bit of a double).
TEST(GoodInvocation, BatchedTableEqualsTheOneEventTable)
{
   // The outputs are compared as whole strings, so the seed is fixed and the timing is left out;
   // either could make two correct runs differ.
   const std::string args = "-p ZH -n 5000 --format json --no-time -s 11";
   RunResult packs = Calculator(args);
   // The variable has to stand before the program name, which `Calculator` cannot do. Joining the
   // two texts this way needs MIRELTA_XSEC to be a string literal.
   RunResult scalar = mirelta_test::RunProgram("MIRELTA_SIMD=scalar " MIRELTA_XSEC, args);
   ASSERT_EQ(packs.status, 0) << packs.err;
   ASSERT_EQ(scalar.status, 0) << scalar.err;
   // Without this, two runs that both printed no result would count as equal.
   EXPECT_NE(packs.out.find("\"sigma_fb\": "), std::string::npos) << packs.out;
   EXPECT_EQ(packs.out, scalar.out);
}

TEST(GoodInvocation, VerboseShowsTheLibrarysOwnOutput)
{
   RunResult r = Calculator("-p ZH -n 1000 --verbose");
   EXPECT_EQ(r.status, 0);
   EXPECT_NE(r.out.find("Init LCMEZH"), std::string::npos);
   EXPECT_NE(r.err.find("Gamma_tot"), std::string::npos);
}

TEST(GoodInvocation, CsvAndJsonCarryTheSameNumbers)
{
   RunResult csv = Calculator("-p ZZ -n 3000 --format csv --no-time -s 7");
   RunResult json = Calculator("-p ZZ -n 3000 --format json --no-time -s 7");
   ASSERT_EQ(csv.status, 0);
   ASSERT_EQ(json.status, 0);
   EXPECT_EQ(csv.out.rfind("process,sqrts_GeV,channel,cuts,pol_e,pol_p,sigma_fb,error_fb,points,converged", 0), 0u)
      << csv.out;
   size_t row = csv.out.find("\nZZ,500,\"Z1 -> e- e+, Z2 -> mu- mu+\",\"none\",-0.8,0.3,");
   ASSERT_NE(row, std::string::npos) << csv.out;
   // The fields by the header's names (the channel's quoted comma aside);
   // sigma appears verbatim in the JSON.
   auto fields = [](const std::string &line) {
      std::vector<std::string> f;
      for (size_t a = 0; a <= line.size();) {
         const size_t b = line[a] == '"' ? line.find('"', a + 1) + 1 : a;
         const size_t end = std::min(line.find(',', b), line.size());
         f.push_back(line.substr(a, end - a));
         a = end + 1;
      }
      return f;
   };
   const std::vector<std::string> names = fields(csv.out.substr(0, csv.out.find('\n')));
   const std::vector<std::string> f = fields(csv.out.substr(row + 1, csv.out.find('\n', row + 1) - row - 1));
   ASSERT_EQ(f.size(), names.size()) << csv.out;
   auto field = [&](const std::string &name) {
      return f[std::find(names.begin(), names.end(), name) - names.begin()];
   };
   EXPECT_EQ(field("beams"), "\"none\"");
   EXPECT_EQ(field("converged"), "1");
   EXPECT_EQ(field("scheme"), "fixed");
   EXPECT_EQ(field("alpha"), "0.0078125");
   EXPECT_NE(json.out.find("\"sigma_fb\": " + field("sigma_fb") + ","), std::string::npos) << json.out;
   EXPECT_NE(json.out.find("\"beams\": \"none\""), std::string::npos) << json.out;
}

// --coupling a1=0.1 gives ZH's Z-Z-H vertex the metric coupling 1.1: with
// the same seed and points sigma is 1.21 times the Standard Model's, and
// the channel names the vertex in every output.
TEST(GoodInvocation, CouplingScalesTheVertexAndIsRecorded)
{
   RunResult sm = Calculator("-p ZH -n 20000 --format csv --no-time -s 5");
   RunResult a1 = Calculator("-p ZH -n 20000 --format csv --no-time -s 5 --coupling a1=0.1");
   ASSERT_EQ(sm.status, 0) << sm.err;
   ASSERT_EQ(a1.status, 0) << a1.err;
   auto sigma = [](const std::string &out, const std::string &channel) {
      const size_t row = out.find("\nZH,500,\"" + channel + "\",\"none\",-0.8,0.3,");
      if (row == std::string::npos) return -1.;
      return std::stod(out.substr(out.find(",-0.8,0.3,", row) + 10));
   };
   const double s0 = sigma(sm.out, "Z -> mu- mu+"), s1 = sigma(a1.out, "Z -> mu- mu+ [a1=1.1 a2=0 a3=0]");
   ASSERT_GT(s0, 0.) << sm.out;
   ASSERT_GT(s1, 0.) << a1.out;
   EXPECT_NEAR(s1 / s0, 1.21, 1e-12);
}

// W pairs take the W-W-V couplings: deviations of 0 are the Standard Model
// to the bit, lambda_gamma = 0.1 changes sigma, and the channel records the
// deviations as given.
TEST(GoodInvocation, TripleGaugeCouplingsAreRecordedAndZeroIsTheStandardModel)
{
   const std::string run = "-p WW -n 20000 --format csv --no-time -s 5";
   RunResult sm = Calculator(run), zero = Calculator(run + " --coupling la=0 --coupling kz=0"),
             la = Calculator(run + " --coupling la=0.1");
   for (const RunResult *r : {&sm, &zero, &la}) ASSERT_EQ(r->status, 0) << r->err;
   auto sigma = [](const std::string &out, const std::string &channel) {
      const size_t row = out.find("\nWW,500,\"" + channel + "\",\"none\",-0.8,0.3,");
      if (row == std::string::npos) return -1.;
      return std::stod(out.substr(out.find(",-0.8,0.3,", row) + 10));
   };
   const std::string channel = "W- -> mu- nu_mubar, W+ -> up downbar";
   const double s0 = sigma(sm.out, channel);
   ASSERT_GT(s0, 0.) << sm.out;
   EXPECT_EQ(sigma(zero.out, channel + " [kz=0 la=0]"), s0) << zero.out;
   const double s1 = sigma(la.out, channel + " [la=0.1]");
   ASSERT_GT(s1, 0.) << la.out;
   EXPECT_GT(std::fabs(s1 / s0 - 1), 0.01);
}

// A cap below the first estimating batch is honoured, in whole chunks.
TEST(GoodInvocation, PointCapBelowABatchIsHonoured)
{
   // The cap of 1 is raised to one full chunk. That is too few points for the requested precision,
   // so the row reads 1000 points, converged 0, and the status is 3.
   RunResult r = Calculator("-p ZH --max-points 1 --precision 0.0001 --format csv --no-time");
   EXPECT_EQ(r.status, 3) << r.err;
   EXPECT_NE(r.out.find(",1000,0,\"none\""), std::string::npos) << "one chunk of 1000 points\n" << r.out;
}

TEST(GoodInvocation, MissedTargetIsMarkedAndExitsWith3)
{
   RunResult r = Calculator("-p ZH --precision 0.00001 --max-points 20000 --no-time");
   EXPECT_EQ(r.status, 3) << r.err;
   EXPECT_NE(r.out.find("%*"), std::string::npos) << r.out;
   EXPECT_NE(r.out.find("* ZH did not converge: short of the target precision of 0.001 % at the cap of 20000 points"),
             std::string::npos)
      << r.out;
   EXPECT_EQ(Calculator("-p ZH -n 20000 --no-time").status, 0) << "with -n the count, not the precision, is asked for";
}

//_________________________________________________________________________
// A run whose estimate is no number at all is never printed as converged:
// where no point has a weight (a cut no point passes, beams the process
// does not couple) or the weights overflow, the row is marked, the reason
// named, and the status is 3, with -n too.
namespace {

struct UnusableRun {
   std::string args;
   int status;
   const char *message; // in the note below the table
};

} // namespace

TEST(UnusableRuns, AreMarkedWithTheirReasonAndExitWith3)
{
   const std::string huge = WriteParameterFile("xsec_cli_alpha.txt", "alpha = 1e300\n");
   const UnusableRun cases[] = {
      {"-p ZH --pol 1,1 -n 10000", 3, "* ZH did not converge: no point had a weight: none passed the cuts"},
      {"-p EEZ --cos-cut 1e-9 -n 10000", 3, "* EEZ did not converge: no point had a weight"},
      {"-p WW --coupling la=1e300 -n 10000", 3, "* WW did not converge: the weights overflow: "},
      {"-p ZH --parameters " + huge + " -n 10000", 3, "* ZH did not converge: the weights overflow"},
   };
   for (const UnusableRun &c : cases) {
      const RunResult r = Calculator(c.args + " --no-time");
      EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
      EXPECT_NE(r.out.find("%*"), std::string::npos) << c.args << ": the row is marked\n" << r.out;
   }
}

// A narrow cut on f fbar is integrated within it: the tree's polar angle
// spans the cut, so that sigma within |cos| < c is the full sigma times
// (3c + c^3)/4, the integral of 1 + cos^2 over the cut (the forward-backward
// term cancels between +-c; the muon mass moves it by 1e-7).
TEST(GoodInvocation, NarrowCutOfFermionPairsIsIntegrated)
{
   struct Sigma {
      double value = 0., error = 0.;
   };
   auto sigma = [](const std::string &cut) {
      const RunResult r = Calculator("-p FF -c 5 -n 100000 --format csv --no-time" + cut);
      EXPECT_EQ(r.status, 0) << cut << "\n" << r.err;
      const std::size_t row = r.out.find("\nFF,");
      Sigma s;
      if (row == std::string::npos) return s;
      std::vector<std::string> f;
      std::stringstream line(r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1));
      for (std::string v; std::getline(line, v, ',');) f.push_back(v);
      s.value = std::stod(f[6]);
      s.error = std::stod(f[7]);
      return s;
   };
   const Sigma full = sigma("");
   for (const auto &[text, c] : {std::pair{"1e-6", 1e-6}, std::pair{"0.5", 0.5}}) {
      const Sigma cut = sigma(std::string(" --cos-cut ") + text);
      const double expected = full.value * (3. * c + c * c * c) / 4.;
      EXPECT_GT(cut.value, 0.) << "cut " << text;
      EXPECT_NEAR(cut.value, expected, 4. * std::hypot(cut.error, full.error * expected / full.value)) << "cut " << text;
   }
}

// Below the nominal threshold, beams with an energy spread still reach the
// process: the spread's Gaussian is cut at five widths, so that t tbar at
// 350 GeV with a spread of 10 % reaches 525 GeV.
TEST(GoodInvocation, BeamsWithASpreadReachAboveTheNominalThreshold)
{
   const RunResult r = Calculator("-p TT -c 0,0 -e 350 --energy-spread 0.1 -n 20000 --no-time");
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.out.find("t tbar on shell"), std::string::npos) << r.out;
}

//_________________________________________________________________________
// Runs whose diagnostics once raised false alarms at the default seed: the
// same chunks of random numbers gave both a chi^2/dof of 3.05 over ten
// groups of 10 000 points, beyond 1 + 4 sqrt(2/9) (a tail of 0.1 %). The
// exact chi^2 tail of more groups judges them converged.
TEST(GoodInvocation, SmoothRunsOnceFlaggedByChanceConverge)
{
   const std::string gmu = WriteParameterFile("xsec_cli_gmu.txt", "scheme = gmu\ngf = 1.16637e-5\nmz = 91.1876\n"
                                                                  "mw = 80.419\nmh = 125\nmt = 173\nwz = 2.4952\n");
   for (const std::string &args :
        {"-p FF -c 7 -e 200 --pol 0,0 --precision 0.0005 --max-points 20000000 --parameters " + gmu,
         std::string("-p TT -e 1000 -c 0,0 --pol 1,-1 --precision 0.001")}) {
      const RunResult r = Calculator(args + " --no-time");
      EXPECT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
      EXPECT_EQ(r.out.find("did not converge"), std::string::npos) << args << "\n" << r.out;
   }
}
