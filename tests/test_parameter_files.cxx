// What --parameters reads, as a user meets it: a shipped name before a file
// of that name, regular files only (a FIFO is refused at once, never waited
// on), a byte-order mark skipped, a warning for a key no process of the run
// reads, and alphas, whose 0 is pure tree level.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "LCME/LCMEFF.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/setup/Processes.h"
#include "TFile.h"
#include "gen/files/TextFiles.h"
#include "genlib/GENLib.h"
#include "support/Command.h"
#include "support/FermionPairs.h"
#include "support/ProcessTests.h"

namespace {

using mirelta_test::RunResult;

std::string Write(const std::string &name, const std::string &text)
{
   const std::string path = testing::TempDir() + name;
   std::ofstream(path, std::ios::binary) << text;
   return path;
}

// A fresh directory under the test's temporary one.
std::string Directory(const std::string &name)
{
   const std::string dir = testing::TempDir() + name;
   mkdir(dir.c_str(), 0755);
   return dir;
}

} // namespace

// A FIFO would block the opening or the reading of the file; both programs
// refuse it at once. `timeout` turns a hang into a failure (status 124).
TEST(ParameterFileKinds, FifoIsRefusedAtOnce)
{
   const std::string fifo = testing::TempDir() + "parameters.fifo";
   unlink(fifo.c_str());
   ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
   const std::string message = "--parameters " + fifo + ": not a regular file; only regular files and /dev/null are read";
   for (const std::string &program : {std::string(MIRELTA_XSEC) + " -p ZH", std::string(MIRELTA_GEN) + " -o x.lhe"}) {
      RunResult r = mirelta_test::RunProgram("timeout 60 " + program, "--parameters " + fifo);
      EXPECT_EQ(r.status, 2) << program << "\n" << r.err;
      EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
   }
   unlink(fifo.c_str());
}

// /dev/null is the empty file: the default set.
TEST(ParameterFileKinds, DevNullIsTheDefaultSet)
{
   GENSMParameters p;
   ASSERT_TRUE(p.SetMH(100.));
   std::string error;
   ASSERT_TRUE(lcgen::ReadParameters("/dev/null", p, error)) << error;
   EXPECT_TRUE(p.IsDefault());
}

// The line limit holds for a regular file too.
TEST(ParameterFileKinds, LongLineIsRefused)
{
   GENSMParameters p;
   std::string error;
   const std::string path = Write("long_line.txt", "mh = 125 #" + std::string(1000, 'x') + "\n");
   EXPECT_FALSE(lcgen::ReadParameters(path, p, error));
   EXPECT_EQ(error, path + " line 1: longer than 1000 characters; not a text file of this kind");
}

// Editors that write a UTF-8 byte-order mark, and DOS line ends.
TEST(ParameterFileKinds, ByteOrderMarkIsSkipped)
{
   GENSMParameters p;
   std::string error;
   ASSERT_TRUE(lcgen::ReadParameters(Write("bom.txt", "\xEF\xBB\xBF" "mh = 126\r\nmt = 172\r\n"), p, error)) << error;
   EXPECT_EQ(p.MH(), 126.);
   EXPECT_EQ(p.MT(), 172.);
   // Only in front of the first line.
   EXPECT_FALSE(lcgen::ReadParameters(Write("bom2.txt", "mh = 126\n\xEF\xBB\xBF" "mt = 172\n"), p, error));
   EXPECT_NE(error.find("line 2: unknown key \xEF\xBB\xBF" "mt"), std::string::npos) << error;
}

