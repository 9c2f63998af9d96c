#ifndef MIRELTA_AMPLITUDES_H
#define MIRELTA_AMPLITUDES_H
//*************************************************************************
//* lcme::model::Amplitudes: the tree-level helicity amplitudes of a
//*   subprocess, summed over its diagrams by recursion over off-shell
//*   currents
//*
//*   Every set of legs (the legs beyond a line, Diagrams) carries, for each
//*   particle that can flow into it and each colour state, one off-shell
//*   wave function per helicity configuration of its own legs: the sum over
//*   the ways of making it (its splits) of the library's kernel for the
//*   vertex of the split, propagator included. A sub-current shared by many
//*   diagrams is thus computed once, and once for all the helicities of the
//*   legs outside it. The amplitude closes the current of all legs but the
//*   e- on the e- beam.
//*
//*   The recursion is compiled once into a plan: a list of steps, each one
//*   kernel call per helicity configuration, with the indices of its inputs
//*   and output, its couplings, mass, width and fermion sign precomputed, in
//*   an order fixed by the diagrams. The plan is evaluated without
//*   allocation (the wave functions live in a Workspace) on a lane type R:
//*   Double_t for one event, a pack of doubles for several (HELLanes.h),
//*   where every lane performs the one-event operations in the same order,
//*   so that both give the same bits. The few kernels that exist for one
//*   event only run lane by lane.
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
//*
//*   Beyond the Standard Model (VertexCouplings): the W-W-photon and W-W-Z
//*   vertices of general couplings (hel::VertexWWV) and the general Z-Z-H
//*   and W-W-H vertex (hel::VertexVVS), in the conventions of the classes
//*   LCMEWW and LCMEZH. A vertex whose couplings are the Standard Model's
//*   keeps its own kernel, and so its bits.
//*************************************************************************

#include <map>
#include <vector>

#include "genlib/GENSMParameters.h"
#include "hellib/HELKernels.h"
#include "model/Diagrams.h"
#include "model/SMModel.h"

namespace lcme {
namespace model {

// The wave functions of one evaluation of a plan, on lanes R: kept between
// evaluations so that none allocates.
template <typename R>
struct Workspace {
   std::vector<hel::FermionT<R>> fermions;
   std::vector<hel::VectorT<R>>  vectors;
   std::vector<hel::ScalarT<R>>  scalars;
   std::vector<hel::FermionBilinears<R>> lines; // the e- beam with each barred line that closes it
   std::vector<hel::ComplexOf<R>> amplitudes; // by colour pairing, then helicity configuration
};

// The couplings of the vertices that may differ from the Standard Model:
// W-W-photon and W-W-Z (hel::TripleGaugeCouplings), and the Z-Z-H and W-W-H
// vertex of couplings (a1 gV mV, a2/v, a3/v).
struct VertexCouplings {
   hel::TripleGaugeCouplings photon, z;
   double a1 = 1., a2 = 0., a3 = 0.;

   bool IsStandardHiggsVertex() const { return a1 == 1. && a2 == 0. && a3 == 0.; }
};

class Amplitudes {
public:
   Amplitudes(const Subprocess &process, const std::vector<int> &excluded, const GENSMParameters &parameters);

   int NumLegs() const { return int(fOutgoing.size()); }
   // The helicities that leg `leg` takes: -1, +1 for fermions, -1, 0, +1 for
   // massive vector bosons, -1, +1 for the photon, 0 for the Higgs.
   const std::vector<int> &Helicities(int leg) const { return fHelicities[leg]; }
   // Whether every vertex of every diagram has a kernel here.
   bool IsSupported() const { return fSupported; }

   // The couplings of the W-W-V and Higgs-vector vertices (the plans are
   // compiled again), and whether a diagram has a W-W-photon or W-W-Z
   // vertex, or a Z-Z-H or W-W-H vertex, for them to act on.
   void SetVertexCouplings(const VertexCouplings &couplings);
   const VertexCouplings &GetVertexCouplings() const { return fCouplings; }
   bool HasTripleGaugeVertex() const;
   bool HasHiggsVectorVertex() const;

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
   // |M|^2 of that configuration, summed over colours. It has the bits of
   // the same configuration's term in ForEachConfiguration.
   double Amplitude2(const hel::Momentum *k, const hel::Momentum *p, const int *h);

