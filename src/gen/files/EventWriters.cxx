#include "gen/files/EventWriters.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "gen/support/Formatting.h"
#include "HepMC3/Attribute.h"
#include "HepMC3/GenCrossSection.h"
#include "gen/support/RootErrors.h"
#include "HepMC3/GenEvent.h"
#include "HepMC3/GenParticle.h"
#include "HepMC3/GenRunInfo.h"
#include "HepMC3/GenVertex.h"
#include "HepMC3/LHEF.h"
#include "HepMC3/WriterAscii.h"
#include "TError.h"
#include "TFile.h"
#include "genlib/GENNumCon.h"
#include "TTree.h"

namespace lcgen {

//_________________________________________________________________________
EventWriter::EventWriter(const std::string &path) : fTemporary(path) {}

EventWriter::~EventWriter() = default;

bool EventWriter::Finish(std::string &error)
{
   if (!Close(error)) {
      if (error.empty()) error = "writing " + TemporaryPath() + " failed";
      return false;
   }
   if (!fTemporary.Commit(error)) return false;
   for (auto &c : fCompanions)
      if (!c->Commit(error)) return false;
   return true;
}

bool EventWriter::WriteCompanion(const std::string &path, const std::string &text, std::string &error)
{
   fCompanions.push_back(std::make_unique<TemporaryFile>(path));
   std::ofstream out(fCompanions.back()->Path());
   out << text;
   out.close();
   if (!out) error = "cannot write " + fCompanions.back()->Path();
   return bool(out);
}

namespace {
// The shortest text that reads back to v.
std::string Shortest(double v)
{
   char text[32];
   return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

} // namespace

std::string PythiaSettings(const std::string &lhef, const RunInfo &run)
{
   std::ostringstream os;
   os << "! Pythia 8 settings that shower " << Printable(lhef) << " as " << run.generator << " generated it.\n"
      << "! Use: pythia.readFile(\"" << Printable(lhef) << ".cmnd\"); pythia.init()\n"
      << "! Run: " << run.command << "\n"
      << "Beams:frameType = 4         ! the beams and the events come from a Les Houches file\n"
      << "Beams:LHEF = " << lhef << "\n"
      << "! The e+- enter the hard process as the file has them: Pythia gives them no\n"
      << "! parton density and so no initial-state shower of its own. The ISR photons\n"
      << "! (--isr) and the energy lost to beamstrahlung are outgoing photons of the file.\n"
      << "PDF:lepton = off\n";
   if (run.crossingAngleMrad > 0.)
      os << "! The beams cross at the half-angle alpha = " << Shortest(run.crossingAngleMrad)
         << " mrad: the events are head-on, and\n"
         << "! the detector sees them boosted by velocity sin(alpha) along +x after hadronisation.\n";
   if (run.weighted)
      os << "! Weighted events (IDWTUP = 4 in the file): Pythia keeps every event with its weight,\n"
         << "! info.weight(), and sigmaGen() is their mean.\n";
   if (run.energySpread > 0. || run.beamExcess > 0.) {
      // With the spread cut at 5 widths, E and pz of an event differ from
      // the nominal beams' by at most 5 R of sqrt(s) together; a beam-beam
      // file's collisions by their excess over the nominal energy.
      char tolerance[32];
      std::snprintf(tolerance, sizeof tolerance, "%.3g", std::max(10. * run.energySpread, 2. * run.beamExcess));
      os << "! Each event's e+- carry the energies of the beam-energy spread: Pythia keeps\n"
         << "! them, and its momentum check against the nominal beams allows the spread.\n"
         << "LesHouches:matchInOut = off\n"
         << "Check:epTolErr = " << tolerance << "\n"
         << "Check:epTolWarn = " << tolerance << "\n";
   }
   return os.str();
}

std::string VariableKey(const std::string &variable)
{
   std::string n;
   for (char c : variable) {
      const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      if (keep) n += c;
      else if (c == '-' || c == '+') n += c == '-' ? "minus" : "plus";
      else if (!n.empty() && n.back() != '_') n += '_';
   }
   while (!n.empty() && n.back() == '_') n.pop_back();
   return n;
}

std::string EventFileFormat(const std::string &path)
{
   auto endsWith = [&](const std::string &e) {
      return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
   };
   // Other programs' formats that hide behind one of ours, as EDM4hep and
   // podio files end in .root: a tree of ours under such a name would be
   // taken for the file asked for.
   for (const char *other : {".edm4hep.root", ".podio.root", ".hepmc.root", ".hepmc3.root", ".lcio.root"})
      if (endsWith(other)) return "";
   for (const char *e : {".lhe.gz", ".lhe", ".root", ".hepmc.gz", ".hepmc"})
      if (endsWith(e)) return e + 1;
   return "";
}

namespace {

std::string XmlText(const std::string &s)
{
   std::string out;
   for (char c : s) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
   return out;
}

// The names of the weights besides the nominal one: beam combinations,
// then coupling coefficients.
std::vector<std::string> NamedWeights(const RunInfo &run)
{
   std::vector<std::string> names = run.weightNames;
   names.insert(names.end(), run.couplingWeightNames.begin(), run.couplingWeightNames.end());
   return names;
}

// The run in a few lines of printable text; with crossing beams, the angle
// and the frame of the events (head-on, or the detector's).
std::string Describe(const RunInfo &run, bool headOn)
{
   std::ostringstream os;
   char pol[64];
   std::snprintf(pol, sizeof pol, "P(e-) = %+.3f, P(e+) = %+.3f", run.polE, run.polP);
   os << "generator: " << run.generator << "\n"
      << "process: " << run.process << " (" << run.channel << ") at sqrt(s) = " << run.sqrts << " GeV, " << pol << "\n"
      << (run.diagramNote.empty() ? "" : "diagrams: " + run.diagramNote + "\n")
      << "beam effects: " << (run.beams.empty() ? "none" : run.beams) << "\n"
      << "cuts: " << run.cuts << "\n"
      << "sigma: " << run.sigma << " +- " << run.error << " pb, " << run.events;
   if (run.weighted)
      os << " weighted events, the " << run.points << " points of sigma's estimate but those of zero weight: "
         << "their weights sum to sigma (in a Les Houches file, IDWTUP = 4, their mean is sigma)\n";
   else
      os << " unweighted events\n";
   const std::vector<std::string> names = NamedWeights(run);
   for (std::size_t w = 0; w < run.weightSigmas.size() && w < names.size(); ++w)
      os << "sigma of weight " << names[w] << ": " << run.weightSigmas[w] << " +- " << run.weightErrors[w] << " pb\n";
   os << "command: " << run.command << "\n"
      << "Standard Model inputs:";
   for (const auto &[key, value] : run.parameters) os << " " << key << "=" << value;
   os << "\n";
   if (run.crossingAngleMrad > 0.)
      os << "crossing_angle_mrad = " << Shortest(run.crossingAngleMrad) << "\n"
         << (headOn ? "frame: head-on; boosted by velocity sin(alpha) along +x, the events are the detector's\n"
                    : "frame: detector, the beams crossing at the half-angle alpha in the x-z plane\n");
   return Printable(os.str());
}

// The event's coefficient w of the run's coupling weights (0 where the
// event has none).
double CouplingWeight(const EventRecord &e, std::size_t w)
{
   return w < e.couplingWeights.size() ? e.couplingWeights[w] : 0.;
}

// A stream buffer that writes through zlib's gzip files. The compression,
// most of the cost of writing, runs in a thread of its own: the stream fills
// one buffer while the thread compresses the other. Level 3 keeps pace with
// the generation of events, in files some 7 % larger than level 6 makes.
class GzipBuffer : public std::streambuf {
public:
   explicit GzipBuffer(const std::string &path) : fFile(gzopen(path.c_str(), "wb3"))
   {
      for (std::vector<char> &b : fBuffers) b.resize(1 << 20);
      setp(fBuffers[0].data(), fBuffers[0].data() + fBuffers[0].size());
      if (fFile) fCompressor = std::thread([this] { Compress(); });
   }
   ~GzipBuffer() override { Close(); }
   bool IsOpen() const { return fFile != nullptr; }
   bool Close()
   {
      if (!fFile) return fGood;
      Hand();
      {
         std::unique_lock<std::mutex> lock(fMutex);
         fStop = true;
      }
      fReady.notify_all();
      fCompressor.join();
      fGood = gzclose(fFile) == Z_OK && fGood;
      fFile = nullptr;
      return fGood;
   }

protected:
   int overflow(int c) override
   {
      if (!Hand()) return traits_type::eof();
      if (c != traits_type::eof()) {
         *pptr() = traits_type::to_char_type(c);
         pbump(1);
      }
      return traits_type::not_eof(c);
   }
   int sync() override { return Hand() ? 0 : -1; }

private:
   // Hands the filled buffer to the compressor, once it is done with the
   // other, and goes on in that one.
   bool Hand()
   {
      std::unique_lock<std::mutex> lock(fMutex);
      fReady.wait(lock, [this] { return fPending == 0; });
      fPending = std::size_t(pptr() - pbase());
      fCurrent = 1 - fCurrent;
      setp(fBuffers[fCurrent].data(), fBuffers[fCurrent].data() + fBuffers[fCurrent].size());
      lock.unlock();
      fReady.notify_all();
      return fGood;
   }
   void Compress()
   {
      std::unique_lock<std::mutex> lock(fMutex);
      for (;;) {
         fReady.wait(lock, [this] { return fPending > 0 || fStop; });
         if (fPending == 0) return;
         const std::vector<char> &full = fBuffers[1 - fCurrent];
         const unsigned n = unsigned(fPending);
         lock.unlock();
         const bool written = gzwrite(fFile, full.data(), n) == int(n);
         lock.lock();
         fGood = fGood && written;
         fPending = 0;
         fReady.notify_all();
      }
   }

