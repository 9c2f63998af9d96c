#include "gen/setup/GeneralProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "LCME/LCMEProcess.h"
#include "gen/events/EventRecord.h"
#include "gen/support/Silence.h"
#include "genlib/GENLib.h"
#include "model/Diagrams.h"
#include "model/SMModel.h"

namespace lcgen {

namespace {

const int kPhoton = 22, kZ = 23, kW = 24, kHiggs = 25, kTop = 6; // PDG codes

// The name of a particle.
std::string NameOf(int pdg)
{
   const lcme::model::Particle *p = lcme::model::FindParticle(pdg);
   return p ? p->name : std::to_string(pdg);
}

// The names of a final state, in slot order: "mu- vm~ u d~".
std::string NamesOf(const std::vector<int> &finals)
{
   std::string names;
   for (const int pdg : finals) names += (names.empty() ? "" : " ") + NameOf(pdg);
   return names;
}

// The shape of a phase-space channel: a final particle, or a split of a
// line into two parts, with the line's particle (0 for the whole final
// state or a plain pair) and, for a split between the beams, the beam its
// first part leaves, the particle of the t-channel line and, for the
// second line of a beam, the final particle the beam has lost before it.
struct Shape {
   int slot = -1;            // a final particle: its slot
   int pdg = 0;              // the line's particle
   std::vector<Shape> parts; // a split: its two parts
   int beam = -1;            // a t-channel split: the beam of the first part
   int exchanged = 0;        // ... the particle exchanged
   int recoil = -1;          // ... and the slot of the particle the beam lost, or -1

   static Shape Final(int slot) { return {slot, 0, {}, -1, 0, -1}; }
   static Shape Split(int pdg, Shape a, Shape b, int beam = -1, int exchanged = 0, int recoil = -1)
   {
      return {-1, pdg, {std::move(a), std::move(b)}, beam, exchanged, recoil};
   }
   // The t-channel splits of the shape.
   int TChannels() const
   {
      int n = beam >= 0;
      for (const Shape &p : parts) n += p.TChannels();
      return n;
   }
   // What tells channels apart: the root's particle does not.
   std::string Key(bool root = true) const
   {
      if (slot >= 0) return std::to_string(slot);
      std::ostringstream os;
      os << (root ? 0 : std::abs(pdg)) << "(" << parts[0].Key(false) << "," << parts[1].Key(false) << ")";
      if (beam >= 0) os << "t" << beam << ":" << std::abs(exchanged);
      if (recoil >= 0) os << "r" << recoil;
      return os.str();
   }
};

// Leg sets are bit sets: leg k + 1 of Diagrams, or final particle k, at bit k.
bool HasBeamPositron(unsigned legs) { return legs & 2u; }
bool IsSingle(unsigned legs) { return (legs & (legs - 1)) == 0; }
int LowestBit(unsigned legs)
{
   int k = 0;
   while (!(legs & (1u << k))) ++k;
   return k;
}

// The channel shapes of the diagrams of a subprocess, one per distinct
// shape, and the t-channel photons of any diagram with the final particles
// beside them.
class Shapes {
public:
   explicit Shapes(const lcme::model::Diagram &d)
   {
      for (const auto &v : d.vertices) fSplits[v.first.legs] = v.second;
   }

   // The clusters of final particles along the line from the e- to the e+,
   // and the t-channel lines between them.
   void Spine(unsigned top, std::vector<Shape> &clusters, std::vector<int> &exchanged) const
   {
      for (unsigned line = top;;) {
         const lcme::model::Split &s = fSplits.at(line);
         std::vector<Shape> here;
         unsigned next = 0;
         int pdg = 0;
         for (int i = 0; i < s.nparts; ++i) {
            if (HasBeamPositron(s.parts[i].legs)) {
               next = s.parts[i].legs;
               pdg = s.parts[i].pdg;
            } else {
               here.push_back(Cluster(s.parts[i]));
            }
         }
         clusters.push_back(here.size() == 1 ? here[0] : Shape::Split(0, here[0], here[1]));
         if (next == 2u) return; // the e+ itself
         exchanged.push_back(pdg);
         line = next;
      }
   }

