#ifndef MIRELTA_XSEC_DECAYTREE_H
#define MIRELTA_XSEC_DECAYTREE_H
//*************************************************************************
//* lcgen::DecayTree
//*   Phase space of an e+e- final state as a tree of two-body splits,
//*   generated from uniform random numbers. Every intermediate state takes
//*   its mass squared from a Breit-Wigner, uniformly, or like the 1/q^2 of a
//*   photon between its limits. Every split takes the azimuth of its first
//*   daughter uniformly and its polar angle either uniformly in the parent's
//*   helicity frame (an s-channel decay, the library's gen::TwoBody) or
//*   about one beam like the propagator 1/(M^2 - t) of a t-channel exchange
//*   between that beam and the daughter.
//*
//*   The weight returned with an event is the Jacobian of the mapping: the
//*   mean of weight * f over uniform random numbers is the integral of f
//*   over the masses squared and the angles of the tree. For a tree of
//*   s-channel splits these are exactly the variables in which the matrix
//*   elements give dsigma; any tree's measure times the product of the
//*   splits' velocity factors is the Lorentz-invariant phase space (up to a
//*   constant common to all trees of the final state), which lets trees of
//*   different shapes serve as channels of one multichannel integration.
//*************************************************************************

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "genlib/GENLib.h"
#include "TLorentzVector.h"

class GENPDTEntry;

namespace lcgen {

class DecayTree {
public:
   // A final-state particle of the given mass going to slot `slot` of the
   // momentum array.
   int AddFinal(int slot, double mass);
   // An intermediate state whose mass squared follows the Breit-Wigner of
   // `entry` (its mass and total width, read now) or of the given mass and
   // width [GeV].
   int AddResonance(const char *label, GENPDTEntry *entry, int d1, int d2);
   int AddResonance(const char *label, double mass, double width, int d1, int d2);
   // An intermediate state whose mass squared is uniform between its limits.
   int AddContinuum(const char *label, int d1, int d2);
   // An intermediate state whose mass squared follows 1/q^2, as a photon's
   // propagator, between its limits.
   int AddPhoton(const char *label, int d1, int d2);
   // The first daughter of `node` comes from beam `beam` (0: the e- along
   // +z, 1: the e+) through a t-channel propagator of mass `mass` [GeV]: its
   // polar angle about that beam, in the node's rest frame, follows
   // 1/(mass^2 - t). With `maxCos` < 1 it stays within |cos| < maxCos.
   // With `recoil` >= 0, the propagator carries the beam's momentum less
   // that of the final particle of slot `recoil`, which a split before this
   // one makes (the boson a beam radiates in a fusion).
   void SetTChannel(int node, int beam, double mass, double maxCos = 1., int recoil = -1);
   // The first daughter of the s-channel split `node` stays within
   // |cos| < maxCos about the parent's flight direction (the e- beam for the
   // whole final state): its polar angle is drawn uniformly within the cut,
   // so that a narrow angular cut is integrated rather than missed.
   void SetMaxCos(int node, double maxCos);
   // The decay of `node` into a final particle and a resonance that decays
   // into two final particles (t -> b W, W -> f f'), parametrised by the
   // direction of the final particle of slot `slot`, one of the resonance's
   // daughters, in the rest frame of `node`: its polar angle and azimuth
   // about the e- beam as `node` sees it, its polar angle in the
   // resonance's rest frame about the resonance's flight direction, and the
   // azimuth of the resonance about it. For a top whose W's spin analyser
   // (the W+'s antifermion, the W-'s fermion) is `slot`, the matrix element
   // factorises in these variables into the top's polarisation along that
   // direction and a function of the polar angle in the W frame.
   void SetSpinAnalyser(int node, int slot);
   // The whole final state; its mass is sqrt(s).
   void SetRoot(int node)
   {
      fRoot = node;
      CountDimension();
   }
   // Gives the final particle of slot `slot` another mass (another decay
   // channel of its mother).
   void SetFinalMass(int slot, double mass);