// A bare shipped name is the shipped set, also where a file of that name
// lies in the working directory (with a warning); ./pdg is the file.
TEST(ParameterFileKinds, ShippedNameBeforeALocalFile)
{
   const std::string dir = Directory("shadowing");
   std::ofstream(dir + "/pdg") << "mh = 100\n";
   const std::string calculator = "cd " + dir + " && " + MIRELTA_XSEC;
   RunResult shipped = mirelta_test::RunProgram(calculator, "-p ZH -n 1000 --no-time --parameters pdg");
   ASSERT_EQ(shipped.status, 0) << shipped.err;
   EXPECT_NE(shipped.out.find("scheme=gmu"), std::string::npos) << shipped.out;
   EXPECT_NE(shipped.out.find(" mh=125.2 "), std::string::npos) << shipped.out;
   EXPECT_NE(shipped.err.find("mirelta-xsec: warning: --parameters pdg is the shipped set pdg, not the file pdg "
                              "here; give ./pdg for the file"),
             std::string::npos)
      << shipped.err;
   RunResult local = mirelta_test::RunProgram(calculator, "-p ZH -n 1000 --no-time --parameters ./pdg");
   ASSERT_EQ(local.status, 0) << local.err;
   EXPECT_NE(local.out.find("scheme=fixed"), std::string::npos) << local.out;
   EXPECT_NE(local.out.find(" mh=100 "), std::string::npos) << local.out;
   EXPECT_EQ(local.err.find("warning"), std::string::npos) << local.err;
   // Without a file of that name: no warning.
   RunResult alone = mirelta_test::RunProgram(std::string("cd / && ") + MIRELTA_GEN, "-o /tmp/x.lhe --check --parameters pdg");
   EXPECT_EQ(alone.status, 0) << alone.err;
   EXPECT_EQ(alone.err, "");
}

//_________________________________________________________________________
// A key that no process of the run reads gets a warning, and only such a key.
namespace {
struct UnusedCase {
   const char *args;                 // of mirelta-xsec (checked, not run) or mirelta-gen --check
   const char *keys;                 // the file's
   std::vector<const char *> warned; // the keys warned of
};
const UnusedCase kUnusedCases[] = {
   {"-p ZH", "mh = 125\nwh = 0.005\n", {"wh"}},
   {"-p ZZZ", "wh = 0.005\nmh = 126\n", {"mh", "wh"}},
   {"-p ZZZ --complete", "wh = 0.005\nmh = 126\n", {}},
   {"-p FF -c 11", "mh = 126\nmt = 172\nmb = 4.8\n", {"mh", "mt"}},
   {"-p TT", "mt = 172\nwt = 1.4\nww = 2.1\nmh = 126\n", {"mh"}},
   {"-p NNH", "wz = 2.5\nalphas = 0\n", {"wz", "alphas"}},
   {"-p NNH --complete", "wz = 2.5\nalphas = 0\n", {}},
   {"-p WW", "ww = 2.1\nwt = 1.4\n", {"wt"}},
};
} // namespace

TEST(UnusedKeys, AreWarnedOfOnce)
{
   int n = 0;
   for (const UnusedCase &c : kUnusedCases) {
      const std::string path = Write("unused_" + std::to_string(n++) + ".txt", c.keys);
      RunResult r = mirelta_test::RunProgram(MIRELTA_GEN, std::string(c.args) + " -o /tmp/x.lhe --check --parameters " + path);
      ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
      std::string expected;
      for (const char *key : c.warned)
         expected += "mirelta-gen: warning: --parameters " + path + ": key " + key + " is used by no process of the run (" +
                     std::string(c.args).substr(3, std::string(c.args).find(' ', 3) - 3) + ")\n";
      EXPECT_EQ(r.err, expected) << c.args;
   }
}

// In the calculator's table the warning needs every process to leave the key
// unread.
TEST(UnusedKeys, TheTableWarnsOfKeysNoRowReads)
{
   const std::string path = Write("unused_table.txt", "wt = 1.4\nwh = 0.005\n");
   RunResult r = mirelta_test::RunProgram(MIRELTA_XSEC, "-p ZH,FF -e 1 --parameters " + path);
   EXPECT_EQ(r.status, 2); // refused later, below threshold: the warnings come first
   EXPECT_NE(r.err.find("key wt is used by no process of the run (ZH, FF)"), std::string::npos) << r.err;
   EXPECT_NE(r.err.find("key wh is used by no process of the run (ZH, FF)"), std::string::npos) << r.err;
   r = mirelta_test::RunProgram(MIRELTA_XSEC, "-p ZH,TT -e 1 --parameters " + path);
   EXPECT_EQ(r.err.find("key wt"), std::string::npos) << r.err;
   EXPECT_NE(r.err.find("key wh is used by no process of the run (ZH, TT)"), std::string::npos) << r.err;
}

