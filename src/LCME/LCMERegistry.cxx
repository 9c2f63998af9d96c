#include "LCME/LCMERegistry.h"

#include <cstring>
#include <iterator>

#include "LCME/LCMEProcesses.h"

namespace lcme {

namespace {

using E = ProcessEntry;

// The processes with a Higgs boson are built with the default set's mass.
Double_t HiggsMass()
{
   static const Double_t kMH = GENSMParameters().MH();
   return kMH;
}

// The factories: each class with the entry's default channels.
template <typename C>
C *Built(const E &e, Double_t polE, Double_t polP)
{
   return new C(e.name, e.name, polE, polP);
}
template <typename C>
C *BuiltWithHiggs(const E &e, Double_t polE, Double_t polP)
{
   return new C(e.name, e.name, HiggsMass(), polE, polP);
}

LCMEBase *MakeZH(const E &e, Double_t pe, Double_t pp)
{
   auto *me = BuiltWithHiggs<hand::ZH>(e, pe, pp);
   me->SetZDecayMode(e.channels[0]);
   return me;
}
LCMEBase *MakeZZ(const E &e, Double_t pe, Double_t pp)
{
   auto *me = new hand::ZZ(e.name, e.name, pe, pp, 0);
   me->SetZDecayMode(e.channels[0], e.channels[1]);
   return me;
}
LCMEBase *MakeWW(const E &e, Double_t pe, Double_t pp)
{
   auto *me = new hand::WW(e.name, e.name, pe, pp, 0);
   me->SetWDecayMode(e.channels[0], e.channels[1]);
   return me;
}
LCMEBase *MakeNNH(const E &e, Double_t pe, Double_t pp) { return BuiltWithHiggs<hand::NNH>(e, pe, pp); }
LCMEBase *MakeEEH(const E &e, Double_t pe, Double_t pp) { return BuiltWithHiggs<hand::EEH>(e, pe, pp); }
LCMEBase *MakeEEZ(const E &e, Double_t pe, Double_t pp)
{
   auto *me = new hand::EEZ(e.name, e.name, pe, pp, kFALSE);
   me->SetZDecayMode(e.channels[0]);
   return me;
}
LCMEBase *MakeZHH(const E &e, Double_t pe, Double_t pp)
{
   auto *me = BuiltWithHiggs<hand::ZHH>(e, pe, pp);
   me->SetZDecayMode(e.channels[0]);
   return me;
}
LCMEBase *MakeZZH(const E &e, Double_t pe, Double_t pp)
{
   auto *me = BuiltWithHiggs<hand::ZZH>(e, pe, pp);
   me->SetZDecayMode(e.channels[0], e.channels[1]);
   return me;
}
LCMEBase *MakeZZZ(const E &e, Double_t pe, Double_t pp)
{
   auto *me = Built<hand::ZZZ>(e, pe, pp);
   me->SetZDecayMode(e.channels[0], e.channels[1], e.channels[2]);
   return me;
}
LCMEBase *MakeNNHH(const E &e, Double_t pe, Double_t pp) { return BuiltWithHiggs<hand::NNHH>(e, pe, pp); }
LCMEBase *MakeFF(const E &e, Double_t pe, Double_t pp)
{
   auto *me = Built<hand::FF>(e, pe, pp);
   me->SetFermion(e.channels[0]);
   return me;
}
LCMEBase *MakeTT(const E &e, Double_t pe, Double_t pp)
{
   auto *me = Built<hand::TT>(e, pe, pp);
   me->SetWDecayMode(e.channels[0], e.channels[1]);
   return me;
}

// The entries with their class and final-state momenta from the list of
// the classes, which has them in the same order.
std::vector<ProcessEntry> WithTheirClasses(std::vector<ProcessEntry> entries)
{
#define MIRELTA_LISTED(Name, Class, NFinal, Sum) {#Name, "lcme::" #Class, NFinal},
   static const struct {
      const char *name, *className;
      Int_t       numFinal;
   } kListed[] = {MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_LISTED)};
#undef MIRELTA_LISTED
   static_assert(std::size(kListed) > 0, "no hand-written process listed");
   for (std::size_t i = 0; i < entries.size() && i < std::size(kListed); ++i)
      if (std::strcmp(entries[i].name, kListed[i].name) == 0) {
         entries[i].className = kListed[i].className;
         entries[i].numFinal = kListed[i].numFinal;
      }
   return entries;
}

} // namespace

