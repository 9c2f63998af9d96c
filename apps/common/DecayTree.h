#ifndef MIRELTA_XSEC_DECAYTREE_H
#define MIRELTA_XSEC_DECAYTREE_H
//*************************************************************************
//* xsec::DecayTree
//*   Phase space of an e+e- final state as a tree of two-body decays,
//*   generated from uniform random numbers with the library's GENPhase2
//*   chains. Every split takes cos(theta) and phi of its first daughter
//*   uniformly; every intermediate state takes its mass squared from a
//*   Breit-Wigner (GENPDTEntry::GetQ2BW) or uniformly between its limits.
//*   The weight returned with an event is the Jacobian of that mapping, so
//*   that the mean of weight * f over uniform random numbers is the integral
//*   of f over the masses squared and the angles of the tree: exactly the
//*   variables in which the matrix elements give dsigma.
//*************************************************************************

#include <string>
#include <vector>

#include "TLorentzVector.h"

class ANL4DVector;
class GENFrame;
class GENPDTEntry;

namespace xsec {

class DecayTree {
public:
   // A final-state particle of the given mass going to slot `slot` of the
   // momentum array.
   int AddFinal(int slot, double mass);
   // An intermediate state whose mass squared follows the Breit-Wigner of
   // `entry` (not owned; its mass and total width are used).
   int AddResonance(const char *label, const GENPDTEntry *entry, int d1, int d2);
   // An intermediate state whose mass squared is uniform between its limits.
   int AddContinuum(const char *label, int d1, int d2);
   // The whole final state; its mass is sqrt(s).
   void SetRoot(int node) { fRoot = node; }
   // Gives the final particle of slot `slot` another mass (another decay
   // channel of its mother).
   void SetFinalMass(int slot, double mass);

   // The smallest mass the whole final state can have [GeV].
   double Threshold() const { return MinimumMass(fRoot); }
   // Number of uniform random numbers one event takes.
   int Dimension() const;
   // The final-state momenta, in the centre-of-mass frame of sqrt(s), for
   // the random numbers x[0 .. Dimension()-1]. Returns the Jacobian weight,
   // 0 where the point lies outside phase space.
   double Generate(double sqrts, const double *x, TLorentzVector *p) const;

   // The variables of the tree, in a fixed order: the mass of every
   // intermediate state, then cos(theta) and phi of every split. Generate()
   // fills them when given an array of NumVariables() values.
   int NumVariables() const { return Dimension(); }
   std::vector<std::string> VariableNames() const;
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
   enum Kind { kFinal, kResonance, kContinuum };
   struct Node {
      Kind kind;
      std::string label;        // name in variable names
      double mass;              // final particles
      const GENPDTEntry *entry; // resonances
      int d1, d2;               // daughters, or -1
      int slot;                 // final particles
   };
   double MinimumMass(int node) const;
   // Samples the masses below `node`, given its own mass; returns the weight.
   double SampleMasses(int node, double m, const double *&x, std::vector<double> &mass) const;
   double Decay(int node, const ANL4DVector &q, const GENFrame &frame, const std::vector<double> &mass,
                const double *&x, TLorentzVector *p, double *&angles) const;
   template <typename F> void ForEachIntermediate(int node, F &&f) const;

   std::vector<Node> fNodes;
   int fRoot = -1;
};

} // namespace xsec

#endif
