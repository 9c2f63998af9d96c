//*************************************************************************
//* mirelta-xsec: cross sections of the library's e+e- processes
//*
//* Integrates GetMatrixElement2() of a process over its phase space by
//* adaptive Monte Carlo and prints sigma with its statistical error in fb.
//* Without arguments it prints the table of all ten processes at 500 GeV
//* (1 TeV for nu nubar H H) with polarisations (-0.8, +0.3).
//*
//* The classes' own messages (announcements, decay tables) go to their
//* streams first; the table follows on standard output, progress goes to
//* standard error.
//*************************************************************************

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Integrator.h"
#include "Processes.h"
#include "TCanvas.h"
#include "TFile.h"
#include "TH1D.h"
#include "TROOT.h"
#include "TStyle.h"

namespace {

// Settings from the command line, shared by all selected processes; the initialisers are what
// applies when an option is absent. An empty process list is replaced by all known names at the
// end of Parse.
struct Options {
   std::vector<std::string> processes;
   double sqrts = -1.;           // < 0: 500 GeV, 1 TeV for NNHH
   double polE = -0.8, polP = 0.3;
   std::vector<int> channels;
   double maxCos = -1.;
   long long points = 0;         // 0: until the target precision
   double precision = 0.005;
   unsigned long seed = 12345;
   int threads = 1;
   std::string output;           // ROOT file with histograms (and a PNG beside it)
   bool timing = true;
};

void Usage(std::ostream &os)
{
   os << "usage: mirelta-xsec [options]\n"
         "  -p, --process NAME    ZH ZZ WW NNH EEH EEZ ZHH ZZH ZZZ NNHH, or all (default: all)\n"
         "  -e, --sqrts GEV       centre-of-mass energy (default 500, 1000 for NNHH)\n"
         "      --pol PE,PP       beam polarisations (default -0.8,0.3)\n"
         "  -c, --channels M,...  decay-mode numbers of the bosons, in the class's order\n"
         "      --cos-cut X       |cos(theta)| of scattered e+- below X (processes with a t-channel photon)\n"
         "  -n, --points N        estimating points (default: until the target precision)\n"
         "      --precision R     target relative error (default 0.005)\n"
         "  -s, --seed N          random seed (default 12345)\n"
         "  -t, --threads N       threads, one matrix-element object each (default 1)\n"
         "  -o, --output FILE     ROOT file with histograms of the phase-space variables, and FILE.png\n"
         "      --no-time         leave the time column out (for comparing runs)\n"
         "  -h, --help\n";
}

// Splits at commas and keeps empty items between them, so "a,,b" gives three items. A trailing
// comma adds none, and an empty string gives an empty vector.
std::vector<std::string> Split(const std::string &s)
{
   std::vector<std::string> out;
   std::stringstream ss(s);
   std::string item;
   while (std::getline(ss, item, ',')) out.push_back(item);
   return out;
}

// Later options overwrite earlier values. Errors leave as exceptions, including those std::stod
// and its relatives throw for text that is not a number; main turns them into a message, the usage
// text and exit code 2.
bool Parse(int argc, char **argv, Options &o)
{
   for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      // Consumes the next argument by advancing i, so the loop does not take it for an option. A
      // value may therefore start with a dash, as in --pol -0.8,0.3.
      auto value = [&]() -> std::string {
         if (i + 1 >= argc) throw std::runtime_error("missing value after " + a);
         return argv[++i];
      };
      if (a == "-h" || a == "--help") {
         Usage(std::cout);
         std::exit(0);
      } else if (a == "-p" || a == "--process") {
         std::string v = value();
         if (v != "all") o.processes = Split(v);
      } else if (a == "-e" || a == "--sqrts") {
         o.sqrts = std::stod(value());
      } else if (a == "--pol") {
         auto v = Split(value());
         if (v.size() != 2) throw std::runtime_error("--pol takes PE,PP");
         o.polE = std::stod(v[0]);
         o.polP = std::stod(v[1]);
      } else if (a == "-c" || a == "--channels") {
         o.channels.clear();
         for (const std::string &m : Split(value())) o.channels.push_back(std::stoi(m));
      } else if (a == "--cos-cut") {
         o.maxCos = std::stod(value());
      } else if (a == "-n" || a == "--points") {
         o.points = std::stoll(value());
      } else if (a == "--precision") {
         o.precision = std::stod(value());
      } else if (a == "-s" || a == "--seed") {
         o.seed = std::stoul(value());
      } else if (a == "-t" || a == "--threads") {
         // Zero or a negative number becomes 1, because later code relies on copies[0] existing.
         o.threads = std::max(1, std::stoi(value()));
      } else if (a == "-o" || a == "--output") {
         o.output = value();
      } else if (a == "--no-time") {
         o.timing = false;
      } else {
         throw std::runtime_error("unknown option " + a);
      }
   }
   if (o.processes.empty()) o.processes = xsec::ProcessNames();
   // Names are checked before any process object is built, so a misspelt one fails at once and not
   // after a long integration.
   for (const std::string &p : o.processes) {
      bool known = false;
      for (const std::string &n : xsec::ProcessNames()) known = known || n == p;
      if (!known) throw std::runtime_error("unknown process " + p);
   }
   return true;
}

