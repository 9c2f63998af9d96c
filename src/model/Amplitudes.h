#ifndef MIRELTA_AMPLITUDES_H
#define MIRELTA_AMPLITUDES_H
//*************************************************************************
//* lcme::model::Amplitudes: the tree-level helicity amplitudes of a
//*   subprocess, summed over its diagrams by recursion over off-shell
//*   currents
//*
//*   Every set of legs (the legs beyond a line, Diagrams) carries, for each
//*   particle that can flow into it, one off-shell wave function: the sum
//*   over the ways of making it (its splits) of the library's kernel for the
//*   vertex of the split, propagator included, so that a sub-current shared
//*   by many diagrams is computed once per helicity configuration. The
//*   amplitude closes the current of all legs but the e- on the e- beam.
//*
//*   Fermion signs: the external fermions are ordered by leg; a split whose
//*   parts hold their fermions out of that order takes the sign of the
//*   permutation that restores it, the parts read in the order of the
//*   vertex's spinor product (barred line, column line, bosons).
//*   Colour: electroweak diagrams join each outgoing quark to an outgoing
//*   antiquark by a line of colour; the amplitudes are kept apart by those
//*   pairings and summed with N_c to the number of colour loops that two
//*   pairings close.
//*
//*   Couplings, masses and widths come from the parameter set: the photon
//*   couples by -Q e, the Z by the chiral couplings of each fermion, the W
//*   by -g/sqrt(2) times |V_CKM| for quarks, the Higgs to a fermion of mass
//*   m by -g m/(2 mW) (none to the electron), and the bosons among
//*   themselves as in the library's classes. Widths are on time-like lines
//*   only (the kernels' convention).
//*************************************************************************

#include <map>
#include <vector>

#include "genlib/GENSMParameters.h"
#include "hellib/HELKernels.h"
#include "model/Diagrams.h"

namespace lcme {
namespace model {

class Amplitudes {
public:
   Amplitudes(const Subprocess &process, const std::vector<int> &excluded, const GENSMParameters &parameters);

   int NumLegs() const { return int(fOutgoing.size()); }
   // The helicities that leg `leg` takes: -1, +1 for fermions, -1, 0, +1 for
   // massive vector bosons, -1, +1 for the photon, 0 for the Higgs.
   const std::vector<int> &Helicities(int leg) const { return fHelicities[leg]; }
   // Whether every vertex of every diagram has a kernel here.
   bool IsSupported() const { return fSupported; }

   // The amplitudes of one helicity configuration h (one entry per leg, the
   // beams first) for the beam momenta k[2] and the final momenta p, in
   // the centre-of-mass frame with the e- along +z: one per colour pairing.
   // With a gauge leg (a final photon), its polarisation is replaced by its
   // momentum: the Ward identity makes every amplitude vanish.
   std::vector<Complex_t> ColourAmplitudes(const hel::Momentum *k, const hel::Momentum *p, const int *h,
                                           int gaugeLeg = -1);
   // The number of colour pairings, one amplitude each (1, the empty
   // pairing, without quarks).
   int NumPairings() const { return int(fPairings.size()); }
   // The colour pairing of amplitude i: each outgoing quark's leg with the
   // leg of the outgoing antiquark its colour line ends at.
   const std::vector<std::pair<int, int>> &Pairing(int i) const { return fPairings[i].pairs; }
   // |M|^2 of that configuration, summed over colours.
   double Amplitude2(const hel::Momentum *k, const hel::Momentum *p, const int *h);

private:
   struct Wave {
      hel::Fermion f;
      hel::Vector  v;
      hel::Scalar  s;
   };
   // Quark lines completed within a set of legs, as (quark leg, antiquark
   // leg), and the quark or antiquark leg at the end of its open line.
   struct Colour {
      std::vector<std::pair<int, int>> pairs;
      int                              open = -1;
      bool operator<(const Colour &o) const { return pairs != o.pairs ? pairs < o.pairs : open < o.open; }
   };
   typedef std::map<Colour, Wave> Current;
   // A line of the recursion: its legs, its particle, and its splits as
   // indices of the lines they join.
   struct Node {
      Line line;
      struct Way {
         int    parts[3];
         int    nparts;
         int    vertex; // index in the coupling table
         double sign;   // of the fermion permutation
      };
      std::vector<Way> ways;
   };

   std::vector<int>              fOutgoing;
   std::vector<std::vector<int>> fHelicities;
   std::vector<Node>             fNodes; // every part before the lines it makes
   std::map<std::pair<unsigned, int>, int> fIndex;
   std::vector<Colour>           fPairings; // of the amplitudes, in order
   std::vector<double>           fColourMatrix;
   std::vector<double>           fVertexCouplings[2];
   std::vector<std::vector<int>> fVertexLegs;
   bool                          fSupported = true;
   GENSMParameters               fParameters;
   double                        fWidthZ = 0., fWidthW = 0.;

   int  AddNode(Diagrams &d, const Line &line);
   int  VertexIndex(std::vector<int> legs) const;
   void SetCouplings();
   double Mass(int pdg) const;
   double Width(int pdg) const;
   bool   IsQuarkLeg(int leg) const;
   double PermutationSign(const unsigned *parts, int n) const;
   Wave   External(int leg, const hel::Momentum &p, int h) const;
   void   Combine(const Node &node, const Node::Way &way, const std::vector<Current> &currents, Current &out) const;
   // The colour of a line made by `way` from parts of colours `parts`.
   Colour Joined(const Node &node, const Node::Way &way, const std::vector<const Colour *> &parts) const;
   Wave   Made(const Node &node, const Node::Way &way, const std::vector<const Wave *> &parts) const;
   void   SetColourMatrix();
   Colour LegColour(const Node &leaf) const; // an open line at a quark leg
};

} // namespace model
} // namespace lcme

#endif