// What the warnings claim holds: changing a key a process leaves unread
// leaves its weight at every point, phase space and matrix element, to the
// bit.
TEST(UnusedKeys, ChangeNoWeight)
{
   const struct {
      const char *key;
      bool (GENSMParameters::*set)(Double_t);
      double value;
   } kChanges[] = {{"mh", &GENSMParameters::SetMH, 126.},    {"mt", &GENSMParameters::SetMT, 180.},
                   {"mb", &GENSMParameters::SetMB, 4.9},     {"mc", &GENSMParameters::SetMC, 1.6},
                   {"mtau", &GENSMParameters::SetMTau, 1.8}, {"wz", &GENSMParameters::SetWidthZ, 2.6},
                   {"ww", &GENSMParameters::SetWidthW, 2.2}, {"wh", &GENSMParameters::SetWidthH, 0.005},
                   {"wt", &GENSMParameters::SetWidthT, 1.6}, {"alphas", &GENSMParameters::SetAlphaS, 0.}};
   for (const std::string &name : lcgen::ProcessNames()) {
      for (bool complete : {false, true}) {
         if (complete && !lcgen::FindTraits(name)->hasComplete) continue;
         lcgen::Setup s;
         s.process = name;
         s.sqrts = name == "NNHH" ? 1000. : 500.;
         s.complete = complete;
         auto reference = mirelta_test::QuietProcess(s);
         std::mt19937_64 random(7);
         std::uniform_real_distribution<double> u(0., 1.);
         std::vector<std::vector<double>> points(50, std::vector<double>(reference->Dimension()));
         for (auto &x : points)
            for (double &v : x) v = u(random);
         std::vector<TLorentzVector> p(16);
         std::vector<double> weights;
         for (auto &x : points) weights.push_back(reference->Weight(x.data(), p.data()));
         for (const std::string &key : lcgen::KeysUnusedBy(name, complete)) {
            auto change = std::find_if(std::begin(kChanges), std::end(kChanges), [&](auto &c) { return key == c.key; });
            ASSERT_NE(change, std::end(kChanges)) << key;
            lcgen::Setup changed = s;
            ASSERT_TRUE((changed.parameters.*(change->set))(change->value));
            auto other = mirelta_test::QuietProcess(changed);
            for (size_t i = 0; i < points.size(); ++i) {
               const double w = other->Weight(points[i].data(), p.data());
               EXPECT_EQ(std::memcmp(&w, &weights[i], sizeof w), 0)
                  << name << (complete ? " --complete" : "") << ": " << key << " changes the weight " << weights[i]
                  << " to " << w;
            }
         }
      }
   }
}

//_________________________________________________________________________
// alphas: the QCD factor 1 + alpha_s/pi of quark pairs. At 0 the Z and W
// widths are the tree-level ones of closed form and a quark pair's sigma is
// the tree-level Born cross section; the default 0.1178 is what the library
// always had, to the bit.
namespace {

GENSMParameters TreeLevel()
{
   GENSMParameters p;
   EXPECT_TRUE(p.SetAlphaS(0.));
   return p;
}

// Gamma(Z -> f fbar) = N_c gZ^2 mZ beta/(12 pi) [gV^2 (3 - beta^2)/2 + gA^2 beta^2],
// gV, gA = (cL +- cR)/2 in the convention of mirelta_test::Couplings.
double ZWidth(const GENSMParameters &p, double q, double t3, double nc, double m)
{
   const double s2 = p.Sin2W(), gz2 = 4 * M_PI * p.Alpha() / (s2 * (1 - s2)), mz = p.MZ();
   const double cl = t3 - q * s2, cr = -q * s2, gv = (cl + cr) / 2, ga = (cl - cr) / 2;
   const double beta = std::sqrt(1 - 4 * m * m / (mz * mz));
   return nc * gz2 * mz * beta / (12 * M_PI) * (gv * gv * (3 - beta * beta) / 2 + ga * ga * beta * beta);
}

// Gamma(W -> f1 f2bar) = N_c |V|^2 g^2 mW/(48 pi) lambda^(1/2) [1 - (x1 + x2)/2 - (x1 - x2)^2/2],
// x = m^2/mW^2, lambda = 1 - 2 (x1 + x2) + (x1 - x2)^2.
double WWidth(const GENSMParameters &p, double v, double nc, double m1, double m2)
{
   const double g2 = 4 * M_PI * p.Alpha() / p.Sin2W(), mw = p.MW();
   const double x1 = m1 * m1 / (mw * mw), x2 = m2 * m2 / (mw * mw);
   const double lambda = 1 - 2 * (x1 + x2) + (x1 - x2) * (x1 - x2);
   return nc * v * v * g2 * mw / (48 * M_PI) * std::sqrt(lambda) * (1 - (x1 + x2) / 2 - (x1 - x2) * (x1 - x2) / 2);
}

const GENPDTEntry *Daughter(const GENModePicker &table, int mode, int i)
{
   return static_cast<const GENPDTEntry *>(table.GetMode(mode)->At(i));
}

} // namespace