// One row of the table: a process with one object per thread.
struct Job {
   xsec::Setup setup;
   // The index is the thread number. All copies come from the same setup; copies[0] also supplies
   // the tree, the dimension and the texts for the table.
   std::vector<std::unique_ptr<xsec::Process>> copies;
   // Stays empty when no output file is asked for.
   std::vector<std::vector<std::unique_ptr<TH1D>>> histograms; // per thread, per variable
   xsec::IntegrationResult result;
};

std::string Format(const char *fmt, double v)
{
   char buf[64];
   std::snprintf(buf, sizeof buf, fmt, v);
   return buf;
}

// Needs job.copies[0] to exist. Each thread gets its own full set, so filling needs no lock;
// WriteHistograms adds the sets together. The order of names must match the order in which Weight
// writes its variables.
void BookHistograms(Job &job, int threads)
{
   const xsec::DecayTree &tree = job.copies[0]->Tree();
   std::vector<std::string> names = tree.VariableNames();
   const double sqrts = job.setup.sqrts;
   job.histograms.resize(threads);
   for (int t = 0; t < threads; ++t) {
      for (size_t v = 0; v < names.size(); ++v) {
         const std::string &n = names[v];
         double lo = 0., hi = sqrts;
         // rfind with position 0 is a test for a prefix. Names that start with neither cos nor phi
         // keep the range from 0 to sqrts.
         if (n.rfind("cos", 0) == 0) lo = -1., hi = 1.;
         if (n.rfind("phi", 0) == 0) lo = 0., hi = 2 * M_PI;
         // Thread 0 gets the plain name, such as ZH_3, and later threads a suffix, such as
         // ZH_3_t1. Only thread 0's histograms are written, so the suffixes do not reach the file.
         std::string id = job.setup.process + "_" + std::to_string(v) + (t ? "_t" + std::to_string(t) : "");
         std::string title = job.setup.process + ": " + n + ";" + n + (n[0] == 'm' ? " [GeV]" : "") + ";dsigma [fb/bin]";
         auto h = std::make_unique<TH1D>(id.c_str(), title.c_str(), 50, lo, hi);
         // The unique_ptr is the sole owner; a ROOT directory holding the histogram would delete
         // it as well.
         h->SetDirectory(nullptr);
         job.histograms[t].push_back(std::move(h));
      }
   }
}

// Run once, after all integrations: it sums and scales thread 0's histograms in place, so a second
// call would add and scale again.
void WriteHistograms(std::vector<Job> &jobs, const std::string &file)
{
   TFile out(file.c_str(), "RECREATE");
   std::vector<TH1D *> all;
   for (Job &job : jobs) {
      // Bins hold sums of weight times jacobian; dividing by the number of points turns them into
      // cross sections. A bin sum of 5000 over 100000 points becomes 0.05 fb. Without points the
      // scale is 0, which avoids a division by zero.
      const double scale = job.result.points > 0 ? 1. / job.result.points : 0.;
      for (size_t v = 0; v < job.histograms[0].size(); ++v) {
         TH1D *h = job.histograms[0][v].get();
         for (size_t t = 1; t < job.histograms.size(); ++t) h->Add(job.histograms[t][v].get());
         h->Scale(scale);
         h->Write();
         all.push_back(h);
      }
   }
   // The histograms belong to no directory, so they survive the closing of the file and can still
   // be drawn.
   out.Close();
   gROOT->SetBatch(kTRUE);
   gStyle->SetOptStat(0);
   int n = static_cast<int>(all.size());
   // At most four columns, with rows rounded up: 10 histograms give 4 columns and (10 + 3) / 4 = 3
   // rows, a canvas of 1200 by 750.
   int cols = std::min(n, 4), rows = (n + cols - 1) / cols;
   TCanvas canvas("xsec", "mirelta-xsec", 300 * cols, 250 * rows);
   canvas.Divide(cols, rows);
   for (int i = 0; i < n; ++i) {
      // Pads count from 1; cd(0) would select the whole canvas.
      canvas.cd(i + 1);
      all[i]->Draw("hist");
   }
   std::string png = file;
   // Swaps the extension: out.root gives out.png, while a name without .root just gets .png
   // appended.
   if (png.size() > 5 && png.substr(png.size() - 5) == ".root") png = png.substr(0, png.size() - 5);
   canvas.SaveAs((png + ".png").c_str());
}

} // namespace