   // The s-channel subtree of a line, or a final particle.
   Shape Cluster(const lcme::model::Line &line) const
   {
      if (IsSingle(line.legs)) return Shape::Final(LowestBit(line.legs) - 2); // legs 3, 4, ...: slots 0, 1, ...
      const lcme::model::Split &s = fSplits.at(line.legs);
      if (s.nparts == 2) return Shape::Split(line.pdg, Cluster(s.parts[0]), Cluster(s.parts[1]));
      return Shape::Split(line.pdg, Cluster(s.parts[0]), Shape::Split(0, Cluster(s.parts[1]), Cluster(s.parts[2])));
   }

private:
   std::map<unsigned, lcme::model::Split> fSplits;
};

// The channels of a chain of clusters C1 ... Cm from the e- to the e+,
// joined by the t-channel lines T1 ... T(m-1): C1 splits off the e- first
// (and, with three or more, Cm the e+ next), or, for three, the other way
// round as well; the clusters between are plain pairs. With four or more,
// where T1 is a photon off the e- to a single particle C1 and C2 is a
// single particle, T2 is mapped as well, about the photon (the e- beam
// less C1): a photon of small virtuality splits into C2 along the e- beam
// and the rest, a peak of T2's propagator that a plain pair would miss.
std::vector<Shape> ChainChannels(const std::vector<Shape> &c, const std::vector<int> &t)
{
   const std::size_t m = c.size();
   if (m == 1) return {c[0]};
   if (m == 2) return {Shape::Split(0, c[0], c[1], 0, t[0])};
   // The clusters C(first+1) ... C(m-1) as nested plain pairs.
   auto between = [&c, m](std::size_t first) {
      Shape pairs = c[m - 2];
      for (std::size_t i = m - 2; i-- > first;) pairs = Shape::Split(0, c[i], pairs);
      return pairs;
   };
   std::vector<Shape> out = {
      Shape::Split(0, c[0], Shape::Split(0, c[m - 1], between(1), 1, t[m - 2]), 0, t[0])};
   if (m == 3) out.push_back(Shape::Split(0, c[2], Shape::Split(0, c[0], c[1], 0, t[0]), 1, t[1]));
   if (m >= 4 && t[0] == kPhoton && c[0].slot >= 0 && c[1].slot >= 0) {
      const Shape rest = Shape::Split(0, c[m - 1], between(2), 1, t[m - 2]);
      out.push_back(Shape::Split(0, c[0], Shape::Split(0, c[1], rest, 0, t[1], c[0].slot), 0, t[0]));
   }
   return out;
}

// What a process string makes: its matrix element and its channels, or why not.
struct Analysis {
   std::unique_ptr<lcme::LCMEProcess> me;
   std::vector<std::vector<Shape>> channels; // of every subprocess of the matrix element
   std::vector<lcme::model::ForcedLine> decays; // the decayed particles
   std::vector<std::vector<int>> tChannelPhotons; // of each, the particles one of which a cut keeps off its beam
   std::string error;
};

// The t-channel photons of a chain of clusters whose propagator 1/t peaks
// where a final particle goes along its beam: the one next to the e-
// (a single particle after the first line) or next to the e+ (before the
// last line). Each gets the particles of which one must be kept off its
// beam; in a two-body final state either does.
void NoteTChannelPhotons(const std::vector<Shape> &clusters, const std::vector<int> &exchanged,
                         const std::vector<int> &finals, std::vector<std::vector<int>> &photons)
{
   const std::size_t last = exchanged.size();
   for (std::size_t i = 0; i < last; ++i) {
      if (exchanged[i] != kPhoton) continue;
      std::vector<int> beside;
      if (i == 0 && clusters.front().slot >= 0) beside.push_back(finals[clusters.front().slot]);
      if (i + 1 == last && clusters.back().slot >= 0) beside.push_back(finals[clusters.back().slot]);
      if (!beside.empty()) photons.push_back(beside);
   }
}

// The channels of the diagrams of a subprocess, one per distinct shape,
// the annihilation channels first, as the classes have them; the final
// particles beside a t-channel photon go to `photons`.
std::vector<Shape> ChannelsOf(lcme::model::Diagrams &&diagrams, const std::vector<int> &finals,
                              std::vector<std::vector<int>> &photons)
{
   std::vector<Shape> channels;
   std::set<std::string> keys;
   for (const lcme::model::Diagram &d : diagrams.List()) {
      const Shapes shapes(d);
      std::vector<Shape> clusters;
      std::vector<int> exchanged;
      shapes.Spine(diagrams.Top().legs, clusters, exchanged);
      NoteTChannelPhotons(clusters, exchanged, finals, photons);
      for (Shape &s : ChainChannels(clusters, exchanged))
         if (keys.insert(s.Key()).second) channels.push_back(std::move(s));
   }
   std::stable_sort(channels.begin(), channels.end(),
                    [](const Shape &x, const Shape &y) { return x.TChannels() < y.TChannels(); });
   return channels;
}

Analysis Analyse(const std::string &process, const GENSMParameters &parameters, bool quiet, double polE = 0.,
                 double polP = 0.)
{
   Analysis a;
   lcme::model::ProcessDefinition def;
   if (!lcme::model::ParseProcess(process, def, a.error)) return a;
   std::vector<lcme::model::Subprocess> subs = lcme::model::Subprocesses(def, a.error);
   if (subs.empty()) return a;
   {
      // Its announcement and its own report of a refusal, which the error here gives.
      Silence out(std::cout, !quiet), err(std::cerr, !quiet);
      a.me = std::make_unique<lcme::LCMEProcess>("process", process.c_str(), process.c_str(), polE, polP);
      a.me->SetParameters(parameters);
   }
   if (!a.me->IsValid()) {
      a.error = "no subprocess with tree-level diagrams that the matrix element evaluates";
      return a;
   }
   // The decays are those of the string, alike in every subprocess.
   a.decays = subs[0].forced;
   for (int i = 0; i < a.me->GetNumberOfSubprocesses(); ++i) {
      a.me->SetSubprocess(i);
      std::vector<int> finals;
      for (int k = 0; k < a.me->GetNumberOfFinalStates(); ++k) finals.push_back(a.me->GetFinalPDG(k));
      const auto sub = std::find_if(subs.begin(), subs.end(),
                                    [&finals](const lcme::model::Subprocess &s) { return s.finals == finals; });
      a.channels.push_back(ChannelsOf(lcme::model::Diagrams(*sub, def.excluded), finals, a.tChannelPhotons));
   }
   a.me->SetSubprocess(0);
   return a;
}

// The cut that the photons of the analysed process need and `cuts` lack,
// as a reason to refuse it; "" if the cuts keep sigma finite. A photon of
// the final state goes along the beams off the e+- lines (sigma would hang
// on the electron mass) and, beside other particles, to zero energy.
std::string MissingCut(const Analysis &a, const CutSet &cuts)
{
   const int n = a.me->GetNumberOfFinalStates();
   for (int k = 0; k < n; ++k)
      if (a.me->GetFinalPDG(k) == kPhoton && !cuts.BoundsPhoton(kPhoton, n))
         return std::string("a final-state photon makes sigma hang on the electron mass") +
                (n > 2 ? " and on its soft limit" : "") + "; it needs a cut such as --cut 'pt(a) > 10'" +
                (n > 2 ? ", or --cut 'e(a) > 10' with --cut '|cos(a)| < 0.95'" : ", or --cut '|cos(a)| < 0.95'");
   for (const std::vector<int> &beside : a.tChannelPhotons)
      if (std::none_of(beside.begin(), beside.end(), [&cuts](int pdg) { return cuts.BoundsAngle(pdg); })) {
         const std::string p = NameOf(beside.front());
         return "a t-channel photon on the line of " + p + " makes sigma hang on the electron mass; it needs a cut "
                "such as --cut '|cos(" + p + ")| < 0.99' (or one on pt(" + p + ") from below)";
      }
   return "";
}

// The general process: the matrix element of the string, the first channel
// as its own tree, the others besides.
class General : public Process {
public:
   General(const Setup &s, Analysis &a) : Process(s.process, s, a.me->GetNumberOfFinalStates())
   {
      lcme::LCMEProcess *me = a.me.release();
      fME.reset(me);
      const int n = fNumParticles;
      for (int k = 0; k < n; ++k) {
         AddFinal(k, lcme::model::Mass(me->GetFinalPDG(k), fParameters), me->GetFinalPDG(k));
         // vHel[1 + k] is the helicity of slot k.
         AddHelicityEntry(HelicityEntry::kFermion, k);
      }
      RecordEventStructure(*me, a.decays);
      // dPhi_n per unit of a tree's measure (dq^2 of every intermediate
      // state, dOmega of every split) and velocity factors: (2 pi)^-1 per
      // intermediate state and 1/(32 pi^2) per split.
      UseInvariantPhaseSpace(std::pow(32. * M_PI * M_PI, -(n - 1)) * std::pow(2. * M_PI, -(n - 2)));
      UseSubprocessesOf(*me);
      if (!s.couplings.empty()) UseVertexCouplings(me, s.couplings);
      for (std::size_t i = 0; i < a.channels.size(); ++i) {
         if (i > 0) BuildChannelsOf(int(i));
         for (std::size_t c = 0; c < a.channels[i].size(); ++c)
            Build(i == 0 && c == 0 ? fTree : AddChannel(), a.channels[i][c], true);
      }
   }

