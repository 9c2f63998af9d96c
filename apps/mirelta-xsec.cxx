//*************************************************************************
//* mirelta-xsec: cross sections of the library's e+e- processes
//*
//* Integrates GetMatrixElement2() of a process over its phase space by
//* adaptive Monte Carlo and prints sigma with its statistical error in fb.
//* Without arguments it prints the table of every process at 500 GeV
//* (1 TeV for nu nubar H H) with polarisations (-0.8, +0.3), then that of
//* three four-fermion process strings.
//*
//* Every option is checked before any work starts. The table (or CSV or
//* JSON) goes to standard output alone; progress goes to standard error, as
//* one changing line on a terminal and as a few lines in a log. The
//* library's own announcements and decay tables are shown with --verbose.
//*
//* Exit status: 0 success; 1 the histogram file could not be written; 2 a
//* usage error; 3 a row did not converge: it missed its target precision at
//* the point cap (only when -n did not fix the points), its diagnostics
//* doubt it, or it has no sigma at all (no point had a weight, or the
//* weights overflowed).
//*************************************************************************

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "gen/files/EventWriters.h"
#include "gen/integration/Integrator.h"
#include "gen/files/OutputFiles.h"
#include "gen/setup/GeneralProcess.h"
#include "gen/run/Sigma.h"
#include "gen/setup/ParameterFiles.h"
#include "gen/setup/Processes.h"
#include "ProgramOptions.h"
#include "ProgressLine.h"
#include "gen/support/RootErrors.h"
#include "gen/support/Silence.h"
#include "TCanvas.h"
#include "TFile.h"
#include "TError.h"
#include "TH1D.h"
#include "TImage.h"
#include "TNamed.h"
#include "TROOT.h"
#include "TStyle.h"
#include "TSystem.h"