int main(int argc, char **argv)
{
   Options opt;
   try {
      Parse(argc, argv, opt);
   } catch (const std::exception &e) {
      std::cerr << "mirelta-xsec: " << e.what() << "\n";
      Usage(std::cerr);
      return 2;
   }
   // Has to precede the first use of ROOT from several threads.
   if (opt.threads > 1) ROOT::EnableThreadSafety();
   TH1::AddDirectory(kFALSE);

   // Every object first: their announcements and tables come before the table.
   std::vector<Job> jobs;
   for (const std::string &name : opt.processes) {
      Job job;
      job.setup.process = name;
      job.setup.sqrts = opt.sqrts > 0 ? opt.sqrts : (name == "NNHH" ? 1000. : 500.);
      job.setup.polE = opt.polE;
      job.setup.polP = opt.polP;
      job.setup.channels = opt.channels;
      job.setup.maxCosLepton = opt.maxCos;
      for (int t = 0; t < opt.threads; ++t) job.copies.push_back(xsec::MakeProcess(job.setup));
      if (!opt.output.empty()) BookHistograms(job, opt.threads);
      jobs.push_back(std::move(job));
   }
   std::cout << std::flush;

   const bool tty = isatty(fileno(stderr));
   for (size_t j = 0; j < jobs.size(); ++j) {
      Job &job = jobs[j];
      // Integrands point into job, which is safe to do here because jobs has stopped growing and
      // its elements no longer move.
      std::vector<xsec::Integrator::Integrand> integrands;
      for (int t = 0; t < opt.threads; ++t) {
         xsec::Process *p = job.copies[t].get();
         auto *hists = opt.output.empty() ? nullptr : &job.histograms[t];
         // Copies of the lambda share these buffers and the process object, so integrand t must
         // not run on two threads at once.
         auto vars = std::make_shared<std::vector<double>>(p->Tree().NumVariables());
         // Weight receives only a pointer and not the length, so this size must cover everything
         // it writes.
         auto momenta = std::make_shared<std::vector<TLorentzVector>>(6);
         integrands.push_back([p, hists, vars, momenta](const double *x, double jacobian) {
            double w = p->Weight(x, momenta->data(), vars->data());
            // The histograms take the weight times the jacobian, but the integrand returns the
            // bare weight. A zero weight would add nothing to a bin and is skipped.
            if (hists && jacobian > 0. && w != 0.)
               for (size_t v = 0; v < vars->size(); ++v) (*hists)[v]->Fill((*vars)[v], w * jacobian);
            return w;
         });
      }
      xsec::IntegrationOptions io;
      io.threads = opt.threads;
      io.targetRelativeError = opt.precision;
      io.fixedPoints = opt.points;
      // Gives each job its own random sequence: with the default seed, job 0 starts from 12345 and
      // job 1 from 1012348. A process therefore gets a different seed when its place in the list
      // changes.
      xsec::Integrator integrator(job.copies[0]->Dimension(), opt.seed + 1000003ULL * j);
      const std::string tag = "[" + std::to_string(j + 1) + "/" + std::to_string(jobs.size()) + "] " + job.setup.process;
      // On a terminal one line that keeps changing; in a log a line per phase
      // and at most one every two seconds.
      std::string lastPhase;
      auto lastTime = std::chrono::steady_clock::now();
      auto progress = [&](const char *phase, long long n, double v, double e) {
         auto now = std::chrono::steady_clock::now();
         // The comparison is by content, since lastPhase is a string. A change of phase is printed
         // at once, however recent the last line.
         if (!tty && phase == lastPhase && now - lastTime < std::chrono::seconds(2)) return;
         lastPhase = phase;
         lastTime = now;
         // The carriage return rewrites the same terminal line, and the trailing blanks cover what
         // a longer previous text left behind.
         std::cerr << (tty ? "\r" : "") << "mirelta-xsec " << tag << ": " << phase << ", " << n << " points, sigma = " << v
                   << " +- " << e << " fb" << (tty ? "        " : "\n") << std::flush;
      };
      job.result = integrator.Integrate(integrands, io, progress);
   }
   if (tty) std::cerr << "\n";

   std::cout << "\nMirelta cross sections, e+e- with P(e-) = " << Format("%+.2f", opt.polE)
             << ", P(e+) = " << Format("%+.2f", opt.polP) << "\n";
   // Mixing printf with std::cout keeps its order because the C++ streams are synchronised with
   // stdio by default.
   std::printf("%-6s %8s  %-46s %-16s %14s %12s %8s %10s%s\n", "proc", "sqrt(s)", "channel", "cuts", "sigma [fb]",
               "error [fb]", "rel.err", "points", opt.timing ? "   time [s]" : "");
   for (const Job &job : jobs) {
      const xsec::Process &p = *job.copies[0];
      const xsec::IntegrationResult &r = job.result;
      // The relative error is in percent: a value of 200 with error 1 prints 0.500%. A zero cross
      // section prints 0 instead of dividing by it.
      std::printf("%-6s %8.0f  %-46s %-16s %14.6g %12.4g %7.3f%% %10lld", p.Name().c_str(), p.Sqrts(), p.Channel().c_str(),
                  p.Cuts().c_str(), r.value, r.error, r.value != 0. ? 100. * r.error / std::fabs(r.value) : 0., r.points);
      if (opt.timing) std::printf(" %10.1f", r.seconds);
      std::printf("\n");
   }
   // The table is out before ROOT starts writing files.
   std::fflush(stdout);
   if (!opt.output.empty()) WriteHistograms(jobs, opt.output);
   return 0;
}