   gzFile fFile;
   std::vector<char> fBuffers[2];
   int fCurrent = 0;           // the buffer being filled
   std::size_t fPending = 0;   // bytes of the other buffer still to compress
   bool fStop = false;
   std::atomic<bool> fGood{true};
   std::mutex fMutex;
   std::condition_variable fReady;
   std::thread fCompressor;
};

// A text file written plainly or, for names ending in .gz, through gzip.
class TextOutput {
public:
   TextOutput(const std::string &path, bool gzip)
   {
      if (gzip) {
         fGzip = std::make_unique<GzipBuffer>(path);
         if (fGzip->IsOpen()) fStream = std::make_unique<std::ostream>(fGzip.get());
      } else {
         auto file = std::make_unique<std::ofstream>(path);
         if (file->is_open()) fStream = std::move(file);
      }
   }
   bool IsOpen() const { return fStream != nullptr; }
   std::ostream &Stream() { return *fStream; }
   // Writes what is pending and closes the file; false if any write failed.
   bool Close()
   {
      fStream->flush();
      bool good = fStream->good();
      if (fGzip) good = fGzip->Close() && good;
      // (HepMC3's writer closes a file stream itself.)
      if (auto *file = dynamic_cast<std::ofstream *>(fStream.get())) {
         if (file->is_open()) file->close();
         good = good && !file->fail();
      }
      return good;
   }

private:
   std::unique_ptr<GzipBuffer> fGzip;
   std::unique_ptr<std::ostream> fStream;
};

//_________________________________________________________________________
// Les Houches Event File, version 3.
class LhefWriter : public EventWriter {
public:
   LhefWriter(const std::string &path, bool gzip, const RunInfo &run, std::string &error)
      : EventWriter(path), fOutput(TemporaryPath(), gzip), fAlpha(run.alpha), fAlphaS(run.alphaS),
        fWeightScale(run.weighted ? double(run.events) : 1.)
   {
      if (!fOutput.IsOpen()) {
         error = "cannot open " + TemporaryPath() + " for writing";
         return;
      }
      fStream = &fOutput.Stream();
      fWriter = std::make_unique<LHEF::Writer>(*fStream);
      WriteInit(run);
      if (!WriteCompanion(path + ".cmnd", PythiaSettings(path, run), error)) fWriter.reset();
   }
   bool IsOpen() const { return fWriter != nullptr; }