namespace {

const int kExitWriteFailed = 1;

using Options = lcgen::CrossSectionOptions;

// The process strings of the default table with their cuts, a line each.
std::string TableStrings()
{
   std::string lines;
   for (const lcgen::TableRow &row : lcgen::TableRows())
      if (lcgen::IsProcessString(row.process))
         lines += "  \"" + row.process + "\"" + (row.cuts.empty() ? "" : " with " + lcgen::CutSet(row.cuts).Text()) + "\n";
   return lines;
}

// The processes, every boson's channels, the default table and the exit
// statuses, for --help.
std::string HelpFooter()
{
   return lcgen::CommandLine::ProcessHelp() +
          "\nWithout options: the table of every process at 500 GeV (1 TeV for NNHH),\n"
          "P(e-) = -0.8, P(e+) = +0.3, each process's default channels, 0.5 % precision,\n"
          "then these process strings, with the cuts their photons need:\n" + TableStrings() +
          "\nWhole numbers (-n, -s, -t, -c, --max-points) are decimal: digits only, no leading\n"
          "zero but in 0 itself, no 0x, no exponent. A value outside its range is refused.\n"
          "\nExit status: 0 success, 1 the file of -o could not be written, 2 usage error\n"
          "(nothing was done), 3 a row did not converge: it missed its target precision at\n"
          "the cap of --max-points (not with -n), or its diagnostics doubt it, with -n too\n"
          "(no point with a weight, weights that overflow, groups of points inconsistent by\n"
          "chi2, one point carrying over 1 % of sigma or 10 % of its variance, a grid or\n"
          "channel weights that had not settled).\n";
}

// One row of the table: a process with one object per thread.
struct Job {
   lcgen::Setup setup;
   std::vector<std::unique_ptr<lcgen::Process>> copies;
   std::vector<lcgen::DecayTree::Variable> variables;
   std::vector<std::vector<std::unique_ptr<TH1D>>> histograms; // per thread, per variable
   lcgen::IntegrationResult result;
};

std::string HistogramName(const std::string &process, const std::string &variable)
{
   return process + "_" + lcgen::VariableKey(variable);
}

void BookHistograms(Job &job, int threads)
{
   job.variables = job.copies[0]->Tree().Variables(job.setup.sqrts);
   job.histograms.resize(threads);
   for (int t = 0; t < threads; ++t) {
      for (const lcgen::DecayTree::Variable &v : job.variables) {
         std::string id = HistogramName(job.setup.process, v.name) + (t ? "_t" + std::to_string(t) : "");
         std::string title = job.setup.process + ": " + v.name + ";" + v.axis + ";d#sigma/bin [fb]";
         auto h = std::make_unique<TH1D>(id.c_str(), title.c_str(), v.bins, v.lo, v.hi);
         h->SetDirectory(nullptr);
         job.histograms[t].push_back(std::move(h));
      }
   }
}

std::string Sigma(const lcgen::IntegrationResult &r)
{
   char buf[96];
   std::snprintf(buf, sizeof buf, "#sigma = %.5g #pm %.2g fb", r.value, r.error);
   return buf;
}

// What reproduces the histograms: the program, its command line, the seed
// and the Standard Model inputs.
std::string RunRecord(const Options &opt, const std::string &command)
{
   return "program: mirelta-xsec 0.3\ncommand: " + command + "\nseed: " + std::to_string(opt.seed) +
          "\nStandard Model inputs: " + lcgen::ParameterLine(opt.parameters) + "\n";
}

// The canvas as a PNG, rendered in memory and written here, so that a write
// that fails (a full disk, a file-size limit) is seen and reported.
bool WritePicture(TCanvas &canvas, const std::string &path, std::string &error)
{
   std::unique_ptr<TImage> image(TImage::Create());
   char *png = nullptr;
   int size = 0;
   if (image) {
      image->FromPad(&canvas);
      image->GetImageBuffer(&png, &size, TImage::kPng);
   }
   if (!png || size <= 0) {
      std::free(png);
      error = "drawing the histograms into " + path + " failed";
      return false;
   }
   std::FILE *f = std::fopen(path.c_str(), "wb");
   const bool written = f && std::fwrite(png, 1, std::size_t(size), f) == std::size_t(size);
   const bool closed = f && std::fclose(f) == 0;
   std::free(png);
   if (!(written && closed)) error = "writing " + path + " failed (disk full?)";
   return written && closed;
}

// Writes the histograms to `file`, with a record of the run (a TNamed "run"),
// and draws them in its picture, each under a temporary name until it is
// complete; false, with the reason, on failure.
bool WriteHistograms(std::vector<Job> &jobs, const std::string &file, const std::string &record, std::string &error)
{
   lcgen::TemporaryFile rootFile(file), picture(lcgen::PictureOf(file), ".png");
   lcgen::RootErrorCapture errors; // ROOT's reports of a failed write: the first in the message
   TFile out(rootFile.Path().c_str(), "RECREATE");
   if (out.IsZombie()) {
      error = "cannot open " + rootFile.Path() + " for writing";
      return false;
   }
   TNamed("run", record.c_str()).Write();
   std::vector<std::pair<TH1D *, const Job *>> all;
   for (Job &job : jobs) {
      const double scale = job.result.points > 0 ? 1. / job.result.points : 0.;
      for (size_t v = 0; v < job.histograms[0].size(); ++v) {
         TH1D *h = job.histograms[0][v].get();
         for (size_t t = 1; t < job.histograms.size(); ++t) h->Add(job.histograms[t][v].get());
         h->Scale(scale);
         h->Write();
         all.emplace_back(h, &job);
      }
   }
   out.Close();
   if (out.TestBit(TFile::kWriteError)) {
      const std::string &first = lcgen::RootErrorCapture::FirstError();
      error = "writing " + rootFile.Path() + " failed (disk full?)" + (first.empty() ? "" : ": " + first);
      return false;
   }
   gROOT->SetBatch(kTRUE);
   gStyle->SetOptStat(0);
   gStyle->SetTitleFontSize(0.06);
   int n = static_cast<int>(all.size());
   int cols = std::min(n, 4), rows = (n + cols - 1) / cols;
   TCanvas canvas("xsec", "mirelta-xsec", 420 * cols, 340 * rows);
   canvas.Divide(cols, rows);
   for (int i = 0; i < n; ++i) {
      canvas.cd(i + 1)->SetLeftMargin(0.15);
      gPad->SetBottomMargin(0.14);
      TH1D *h = all[i].first;
      h->SetMinimum(0.);
      h->GetXaxis()->SetTitleSize(0.045);
      h->GetYaxis()->SetTitleSize(0.05);
      h->SetTitle((std::string(h->GetTitle()) + ",  " + Sigma(all[i].second->result)).c_str());
      h->Draw("hist");
   }
   return WritePicture(canvas, picture.Path(), error) && rootFile.Commit(error) && picture.Commit(error);
}

// Builds every row's objects, quietly unless verbose.
std::vector<Job> MakeJobs(const Options &opt)
{
   std::vector<Job> jobs;
   for (const std::string &name : opt.processes) {
      Job job;
      job.setup = opt.SetupFor(name);
      job.copies = lcgen::MakeCopies(job.setup, opt.threads, opt.verbose);
      if (!opt.output.empty()) BookHistograms(job, opt.threads);
      jobs.push_back(std::move(job));
   }
   return jobs;
}

void Integrate(std::vector<Job> &jobs, const Options &opt)
{
   lcgen::Silence out(std::cout, opt.verbose); // line-shape reports of the propagator options
   lcgen::ProgressLine line;
   for (size_t j = 0; j < jobs.size(); ++j) {
      Job &job = jobs[j];
      lcgen::Integrator integrator = lcgen::MakeIntegrator(*job.copies[0], opt.seed + 1000003ULL * j);
      // The histograms of the estimating points, in point order.
      auto fill = [&job](int thread, const lcgen::ChunkPoints &points, const double *w, const std::vector<double> &vars) {
         auto &hists = job.histograms[thread];
         const std::size_t nvar = job.copies[thread]->Tree().NumVariables();
         for (int i = 0; i < points.n; ++i)
            if (w[i] != 0.)
               for (size_t v = 0; v < nvar; ++v) hists[v]->Fill(vars[i * nvar + v], w[i]);
      };
      const std::string tag = "[" + std::to_string(j + 1) + "/" + std::to_string(jobs.size()) + "] " + job.setup.process;
      auto progress = [&](const char *phase, long long n, double v, double e) {
         line.Report(phase, "mirelta-xsec %s: %s, %lld points, sigma = %.6g +- %.3g fb", tag.c_str(), phase, n, v, e);
      };
      job.result = lcgen::IntegrateSigma(job.copies, integrator, opt.Sigma(), progress,
                                         opt.output.empty() ? lcgen::PointObserver() : fill);
      if (!job.result.consistent) {
         line.Finish();
         std::fprintf(stderr, "mirelta-xsec %s: the result is not to be trusted: %s\n", tag.c_str(),
                      job.result.Doubts().c_str());
      }
   }
   line.Finish();
}

// Not converged: short of the target precision (unless the points were
// fixed), or doubtful by the diagnostics.
bool MissedTarget(const lcgen::IntegrationResult &r)
{
   return !r.converged;
}

double RelativeError(const lcgen::IntegrationResult &r)
{
   return r.value != 0. ? r.error / std::fabs(r.value) : 0.;
}

void PrintTable(const std::vector<Job> &jobs, const Options &opt)
{
   std::printf("\nMirelta cross sections, e+e- with P(e-) = %+.2f, P(e+) = %+.2f; beam effects: %s\n", opt.pol[0],
               opt.pol[1], jobs[0].copies[0]->Beams().Describe().c_str());
   std::printf("Standard Model inputs: %s\n", lcgen::ParameterLine(opt.parameters).c_str());
   // The columns of names, channels and cuts as wide as their longest entry
   // (process strings and their cuts), and no narrower than the classes'.
   int nameWidth = 6, channelWidth = 58, cutsWidth = 16;
   for (const Job &job : jobs) {
      const lcgen::Process &p = *job.copies[0];
      nameWidth = std::max(nameWidth, int(p.Name().size()));
      channelWidth = std::max(channelWidth, int(p.Channel().size()));
      cutsWidth = std::max(cutsWidth, int(p.Cuts().size()));
   }
   std::printf("%-*s %8s  %-*s %-*s %14s %12s %9s %10s%s\n", nameWidth, "proc", "sqrt(s)", channelWidth, "channel",
               cutsWidth, "cuts", "sigma [fb]", "error [fb]", "rel.err", "points", opt.timing ? "   time [s]" : "");
   for (const Job &job : jobs) {
      const lcgen::Process &p = *job.copies[0];
      const lcgen::IntegrationResult &r = job.result;
      const bool miss = MissedTarget(r);
      std::printf("%-*s %8g  %-*s %-*s %14s %12s %7.3f%%%s %10lld", nameWidth, p.Name().c_str(), p.Sqrts(),
                  channelWidth, p.Channel().c_str(), cutsWidth, p.Cuts().c_str(),
                  lcgen::RoundedToError(r.value, r.error).c_str(), lcgen::ErrorDigits(r.error).c_str(),
                  100. * RelativeError(r), miss ? "*" : " ", r.points);
      if (opt.timing) std::printf(" %10.1f", r.seconds);
      std::printf("\n");
   }
   for (const Job &job : jobs)
      if (MissedTarget(job.result))
         std::printf("* %s did not converge: %s\n", job.copies[0]->Name().c_str(),
                     lcgen::WhyNotConverged(job.result, opt.Sigma()).c_str());
   for (const Job &job : jobs)
      if (const std::string note = job.copies[0]->DiagramNote(); !note.empty())
         std::printf("%s: %s\n", job.copies[0]->Name().c_str(), note.c_str());
}

void PrintCsv(const std::vector<Job> &jobs, const Options &opt)
{
   const auto record = lcgen::ParameterRecord(opt.parameters);
   std::string keys, values;
   for (const auto &[key, value] : record) {
      keys += "," + key;
      values += "," + value;
   }
   std::printf("process,sqrts_GeV,channel,cuts,pol_e,pol_p,sigma_fb,error_fb,points,converged,beams%s%s\n",
               keys.c_str(), opt.timing ? ",seconds" : "");
   for (const Job &job : jobs) {
      const lcgen::Process &p = *job.copies[0];
      const lcgen::IntegrationResult &r = job.result;
      // A process string's commas are within its quotes.
      const std::string name = p.Name().find(',') == std::string::npos ? p.Name() : "\"" + p.Name() + "\"";
      std::printf("%s,%.17g,\"%s\",\"%s\",%g,%g,%.17g,%.17g,%lld,%d,\"%s\"%s", name.c_str(), p.Sqrts(),
                  p.Channel().c_str(), p.Cuts().c_str(), opt.pol[0], opt.pol[1], r.value, r.error, r.points,
                  !MissedTarget(r), p.Beams().Describe().c_str(), values.c_str());
      if (opt.timing) std::printf(",%.3f", r.seconds);
      std::printf("\n");
   }
}

void PrintJson(const std::vector<Job> &jobs, const Options &opt)
{
   std::string parameters;
   for (const auto &[key, value] : lcgen::ParameterRecord(opt.parameters))
      parameters += (parameters.empty() ? "" : ", ") + ("\"" + key + "\": ") +
                    (key == "scheme" ? "\"" + value + "\"" : value);
   std::printf("[\n");
   for (size_t i = 0; i < jobs.size(); ++i) {
      const lcgen::Process &p = *jobs[i].copies[0];
      const lcgen::IntegrationResult &r = jobs[i].result;
      std::printf("  {\"process\": \"%s\", \"sqrts_GeV\": %.17g, \"channel\": \"%s\", \"cuts\": \"%s\", "
                  "\"beams\": \"%s\", \"pol_e\": %g, \"pol_p\": %g, \"sigma_fb\": %.17g, \"error_fb\": %.17g, "
                  "\"points\": %lld, \"converged\": %s",
                  p.Name().c_str(), p.Sqrts(), p.Channel().c_str(), p.Cuts().c_str(), p.Beams().Describe().c_str(),
                  opt.pol[0], opt.pol[1], r.value, r.error, r.points, MissedTarget(r) ? "false" : "true");
      std::printf(", \"parameters\": {%s}", parameters.c_str());
      if (opt.timing) std::printf(", \"seconds\": %.3f", r.seconds);
      std::printf("}%s\n", i + 1 < jobs.size() ? "," : "");
   }
   std::printf("]\n");
}

} // namespace

