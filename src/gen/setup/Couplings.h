#ifndef MIRELTA_GEN_COUPLINGS_H
#define MIRELTA_GEN_COUPLINGS_H
//*************************************************************************
//* lcgen couplings
//*   The anomalous couplings that the programs set by name, each as its
//*   deviation from the Standard Model value:
//*   - a1, a2, a3 of the general vertex of two vector bosons and the Higgs
//*     (Z-Z-H of ZH and EEH, W-W-H of NNH and NNHH), coupling a1 gV mV,
//*     a2/v, a3/v: a1 = 1 + value, a2 = value, a3 = value;
//*   - of W pairs, the W-W-Z and W-W-photon vertices (hel::VertexWWV):
//*     g1z, g1a (g1^Z, g1^gamma), kz, ka (kappa), lz, la (lambda), g4z,
//*     g4a, g5z, g5a, ktz, kta (kappa~) and ltz, lta (lambda~).
//*************************************************************************

#include <map>
#include <string>
#include <vector>

#include "hellib/HELKernels.h"

namespace lcgen {

// The couplings a process takes.
enum class CouplingSet { kNone, kHiggsVertex, kTripleGauge };
// Their names, in the order above; empty for kNone.
const std::vector<std::string> &CouplingNames(CouplingSet set);
// The same as one text, "a1, a2, a3".
std::string CouplingNameList(CouplingSet set);
// The set a name belongs to; kNone for an unknown name.
CouplingSet CouplingSetOf(const std::string &name);

// A point in the couplings: deviations by name, the absent ones 0.
typedef std::map<std::string, double> CouplingPoint;

// The couplings (a1, a2, a3) of the general Higgs-vector vertex at a point.
struct HiggsVertex {
   double a1 = 1., a2 = 0., a3 = 0.;
};
HiggsVertex HiggsVertexAt(const CouplingPoint &point);
// The W-W-photon and W-W-Z couplings at a point.
struct TripleGauge {
   hel::TripleGaugeCouplings photon, z;
};
TripleGauge TripleGaugeAt(const CouplingPoint &point);

// The point as the channel and the files name it: "a1=1.1 a2=0 a3=0" (the
// vertex's couplings) for the Higgs vertex, "la=0.1 kz=-0.05" (the
// deviations given, as --coupling takes them) for W pairs.
std::string CouplingText(CouplingSet set, const CouplingPoint &point);

} // namespace lcgen

#endif