   // The event block as LHEF::HEPEUP::print() lays it out, its numbers in
   // the shortest form that reads back to the same double: formatting is
   // most of the cost of a sample.
   bool Write(const EventRecord &e) override
   {
      std::string &b = fBuffer;
      b.assign("<event");
      if (!e.channels.empty()) b.append(" channels=\"").append(Join(e.channels)).append("\""); // "5,11"
      b.append(">\n");
      Field(b, int(e.particles.size()), 4);
      Field(b, 1, 6);
      for (double v : {e.weight * fWeightScale, e.scale, fAlpha, fAlphaS}) Field(b, v, 14);
      b.push_back('\n');
      for (const RecordParticle &p : e.particles) {
         Field(b, p.pdg, 8);
         Field(b, p.status, 2);
         for (int v : {p.mother1, p.mother2, p.colour, p.anticolour}) Field(b, v, 4);
         for (double v : {p.p[1], p.p[2], p.p[3], p.p[0], p.mass}) Field(b, v, 14);
         Field(b, 0, 1);
         Field(b, p.spin, 1);
         b.push_back('\n');
      }
      b.append("<weights>");
      for (int c : fCombinations) Field(b, e.beamWeights[c] * fWeightScale, 0);
      for (std::size_t w = 0; w < fCouplingNames.size(); ++w) Field(b, CouplingWeight(e, w) * fWeightScale, 0);
      b.append("</weights>\n");
      if (!fCombinations.empty() || !fCouplingNames.empty()) {
         b.append("<rwgt>\n");
         auto weight = [&b, this](const std::string &id, double value) {
            b.append("<wgt id=\"").append(id).append("\">");
            Field(b, value * fWeightScale, 0);
            b.append("</wgt>\n");
         };
         for (std::size_t w = 0; w < fCombinations.size(); ++w) weight(fWeightNames[w], e.beamWeights[fCombinations[w]]);
         for (std::size_t w = 0; w < fCouplingNames.size(); ++w) weight(fCouplingNames[w], CouplingWeight(e, w));
         b.append("</rwgt>\n");
      }
      b.append("</event>\n");
      fStream->write(b.data(), std::streamsize(b.size()));
      return fStream->good();
   }

protected:
   bool Close(std::string &error) override
   {
      fWriter.reset(); // writes the closing tag
      const bool good = fOutput.Close();
      if (!good) error = "writing " + TemporaryPath() + " failed (disk full?)";
      return good;
   }

private:
   void WriteInit(const RunInfo &run)
   {
      LHEF::HEPRUP &h = fWriter->heprup;
      h.IDBMUP = {11, -11};
      // The nominal beams; with an energy spread each event's incoming e+-
      // carry their own energies.
      h.EBMUP = {run.beamEnergy, run.beamEnergy};
      h.PDFGUP = {0, 0};
      h.PDFSUP = {0, 0};
      // Unweighted events of equal positive weight; or weighted events,
      // non-negative, whose mean weight is sigma [pb].
      h.IDWTUP = run.weighted ? 4 : 3;
      h.resize(1);
      h.XSECUP[0] = run.sigma;
      h.XERRUP[0] = run.error;
      h.XMAXUP[0] = run.weighted ? run.maxWeight * fWeightScale : run.events > 0 ? run.sigma / run.events : 0.;
      h.LPRUP[0] = 1;
      LHEF::XMLTag tag;
      tag.attr["name"] = run.generator;
      tag.attr["version"] = "0.3";
      h.generators.push_back(LHEF::Generator(tag));
      // The weights are declared in the header, where MadGraph puts them and
      // pylhe and Pythia look for them.
      std::ostream &header = fWriter->headerBlock();
      header << "<mirelta>\n" << XmlText(Describe(run, true)) << "</mirelta>\n<initrwgt>\n";
      for (const std::string &name : run.weightNames) {
         LHEF::WeightInfo w;
         w.isrwgt = true;
         w.name = name;
         w.print(header);
         for (int c = 0; c < kNumBeamCombinations; ++c)
            if (name == BeamCombinationName(c)) fCombinations.push_back(c);
      }
      for (const std::string &name : run.couplingWeightNames) {
         LHEF::WeightInfo w;
         w.isrwgt = true;
         w.name = name;
         w.print(header);
      }
      fCouplingNames = run.couplingWeightNames;
      header << "</initrwgt>\n";
      fWriter->init();
      fWeightNames.assign(run.weightNames.begin(), run.weightNames.begin() + fCombinations.size());
   }