   // The smallest mass the whole final state can have [GeV].
   double Threshold() const { return MinimumMass(fRoot); }
   // Number of uniform random numbers one event takes.
   int Dimension() const { return fDimension; }
   // The positions in x of the azimuths, on which nothing depends but the
   // orientation of the event.
   std::vector<int> AzimuthDimensions() const;
   // The final-state momenta, in the centre-of-mass frame of sqrt(s), for
   // the random numbers x[0 .. Dimension()-1]. Returns the Jacobian weight,
   // 0 where the point lies outside phase space.
   double Generate(double sqrts, const double *x, TLorentzVector *p) const;
   // The inverse: the random numbers x of the momenta p (of this final
   // state, in the same frame; the azimuths are left at 0.5) and the
   // Jacobian weight Generate() gives there; 0 where this tree cannot reach
   // p.
   // If `velocity` is given, VelocityFactors() at p goes there. With
   // `shared`, what other trees of the same final state found at this point
   // is used (see Shared).
   class Shared;
   double Locate(double sqrts, const TLorentzVector *p, double *x, double *velocity = nullptr,
                 Shared *shared = nullptr) const;
   // The product of the velocity factors of this tree's splits at p: the
   // phase space per unit of the tree's measure.
   double VelocityFactors(double sqrts, const TLorentzVector *p) const;

   // The variables of the tree, in a fixed order: the mass of every
   // intermediate state, then cos(theta) and phi of every split's first
   // daughter in its parent's helicity frame. Generate() fills them when
   // given an array of NumVariables() values; Measure() takes them from
   // momenta.
   int NumVariables() const { return Dimension(); }
   std::vector<std::string> VariableNames() const;
   void Measure(double sqrts, const TLorentzVector *p, double *variables) const;
   // A variable with the binning in which it is best histogrammed: a
   // resonance's mass around its peak, a continuum mass over its range, the
   // angles over their full range (the forward spikes in the edge bins).
   struct Variable {
      std::string name;  // as in VariableNames()
      std::string axis;  // axis title, with unit and frame
      int bins;
      double lo, hi;
   };
   std::vector<Variable> Variables(double sqrts) const;
   double Generate(double sqrts, const double *x, TLorentzVector *p, double *variables) const;

private:
   enum Kind { kFinal, kResonance, kContinuum, kPhoton };
   struct Node {
      Kind kind;
      std::string label;        // name in variable names
      double mass;              // final particles; the resonance's pole
      double width;             // resonances
      int d1, d2;               // daughters, or -1
      int slot;                 // final particles
      int beam = -1;            // t-channel split: the beam of the propagator, or -1
      double propagator = 0.;   // ... its mass [GeV]
      double maxCos = 1.;       // the range of the polar angle (t-channel and s-channel splits)
      int recoil = -1;          // ... and the slot whose momentum the beam has lost
      int analyser = -1;        // a decay parametrised by a spin analyser: the analyser's node, or -1
      double minimum = 0.;      // the least mass of the node: the sum of its final particles' masses
      GENBreitWigner lineShape = GENBreitWigner(); // resonances: the Breit-Wigner from that least mass on
   };
   // The mapping of one intermediate mass squared between its limits.
   struct MassMap;
   // Between the node's least mass and qmax.
   MassMap MassMapOf(const Node &n, double qmax) const;
   // The least mass and line shape of node i, from its daughters'.
   void SetLimits(int i);
   // The mapping of a t-channel split's polar angle.
   struct AngleMap;
   // A plain four-momentum for taking points apart: sums, boosts and angles
   // without the cost of ROOT's vector objects.
   struct Four {
      double e = 0., x = 0., y = 0., z = 0.;

      Four operator+(const Four &o) const { return {e + o.e, x + o.x, y + o.y, z + o.z}; }
      Four operator-(const Four &o) const { return {e - o.e, x - o.x, y - o.y, z - o.z}; }
      double M2() const { return (e - P()) * (e + P()); }
      double P() const { return std::sqrt(x * x + y * y + z * z); }
      // The cosine of the angle between the momenta, and 1 minus it (from
      // the cross product where the momenta are close to parallel).
      double Cos(const Four &o) const { return (x * o.x + y * o.y + z * o.z) / (P() * o.P()); }
      double OneMinusCos(const Four &o) const
      {
         const double dot = x * o.x + y * o.y + z * o.z, pp = P() * o.P();
         if (!(dot > 0.)) return 1. - dot / pp;
         const double cx = y * o.z - z * o.y, cy = z * o.x - x * o.z, cz = x * o.y - y * o.x;
         return (cx * cx + cy * cy + cz * cz) / (pp * (pp + dot));
      }
      // This momentum in the rest frame of `frame`.
      Four In(const Four &frame) const
      {
         const double bx = frame.x / frame.e, by = frame.y / frame.e, bz = frame.z / frame.e;
         const double b2 = bx * bx + by * by + bz * bz;
         if (!(b2 > 0.)) return *this;
         const double gamma = 1. / std::sqrt(1. - b2), bp = bx * x + by * y + bz * z;
         const double f = (gamma - 1.) * bp / b2 - gamma * e;
         return {gamma * (e - bp), x + f * bx, y + f * by, z + f * bz};
      }
      static Four Of(const TLorentzVector &v) { return {v.E(), v.Px(), v.Py(), v.Pz()}; }
   };
   AngleMap AngleMapOf(const Node &n, const Four &beam, double m, double m1, double m2) const;
   // The momentum a t-channel split's propagator comes with.
   static Four Reference(const Node &n, double sqrts, const TLorentzVector *p);