int main(int argc, char **argv)
{
   lcgen::TreatFileSizeLimitAsFullDisk();
   lcgen::CommandLine cl("mirelta-xsec", "polarised cross sections of e+e- processes", true);
   const Options opt = lcgen::ReadCrossSectionOptions(cl, argc, argv, HelpFooter());
   if (opt.threads > 1) ROOT::EnableThreadSafety();
   TH1::AddDirectory(kFALSE);

   std::vector<Job> jobs = MakeJobs(opt);
   for (const Job &job : jobs) cl.CheckThreshold(*job.copies[0]);
   for (const Job &job : jobs) cl.CheckCuts(*job.copies[0], opt);
   for (const Job &job : jobs) cl.CheckSpectrumEnergy(*job.copies[0], opt);
   Integrate(jobs, opt);

   if (opt.format == "csv")
      PrintCsv(jobs, opt);
   else if (opt.format == "json")
      PrintJson(jobs, opt);
   else
      PrintTable(jobs, opt);
   if (!lcgen::StandardOutputWritten()) {
      std::fprintf(stderr, "mirelta-xsec: writing the results to standard output failed (disk full?)\n");
      return kExitWriteFailed;
   }
   std::string error;
   if (!opt.output.empty() && !WriteHistograms(jobs, opt.output, RunRecord(opt, lcgen::CommandOf(argc, argv)), error)) {
      std::fprintf(stderr, "mirelta-xsec: %s\n", error.c_str());
      return kExitWriteFailed;
   }
   for (const Job &job : jobs)
      if (MissedTarget(job.result)) return lcgen::kExitMissedTarget;
   return 0;
}