   // A space and the value, right-aligned in `width` characters.
   template <typename T>
   static void Field(std::string &out, T value, int width)
   {
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, value).ptr;
      out.push_back(' ');
      out.append(std::size_t(std::max(0, width - int(end - text))), ' ');
      out.append(text, end);
   }

   TextOutput fOutput;
   std::ostream *fStream = nullptr; // fOutput's
   std::unique_ptr<LHEF::Writer> fWriter;
   std::vector<int> fCombinations;       // the beam combination of every named weight
   std::vector<std::string> fWeightNames; // ... and its name
   std::vector<std::string> fCouplingNames; // the coupling coefficients' names
   std::string fBuffer;                  // the event being formatted
   double fAlpha;                        // alpha_QED of every event
   double fAlphaS;                       // alpha_s of every event
   double fWeightScale;                  // XWGTUP per pb of an event's weight: 1, or the events of a weighted file
};

//_________________________________________________________________________
// A ROOT tree of plain numeric branches, one row per event, and a one-row
// tree with the run's cross section.
class RootWriter : public EventWriter {
public:
   static constexpr int kMaxParticles = 16;

   RootWriter(const std::string &path, const RunInfo &run, std::string &error)
      : EventWriter(path), fBoost(run.crossingAngleMrad / 1000.)
   {
      fFile.reset(TFile::Open(TemporaryPath().c_str(), "RECREATE"));
      if (!fFile || fFile->IsZombie()) {
         error = "cannot open " + TemporaryPath() + " for writing";
         fFile.reset();
         return;
      }
      WriteRun(run);
      fTree = new TTree("events", ("mirelta-gen " + run.process + " events").c_str());
      // Clusters of 4 MB on disk: events compress several times, and a
      // cluster is held uncompressed until it is written, so that larger
      // ones would make the memory grow with the sample to hundreds of MB.
      fTree->SetAutoFlush(-4000000);
      fTree->Branch("nParticles", &fN, "nParticles/I");
      IntArray("pdg", fPdg);
      IntArray("status", fStatus);
      IntArray("mother1", fMother1);
      IntArray("mother2", fMother2);
      IntArray("colour", fColour);
      IntArray("anticolour", fAnticolour);
      IntArray("helicity", fHelicity);
      DoubleArray("E", fE);
      DoubleArray("px", fPx);
      DoubleArray("py", fPy);
      DoubleArray("pz", fPz);
      DoubleArray("mass", fMass);
      fTree->Branch("weight", &fWeight, "weight/D");
      fBeamWeights.resize(run.weightNames.size());
      for (size_t w = 0; w < run.weightNames.size(); ++w) {
         const std::string name = "weight_" + run.weightNames[w];
         fTree->Branch(name.c_str(), &fBeamWeights[w], (name + "/D").c_str());
         for (int c = 0; c < kNumBeamCombinations; ++c)
            if (run.weightNames[w] == BeamCombinationName(c)) fCombinations.push_back(c);
      }
      fCouplingWeights.resize(run.couplingWeightNames.size());
      for (size_t w = 0; w < run.couplingWeightNames.size(); ++w) {
         const std::string name = "weight_" + run.couplingWeightNames[w];
         fTree->Branch(name.c_str(), &fCouplingWeights[w], (name + "/D").c_str());
      }
      fChannels.assign(run.pickedChannels, 0);
      if (run.pickedChannels > 0)
         fTree->Branch("channels", fChannels.data(), ("channels[" + std::to_string(run.pickedChannels) + "]/I").c_str());
      fVariables.resize(run.variables.size());
      for (size_t v = 0; v < run.variables.size(); ++v) {
         const std::string name = VariableKey(run.variables[v]);
         fTree->Branch(name.c_str(), &fVariables[v], (name + "/D").c_str());
      }
   }
   bool IsOpen() const { return fFile != nullptr; }

