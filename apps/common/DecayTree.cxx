/*
 * Generates phase-space points for a decay chain kept as a vector of nodes that name their
 * daughters by index. Generate makes two passes over one stream of random numbers: SampleMasses
 * goes down from the root and fixes the masses, then Decay goes down the same way, splits each
 * parent in two and writes the final momenta by slot. The weights of the passes multiply, and 0
 * marks a rejected point. The recorded variables, their names and their histogram ranges all
 * follow this depth-first order, so a change to it must be made in each of them.
 */
#include "DecayTree.h"

#include <algorithm>
#include <cmath>

#include "genlib/GENLib.h"

namespace xsec {

int DecayTree::AddFinal(int slot, double mass)
{
   // The returned index is what a parent takes as d1 or d2, so daughters are added before their
   // parents. Indices stay valid when the vector grows, which pointers to nodes would not.
   fNodes.push_back({kFinal, "", mass, nullptr, -1, -1, slot});
   return static_cast<int>(fNodes.size()) - 1;
}

void DecayTree::SetFinalMass(int slot, double mass)
{
   for (Node &n : fNodes)
      if (n.kind == kFinal && n.slot == slot) n.mass = mass;
}

int DecayTree::AddResonance(const char *label, const GENPDTEntry *entry, int d1, int d2)
{
   // The mass of 0 is unused, since a resonance gets its mass per point. The entry is kept as a
   // pointer and must outlive the tree.
   fNodes.push_back({kResonance, label, 0., entry, d1, d2, -1});
   return static_cast<int>(fNodes.size()) - 1;
}

int DecayTree::AddContinuum(const char *label, int d1, int d2)
{
   fNodes.push_back({kContinuum, label, 0., nullptr, d1, d2, -1});
   return static_cast<int>(fNodes.size()) - 1;
}

int DecayTree::Dimension() const
{
   int n = 0;
   for (const Node &node : fNodes)
      if (node.kind != kFinal) n += 2;     // cos(theta), phi of the split
   // The root has no mass to sample, as sqrt(s) fixes it. A root with two intermediate daughters,
   // each decaying to final particles, takes 3 x 2 + 2 = 8 numbers. Every node counts, so each one
   // has to hang on the root.
   for (size_t i = 0; i < fNodes.size(); ++i)
      if (fNodes[i].kind != kFinal && static_cast<int>(i) != fRoot) n += 1; // its mass
   return n;
}

double DecayTree::MinimumMass(int node) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return n.mass;
   return MinimumMass(n.d1) + MinimumMass(n.d2);
}

double DecayTree::SampleMasses(int node, double m, const double *&x, std::vector<double> &mass) const
{
   mass[node] = m;
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return 1.;
   double weight = 1.;
   // The first daughter leaves room for the lightest second one; the second
   // takes what the first left.
   const int daughters[2] = {n.d1, n.d2};
   double available = m;
   for (int k = 0; k < 2; ++k) {
      const int d = daughters[k];
      const Node &dn = fNodes[d];
      double md = dn.mass;
      if (dn.kind != kFinal) {
         double qmin = MinimumMass(d);
         // With m = 500 and a second daughter that needs at least 10, the first may reach 490. If
         // it comes out at 91, the second may reach 409.
         double qmax = available - (k == 0 ? MinimumMass(daughters[1]) : 0.);
         if (qmax <= qmin) return 0.;
         double q2, w;
         if (dn.kind == kResonance) {
            q2 = const_cast<GENPDTEntry *>(dn.entry)->GetQ2BW(qmin, qmax, *x++, w);
         } else {
            // Flat in q^2, so the weight is the length of the interval.
            w = qmax * qmax - qmin * qmin;
            q2 = qmin * qmin + w * (*x++);
         }
         if (!(q2 > 0.)) return 0.;
         md = std::sqrt(q2);
         weight *= w;
      }
      weight *= SampleMasses(d, md, x, mass);
      // Stopping here leaves masses unset and x short of its usual place, so the caller must give
      // up the point.
      if (weight == 0.) return 0.;
      available -= md;
   }
   return weight;
}

