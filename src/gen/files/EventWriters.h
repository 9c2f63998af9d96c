#ifndef MIRELTA_GEN_EVENTWRITERS_H
#define MIRELTA_GEN_EVENTWRITERS_H
//*************************************************************************
//* lcgen::EventWriter
//*   Event files: Les Houches Event Files version 3 (.lhe, .lhe.gz, written
//*   with HepMC3's LHEF implementation), ROOT trees of plain numeric
//*   branches (.root) and HepMC3 ASCII files (.hepmc, .hepmc.gz). A writer
//*   streams the events to a temporary file beside the target and renames it only when
//*   Finish() succeeds: a file under the target's name is always complete
//*   (lcgen::TemporaryFile). Every text of the run that goes into a header
//*   (the command line with its paths) is made printable first, and escaped
//*   for XML in Les Houches files, so that every file is well-formed
//*   whatever its name or arguments. Beside a Les Houches file goes
//*   <file>.cmnd, the Pythia 8 settings that shower it as generated.
//*************************************************************************

#include <memory>
#include <string>
#include <vector>

#include "gen/events/EventRecord.h"
#include "gen/files/OutputFiles.h"
#include "genlib/GENNumCon.h"

namespace lcgen {

// What the file says about the run.
struct RunInfo {
   std::string process;                 // e.g. "ZH"
   std::string channel;                 // e.g. "Z -> mu- mu+"
   std::string diagramNote;             // what the diagrams leave out (Process::DiagramNote), empty if nothing
   std::string cuts = "none";           // the cuts on the final state, e.g. "pt(a) > 10; |cos(a)| < 0.95"
   double sqrts = 0.;                   // [GeV]
   double beamEnergy = 0.;              // the nominal beam energy sqrt(s)/2 [GeV]
   double polE = 0., polP = 0.;         // beam polarisations
   double sigma = 0., error = 0.;       // cross section and its error [pb]
   long long events = 0;                // events the file will hold
   // Weighted events: the points of sigma's estimate that have a weight, out
   // of `points`; each event's weight is its share of sigma, the weights
   // sum to sigma (in a Les Houches file, where the mean of the weights is
   // the cross section, they are `events` times larger).
   bool weighted = false;
   long long points = 0;
   double maxWeight = 0.;               // weighted: the largest event weight [pb]
   // The cross section of every named weight and its error [pb], in the
   // order of weightNames and then couplingWeightNames; empty where not
   // estimated.
   std::vector<double> weightSigmas, weightErrors;
   std::vector<std::string> weightNames; // the beam-combination weights carried, e.g. "eLpR"
   std::vector<std::string> couplingWeightNames; // the coupling coefficients carried (CouplingWeights)
   std::vector<std::string> variables;  // names of the phase-space variables
   int pickedChannels = 0;              // bosons whose channel each event records (--inclusive)
   std::string beams;                   // the beam effects, e.g. "ISR"
   double energySpread = 0.;            // relative Gaussian width of each beam's energy (the larger)
   double beamExcess = 0.;              // the largest relative excess of an incoming e+- over the nominal energy
   // The half-angle at which the beams cross [mrad]: the HepMC3 and ROOT
   // events are boosted to the detector frame (CrossingBoost), the Les
   // Houches ones stay head-on and the header gives the angle.
   double crossingAngleMrad = 0.;
   std::string generator;               // program and version
   std::string command;                 // the command line of the run
   // The Standard Model inputs, as ParameterRecord gives them; alpha and
   // alphaS are also each Les Houches event's alpha_QED and alpha_s.
   std::vector<std::pair<std::string, std::string>> parameters;
   double alpha = 0.;
   double alphaS = kAlphaS;
};

class EventWriter {
public:
   virtual ~EventWriter();
   // Writes one event; false once the file takes no more (a write failed,
   // for example on a full disk): Finish() then says why.
   virtual bool Write(const EventRecord &event) = 0;
   // Completes the file and gives it its name; false, with the reason in
   // `error`, if that failed (no file of that name is then left behind).
   bool Finish(std::string &error);

protected:
   explicit EventWriter(const std::string &path);
   const std::string &TemporaryPath() const { return fTemporary.Path(); }
   // Writes what is pending and closes the temporary file.
   virtual bool Close(std::string &error) = 0;
   // A file that goes with the event file, written now under a temporary
   // name and renamed just after it; false, with the reason, on failure.
   bool WriteCompanion(const std::string &path, const std::string &text, std::string &error);

private:
   TemporaryFile fTemporary;
   std::vector<std::unique_ptr<TemporaryFile>> fCompanions;
};

// Pythia 8 settings (its readFile format) that shower the Les Houches file
// `lhef` as it was generated, beam effects and all.
std::string PythiaSettings(const std::string &lhef, const RunInfo &run);

// A variable's name as a ROOT branch, HepMC3 attribute or histogram name:
// letters, digits and underscores, with the charges spelt out, e.g.
// "cos(ZH)" -> "cos_ZH", "m(W-)" -> "m_Wminus".
std::string VariableKey(const std::string &variable);

// The format of an event-file name by its extension: "lhe", "lhe.gz",
// "root", "hepmc" or "hepmc.gz"; empty for anything else, and for the
// names of other programs' formats that end in one of these
// (.edm4hep.root, .podio.root, ...).
std::string EventFileFormat(const std::string &path);

// A writer for `path` (format by extension); null, with the reason in
// `error`, if the file cannot be opened.
std::unique_ptr<EventWriter> OpenEventFile(const std::string &path, const RunInfo &run, std::string &error);

} // namespace lcgen

#endif