   bool Write(const EventRecord &e) override
   {
      fN = std::min(int(e.particles.size()), kMaxParticles);
      for (int i = 0; i < fN; ++i) {
         const RecordParticle &p = e.particles[i];
         fPdg[i] = p.pdg;
         fStatus[i] = p.status;
         fMother1[i] = p.mother1;
         fMother2[i] = p.mother2;
         fColour[i] = p.colour;
         fAnticolour[i] = p.anticolour;
         fHelicity[i] = int(p.spin);
         std::array<double, 4> v = p.p;
         fBoost.Apply(v);
         fE[i] = v[0];
         fPx[i] = v[1];
         fPy[i] = v[2];
         fPz[i] = v[3];
         fMass[i] = p.mass;
      }
      fWeight = e.weight;
      for (size_t w = 0; w < fCombinations.size(); ++w) fBeamWeights[w] = e.beamWeights[fCombinations[w]];
      for (size_t w = 0; w < fCouplingWeights.size(); ++w) fCouplingWeights[w] = CouplingWeight(e, w);
      for (size_t v = 0; v < fVariables.size() && v < e.variables.size(); ++v) fVariables[v] = e.variables[v];
      for (size_t c = 0; c < fChannels.size() && c < e.channels.size(); ++c) fChannels[c] = e.channels[c];
      fTree->Fill();
      return !fFile->TestBit(TFile::kWriteError);
   }

protected:
   bool Close(std::string &error) override
   {
      bool good = !fFile->TestBit(TFile::kWriteError) && fFile->Write() > 0;
      fFile->Close();
      good = good && !fFile->TestBit(TFile::kWriteError);
      fFile.reset();
      if (!good)
         error = "writing " + TemporaryPath() + " failed (disk full?)" +
                 (fErrors.FirstError().empty() ? "" : ": " + fErrors.FirstError());
      return good;
   }

private:
   void IntArray(const char *name, int *a) { fTree->Branch(name, a, (std::string(name) + "[nParticles]/I").c_str()); }
   void DoubleArray(const char *name, double *a)
   {
      fTree->Branch(name, a, (std::string(name) + "[nParticles]/D").c_str());
   }
   void WriteRun(const RunInfo &run)
   {
      TTree *t = new TTree("run", "mirelta-gen run");
      double sigma = run.sigma, error = run.error, sqrts = run.sqrts, polE = run.polE, polP = run.polP;
      Long64_t events = run.events;
      t->Branch("sigma_pb", &sigma, "sigma_pb/D");
      t->Branch("error_pb", &error, "error_pb/D");
      t->Branch("sqrts", &sqrts, "sqrts/D");
      t->Branch("polE", &polE, "polE/D");
      t->Branch("polP", &polP, "polP/D");
      t->Branch("events", &events, "events/L");
      std::string cuts = Printable(run.cuts);
      t->Branch("cuts", cuts.data(), "cuts/C");
      double crossing = run.crossingAngleMrad;
      if (crossing > 0.) t->Branch("crossing_angle_mrad", &crossing, "crossing_angle_mrad/D");
      // Weighted events: the points tried, of which `events` had a weight.
      Long64_t points = run.points;
      if (run.weighted) t->Branch("points", &points, "points/L");
      // The cross section of every named weight: sigma_<name>_pb, error_<name>_pb.
      std::vector<double> weightSigmas = run.weightSigmas, weightErrors = run.weightErrors;
      const std::vector<std::string> names = NamedWeights(run);
      for (std::size_t w = 0; w < weightSigmas.size() && w < names.size(); ++w) {
         for (const char *what : {"sigma_", "error_"}) {
            const std::string branch = what + names[w] + "_pb";
            t->Branch(branch.c_str(), what[0] == 's' ? &weightSigmas[w] : &weightErrors[w], (branch + "/D").c_str());
         }
      }
      // The Standard Model inputs: a branch per value, the scheme as text.
      std::vector<double> values(run.parameters.size());
      std::string scheme;
      for (size_t k = 0; k < run.parameters.size(); ++k) {
         const auto &[key, value] = run.parameters[k];
         if (key == "scheme") {
            scheme = value;
            t->Branch("scheme", scheme.data(), "scheme/C");
            continue;
         }
         values[k] = std::strtod(value.c_str(), nullptr);
         t->Branch(key.c_str(), &values[k], (key + "/D").c_str());
      }
      t->Fill();
      t->SetTitle(Describe(run, false).c_str());
   }