TEST(AlphaS, ZeroGivesTheTreeLevelWidths)
{
   const GENSMParameters tree = TreeLevel(), qcd;
   GENPDTZBoson z(tree), zqcd(qcd);
   double total = 0.;
   for (int m = 1; m <= z.GetEntries(); ++m) {
      const GENPDTEntry *f = Daughter(z, m, 0);
      const bool quark = std::abs(f->GetPID()) <= 6;
      EXPECT_EQ(f->GetColor(), quark ? 3. : 1.) << m;
      const double gamma = ZWidth(tree, f->GetCharge(), f->GetISpin(), quark ? 3. : 1., f->GetMass());
      EXPECT_NEAR(z.GetMode(m)->GetGamma() / gamma, 1., 1e-13) << m;
      EXPECT_NEAR(zqcd.GetMode(m)->GetGamma() / z.GetMode(m)->GetGamma(), quark ? 1. + 0.1178 / M_PI : 1., 1e-14) << m;
      total += gamma;
   }
   EXPECT_NEAR(z.GetWidth() / total, 1., 1e-13);
   GENPDTWBoson w(tree);
   for (int m = 1; m <= w.GetEntries(); ++m) {
      const GENPDTEntry *f1 = Daughter(w, m, 0), *f2 = Daughter(w, m, 1);
      const bool quark = std::abs(f1->GetPID()) <= 6;
      const double v = quark ? kVkm[f1->GetGenNo() - 1][f2->GetGenNo() - 1] : 1.;
      const double gamma = WWidth(tree, v, quark ? 3. : 1., f1->GetMass(), f2->GetMass());
      EXPECT_NEAR(w.GetMode(m)->GetGamma() / gamma, 1., 1e-13) << m;
   }
   // The top width is tree-level either way.
   EXPECT_EQ(tree.WidthT(), qcd.WidthT());
}

// The default alpha_s keeps the colour factor of every Z quark pair that the
// library had before it was an input, 3 (1 + 0.1178/pi) to the bit.
TEST(AlphaS, DefaultKeepsTheBits)
{
   const GENSMParameters p;
   EXPECT_EQ(p.AlphaS(), 0.1178);
   GENPDTZBoson z(p);
   const double before = (1. + 0.1178 / kPi) * 3.;
   for (int m = 7; m <= 11; ++m) EXPECT_EQ(Daughter(z, m, 0)->GetColor(), before) << m;
   std::string error;
   GENSMParameters read;
   ASSERT_TRUE(lcgen::ReadParameters(Write("alphas_default.txt", "alphas = 0.1178\n"), read, error)) << error;
   EXPECT_TRUE(read.IsDefault());
}

