#ifndef MIRELTA_DIAGRAMS_H
#define MIRELTA_DIAGRAMS_H
//*************************************************************************
//* lcme::model::Diagrams: the tree-level Feynman diagrams of a subprocess
//*
//*   The legs are numbered 1 (the e-), 2 (the e+), then the final particles
//*   in their order. Every leg is taken as outgoing (an incoming e- as an
//*   outgoing e+). A diagram is built from the leg of the e-: the rest of
//*   the legs is split among the other legs of the vertex it meets, and
//*   each part with more than one leg is an internal line that meets a
//*   vertex of its own, down to single legs. An internal line is named by
//*   the legs on its far side from the e- and by the particle that flows
//*   into them; each diagram is one choice at every split, so that the same
//*   recursion over sets of legs gives the diagrams, their number, and the
//*   off-shell currents from which an amplitude sums them.
//*************************************************************************

#include <map>
#include <string>
#include <vector>

#include "model/ProcessString.h"

namespace lcme {
namespace model {

// An internal line: the legs beyond it (bit k for leg k + 1) and its particle.
struct Line {
   unsigned legs;
   int      pdg;
};

// One way to make a line: the vertex it meets, with the lines (or single
// legs) of its other two or three legs.
struct Split {
   Line parts[3];
   int  nparts;
};

// One diagram: its internal lines and its vertices, each vertex as the line
// it hangs from and its parts.
struct Diagram {
   std::vector<Line>                        lines;
   std::vector<std::pair<Line, Split>>      vertices;
};

class Diagrams {
public:
   // The diagrams of a subprocess with e- and e+ beams, the particles of
   // `excluded` kept off the internal lines (but the forced ones).
   Diagrams(const Subprocess &process, const std::vector<int> &excluded);

   int NumLegs() const { return int(fOutgoing.size()); }
   // The outgoing PDG code of leg k (0-based).
   int Outgoing(int k) const { return fOutgoing[k]; }
   // The ways to make the line `line` (a set of legs of two or more, or a
   // single leg).
   const std::vector<Split> &Ways(const Line &line);
   // The line of every leg but the e-, which closes every diagram.
   Line Top() const { return {fAll, fOutgoing.empty() ? 0 : -fOutgoing[0]}; }

   // The number of diagrams.
   long long Count();
   // Every diagram.
   std::vector<Diagram> List();
   // One line per diagram, its internal lines and its vertices, after a
   // line naming the legs; then "N diagrams".
   std::string Describe();

private:
   std::vector<int>                                fOutgoing;
   std::vector<ForcedLine>                         fForced;  // with leg bits
   std::vector<int>                                fExcluded;
   unsigned                                        fAll = 0;  // every leg but the e-
   std::map<unsigned, std::map<int, std::vector<Split>>> fWays;
   std::map<std::pair<unsigned, int>, long long>   fCounts;

   const std::map<int, std::vector<Split>> &Currents(unsigned legs);
   bool Allowed(unsigned legs, int pdg) const;
   bool CrossesForcedLine(unsigned legs) const;
   void AddSplits(unsigned legs, std::map<int, std::vector<Split>> &out);
   long long Count(const Line &line);
   void Expand(const Line &line, std::vector<Diagram> &out);
   std::string Name(const Line &line) const;
};

} // namespace model
} // namespace lcme

#endif