   RootErrorCapture fErrors; // first, so that it outlives the file
   CrossingBoost fBoost;     // to the detector frame
   std::unique_ptr<TFile> fFile;
   TTree *fTree = nullptr; // owned by the file
   int fN = 0;
   int fPdg[kMaxParticles], fStatus[kMaxParticles], fMother1[kMaxParticles], fMother2[kMaxParticles];
   int fColour[kMaxParticles], fAnticolour[kMaxParticles], fHelicity[kMaxParticles];
   double fE[kMaxParticles], fPx[kMaxParticles], fPy[kMaxParticles], fPz[kMaxParticles], fMass[kMaxParticles];
   double fWeight = 0.;
   std::vector<double> fBeamWeights, fCouplingWeights, fVariables;
   std::vector<int> fChannels;
   std::vector<int> fCombinations;
};

//_________________________________________________________________________
// The GenCrossSection attribute of a HepMC3 event, written as HepMC3 reads
// it: sigma and its error [pb] of the first weight, the accepted and
// attempted events, then sigma and error of every further weight. (HepMC3
// 3.1.2's own class writes the first weight's values for all of them.)
class CrossSections : public HepMC3::Attribute {
public:
   CrossSections(const std::vector<double> &sigmas, const std::vector<double> &errors, long long accepted,
                 long long attempted)
      : fSigmas(sigmas), fErrors(errors), fAccepted(accepted), fAttempted(attempted)
   {
   }
   bool from_string(const std::string &) override { return false; } // written, never read
   bool to_string(std::string &att) const override
   {
      std::ostringstream os;
      os.precision(17);
      os << fSigmas[0] << ' ' << fErrors[0] << ' ' << fAccepted << ' ' << fAttempted;
      for (std::size_t w = 1; w < fSigmas.size(); ++w) os << ' ' << fSigmas[w] << ' ' << fErrors[w];
      att = os.str();
      return true;
   }

private:
   std::vector<double> fSigmas, fErrors;
   long long fAccepted, fAttempted;
};

//_________________________________________________________________________
// HepMC3 ASCII: a production vertex of the beams, a decay vertex per
// resonance; weights named "nominal" and by beam combination; helicities,
// colour lines ("flow1", "flow2"), the kind of a beam's photon
// ("radiation": "beamstrahlung" or "isr") and variables as attributes.
class HepMCWriter : public EventWriter {
public:
   HepMCWriter(const std::string &path, bool gzip, const RunInfo &run, std::string &error)
      : EventWriter(path), fOutput(TemporaryPath(), gzip), fRun(std::make_shared<HepMC3::GenRunInfo>()),
        fBoost(run.crossingAngleMrad / 1000.)
   {
      fRun->tools().push_back({run.generator, "0.3", Describe(run, false)});
      std::vector<std::string> names = {"nominal"};
      for (const std::string &n : NamedWeights(run)) names.push_back(n);
      fCouplingWeights = run.couplingWeightNames.size();
      fRun->set_weight_names(names);
      // What the run was, for readers of the run alone.
      fRun->add_attribute("beam_polarisation_electron", std::make_shared<HepMC3::DoubleAttribute>(run.polE));
      fRun->add_attribute("beam_polarisation_positron", std::make_shared<HepMC3::DoubleAttribute>(run.polP));
      fRun->add_attribute("sqrts", std::make_shared<HepMC3::DoubleAttribute>(run.sqrts));
      fRun->add_attribute("beam_effects", std::make_shared<HepMC3::StringAttribute>(Printable(run.beams)));
      fRun->add_attribute("cuts", std::make_shared<HepMC3::StringAttribute>(Printable(run.cuts)));
      if (run.crossingAngleMrad > 0.)
         fRun->add_attribute("crossing_angle_mrad", std::make_shared<HepMC3::DoubleAttribute>(run.crossingAngleMrad));
      for (const auto &[key, value] : run.parameters) {
         if (key == "scheme")
            fRun->add_attribute("sm_scheme", std::make_shared<HepMC3::StringAttribute>(value));
         else
            fRun->add_attribute("sm_" + key,
                                std::make_shared<HepMC3::DoubleAttribute>(std::strtod(value.c_str(), nullptr)));
      }
      for (const std::string &n : run.weightNames)
         for (int c = 0; c < kNumBeamCombinations; ++c)
            if (n == BeamCombinationName(c)) fCombinations.push_back(c);
      fVariableNames = run.variables;
      // Every weight's own sigma where it was estimated, the nominal one's otherwise.
      std::vector<double> sigmas(names.size(), run.sigma), errors(names.size(), run.error);
      for (std::size_t w = 0; w < run.weightSigmas.size() && w + 1 < names.size(); ++w) {
         sigmas[w + 1] = run.weightSigmas[w];
         errors[w + 1] = run.weightErrors[w];
      }
      fCrossSections = std::make_unique<CrossSections>(sigmas, errors, run.weighted ? run.events : -1,
                                                       run.weighted ? run.points : -1);
      if (!fOutput.IsOpen()) {
         error = "cannot open " + TemporaryPath() + " for writing";
         return;
      }
      fWriter = std::make_unique<HepMC3::WriterAscii>(fOutput.Stream(), fRun);
   }
   bool IsOpen() const { return fWriter != nullptr; }

