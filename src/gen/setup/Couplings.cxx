/*
 * Maps coupling names to the values the vertices take. One table ties each triple-gauge name to a
 * boson and a member, and the name lists, the lookup of a name's set, the filled couplings and the
 * printed text all follow from it. The Higgs vertex has its three names written out instead.
 */
#include "gen/setup/Couplings.h"

#include "gen/setup/ParameterFiles.h"

namespace lcgen {

namespace {
typedef hel::TripleGaugeCouplings TGC;
// The W-W-V names: the member of the Z's or the photon's couplings.
struct TripleGaugeName {
   const char *name;
   bool photon;
   double TGC::*member;
};
// The order here is the order of CouplingNames and of the text for W pairs. A new row is picked up
// by the other functions without further change.
const TripleGaugeName kTripleGaugeNames[] = {
   {"g1z", false, &TGC::g1},          {"g1a", true, &TGC::g1},          {"kz", false, &TGC::kappa},
   {"ka", true, &TGC::kappa},         {"lz", false, &TGC::lambda},      {"la", true, &TGC::lambda},
   {"g4z", false, &TGC::g4},          {"g4a", true, &TGC::g4},          {"g5z", false, &TGC::g5},
   {"g5a", true, &TGC::g5},           {"ktz", false, &TGC::kappaTilde}, {"kta", true, &TGC::kappaTilde},
   {"ltz", false, &TGC::lambdaTilde}, {"lta", true, &TGC::lambdaTilde}};

double At(const CouplingPoint &point, const std::string &name)
{
   const auto it = point.find(name);
   return it == point.end() ? 0. : it->second;
}
} // namespace

const std::vector<std::string> &CouplingNames(CouplingSet set)
{
   // Built once, on the first call, so the returned references stay valid for the rest of the
   // program.
   static const std::vector<std::string> kNone, kHiggs = {"a1", "a2", "a3"}, kTriple = [] {
      std::vector<std::string> names;
      for (const TripleGaugeName &n : kTripleGaugeNames) names.push_back(n.name);
      return names;
   }();
   return set == CouplingSet::kHiggsVertex ? kHiggs : set == CouplingSet::kTripleGauge ? kTriple : kNone;
}

std::string CouplingNameList(CouplingSet set)
{
   std::string list;
   for (const std::string &n : CouplingNames(set)) list += (list.empty() ? "" : ", ") + n;
   return list;
}

CouplingSet CouplingSetOf(const std::string &name)
{
   // Gives the first set that holds the name, so a name should belong to one set only.
   for (CouplingSet set : {CouplingSet::kHiggsVertex, CouplingSet::kTripleGauge})
      for (const std::string &n : CouplingNames(set))
         if (n == name) return set;
   return CouplingSet::kNone;
}

HiggsVertex HiggsVertexAt(const CouplingPoint &point)
{
   // Only a1 has a Standard Model value of 1: a deviation of 0.1 gives a1 = 1.1, while a2 and a3
   // are their deviations.
   return {1. + At(point, "a1"), At(point, "a2"), At(point, "a3")};
}

TripleGauge TripleGaugeAt(const CouplingPoint &point)
{
   TripleGauge t;
   for (const TripleGaugeName &n : kTripleGaugeNames) {
      // Through a reference: GCC 12 applies a pointer to member to a copy
      // of a conditional's lvalue.
      hel::TripleGaugeCouplings &c = n.photon ? t.photon : t.z;
      // Adds to the defaults of the couplings, so a name absent from the point leaves its member
      // unchanged. For la = 0.1 the photon's lambda grows by 0.1 and the Z's stays. Names outside
      // the table are ignored.
      c.*n.member += At(point, n.name);
   }
   return t;
}

std::string CouplingText(CouplingSet set, const CouplingPoint &point)
{
   if (set == CouplingSet::kHiggsVertex) {
      const HiggsVertex v = HiggsVertexAt(point);
      return "a1=" + ShortestDigits(v.a1) + " a2=" + ShortestDigits(v.a2) + " a3=" + ShortestDigits(v.a3);
   }
   std::string text;
   // Follows the table, not the alphabetical order of the map: g1z is written before g1a. A
   // deviation given as 0 is still written.
   for (const std::string &n : CouplingNames(set))
      if (point.count(n)) text += (text.empty() ? "" : " ") + n + "=" + ShortestDigits(point.at(n));
   return text;
}

} // namespace lcgen
