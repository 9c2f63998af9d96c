#ifndef MIRELTA_XSEC_GENERALPROCESS_H
#define MIRELTA_XSEC_GENERALPROCESS_H
//*************************************************************************
//* lcgen: processes given by their final state ("e+ e- > mu+ mu- b b~")
//*
//*   The programs take a value of -p that contains '>' as a process string
//*   (the syntax of lcme::model::ParseProcess), made by lcme::LCMEProcess.
//*   Its phase space has one channel per distinct shape of its diagrams: a
//*   tree of two-body splits whose resonances (W, Z, H, t) follow their
//*   Breit-Wigner, whose photons follow 1/q^2, and whose t-channel lines
//*   between the beams map the propagator's peak about the beam they leave.
//*   The diagrams are electroweak alone: each final quark is a colour
//*   singlet with an antiquark, and where the diagrams pair them in more
//*   than one way, each event picks its pairing (Process::PickColourFlow).
//*   The channels of a string with labels are those of all its subprocesses.
//*************************************************************************

#include <memory>
#include <string>

#include "gen/setup/Processes.h"

namespace lcgen {

// Whether a value of -p is a process string rather than a short name.
bool IsProcessString(const std::string &process);
// Whether the programs can integrate the process string: it parses, has
// diagrams and has the cuts that its photons
// need (a final-state photon one on its pt, or on its angle to the beams
// and, beside other particles, its energy; a t-channel photon one on the
// angle of the particle it scatters); otherwise false with the reason,
// naming the offending token or the cut it needs. A string with labels is
// the sum of its subprocesses, each point and event picking one
// (Process::SelectSubprocess), in proportion to its sigma.
bool CheckProcessString(const std::string &process, const GENSMParameters &parameters, const CutSet &cuts,
                        std::string &error);
// The diagrams of every subprocess of a process string: a line naming the
// subprocess, then LCMEProcess::GetDiagrams(); false with the parser's
// message if it has none.
bool ListDiagrams(const std::string &process, const GENSMParameters &parameters, std::string &out,
                  std::string &error);
// Whether a process string has a vertex for the couplings of `set`: a
// W-W-photon or W-W-Z vertex, or a Z-Z-H or W-W-H vertex.
bool HasCouplings(const std::string &process, const GENSMParameters &parameters, CouplingSet set);
// The process of a process string, ready to integrate; null if
// CheckProcessString refuses it.
std::unique_ptr<Process> MakeGeneralProcess(const Setup &setup);

} // namespace lcgen

#endif