   bool Write(const EventRecord &e) override
   {
      HepMC3::GenEvent evt(fRun, HepMC3::Units::GEV, HepMC3::Units::MM);
      evt.set_event_number(int(++fCount));
      std::vector<HepMC3::GenParticlePtr> particles;
      for (const RecordParticle &p : e.particles) {
         const int status = p.status == -1 ? 4 : p.status;
         std::array<double, 4> v = p.p;
         fBoost.Apply(v);
         auto gp = std::make_shared<HepMC3::GenParticle>(HepMC3::FourVector(v[1], v[2], v[3], v[0]), p.pdg, status);
         gp->set_generated_mass(p.mass);
         particles.push_back(gp);
      }
      auto hard = std::make_shared<HepMC3::GenVertex>();
      evt.add_vertex(hard);
      std::vector<HepMC3::GenVertexPtr> decays(particles.size());
      for (size_t i = 0; i < particles.size(); ++i) {
         const RecordParticle &p = e.particles[i];
         if (p.status == -1) {
            hard->add_particle_in(particles[i]);
            continue;
         }
         const size_t mother = size_t(p.mother1 - 1);
         if (mother < 2) {
            hard->add_particle_out(particles[i]);
            continue;
         }
         if (!decays[mother]) {
            decays[mother] = std::make_shared<HepMC3::GenVertex>();
            evt.add_vertex(decays[mother]);
            decays[mother]->add_particle_in(particles[mother]);
         }
         decays[mother]->add_particle_out(particles[i]);
      }
      for (size_t i = 0; i < particles.size(); ++i) {
         const RecordParticle &p = e.particles[i];
         if (p.spin != 9.) particles[i]->add_attribute("helicity", std::make_shared<HepMC3::IntAttribute>(int(p.spin)));
         if (p.colour) particles[i]->add_attribute("flow1", std::make_shared<HepMC3::IntAttribute>(p.colour));
         if (p.anticolour) particles[i]->add_attribute("flow2", std::make_shared<HepMC3::IntAttribute>(p.anticolour));
         if (*BeamPhotonKind(p))
            particles[i]->add_attribute("radiation", std::make_shared<HepMC3::StringAttribute>(BeamPhotonKind(p)));
      }
      evt.weights() = {e.weight};
      for (int c : fCombinations) evt.weights().push_back(e.beamWeights[c]);
      for (std::size_t w = 0; w < fCouplingWeights; ++w) evt.weights().push_back(CouplingWeight(e, w));
      evt.add_attribute("GenCrossSection", std::make_shared<CrossSections>(*fCrossSections));
      for (size_t v = 0; v < fVariableNames.size() && v < e.variables.size(); ++v)
         evt.add_attribute(VariableKey(fVariableNames[v]),
                           std::make_shared<HepMC3::DoubleAttribute>(e.variables[v]));
      for (size_t c = 0; c < e.channels.size(); ++c)
         evt.add_attribute("channel" + std::to_string(c + 1), std::make_shared<HepMC3::IntAttribute>(e.channels[c]));
      fWriter->write_event(evt);
      return !fWriter->failed();
   }

protected:
   bool Close(std::string &error) override
   {
      bool good = !fWriter->failed();
      fWriter.reset(); // closes it, writing the footer (a second close() would write another)
      good = fOutput.Close() && good;
      if (!good) error = "writing " + TemporaryPath() + " failed (disk full?)";
      return good;
   }

private:
   TextOutput fOutput;
   std::shared_ptr<HepMC3::GenRunInfo> fRun;
   CrossingBoost fBoost; // to the detector frame
   std::unique_ptr<HepMC3::WriterAscii> fWriter;
   std::size_t fCouplingWeights = 0; // how many coupling coefficients follow the beam weights
   std::vector<int> fCombinations;
   std::vector<std::string> fVariableNames;
   std::unique_ptr<CrossSections> fCrossSections; // every event's, the same
   long long fCount = 0;
};

template <typename W, typename... Args>
std::unique_ptr<EventWriter> Opened(std::string &error, Args &&...args)
{
   auto w = std::make_unique<W>(std::forward<Args>(args)..., error);
   if (!w->IsOpen()) return nullptr;
   return w;
}

} // namespace

std::unique_ptr<EventWriter> OpenEventFile(const std::string &path, const RunInfo &run, std::string &error)
{
   const std::string format = EventFileFormat(path);
   if (format == "lhe") return Opened<LhefWriter>(error, path, false, run);
   if (format == "lhe.gz") return Opened<LhefWriter>(error, path, true, run);
   if (format == "root") return Opened<RootWriter>(error, path, run);
   if (format == "hepmc") return Opened<HepMCWriter>(error, path, false, run);
   if (format == "hepmc.gz") return Opened<HepMCWriter>(error, path, true, run);
   error = path + ": not an event file name (.lhe, .lhe.gz, .root, .hepmc or .hepmc.gz)";
   return nullptr;
}

} // namespace lcgen
