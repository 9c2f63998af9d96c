#ifndef MIRELTA_APPS_CALLS_H
#define MIRELTA_APPS_CALLS_H
//*************************************************************************
//* lcgen::CallCrossSection, lcgen::CallGenerate
//*   The runs of mirelta-xsec (one process) and mirelta-gen as functions of
//*   their command-line words (without the program's name): the same
//*   checks, the same steps and the same bits as the programs, but what
//*   the programs print or exit with comes back in the call's status and
//*   message. The Python package calls them (mirelta.cross_section,
//*   mirelta.generate). Nothing is thrown.
//*************************************************************************

#include <string>
#include <vector>

#include "gen/integration/Integrator.h"

namespace lcgen {

// How a call ended (status and message): the exit status the program
// would have, 0 done, 1 a file not written (or another failure), 2 options
// refused, 3 not converged, 4 nothing to generate; and for 1, 2 and 4 the
// program's message (for 2 it names the option and the value).

struct CrossSectionCall {
   int status = 0;
   std::string message;
   std::string process, channel, cuts, beams;
   std::string diagramNote;    // what the diagrams leave out ("" if nothing)
   double sqrts = 0.;          // [GeV]
   IntegrationResult result;   // sigma and its error [fb], and the diagnostics
   std::string doubts;         // result.Doubts()
   std::string notConverged;   // why it did not converge ("" if it did)
};

// sigma of the one process of mirelta-xsec's options `words`.
CrossSectionCall CallCrossSection(const std::vector<std::string> &words);

struct GenerationCall {
   int status = 0;
   std::string message;
   CrossSectionCall sigma;     // the estimate the events come from
   std::string output;         // the file written ("" for none)
   long long events = 0;
   long long pointsTried = 0;
   long long overweight = 0;   // points above the largest weight...
   double overweightShare = 0.; // ... and the share of sigma they carried above it
   long long repeated = 0;     // events that repeat the point of the event before
   double truncatedShare = 0.; // the share of sigma above the largest number of copies
   double efficiency = 0.;     // events per point tried
   double maxWeight = 0.;      // of the accept-reject [fb]
   bool weighted = false;
   double weightSeconds = 0.;  // estimating the cross sections of the weights
   double generationSeconds = 0.;
   // Without an output: the final-state particles of every event, in the
   // process's slot order, particles per event each.
   int particles = 0;
   std::vector<double> momenta;  // (E, px, py, pz) [GeV], event by event
   std::vector<int> pdg;
   std::vector<std::string> weightNames; // "nominal", the beam combinations, the coupling coefficients
   std::vector<double> weights;  // [pb], weightNames.size() per event
};

// The events of mirelta-gen's options `words`: to the file of -o, or, with
// none, into the call.
GenerationCall CallGenerate(const std::vector<std::string> &words);

} // namespace lcgen

#endif