double DecayTree::Decay(int node, const ANL4DVector &q, const GENFrame &frame, const std::vector<double> &mass,
                        const double *&x, TLorentzVector *p, double *&angles) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) {
      p[n.slot] = q;
      return 1.;
   }
   double costh = 2. * (*x++) - 1.;
   double phi = 2. * M_PI * (*x++);
   if (angles) {
      *angles++ = costh;
      *angles++ = phi;
   }
   double m1 = mass[n.d1], m2 = mass[n.d2];
   GENPhase2 ph(q, m1 * m1, m2 * m2, frame, costh, phi, 1);
   // Fails when the daughters are too heavy for their parent, which SampleMasses does not test for
   // final particles, and also for NaN.
   if (!(ph.GetBetaBar() > 0.)) return 0.;
   GENFrame daughterFrame = ph.GetFrame(1);
   // The Jacobian of the two uniform numbers: 2 for cos(theta) times 2 pi for phi.
   double weight = 4. * M_PI;
   weight *= Decay(n.d1, ph.GetFourMomentum(0), daughterFrame, mass, x, p, angles);
   if (weight == 0.) return 0.;
   weight *= Decay(n.d2, ph.GetFourMomentum(1), daughterFrame, mass, x, p, angles);
   return weight;
}

// Intermediate states in the order in which the masses are sampled
// (depth first, first daughter first).
template <typename F>
void DecayTree::ForEachIntermediate(int node, F &&f) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return;
   f(node);
   ForEachIntermediate(n.d1, f);
   ForEachIntermediate(n.d2, f);
}

std::vector<std::string> DecayTree::VariableNames() const
{
   std::vector<std::string> names;
   // All masses come first, then a pair of angles per split. The root appears only among the
   // angles.
   ForEachIntermediate(fRoot, [&](int node) {
      if (node != fRoot) names.push_back("m(" + fNodes[node].label + ")");
   });
   ForEachIntermediate(fRoot, [&](int node) {
      names.push_back("cos(" + fNodes[node].label + ")");
      names.push_back("phi(" + fNodes[node].label + ")");
   });
   return names;
}

std::vector<DecayTree::Variable> DecayTree::Variables(double sqrts) const
{
   std::vector<std::string> names = VariableNames();
   std::vector<Variable> out;
   size_t k = 0;
   ForEachIntermediate(fRoot, [&](int node) {
      if (node == fRoot) return;
      const Node &n = fNodes[node];
      const double lo = MinimumMass(node);
      Variable v{names[k++], "m(" + n.label + ") [GeV]", 100, lo, sqrts};
      if (n.kind == kResonance) { // fifteen widths on either side of the peak
         const double m = n.entry->GetMass(), gam = const_cast<GENPDTEntry *>(n.entry)->GetWidth();
         v.bins = 120;
         // A mass of 91.2 with a width of 2.5 gives 53.7 to 128.7, clipped to what the daughters
         // and sqrt(s) allow. This range does not restrict the sampling.
         v.lo = std::max(lo, m - 15. * gam);
         v.hi = std::min(sqrts, m + 15. * gam);
      }
      out.push_back(v);
   });
   ForEachIntermediate(fRoot, [&](int node) {
      const std::string frame = node == fRoot ? "centre-of-mass frame" : "helicity frame of " + fNodes[node].label;
      out.push_back({names[k++], "cos#theta of the first daughter of " + fNodes[node].label + ", " + frame, 100, -1., 1.});
      out.push_back({names[k++], "#phi of the first daughter of " + fNodes[node].label + ", " + frame + " [rad]", 64, 0.,
                     2. * M_PI});
   });
   return out;
}

double DecayTree::Generate(double sqrts, const double *x, TLorentzVector *p) const
{
   return Generate(sqrts, x, p, nullptr);
}

double DecayTree::Generate(double sqrts, const double *x, TLorentzVector *p, double *variables) const
{
   std::vector<double> mass(fNodes.size(), 0.);
   const double *xm = x;
   // This moves xm past the numbers used for masses, so Decay starts at the first angle.
   double weight = SampleMasses(fRoot, sqrts, xm, mass);
   if (weight == 0.) return 0.;
   // The array needs room for Dimension() values. If Decay rejects the point, some may already be
   // written.
   double *angles = variables;
   if (variables) {
      ForEachIntermediate(fRoot, [&](int node) {
         if (node != fRoot) *angles++ = mass[node];
      });
   }
   return weight * Decay(fRoot, ANL4DVector(sqrts, 0., 0., 0.), GENFrame(), mass, xm, p, angles);
}

} // namespace xsec