   double MinimumMass(int node) const;
   // Samples the masses below `node`, given its own mass; returns the weight.
   double SampleMasses(int node, double m, const double *&x, std::vector<double> &mass) const;
   double Decay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                const double *&x, TLorentzVector *p, double *&angles, double sqrts) const;
   double AnalyserDecay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                        const double *&x, TLorentzVector *p, double *&angles) const;
   double LocateAnalyser(int node, double *&x) const;
   static gen::Axes SpinAxes(const Four &q, const gen::Axes &axes);
   struct AnalyserSplit {
      int w, b, a, f;        // the W, the b, the analyser, the W's other daughter
      double ew, pw, es, ps; // the W's energy and momentum in the node's rest frame, a's in the W's
      double gamma, gammaBeta; // of the W in the node's rest frame
      bool open;             // the masses allow the decay
      AnalyserSplit(const DecayTree &tree, int node, const std::vector<double> &mass);
   };
   // The helicity axes of `target` at the point's momenta, from those of
   // `parent`, the parent of `node`; false if `target` is not below `node`.
   bool FindAxes(int target, int node, const gen::Axes &parent, gen::Axes &axes) const;
   double TDecay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                 const double *&x, TLorentzVector *p, double *&angles, double sqrts) const;
   static double PairMass2(const Four &a, double ma, const Four &b, double mb);
   // The momentum and the mass of every node at p, into fMomenta and fMasses.
   void NodeMomenta(double sqrts, const TLorentzVector *p, Shared *shared = nullptr) const;
   double LocateMasses(int node, Shared *shared, double *&x) const;
   // The Breit-Wigner angle of resonance node d at its mass of the point.
   double ResonanceAngle(int d, Shared *shared) const;
   double LocateAngles(int node, double sqrts, const TLorentzVector *p, Shared *shared, double *&x) const;
   double LocateTChannel(int node, double sqrts, const TLorentzVector *p, Shared *shared, double &x) const;
   double VelocityFactors(Shared *shared = nullptr) const;
   double VelocityFactor(int node, Shared *shared) const;
   template <typename F> void ForEachIntermediate(int node, F &&f) const;

   void CountDimension();

   std::vector<Node> fNodes;
   int fRoot = -1;
   int fDimension = 0; // uniform numbers per event, counted as the tree is built
   bool fAnalysers = false; // some decay is parametrised by its spin analyser
   // Room for taking a point apart (a tree serves one thread).
   mutable std::vector<Four> fMomenta;
   mutable std::vector<double> fMasses;
   mutable std::vector<unsigned> fMasks; // the final slots of every node, as bits

public:
   // What the trees of one final state share at a point: the momentum and
   // mass of every set of final particles that a node of any of them
   // combines, and its first daughter's polar angle about its flight
   // direction and velocity factor, each found once for all trees. Start()
   // begins a point.
   class Shared {
   public:
      void Start(int slots)
      {
         fEntries.resize(std::size_t(1) << slots);
         ++fStamp;
      }

   private:
      friend class DecayTree;
      struct Entry {
         std::uint64_t stamp = 0, angleStamp = 0; // the point they were found at
         unsigned daughter = 0;              // the first daughter of the angle
         Four q;
         double mass = 0., cos = 0.;
         // The Breit-Wigner angle of the mass, for a line shape (pole, width).
         std::uint64_t thetaStamp = 0;
         double pole = 0., width = 0., theta = 0.;
         // A t-channel split's number and weight (0 outside its range), for
         // its first daughter, beam, recoil, propagator mass and range.
         std::uint64_t tStamp = 0;
         unsigned tDaughter = 0;
         int tBeam = -1, tRecoil = -1;
         double tPropagator = 0., tMaxCos = 0., tX = 0., tWeight = 0.;
         // The velocity factor of its split with this first daughter.
         std::uint64_t velocityStamp = 0;
         unsigned velocityDaughter = 0;
         double velocity = 0.;
      };
      std::vector<Entry> fEntries;
      std::uint64_t fStamp = 0;
   };
};

} // namespace lcgen

#endif