   // The number of helicity configurations of all legs, and the index in
   // ForEachConfiguration's order of the configuration h (one helicity of
   // Helicities per leg, the beams first).
   int NumConfigurations() const { return fFull.configurations; }
   int ConfigurationOf(const int *h) const;
   // term(pair, amp2) for every helicity configuration of the legs in turn,
   // the beams outermost (the e-, then the e+, each in the order of its
   // Helicities) and the last leg innermost: pair is the beams' index 0 to 3
   // for (e-, e+) = (-,-), (-,+), (+,-), (+,+), amp2 |M|^2 summed over
   // colours, of the beams k and final momenta p on lanes R.
   template <typename R, typename Term>
   void ForEachConfiguration(const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, Workspace<R> &w,
                             Term &&term) const;

private:
   // Quark lines completed within a set of legs, as (quark leg, antiquark
   // leg), and the quark or antiquark leg at the end of its open line.
   struct Colour {
      std::vector<std::pair<int, int>> pairs;
      int                              open = -1;
      bool operator<(const Colour &o) const { return pairs != o.pairs ? pairs < o.pairs : open < o.open; }
   };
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
   // The kernels of the steps.
   enum class Kernel {
      kFermionAfterVector, // f v -> f
      kFermionAfterScalar, // f s -> f
      kVectorOfPair,       // fbar f -> v
      kScalarOfPair,       // fbar f -> s
      kTripleGauge,        // v v -> v
      kGeneralTripleGauge, // v v -> v of hel::VertexWWV
      kQuarticGauge,       // v v v -> v
      kVectorAfterScalar,  // v s -> v, v s s -> v
      kGeneralVectorAfterScalar, // v s -> v of the general vertex
      kScalarOfVectors,    // v v -> s, v v s -> s
      kGeneralScalarOfVectors,   // v v -> s of the general vertex
      kScalarOfScalars,    // s s -> s
      kClose               // the e- beam closes a barred line and a vector
   };
   // One way of making one colour state of a line, or of closing the e-
   // beam: a kernel call per helicity configuration of the output, whose
   // inputs (in the kernel's order) are given by a table.
   struct Step {
      Kernel kernel;
      int    out;      // the output state (kClose: the colour pairing)
      int    parts[3]; // the input states
      int    nparts;
      double g0, g1;   // couplings
      double g2;       // the third of a general Higgs-vector vertex
      double mass, width;
      double sign;     // of the fermion permutation
      bool   first;    // the first contribution to its output (kClose: the first use of its closing)
      int    codes[4]; // kQuarticGauge: the outgoing codes of the cut leg and the three parts;
                       // kGeneralTripleGauge: the cut leg's cyclic position, the neutral code;
                       // kClose: the closing of its barred line
      int    table;    // offset in the plan's table: per output configuration, one index per part
   };
   // A current in one colour state: its spin, legs and place in its
   // workspace array, one wave function per helicity configuration of its legs.
   struct State {
      Spin     spin;
      unsigned legs;
      int      offset;
      int      count;
   };
   // The spinor products of the e- beam with a barred line that closes it,
   // for every helicity of both, which the vectors that close them share.
   struct Closing {
      int state;  // the barred line
      int offset; // of its products in the workspace
   };
   // The compiled recursion for the helicity counts of every leg: all the
   // helicities of each leg, or one for a single configuration.
   struct Plan {
      std::vector<int>   counts;  // helicities of each leg
      std::vector<State> states;  // the legs' first, leg by leg, then the lines'
      std::vector<Step>  steps;   // in the order of evaluation, the closing ones last
      std::vector<int>   table;
      std::vector<Closing> closings;
      int fermions = 0, vectors = 0, scalars = 0, lines = 0;
      int configurations = 0; // of all legs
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
   VertexCouplings               fCouplings;
   GENSMParameters               fParameters;
   double                        fWidthZ = 0., fWidthW = 0.;
   std::vector<std::map<Colour, int>> fColours; // of every node, as state numbers
   Plan                          fFull;   // every helicity of every leg
   Plan                          fSingle; // one helicity configuration
   Workspace<Double_t>           fWork;   // of the one-configuration evaluations

   int  AddNode(Diagrams &d, const Line &line);
   int  VertexIndex(std::vector<int> legs) const;
   void SetCouplings();
   double Mass(int pdg) const;
   double Width(int pdg) const;
   bool   IsQuarkLeg(int leg) const;
   bool   HasVertex(const std::vector<std::vector<int>> &kinds) const;
   void   GeneralHiggsVertex(const std::vector<int> &legs, Step &step) const;
   double PermutationSign(const unsigned *parts, int n) const;
   // The colour of a line made by `way` from parts of colours `parts`.
   Colour Joined(const Node &node, const Node::Way &way, const std::vector<const Colour *> &parts) const;
   void   SetColours();
   void   SetColourMatrix();
   Colour LegColour(const Node &leaf) const; // an open line at a quark leg

   // Compiling the plan.
   void  Compile(Plan &plan, const std::vector<int> &counts) const;
   Step  MakeStep(const Node &node, const Node::Way &way, const int *partNodes) const;
   void  AddTable(Plan &plan, Step &step, const std::vector<int> &inputs) const;
   int   Configuration(const Plan &plan, unsigned legs, const std::vector<int> &index) const;
   int   ClosingOf(Plan &plan, int state) const;

   // Evaluating it.
   template <typename R>
   void Evaluate(const Plan &plan, const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, const int *h,
                 int gaugeLeg, Workspace<R> &w) const;
   template <typename R>
   void SetLegs(const Plan &plan, const hel::MomentumT<R> *k, const hel::MomentumT<R> *p, const int *h, int gaugeLeg,
                Workspace<R> &w) const;
   template <typename R>
   void Run(const Plan &plan, const Step &step, Workspace<R> &w) const;
   template <typename R>
   R ColourSum(const Plan &plan, int configuration, const Workspace<R> &w) const;
};

} // namespace model
} // namespace lcme

#include "model/AmplitudesEvaluation.h"

#endif
