#ifndef MIRELTA_PROCESSSTRING_H
#define MIRELTA_PROCESSSTRING_H
//*************************************************************************
//* lcme::model::ProcessString: an e+e- process written as its final state
//*
//*   "e+ e- > mu+ mu- b b~"                         a final state
//*   "e+ e- > z h, z > mu+ mu-"                     production and decay
//*   "e+ e- > t t~, (t > b w+, w+ > u d~), (t~ > b~ w-, w- > mu- vm~)"
//*   "e+ e- > ve ve~ h / z"                         no Z on an internal line
//*   "e+ e- > l+ l- j j"                            labels: several subprocesses
//*
//*   Particles go by name (Particles() of SMModel) or PDG code. The labels
//*   l+ (e+ mu+), l- (e- mu-), vl (ve vm vt), vl~ and j (u c d s and their
//*   antiquarks) stand for several particles each; a process with labels
//*   is the sum of the subprocesses that conserve charge and the lepton and
//*   quark numbers, each final state once. A decay "X > ..." applies to the
//*   first undecayed X of its scope, the whole process at the top level or
//*   the products of the decay that opens its parentheses; when the rules
//*   run out, the remaining undecayed X of that scope decay by the last rule
//*   for X (so that "e+ e- > z z, z > mu+ mu-" decays both). A decayed
//*   particle is a line of its own kind in every diagram, off its mass shell
//*   with its full propagator. The particles after "/" are kept off every
//*   other internal line.
//*************************************************************************

#include <string>
#include <vector>

namespace lcme {
namespace model {

// One particle of a process as written: a name or label, and its decay.
struct ProcessNode {
   std::string              token;    // as written
   std::vector<int>         codes;    // the PDG codes it stands for
   std::vector<ProcessNode> products; // empty: a final particle
};

// A parsed process string.
struct ProcessDefinition {
   std::string              text;     // as given
   std::vector<int>         beams;    // the two incoming PDG codes as written
   std::vector<ProcessNode> finals;   // the production's particles with their decays
   std::vector<int>         excluded; // kept off the internal lines
};

// One line that a subprocess forces: a decayed particle.
struct ForcedLine {
   unsigned legs; // its final particles, bit k for final particle k
   int      pdg;  // its particle, outgoing from the production
};

// One subprocess: definite flavours.
struct Subprocess {
   std::vector<int>        finals; // PDG codes of the final particles, in the written order
   std::vector<ForcedLine> forced; // the decayed particles
};

// The PDG codes of a particle name, a label or a PDG number; empty if none.
std::vector<int> ParticleCodes(const std::string &token);

// Reads a process string; false with a message naming the offending token.
bool ParseProcess(const std::string &text, ProcessDefinition &out, std::string &error);

// The subprocesses of a definition that conserve charge and the lepton and
// quark numbers, in production and in every decay, each final state once;
// none, with a message, if none does.
std::vector<Subprocess> Subprocesses(const ProcessDefinition &def, std::string &error);

} // namespace model
} // namespace lcme

#endif