const std::vector<ProcessEntry> &Processes()
{
   // Each row: name, final state, bosons and their default channels, angular
   // cut, what --complete adds, what channel 0 leaves undecayed, the
   // couplings and their vertex, the default energy, the fixed helicities,
   // the help of -c, the factory. The fixed helicities are those of W
   // daughters: massless fermions couple to a W left-handed, antifermions
   // right-handed.
   static const std::vector<ProcessEntry> kEntries = WithTheirClasses({
      {"ZH", "mu- mu+ h", "Z", {5}, kFALSE, nullptr, E::kTrailing, E::kHiggsVertex, "Z-Z-H", 500.,
       {}, nullptr, MakeZH},
      {"ZZ", "e- e+ mu- mu+", "ZZ", {4, 5}, kFALSE, nullptr, E::kTrailing, E::kNoCouplings, nullptr,
       500., {}, nullptr, MakeZZ},
      {"WW", "vm~ mu- u d~", "WW", {2, 4}, kFALSE, nullptr, E::kAll, E::kTripleGauge,
       "W-W-Z and W-W-photon", 500., {+1, -1, -1, +1}, nullptr, MakeWW},
      {"NNH", "ve ve~ h", "", {}, kFALSE, "Higgs-strahlung", E::kNoneUndecayed, E::kHiggsVertex,
       "W-W-H", 500., {}, nullptr, MakeNNH},
      {"EEH", "e- e+ h", "", {}, kFALSE, "Higgs-strahlung", E::kNoneUndecayed, E::kHiggsVertex,
       "Z-Z-H", 500., {}, nullptr, MakeEEH},
      {"EEZ", "e- e+ mu- mu+", "Z", {5}, kTRUE, nullptr, E::kNoneUndecayed, E::kNoCouplings,
       nullptr, 500., {}, nullptr, MakeEEZ},
      {"ZHH", "mu- mu+ h h", "Z", {5}, kFALSE, nullptr, E::kTrailing, E::kNoCouplings, nullptr,
       500., {}, nullptr, MakeZHH},
      {"ZZH", "mu- mu+ b b~ h", "ZZ", {5, 11}, kFALSE, nullptr, E::kTrailing, E::kNoCouplings,
       nullptr, 500., {}, nullptr, MakeZZH},
      {"ZZZ", "e- e+ mu- mu+ b b~", "ZZZ", {4, 5, 11}, kFALSE, "Higgs exchange", E::kTrailing,
       E::kNoCouplings, nullptr, 500., {}, nullptr, MakeZZZ},
      // Two Higgs bosons by W fusion: a TeV collider's process.
      {"NNHH", "ve ve~ h h", "", {}, kFALSE, "Z H H", E::kNoneUndecayed, E::kHiggsVertex,
       "W-W-H", 1000., {}, nullptr, MakeNNHH},
      {"FF", "mu- mu+", "f", {5}, kTRUE, nullptr, E::kNoneUndecayed, E::kNoCouplings, nullptr, 500.,
       {}, nullptr, MakeFF},
      {"TT", "b u d~ b~ vm~ mu-", "WW", {4, 2}, kFALSE, nullptr, E::kAll, E::kNoCouplings, nullptr,
       500., {0, -1, +1, 0, +1, -1},
       "channels of the W+ (t -> b W+) and the W- (tbar -> bbar W-); 0,0 leaves the tops undecayed", MakeTT}});
   return kEntries;
}

const ProcessEntry *FindProcess(const char *name)
{
   if (!name) return nullptr;
   for (const ProcessEntry &e : Processes())
      if (std::strcmp(e.name, name) == 0) return &e;
   return nullptr;
}

} // namespace lcme