   int NumColourFlows() const override { return fColourFlows; }

   // With several colour flows, the flow picked by the matrix element's
   // weights |A_flow|^2 in the event's own helicity combination.
   std::vector<std::pair<int, int>> PickColourFlow(const Int_t *vHel, double u) override
   {
      if (fColourFlows < 2) return ColourSinglets();
      lcme::LCMEProcess &me = static_cast<lcme::LCMEProcess &>(*fME);
      return me.GetColourFlow(Int_t(PickShare(me.GetColourFlowWeights(vHel), u)));
   }

   std::string DiagramNote() const override
   {
      const long quarks = std::count_if(fPdg.begin(), fPdg.end(),
                                        [](int pdg) { return lcme::model::FindParticle(pdg)->IsQuark(); });
      return quarks >= 4 ? "electroweak diagrams only, no gluon exchange: the QCD diagrams of its quark pairs are "
                           "left out"
                         : "";
   }

private:
   int fColourFlows = 1; // of the matrix element

   // The subprocesses of the string's labels, summed, each channel making
   // one; the channel names them all: "e+ e- h + mu+ mu- h".
   void UseSubprocessesOf(lcme::LCMEProcess &me)
   {
      std::vector<FinalState> finals;
      for (int i = 0; i < me.GetNumberOfSubprocesses(); ++i) {
         me.SetSubprocess(i);
         FinalState f;
         for (int k = 0; k < fNumParticles; ++k) {
            f.pdg.push_back(me.GetFinalPDG(k));
            f.mass.push_back(lcme::model::Mass(f.pdg.back(), fParameters));
         }
         fChannel += (i ? " + " : "") + NamesOf(f.pdg);
         finals.push_back(std::move(f));
      }
      me.SetSubprocess(0);
      if (finals.size() > 1) UseSubprocesses(std::move(finals), [&me](int i) { me.SetSubprocess(i); });
   }

