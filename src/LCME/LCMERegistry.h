#ifndef MIRELTA_LCMEREGISTRY_H
#define MIRELTA_LCMEREGISTRY_H
//*************************************************************************
//* lcme::Processes
//*   The registry of the hand-written processes: for each, what the
//*   generator, the programs, their help and the Python package know of it
//*   besides its class. One entry per process, in the order of the
//*   programs' tables (LCME/LCMEProcesses.h lists the classes).
//*************************************************************************

#include <vector>

#include "RtypesCore.h"

namespace lcme {

class LCMEBase;

struct ProcessEntry {
   // Which bosons channel 0 leaves undecayed, on their mass shell.
   enum EUndecayed {
      kNoneUndecayed, // every boson decays
      kTrailing,      // the last bosons: channels (N, 0) or (0, 0)
      kAll            // all of them together, or none
   };
   // The anomalous couplings the process takes.
   enum ECouplings { kNoCouplings, kHiggsVertex, kTripleGauge };

   const char *name;       // "ZH": the programs' -p, the Python name
   const char *finalState; // the final state in the default channels, in slot order, as process-string names
   // The bosons whose decay channels -c gives, in order ('Z' or 'W' each),
   // or "f" for the fermion pair of FF given by its Z channel.
   const char *bosons;
   std::vector<Int_t> channels;          // the default channel of each
   Bool_t         hasAngularCut;         // a cut on the polar angle of the scattered e+- (--cos-cut)
   const char    *complete;              // the further Standard Model diagrams --complete adds; null: none
   EUndecayed     undecayed;             // what channel 0 may mean
   ECouplings     couplings;             // what --coupling sets
   const char    *couplingVertex;        // the vertex they belong to, "Z-Z-H"; null: none
   Double_t       sqrts;                 // the default centre-of-mass energy [GeV]
   // The helicity of every final-state slot that no entry of vHel sets,
   // with every boson decaying (0 where vHel sets it); empty: vHel sets all.
   std::vector<Int_t> fixedHelicities;
   // What -c gives and what 0 means, where "channels of" the bosons does
   // not say it; null otherwise.
   const char *channelHelp;

   // The process's object with its default decay channels, announcing
   // itself as its constructor does, named and titled by `name`; owned by
   // the caller.
   LCMEBase *Make(Double_t polE, Double_t polP) const { return make(*this, polE, polP); }
   LCMEBase *(*make)(const ProcessEntry &entry, Double_t polE, Double_t polP); //! the factory

   // From the list of the classes (LCME/LCMEProcesses.h):
   const char *className = nullptr; // "lcme::LCMEZH"
   Int_t       numFinal = 0;        // final-state momenta with every boson decaying
};

// Every hand-written process, in the order of the programs' tables.
const std::vector<ProcessEntry> &Processes();
// The entry of the process `name`; null for an unknown name.
const ProcessEntry *FindProcess(const char *name);

} // namespace lcme

#endif