// e+e- -> u ubar at 500 GeV with fully polarised beams, alphas = 0: the
// library's sigma is the tree-level Born cross section with N_c = 3 and the
// tree-level Z width, and the calculator's FF row agrees with it.
TEST(AlphaS, ZeroGivesTheTreeLevelQuarkPair)
{
   const GENSMParameters tree = TreeLevel();
   mirelta_test::Couplings k;
   k.gamz = GENPDTZBoson(tree).GetWidth();
   const double sqrts = 500., q = 2. / 3., t3 = 0.5;
   const double m = Daughter(GENPDTZBoson(tree), 7, 0)->GetMass();
   for (int lambda : {-1, 1}) {
      auto me = mirelta_test::Quiet<lcme::LCMEFF>([&] {
         auto *ff = new lcme::LCMEFF("ff", "FF", double(lambda), double(-lambda));
         ff->SetParameters(tree);
         ff->SetFermion(7);
         return ff;
      });
      const double exact = mirelta_test::SigmaPolarised(k, sqrts, lambda, q, t3, 3., m);
      EXPECT_NEAR(mirelta_test::Sigma(*me, sqrts, m, -1., 1.) / exact, 1., 1e-9) << lambda;
   }
   // The calculator, unpolarised: (sigma_L + sigma_R)/4.
   const double exact =
      (mirelta_test::SigmaPolarised(k, sqrts, -1, q, t3, 3., m) + mirelta_test::SigmaPolarised(k, sqrts, 1, q, t3, 3., m)) / 4;
   const std::string path = Write("alphas_zero.txt", "alphas = 0\n");
   RunResult r = mirelta_test::RunProgram(MIRELTA_XSEC, "-p FF -c 7 --pol 0,0 -n 20000 --no-time --format csv --parameters " + path);
   ASSERT_EQ(r.status, 0) << r.err;
   const std::string row = r.out.substr(r.out.find("\nFF,") + 1);
   std::vector<std::string> fields;
   for (size_t a = 0, b; a != std::string::npos; a = b == std::string::npos ? b : b + 1)
      fields.push_back(row.substr(a, (b = row.find(',', a)) - a));
   // process, sqrts, channel, cuts, pol_e, pol_p, sigma, error, ...; the last: alphas
   const double sigma = std::stod(fields[6]), error = std::stod(fields[7]);
   EXPECT_LT(std::fabs(sigma - exact), 4 * error) << sigma << " +- " << error << " vs " << exact;
   EXPECT_EQ(std::stod(fields.back()), 0.) << row;
   std::printf("FF -> u ubar at 500 GeV, alphas = 0: %.6g +- %.2g fb, tree-level closed form %.6g fb\n", sigma, error, exact);
}

// A set of version 1, written before alpha_s was an input, reads with the
// default alpha_s and keeps its other inputs; a set of now keeps its alpha_s.
TEST(AlphaS, PersistenceOfTheSet)
{
   std::unique_ptr<TFile> old(TFile::Open(MIRELTA_TEST_DATA "/parameters-v1.root"));
   ASSERT_TRUE(old && !old->IsZombie());
   std::unique_ptr<GENSMParameters> p(old->Get<GENSMParameters>("parameters"));
   std::unique_ptr<GENPDTZBoson> z(old->Get<GENPDTZBoson>("z"));
   ASSERT_TRUE(p && z);
   EXPECT_EQ(p->AlphaS(), 0.1178);
   EXPECT_EQ(p->GetScheme(), GENSMParameters::kGmu);
   EXPECT_EQ(p->MW(), 80.379);
   EXPECT_EQ(p->MH(), 125.2);
   EXPECT_EQ(z->GetParameters().AlphaS(), 0.1178);
   EXPECT_EQ(z->GetWidth(), 2.4952);

   GENSMParameters now = *p;
   ASSERT_TRUE(now.SetAlphaS(0.));
   const std::string path = testing::TempDir() + "parameters-v2.root";
   {
      std::unique_ptr<TFile> f(TFile::Open(path.c_str(), "RECREATE"));
      ASSERT_GT(f->WriteObject(&now, "parameters"), 0);
   }
   std::unique_ptr<TFile> f(TFile::Open(path.c_str()));
   std::unique_ptr<GENSMParameters> back(f->Get<GENSMParameters>("parameters"));
   ASSERT_TRUE(back);
   EXPECT_TRUE(*back == now);
   EXPECT_EQ(back->AlphaS(), 0.);
   EXPECT_EQ(GENPDTZBoson(*back).GetWidth(), GENPDTZBoson(now).GetWidth());
}