   // What the event record shows besides the final particles: every boson
   // that decays into two neighbouring slots, and the quark pairs as colour
   // singlets (no gluon is exchanged): the one pairing of the diagrams, or
   // with several, the pairing PickColourFlow picks event by event.
   void RecordEventStructure(const lcme::LCMEProcess &me, const std::vector<lcme::model::ForcedLine> &decays)
   {
      for (const lcme::model::ForcedLine &d : decays) {
         const int first = LowestBit(d.legs);
         const bool pair = d.legs == (3u << first);
         if (pair && (std::abs(d.pdg) == kZ || std::abs(d.pdg) == kW || d.pdg == kHiggs))
            fResonances.push_back({d.pdg, first, first + 1});
      }
      std::sort(fResonances.begin(), fResonances.end(),
                [](const Resonance &a, const Resonance &b) { return a.slot1 < b.slot1; });
      fColourFlows = me.GetNumberOfColourFlows();
      if (fColourFlows != 1) return;
      // The resonances' daughters are singlets of their own.
      for (const auto &[quark, antiquark] : me.GetColourFlow(0)) {
         const int a = std::min(quark, antiquark), b = std::max(quark, antiquark);
         const bool decayed = std::any_of(fResonances.begin(), fResonances.end(),
                                          [a, b](const Resonance &r) { return r.slot1 == a && r.slot2 == b; });
         if (!decayed) fSingletPairs.push_back({quark, antiquark});
      }
   }

   int Build(DecayTree &tree, const Shape &s, bool root)
   {
      if (s.slot >= 0) return Final(tree, s.slot);
      const int d1 = Build(tree, s.parts[0], false), d2 = Build(tree, s.parts[1], false);
      const std::string label = NameOf(s.pdg);
      int node;
      if (root || s.pdg == 0)
         node = tree.AddContinuum(root ? "all" : "pair", d1, d2);
      else if (std::abs(s.pdg) == kZ)
         node = tree.AddResonance(label.c_str(), ZEntry(), d1, d2);
      else if (std::abs(s.pdg) == kW)
         node = tree.AddResonance(label.c_str(), WEntry(), d1, d2);
      else if (std::abs(s.pdg) == kHiggs)
         node = tree.AddResonance(label.c_str(), fParameters.MH(), fParameters.WidthH(), d1, d2);
      else if (std::abs(s.pdg) == kTop)
         node = tree.AddResonance(label.c_str(), fParameters.MT(), fParameters.WidthT(), d1, d2);
      else if (s.pdg == kPhoton)
         node = tree.AddPhoton(label.c_str(), d1, d2);
      else
         node = tree.AddContinuum(label.c_str(), d1, d2);
      if (s.beam >= 0) tree.SetTChannel(node, s.beam, lcme::model::Mass(s.exchanged, fParameters), 1., s.recoil);
      if (root) tree.SetRoot(node);
      return node;
   }
};

} // namespace

bool IsProcessString(const std::string &process)
{
   return process.find('>') != std::string::npos;
}

bool CheckProcessString(const std::string &process, const GENSMParameters &parameters, const CutSet &cuts,
                        std::string &error)
{
   Analysis a = Analyse(process, parameters, true);
   error = a.error.empty() ? MissingCut(a, cuts) : a.error;
   return error.empty();
}

bool ListDiagrams(const std::string &process, const GENSMParameters &parameters, std::string &out, std::string &error)
{
   Analysis a = Analyse(process, parameters, true);
   if (!a.me || !a.me->IsValid()) {
      error = a.error;
      return false;
   }
   lcme::LCMEProcess &me = *a.me;
   std::ostringstream os;
   for (int i = 0; i < me.GetNumberOfSubprocesses(); ++i) {
      me.SetSubprocess(i);
      os << "subprocess " << i + 1 << " of " << me.GetNumberOfSubprocesses() << ": e+ e- >";
      for (int k = 0; k < me.GetNumberOfFinalStates(); ++k) os << " " << NameOf(me.GetFinalPDG(k));
      os << "\n" << me.GetDiagrams();
   }
   out = os.str();
   return true;
}

bool HasCouplings(const std::string &process, const GENSMParameters &parameters, CouplingSet set)
{
   const Analysis a = Analyse(process, parameters, true);
   if (!a.me || !a.me->IsValid()) return false;
   return set == CouplingSet::kTripleGauge ? a.me->HasTripleGaugeVertex() : a.me->HasHiggsVectorVertex();
}

std::unique_ptr<Process> MakeGeneralProcess(const Setup &setup)
{
   Analysis a = Analyse(setup.process, setup.parameters, false, setup.polE, setup.polP);
   if (!a.error.empty() || !MissingCut(a, CutSet(setup.cuts)).empty()) return nullptr;
   return std::make_unique<General>(setup, a);
}

} // namespace lcgen
