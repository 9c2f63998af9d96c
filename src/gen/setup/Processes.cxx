#include "gen/setup/Processes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <sstream>

#include "LCME/LCMEProcess.h"
#include "LCME/LCMEProcesses.h"
#include "LCME/LCMERegistry.h"
#include "gen/setup/GeneralProcess.h"
#include "gen/setup/ParameterFiles.h"
#include "genlib/GENLib.h"

namespace lcgen {

namespace {

const int kHiggs = 25, kElectron = 11, kNuE = 12, kBottom = 5, kTop = 6; // PDG codes

// Names of a decay mode's daughters, from a fresh boson table.
struct Daughters {
   std::string name1, name2;
};

Daughters DaughtersOf(GENPDTEntry &boson, int mode)
{
   GENDecayMode *m = boson.GetMode(mode);
   if (!m) return {"?", "?"};
   auto *d1 = static_cast<GENPDTEntry *>(m->At(0));
   auto *d2 = static_cast<GENPDTEntry *>(m->At(1));
   return {d1->GetName().Data(), d2->GetName().Data()};
}

std::string ZChannel(const char *z, int mode)
{
   if (mode == 0) return std::string(z) + " on shell";
   if (mode == kAnyChannel) return std::string(z) + " -> all";
   GENPDTZBoson table;
   Daughters d = DaughtersOf(table, mode);
   std::string n = d.name1;
   bool lepton = mode <= 6;
   std::ostringstream os;
   os << z << " -> " << n << (lepton && mode > 3 ? "-" : "") << " " << n << (lepton && mode > 3 ? "+" : "bar");
   return os.str();
}

std::string WChannel(const char *w, int mode, bool minus)
{
   if (mode == 0) return std::string(w) + " on shell";
   if (mode == kAnyChannel) return std::string(w) + " -> all";
   GENPDTWBoson table;
   Daughters d = DaughtersOf(table, mode);
   std::ostringstream os;
   if (minus)
      os << w << " -> " << d.name2 << (mode <= 3 ? "-" : "") << " " << d.name1 << "bar";
   else
      os << w << " -> " << d.name1 << " " << d.name2 << (mode <= 3 ? "+" : "bar");
   return os.str();
}

// The channel of boson i, or `fallback` where none is given or it is picked
// event by event (the tree is built with it).
int ModeOr(const Setup &s, size_t i, int fallback)
{
   return i < s.channels.size() && s.channels[i] != kAnyChannel ? s.channels[i] : fallback;
}

// The registry's entry of the process of the setup.
const lcme::ProcessEntry &EntryOf(const Setup &s)
{
   return *lcme::FindProcess(s.process.c_str());
}

// The channel of boson i, or the process's default where none is given or
// it is picked event by event.
int Mode(const Setup &s, size_t i)
{
   return ModeOr(s, i, EntryOf(s).channels[i]);
}

bool PicksAll(const Setup &s)
{
   return s.inclusive ||
          (!s.channels.empty() && std::all_of(s.channels.begin(), s.channels.end(), [](int c) { return c == kAnyChannel; }));
}

// The distinct orderings of n channels: n! over the factorial of every
// channel's multiplicity (2 for (5, 11), 1 for (5, 5); 6, 3 or 1 for three).
double Orderings(const std::array<int, 3> &modes, int n)
{
   // The i-th channel contributes i + 1 over its copies among the first i + 1.
   double orderings = 1.;
   for (int i = 1; i < n; ++i)
      orderings *= double(i + 1) / double(std::count(modes.begin(), modes.begin() + i + 1, modes[i]));
   return orderings;
}

} // namespace

Process::Process(const std::string &name, const Setup &setup, int numParticles)
   : fName(name), fSqrts(setup.sqrts), fNumParticles(numParticles), fParameters(setup.parameters),
     fPickAll(PicksAll(setup)), fGiven(setup.channels),
     fBeams(setup.sqrts * setup.sqrts, setup.beams)
{
   fCutSet = CutSet(setup.cuts);
}

std::string Process::Channel() const
{
   if (!fPickAll || fResonances.empty()) return fChannel;
   std::string c;
   for (const Resonance &r : fResonances)
      c += std::string(c.empty() ? "" : ", ") + (r.pdg == 23 ? "Z" : r.pdg > 0 ? "W+" : "W-") + " -> all";
   return c + " (inclusive)";
}

void Process::UseVertexCouplings(lcme::LCMEProcess *me, const CouplingPoint &c)
{
   const bool tripleGauge =
      std::any_of(c.begin(), c.end(), [](const auto &x) { return CouplingSetOf(x.first) == CouplingSet::kTripleGauge; });
   fCouplingSet = tripleGauge ? CouplingSet::kTripleGauge : CouplingSet::kHiggsVertex;
   fSetCouplings = [me](const CouplingPoint &p) {
      const TripleGauge t = TripleGaugeAt(p);
      const HiggsVertex v = HiggsVertexAt(p);
      me->SetTripleGaugeCouplings(t.photon, t.z);
      me->SetAnomalous(v.a1, v.a2, v.a3);
   };
   UseCouplingPoint(c);
}

void Process::UseCouplingPoint(const CouplingPoint &c)
{
   if (c.empty()) return;
   SetCouplings(c);
   fChannel += " [" + CouplingText(fCouplingSet, c) + "]";
}

void Process::UseHiggsVertex(const CouplingPoint &c, std::function<void(const HiggsVertex &)> set)
{
   fCouplingSet = CouplingSet::kHiggsVertex;
   fSetCouplings = [set](const CouplingPoint &p) { set(HiggsVertexAt(p)); };
   UseCouplingPoint(c);
}

void Process::UseTripleGauge(lcme::LCMEWW *me, const CouplingPoint &c)
{
   fCouplingSet = CouplingSet::kTripleGauge;
   fSetCouplings = [me](const CouplingPoint &p) {
      const TripleGauge t = TripleGaugeAt(p);
      me->SetTripleGaugeCouplings(t.photon, t.z);
   };
   UseCouplingPoint(c);
}

void Process::SetChannel(size_t boson, int mode)
{
   const Resonance &r = fResonances[boson];
   GENDecayMode *m = (r.pdg == 23 ? fZ : fW)->GetMode(mode);
   const int sign = r.pdg < 0 ? -1 : 1; // the W- decays into the conjugates of the W+ table
   int slot = r.slot1;
   for (int d = 0; d < 2; ++d, ++slot) {
      auto *daughter = static_cast<GENPDTEntry *>(m->At(d));
      fPdg[slot] = sign * daughter->GetPID();
      fFinalMass[slot] = daughter->GetMass();
      fTree.SetFinalMass(slot, daughter->GetMass());
      for (DecayTree &t : fMoreChannels) t.SetFinalMass(slot, daughter->GetMass());
   }
   fModes[boson] = mode;
}

int Process::PickedMode(size_t boson, double u, double &weight) const
{
   GENPDTEntry *table = (fResonances[boson].pdg == 23 ? fZ : fW).get();
   int picked = -1;
   return table->PickMode(u, weight, picked) ? picked + 1 : 0;
}

double Process::PickChannels(const double *x)
{
   if (fModes.empty()) {
      // The picked channels are set at the first pick; the others stay.
      fModes = fBuiltModes;
      for (size_t i : fPicked) fModes[i] = 0;
      fME->SetVerbose(kFALSE); // the channels change event by event
   }
   double weight = 1.;
   bool changed = false;
   for (size_t k = 0; k < fPicked.size(); ++k) {
      const size_t i = fPicked[k];
      double w = 0.; // stays 0 where the table picks none
      const int mode = PickedMode(i, x[k], w);
      weight *= w;
      if (mode != 0 && mode != fModes[i]) {
         SetChannel(i, mode);
         changed = true;
      }
   }
   if (changed) {
      if (fSelectChannels) fSelectChannels(fModes);
      fAssignments = Assignments();
   }
   return weight * fAssignments;
}

double Process::Assignments() const
{
   std::array<int, 3> all{}, picked{};
   int n = 0, np = 0;
   for (int b = 0; b < fIdenticalBosons; ++b) {
      // The undecayed bosons are the last ones, after the resonances.
      const bool decays = b < int(fResonances.size());
      const int mode = !decays ? 0 : fModes.empty() ? fBuiltModes[b] : fModes[b];
      all[n++] = mode;
      if (decays && PicksChannel(b)) picked[np++] = mode;
   }
   return Orderings(all, n) / Orderings(picked, np);
}

void Process::UseSubprocesses(std::vector<FinalState> finals, std::function<void(int)> select)
{
   fFinalStates = std::move(finals);
   fSelectSubprocess = std::move(select);
}

void Process::BuildChannelsOf(int subprocess)
{
   fBuilding = subprocess;
   fFinalMass = fFinalStates[subprocess].mass;
}

void Process::SelectSubprocess(int subprocess)
{
   if (subprocess == fSubprocess || fFinalStates.empty()) return;
   fPdg = fFinalStates[subprocess].pdg;
   fSelectSubprocess(subprocess);
   fSubprocess = subprocess;
}

double Process::Threshold() const
{
   double threshold = fTree.Threshold();
   for (const DecayTree &t : fMoreChannels) threshold = std::min(threshold, t.Threshold());
   return threshold;
}

void Process::UseIdenticalBosons(int n)
{
   fIdenticalBosons = n;
   fAssignments = Assignments();
}

Process::~Process() = default;

std::string Process::Cuts() const
{
   if (fScatteredLeptons.empty() && fCutSet.Empty()) return "none";
   std::ostringstream os;
   if (!fScatteredLeptons.empty()) os << "|cos(" << fCutName << ")|<" << fMaxCos << (fCutSet.Empty() ? "" : "; ");
   os << fCutSet.Text();
   return os.str();
}

bool Process::PassesCuts(const TLorentzVector *p) const
{
   for (int slot : fScatteredLeptons)
      if (std::fabs(p[slot].CosTheta()) >= fMaxCos) return false;
   if (fCutSet.Empty()) return true;
   // In the frame of the colliding beams: the hard process moves along z
   // when they have unequal energies.
   const double e1 = fCollision.Fraction(0), e2 = fCollision.Fraction(1);
   const double betaZ = fBeams.Any() ? (e1 - e2) / (e1 + e2) : 0.;
   if (betaZ == 0.) return fCutSet.Passes(p, fPdg.data(), fNumParticles);
   std::vector<TLorentzVector> &lab = fCutMomenta;
   lab.assign(p, p + fNumParticles);
   for (TLorentzVector &v : lab) v.Boost(0., 0., betaZ);
   return fCutSet.Passes(lab.data(), fPdg.data(), fNumParticles);
}

void Process::SetMomenta(TLorentzVector *p)
{
   fME->SetMomentumFinal(p);
}

std::pair<int, int> Process::AddDaughters(GENPDTEntry *entry, int mode, int slot, int pdgSign)
{
   GENDecayMode *m = entry->GetMode(mode);
   auto *d1 = m ? static_cast<GENPDTEntry *>(m->At(0)) : nullptr;
   auto *d2 = m ? static_cast<GENPDTEntry *>(m->At(1)) : nullptr;
   return {AddFinal(slot, d1 ? d1->GetMass() : 0., d1 ? pdgSign * d1->GetPID() : 0),
           AddFinal(slot + 1, d2 ? d2->GetMass() : 0., d2 ? pdgSign * d2->GetPID() : 0)};
}

int Process::AddDecay(const char *label, GENPDTEntry *entry, int mode, int slot, int pdgSign, int resonancePdg)
{
   // Kept in slot order, whatever the order in which the tree is built.
   auto at = std::find_if(fResonances.begin(), fResonances.end(), [slot](const Resonance &r) { return r.slot1 > slot; });
   fBuiltModes.insert(fBuiltModes.begin() + (at - fResonances.begin()), mode);
   fResonances.insert(at, {resonancePdg, slot, slot + 1});
   fPicked.clear();
   for (size_t i = 0; i < fResonances.size(); ++i)
      if (PicksChannel(i)) fPicked.push_back(i);
   const auto [n1, n2] = AddDaughters(entry, mode, slot, pdgSign);
   return fTree.AddResonance(label, entry, n1, n2);
}

int Process::AddFinal(int slot, double mass, int pdg)
{
   if (int(fPdg.size()) <= slot) fPdg.resize(slot + 1, 0);
   if (int(fFinalMass.size()) <= slot) fFinalMass.resize(slot + 1, 0.);
   fPdg[slot] = pdg;
   fFinalMass[slot] = mass;
   return fTree.AddFinal(slot, mass);
}

DecayTree &Process::AddChannel()
{
   fChannelSubprocess.push_back(fBuilding);
   fMoreChannels.emplace_back();
   return fMoreChannels.back();
}

int Process::Final(DecayTree &tree, int slot) const
{
   return tree.AddFinal(slot, fFinalMass[slot]);
}

GENPDTEntry *Process::ZEntry()
{
   if (!fZ) fZ = std::make_unique<GENPDTZBoson>(fParameters);
   return fZ.get();
}

GENPDTEntry *Process::WEntry()
{
   if (!fW) fW = std::make_unique<GENPDTWBoson>(fParameters);
   return fW.get();
}

int Process::Decay(DecayTree &tree, GENPDTEntry *entry, const char *label, int slot)
{
   return tree.AddResonance(label, entry, Final(tree, slot), Final(tree, slot + 1));
}

int Process::ZDecay(DecayTree &tree, const char *label, int slot)
{
   return Decay(tree, ZEntry(), label, slot);
}

int Process::WDecay(DecayTree &tree, const char *label, int slot)
{
   return Decay(tree, WEntry(), label, slot);
}

void Process::AddStrahlungChannel()
{
   // The Higgs-strahlung: the lepton pair from a Z.
   DecayTree &t = AddChannel();
   t.SetRoot(t.AddContinuum("ZH", ZDecay(t, "Z", 0), Final(t, 2)));
}

void Process::AddFusionChannels(double mass, const std::function<int(DecayTree &)> &rest, double maxCos)
{
   // Slot 0 leaves the e- and slot 1 the e+; either is split off first.
   for (int first : {0, 1}) {
      DecayTree &t = AddChannel();
      const int second = 1 - first;
      const int inner = t.AddContinuum("rest", Final(t, second), rest(t));
      t.SetTChannel(inner, second, mass);
      const int root = t.AddContinuum("all", Final(t, first), inner);
      t.SetTChannel(root, first, mass, maxCos);
      t.SetRoot(root);
   }
}

int Process::AddWDecay(const char *label, int mode, int slot, int charge)
{
   return AddDecay(label, WEntry(), mode, slot, charge, 24 * charge);
}

int Process::AddZDecay(const char *label, int mode, int slot)
{
   return AddDecay(label, ZEntry(), mode, slot, 1, 23);
}

int Process::AddPair(int mode, int slot)
{
   fSingletPairs.push_back({slot, slot + 1});
   const auto [n1, n2] = AddDaughters(ZEntry(), mode, slot, 1);
   return fTree.AddContinuum("ff", n1, n2);
}

std::vector<std::pair<int, int>> Process::ColourSinglets() const
{
   std::vector<std::pair<int, int>> pairs = fSingletPairs;
   for (const Resonance &r : fResonances) pairs.push_back({r.slot1, r.slot2});
   return pairs;
}

std::vector<std::pair<int, int>> Process::PickColourFlow(const Int_t *, double)
{
   return ColourSinglets();
}

namespace {
// The first slot of a boson of channel `mode` at `slot`, which moves past it:
// one slot undecayed (mode 0), two decaying.
int TakeSlots(int mode, int &slot)
{
   const int at = slot;
   slot += mode == 0 ? 1 : 2;
   return at;
}
} // namespace

int Process::AddZ(const char *label, int mode, int &slot)
{
   const int at = TakeSlots(mode, slot);
   AddHelicityEntry(mode == 0 ? HelicityEntry::kBoson : HelicityEntry::kFermionPair, at);
   return mode == 0 ? AddFinal(at, fParameters.MZ(), 23) : AddZDecay(label, mode, at);
}

int Process::AddW(const char *label, int mode, int &slot, int charge)
{
   const int at = TakeSlots(mode, slot);
   if (mode != 0) return AddWDecay(label, mode, at, charge);
   AddHelicityEntry(HelicityEntry::kBoson, at);
   return AddFinal(at, fParameters.MW(), 24 * charge);
}

int Process::BosonIn(DecayTree &tree, GENPDTEntry *entry, const char *label, int mode, int &slot)
{
   const int at = TakeSlots(mode, slot);
   return mode == 0 ? Final(tree, at) : Decay(tree, entry, label, at);
}

int Process::NumSlots(const Setup &s, int bosons, int others)
{
   int n = others;
   for (int b = 0; b < bosons; ++b) n += ModeOr(s, b, 1) == 0 ? 1 : 2;
   return n;
}

void Process::SlotStates(const Int_t *vHel, int *helicity, int *pdg) const
{
   for (int s = 0; s < fNumParticles; ++s) {
      helicity[s] = s < int(fFixedHelicity.size()) ? fFixedHelicity[s] : 0;
      pdg[s] = fPdg[s];
   }
   for (size_t i = 0; i < fHelicityEntries.size(); ++i) {
      const int slot = fHelicityEntries[i].second, h = vHel[i + 1];
      switch (fHelicityEntries[i].first) {
      case HelicityEntry::kFermionPair:
         helicity[slot] = h;
         helicity[slot + 1] = -h;
         break;
      case HelicityEntry::kLeptonPairIndex: lcme::LCMEBase::LeptonPairHelicities(h, helicity + slot); break;
      case HelicityEntry::kBoson:
      case HelicityEntry::kFermion: helicity[slot] = h; break;
      case HelicityEntry::kNeutrinoGeneration:
         pdg[slot] = kNuE + 2 * (h - 1); // 12, 14, 16
         pdg[slot + 1] = -pdg[slot];
         break;
      }
   }
}

bool Process::PointFactor(const DecayTree &tree, const double *x, TLorentzVector *p, double *variables,
                          PointFactors &factor)
{
   const double *u = x + fTree.Dimension();
   const double picks = fPicked.empty() ? fAssignments : PickChannels(u);
   if (picks == 0.) return false;
   double sqrts = fSqrts, beams = 1.;
   if (fBeams.Any()) {
      beams = fBeams.Sample(u + fPicked.size(), fCollision);
      sqrts = SqrtsHat();
      if (beams == 0. || !(sqrts > tree.Threshold())) return false;
   }
   double jacobian = tree.Generate(sqrts, x, p, &tree == &fTree ? variables : nullptr);
   if (beams * jacobian == 0. || !PassesCuts(p)) return false;
   if (fInvariantPerMeasure > 0. && &tree == &fTree) jacobian *= fInvariantPerMeasure * tree.VelocityFactors(sqrts, p);
   if (variables && &tree != &fTree) fTree.Measure(sqrts, p, variables);
   factor = {picks, beams, jacobian};
   return true;
}

double Process::Weight(const double *x, TLorentzVector *p, double *variables,
                       std::vector<lcme::LCMEBase::HelicityTerm> *terms)
{
   SelectSubprocess(SubprocessOf(0));
   PointFactors factor;
   if (!PointFactor(fTree, x, p, variables, factor)) return 0.;
   SetMomenta(p);
   return factor.Total() * (terms ? fME->GetHelicityTerms(*terms) : fME->GetMatrixElement2());
}

void Process::LocateInChannels(const TLorentzVector *p, const double *x, int row)
{
   const int dim = Dimension();
   const double sqrts = SqrtsHat();
   fShared.Start(fNumParticles);
   for (int j = 0; j < NumPhaseSpaceChannels(); ++j) {
      double *located = LocatedRow(j, row);
      std::copy(x, x + dim, located); // the channel picks and beams are shared
      double velocity = 0.;
      // The channels of the other subprocesses do not make this final state.
      const double jacobian = SubprocessOf(j) != fSubprocess
                                 ? 0.
                                 : PhaseSpaceChannel(j).Locate(sqrts, p, located, &velocity, &fShared);
      if (j == 0) fOwnVelocity[row] = velocity;
      const bool found = jacobian > 0. && velocity > 0.;
      fChannelScale[std::size_t(j) * kBlock + row] = found ? jacobian * velocity : 0.;
      if (!found) std::copy(x, x + dim, located); // a point that the grids can read
   }
}

void Process::BlockDensities(int rows, const Integrator &grids)
{
   // Every channel's density per unit of the invariant phase space is its
   // grid's density over its mapping's Jacobian and velocity factors.
   for (int j = 0; j < NumPhaseSpaceChannels(); ++j) {
      double *g = &fChannelDensity[std::size_t(j) * kBlock];
      const double *scale = &fChannelScale[std::size_t(j) * kBlock];
      grids.Densities(j, rows, LocatedRow(j, 0), Dimension(), g);
      for (int r = 0; r < rows; ++r) g[r] = scale[r] > 0. ? g[r] / scale[r] : 0.;
   }
}

double Process::CombinedDensity(int row, const Integrator &grids, double *shares) const
{
   const int nch = NumPhaseSpaceChannels();
   double g = 0.;
   for (int j = 0; j < nch; ++j)
      if (fChannelScale[std::size_t(j) * kBlock + row] > 0.)
         g += grids.Alpha(j) * fChannelDensity[std::size_t(j) * kBlock + row];
   if (shares)
      for (int j = 0; j < nch; ++j) shares[j] = g > 0. ? fChannelDensity[std::size_t(j) * kBlock + row] / g : 0.;
   // The matrix element's own tree converts back to its variables, or the
   // density is taken per unit of the invariant phase space.
   return g * (fInvariantPerMeasure > 0. ? 1. / fInvariantPerMeasure : fOwnVelocity[row]);
}

double Process::ChannelDensity(const TLorentzVector *p, const double *x, const Integrator &grids, double *shares)
{
   ReserveBlock();
   LocateInChannels(p, x, 0);
   BlockDensities(1, grids);
   return CombinedDensity(0, grids, shares);
}

void Process::ReserveBlock()
{
   const std::size_t nch = NumPhaseSpaceChannels();
   if (fChannelScale.size() == nch * kBlock) return;
   // Zeros: a row that no point has filled is still a point the grids can read.
   fLocated.assign(nch * kBlock * Dimension(), 0.);
   fChannelScale.assign(nch * kBlock, 0.);
   fChannelDensity.assign(nch * kBlock, 0.);
   fOwnVelocity.assign(kBlock, 0.);
   fBlockExtras.assign(kBlock, 0.);
   fBlockKept.assign(kBlock, false);
   fBlockMomenta.resize(std::size_t(kBlock) * ParticlesPerPoint());
}

double Process::ChannelWeight(int channel, const double *x, double jacobian, const Integrator &grids,
                              TLorentzVector *p, double *variables,
                              std::vector<lcme::LCMEBase::HelicityTerm> *terms, double *shares)
{
   if (grids.Channels() == 1) return Weight(x, p, variables, terms) * jacobian;
   SelectSubprocess(SubprocessOf(channel));
   PointFactors factor;
   if (!PointFactor(PhaseSpaceChannel(channel), x, p, variables, factor)) return 0.;
   const double density = ChannelDensity(p, x, grids, shares);
   if (!(density > 0.)) return 0.;
   SetMomenta(p);
   // The channel's own Jacobian is part of the density: only the picks and
   // the beams remain.
   return factor.Extras() / density * (terms ? fME->GetHelicityTerms(*terms) : fME->GetMatrixElement2());
}

void Process::ForEachChannelGroup(int n, const double *x, const int *channels,
                                  const std::function<void(const int *, int)> &f)
{
   fOrder.resize(n);
   std::iota(fOrder.begin(), fOrder.end(), 0);
   const bool subprocesses = channels && NumSubprocesses() > 1;
   if (fPicked.empty() && !subprocesses) {
      f(fOrder.data(), n);
      return;
   }
   // The points in the order of the channels and the subprocess they pick,
   // so that each group of equal picks sets the matrix element's channels
   // once and goes in one batch; every point's weight is what it is alone.
   const std::size_t bosons = fPicked.size(), keys = bosons + subprocesses, dim = Dimension(),
                     first = fTree.Dimension();
   fPicks.resize(std::size_t(n) * keys);
   for (int i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < bosons; ++k) {
         double weight;
         fPicks[i * keys + k] = PickedMode(fPicked[k], x[i * dim + first + k], weight);
      }
      if (subprocesses) fPicks[i * keys + bosons] = SubprocessOf(channels[i]);
   }
   auto picks = [&](int i) { return &fPicks[std::size_t(i) * keys]; };
   auto before = [&](int a, int b) {
      return std::lexicographical_compare(picks(a), picks(a) + keys, picks(b), picks(b) + keys);
   };
   std::stable_sort(fOrder.begin(), fOrder.end(), before);
   for (int begin = 0; begin < n;) {
      int end = begin + 1;
      while (end < n && std::equal(picks(fOrder[begin]), picks(fOrder[begin]) + keys, picks(fOrder[end]))) ++end;
      f(fOrder.data() + begin, end - begin);
      begin = end;
   }
}

void Process::Weights(int n, const double *x, double *w, double *variables)
{
   const int dim = Dimension(), nvar = fTree.NumVariables();
   ReserveBlock();
   SelectSubprocess(SubprocessOf(0));
   ForEachChannelGroup(n, x, nullptr, [&](const int *points, int count) {
      StartBatch();
      for (int k = 0; k < count; ++k) {
         const int i = points[k];
         w[i] = 0.;
         PointFactors factor;
         TLorentzVector *p = BlockMomenta(0);
         double *v = variables ? variables + std::size_t(i) * nvar : nullptr;
         if (PointFactor(fTree, x + std::size_t(i) * dim, p, v, factor)) AddToBatch(p, i, factor.Total());
      }
      FinishBatch(w);
   });
}

void Process::StartBatch()
{
   fBatchMomenta.clear();
   fBatchFactors.clear();
   fBatchPoints.clear();
}

void Process::AddToBatch(const TLorentzVector *p, int point, double factor)
{
   for (int k = 0; k < fME->GetNumberOfFinalStates(); ++k)
      fBatchMomenta.insert(fBatchMomenta.end(), {p[k].E(), p[k].Px(), p[k].Py(), p[k].Pz()});
   fBatchFactors.push_back(factor);
   fBatchPoints.push_back(point);
}

void Process::FinishBatch(double *w)
{
   fBatchValues.resize(fBatchPoints.size());
   fME->GetMatrixElement2Batch(fBatchPoints.size(), fBatchMomenta.data(), fBatchValues.data());
   for (std::size_t k = 0; k < fBatchPoints.size(); ++k) w[fBatchPoints[k]] = fBatchFactors[k] * fBatchValues[k];
}

void Process::ChunkWeights(const ChunkPoints &points, const Integrator &grids, double *w, double *shares,
                           double *variables)
{
   const int n = points.n, dim = Dimension(), nvar = fTree.NumVariables(), nch = grids.Channels();
   if (nch == 1) {
      Weights(n, points.x, w, variables);
      for (int i = 0; i < n; ++i) w[i] *= points.jacobians[i];
      return;
   }
   ReserveBlock();
   ForEachChannelGroup(n, points.x, points.channels, [&](const int *group, int count) {
      SelectSubprocess(SubprocessOf(points.channels[group[0]]));
      StartBatch();
      // Block by block: every point's momenta and its place in every
      // channel, then each channel's grid densities for the whole block.
      for (int begin = 0; begin < count; begin += kBlock) {
         const int rows = std::min(kBlock, count - begin);
         for (int r = 0; r < rows; ++r) {
            const int i = group[begin + r];
            const double *xi = points.x + std::size_t(i) * dim;
            w[i] = 0.;
            std::fill(shares + std::size_t(i) * nch, shares + std::size_t(i + 1) * nch, 0.);
            fBlockKept[r] = false;
            PointFactors factor;
            if (!PointFactor(PhaseSpaceChannel(points.channels[i]), xi, BlockMomenta(r),
                             variables ? variables + std::size_t(i) * nvar : nullptr, factor))
               continue;
            fBlockKept[r] = true;
            fBlockExtras[r] = factor.Extras();
            LocateInChannels(BlockMomenta(r), xi, r);
         }
         BlockDensities(rows, grids);
         for (int r = 0; r < rows; ++r) {
            if (!fBlockKept[r]) continue;
            const int i = group[begin + r];
            const double density = CombinedDensity(r, grids, shares + std::size_t(i) * nch);
            if (density > 0.) AddToBatch(BlockMomenta(r), i, fBlockExtras[r] / density);
         }
      }
      FinishBatch(w);
   });
}

//_________________________________________________________________________
namespace {

class ZH : public Process {
public:
   explicit ZH(const Setup &s) : Process("ZH", s, NumSlots(s, 1, 1))
   {
      int mode = Mode(s, 0), slot = 0;
      auto *me = Adopt(new lcme::LCMEZH("ZH", "ZH", MH(), s.polE, s.polP));
      UseZChannel(me, mode);
      const int z = AddZ("Z", mode, slot);
      fTree.SetRoot(fTree.AddContinuum("ZH", z, AddFinal(slot, MH(), kHiggs)));
      fChannel = ZChannel("Z", Shown(0, mode));
      UseHiggsVertex(me, s.couplings);
   }
};

class ZZ : public Process {
public:
   explicit ZZ(const Setup &s) : Process("ZZ", s, NumSlots(s, 2, 0))
   {
      int m1 = Mode(s, 0), m2 = Mode(s, 1), slot = 0;
      auto *me = Adopt(new lcme::LCMEZZ("ZZ", "ZZ", s.polE, s.polP, m2 != 0 ? 0 : (m1 != 0 ? 1 : 2)));
      if (m2 != 0)
         UseChannels([me](const std::vector<int> &m) { me->SetZDecayMode(m[0], m[1]); }, {m1, m2});
      else if (m1 != 0)
         UseChannels([me](const std::vector<int> &m) { me->SetZDecayMode(m[0]); }, {m1});
      const int z1 = AddZ("Z1", m1, slot), z2 = AddZ("Z2", m2, slot);
      fTree.SetRoot(fTree.AddContinuum("ZZ", z1, z2));
      fChannel = ZChannel("Z1", Shown(0, m1)) + ", " + ZChannel("Z2", Shown(1, m2));
      UseIdenticalBosons(2);
      // The t- and u-channel electron: either Z follows the e-.
      for (int beam : {0, 1}) {
         DecayTree &t = AddChannel();
         int at = 0;
         const int a = BosonIn(t, ZEntry(), "Z1", m1, at), b = BosonIn(t, ZEntry(), "Z2", m2, at);
         const int root = t.AddContinuum("ZZ", a, b);
         t.SetTChannel(root, beam, kM_e);
         t.SetRoot(root);
      }
   }
};

class WW : public Process {
public:
   explicit WW(const Setup &s) : Process("WW", s, NumSlots(s, 2, 0))
   {
      int mm = Mode(s, 0), mp = Mode(s, 1), slot = 0;
      auto *me = Adopt(new lcme::LCMEWW("WW", "WW", s.polE, s.polP, 0));
      if (mm == 0) {
         me->SetNoDecay(kTRUE);
      } else {
         UseChannels([me](const std::vector<int> &m) { me->SetWDecayMode(m[0], m[1]); }, {mm, mp});
         fFixedHelicity = EntryOf(s).fixedHelicities; // of the W daughters, coupled left-handed
      }
      const int wm = AddW("W-", mm, slot, -1), wp = AddW("W+", mp, slot, +1);
      fTree.SetRoot(fTree.AddContinuum("WW", wm, wp));
      fChannel = WChannel("W-", Shown(0, mm), true) + ", " + WChannel("W+", Shown(1, mp), false);
      UseTripleGauge(me, s.couplings);
      // The t-channel neutrino: the W- follows the e-.
      DecayTree &t = AddChannel();
      int at = 0;
      const int a = BosonIn(t, WEntry(), "W-", mm, at), b = BosonIn(t, WEntry(), "W+", mp, at);
      const int root = t.AddContinuum("WW", a, b);
      t.SetTChannel(root, 0, 0.);
      t.SetRoot(root);
   }
};

class NNH : public Process {
public:
   explicit NNH(const Setup &s) : Process("NNH", s, 3)
   {
      auto *me = Adopt(new lcme::LCMENNH("NNH", "NNH", MH(), s.polE, s.polP));
      int nn = fTree.AddContinuum("nn", AddFinal(0, 0., kNuE), AddFinal(1, 0., -kNuE));
      fTree.SetRoot(fTree.AddContinuum("nnH", nn, AddFinal(2, MH(), kHiggs)));
      fChannel = "nu_e nu_ebar H";
      AddHelicityEntry(HelicityEntry::kFermionPair, 0);
      // The complete final state: nu_e with Higgs-strahlung, and nu_mu,
      // nu_tau from the Higgs-strahlung; each event names its flavour.
      if (s.complete) {
         me->SetDiagrams(lcme::LCMENNH::kComplete);
         me->SetNeutrinoFlavours(3);
         fChannel = "nu nubar H, all flavours [+ Higgs-strahlung]";
         AddHelicityEntry(HelicityEntry::kNeutrinoGeneration, 0);
      }
      UseHiggsVertex(me, s.couplings);
      AddFusionChannels(fParameters.MW(), [this](DecayTree &t) { return Final(t, 2); });
      if (s.complete) AddStrahlungChannel();
   }
};

class EEH : public Process {
public:
   explicit EEH(const Setup &s) : Process("EEH", s, 3)
   {
      auto *me = Adopt(new lcme::LCMEEEH("EEH", "EEH", MH(), s.polE, s.polP));
      if (s.complete) me->SetDiagrams(lcme::LCMEEEH::kComplete);
      int ee = fTree.AddContinuum("ee", AddFinal(0, kM_e, kElectron), AddFinal(1, kM_e, -kElectron));
      fTree.SetRoot(fTree.AddContinuum("eeH", ee, AddFinal(2, MH(), kHiggs)));
      fChannel = std::string("e- e+ H") + (s.complete ? " [+ Higgs-strahlung]" : "");
      // Its general vertex at (1, 0, 0) has the Standard Model's value to
      // rounding; the Standard Model point keeps its bits.
      UseHiggsVertex(s.couplings, [me](const HiggsVertex &v) {
         if (v.a1 == 1. && v.a2 == 0. && v.a3 == 0.)
            me->SetStandardVertex();
         else
            me->SetAnomalous(v.a1, v.a2, v.a3);
      });
      AddHelicityEntry(HelicityEntry::kLeptonPairIndex, 0);
      fEqualBeamHelicities = true;
      AddFusionChannels(fParameters.MZ(), [this](DecayTree &t) { return Final(t, 2); });
      if (s.complete) AddStrahlungChannel();
   }
};

class EEZ : public Process {
public:
   explicit EEZ(const Setup &s) : Process("EEZ", s, 4)
   {
      int mode = Mode(s, 0);
      auto *me = Adopt(new lcme::LCMEEEZ("EEZ", "EEZ", s.polE, s.polP, kFALSE));
      UseChannels([me](const std::vector<int> &m) { me->SetZDecayMode(m[0]); }, {mode});
      int ee = fTree.AddContinuum("ee", AddFinal(0, kM_e, kElectron), AddFinal(1, kM_e, -kElectron));
      fTree.SetRoot(fTree.AddContinuum("eeZ", ee, AddZDecay("Z", mode, 2)));
      fChannel = "e- e+ " + ZChannel("Z", Shown(0, mode));
      AddHelicityEntry(HelicityEntry::kLeptonPairIndex, 0);
      AddHelicityEntry(HelicityEntry::kFermionPair, 2);
      fEqualBeamHelicities = true;
      // The t-channel photon peaks along the beams.
      fScatteredLeptons = {0, 1};
      fMaxCos = s.maxCosLepton > 0. ? s.maxCosLepton : 0.99;
      // The photon exchanges: the e- and e+ scatter through t-channel
      // photons, or make a pair from a virtual photon. The angle of the
      // lepton split off first stays within the cut, which applies in the
      // hard process's frame, the frame of the channels.
      const double maxCos = fMaxCos;
      AddFusionChannels(0., [this](DecayTree &t) { return ZDecay(t, "Z", 2); }, maxCos);
      // One lepton scatters through the photon; the other radiates the Z,
      // along its beam or not.
      for (int first : {0, 1})
         for (bool collinear : {true, false}) {
            DecayTree &t = AddChannel();
            const int other = 1 - first;
            const int inner = t.AddContinuum("rest", ZDecay(t, "Z", 2), Final(t, other));
            if (collinear) t.SetTChannel(inner, other, kM_e);
            const int root = t.AddContinuum("all", Final(t, first), inner);
            t.SetTChannel(root, first, 0., maxCos);
            t.SetRoot(root);
         }
      DecayTree &t = AddChannel();
      t.SetRoot(t.AddContinuum("eeZ", t.AddPhoton("ee", Final(t, 0), Final(t, 1)), ZDecay(t, "Z", 2)));
   }
};

class ZHH : public Process {
public:
   explicit ZHH(const Setup &s) : Process("ZHH", s, NumSlots(s, 1, 2))
   {
      int mode = Mode(s, 0), slot = 0;
      auto *me = Adopt(new lcme::LCMEZHH("ZHH", "ZHH", MH(), s.polE, s.polP));
      UseZChannel(me, mode);
      const int z = AddZ("Z", mode, slot);
      int hh = fTree.AddContinuum("HH", AddFinal(slot, MH(), kHiggs), AddFinal(slot + 1, MH(), kHiggs));
      fTree.SetRoot(fTree.AddContinuum("ZHH", z, hh));
      fChannel = ZChannel("Z", Shown(0, mode));
   }
};

class ZZH : public Process {
public:
   explicit ZZH(const Setup &s) : Process("ZZH", s, NumSlots(s, 2, 1))
   {
      const int m[2] = {Mode(s, 0), Mode(s, 1)};
      auto *me = Adopt(new lcme::LCMEZZH("ZZH", "ZZH", MH(), s.polE, s.polP));
      me->SetNoDecay(m[1] != 0 ? 0 : (m[0] != 0 ? 1 : 2));
      if (m[1] != 0)
         UseChannels([me](const std::vector<int> &c) { me->SetZDecayMode(c[0], c[1]); }, {m[0], m[1]});
      else if (m[0] != 0)
         UseChannels([me](const std::vector<int> &c) { me->SetZDecayMode(c[0]); }, {m[0]});
      int slot = 0;
      const int zslot[2] = {0, m[0] == 0 ? 1 : 2};
      const int z1 = AddZ("Z1", m[0], slot), z2 = AddZ("Z2", m[1], slot), h = slot;
      fTree.SetRoot(fTree.AddContinuum("ZZH", AddFinal(h, MH(), kHiggs), fTree.AddContinuum("ZZ", z1, z2)));
      fChannel = ZChannel("Z1", Shown(0, m[0])) + ", " + ZChannel("Z2", Shown(1, m[1]));
      UseIdenticalBosons(2);
      // The t-channel electron: either Z follows either beam, the other
      // comes with the Higgs boson.
      for (int first : {0, 1})
         for (int beam : {0, 1}) {
            DecayTree &t = AddChannel();
            int other = zslot[1 - first], at = zslot[first];
            const int zh = t.AddContinuum("ZH", BosonIn(t, ZEntry(), "Z", m[1 - first], other), Final(t, h));
            const int root = t.AddContinuum("ZZH", BosonIn(t, ZEntry(), "Z", m[first], at), zh);
            t.SetTChannel(root, beam, kM_e);
            t.SetRoot(root);
         }
   }
};

class ZZZ : public Process {
public:
   explicit ZZZ(const Setup &s) : Process("ZZZ", s, NumSlots(s, 3, 0))
   {
      const int m[3] = {Mode(s, 0), Mode(s, 1), Mode(s, 2)};
      auto *me = Adopt(new lcme::LCMEZZZ("ZZZ", "ZZZ", s.polE, s.polP));
      if (s.complete) me->SetDiagrams(lcme::LCMEZZZ::kComplete);
      const int undecayed = int(std::count(m, m + 3, 0));
      me->SetNoDecay(undecayed);
      if (undecayed == 0)
         UseChannels([me](const std::vector<int> &c) { me->SetZDecayMode(c[0], c[1], c[2]); }, {m[0], m[1], m[2]});
      else if (undecayed == 1)
         UseChannels([me](const std::vector<int> &c) { me->SetZDecayMode(c[0], c[1]); }, {m[0], m[1]});
      else if (undecayed == 2)
         UseChannels([me](const std::vector<int> &c) { me->SetZDecayMode(c[0]); }, {m[0]});
      int slot = 0, zslot[3];
      int node[3];
      for (int n = 0; n < 3; ++n) {
         zslot[n] = slot;
         node[n] = AddZ(n == 0 ? "Z1" : n == 1 ? "Z2" : "Z3", m[n], slot);
      }
      fTree.SetRoot(fTree.AddContinuum("ZZZ", fTree.AddContinuum("Z1Z2", node[0], node[1]), node[2]));
      fChannel = ZChannel("Z1", Shown(0, m[0])) + ", " + ZChannel("Z2", Shown(1, m[1])) + ", " +
                 ZChannel("Z3", Shown(2, m[2])) + (s.complete ? " [+ Higgs exchange]" : "");
      UseIdenticalBosons(3);
      // The Z of number n in another channel's tree.
      auto z = [&](DecayTree &t, int n) {
         int at = zslot[n];
         return BosonIn(t, ZEntry(), "Z", m[n], at);
      };
      // The electron line: one Z follows the e-, one the e+, in every order;
      // with Higgs exchange, the resonance H -> Z Z* in every assignment.
      const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
      for (const auto &o : orders) {
         DecayTree &t = AddChannel();
         const int inner = t.AddContinuum("ZZ", z(t, o[1]), z(t, o[2]));
         t.SetTChannel(inner, 1, kM_e);
         const int root = t.AddContinuum("ZZZ", z(t, o[0]), inner);
         t.SetTChannel(root, 0, kM_e);
         t.SetRoot(root);
      }
      if (s.complete)
         for (const auto &o : orders) {
            DecayTree &t = AddChannel();
            const int h = t.AddResonance("H", me->GetHiggsMass(), me->GetHiggsWidth(), z(t, o[1]), z(t, o[2]));
            t.SetRoot(t.AddContinuum("ZH", z(t, o[0]), h));
         }
   }
};

// e+e- -> f fbar, f by its Z channel (default mu): for the electron
// (Bhabha scattering) within the angular cut (default 0.99), which applies
// to any f when given.
class FF : public Process {
public:
   explicit FF(const Setup &s) : Process("FF", s, 2)
   {
      const int mode = Mode(s, 0);
      auto *me = Adopt(new lcme::LCMEFF("FF", "FF", s.polE, s.polP));
      me->SetFermion(mode);
      const int root = AddPair(mode, 0);
      fTree.SetRoot(root);
      fChannel = ZChannel("Z", mode).substr(5); // "Z -> mu- mu+" without "Z -> "
      AddHelicityEntry(HelicityEntry::kFermion, 0);
      AddHelicityEntry(HelicityEntry::kFermion, 1);
      fEqualBeamHelicities = me->IsBhabha();
      if (me->IsBhabha() || s.maxCosLepton > 0.) {
         fScatteredLeptons = {0, 1};
         fMaxCos = s.maxCosLepton > 0. ? s.maxCosLepton : 0.99;
         fCutName = "f";
      }
      // The pair is back to back: the cut on both is the range of the
      // tree's polar angle, within which a given cut is generated. (Bhabha
      // scattering's default cut is mapped by its t-channel tree alone; the
      // points of the s-channel tree outside it are rejected.)
      if (s.maxCosLepton > 0.) fTree.SetMaxCos(root, fMaxCos);
      // The t-channel photon of Bhabha scattering and W of nu_e peak along
      // the electron beam.
      if (me->IsBhabha() || me->IsElectronNeutrino()) {
         DecayTree &t = AddChannel();
         const int r = t.AddContinuum("ff", Final(t, 0), Final(t, 1));
         t.SetTChannel(r, 0, me->IsBhabha() ? 0. : fParameters.MW(), fMaxCos);
         t.SetRoot(r);
      }
      // ISR radiates back to the Z and down the photon's 1/s_hat.
      UseShatResonance(ZEntry());
   }
};

// e+e- -> t tbar, t -> b W+ and tbar -> bbar W-, the W+ and W- in the
// channels given in that order (default u dbar and mu- nu_mubar); with
// channels 0,0 the tops undecayed, on their mass shell.
class TT : public Process {
public:
   explicit TT(const Setup &s) : Process("TT", s, Mode(s, 0) == 0 ? 2 : 6)
   {
      const int mp = Mode(s, 0), mm = Mode(s, 1);
      auto *me = Adopt(new lcme::LCMETT("TT", "TT", s.polE, s.polP));
      const double mt = fParameters.MT(), mb = fParameters.MB();
      if (mp == 0) {
         me->SetNoDecay(kTRUE);
         AddHelicityEntry(HelicityEntry::kFermion, 0);
         AddHelicityEntry(HelicityEntry::kFermion, 1);
         fSingletPairs.push_back({0, 1});
         fTree.SetRoot(fTree.AddContinuum("tt", AddFinal(0, mt, kTop), AddFinal(1, mt, -kTop)));
         fChannel = "t tbar on shell";
         return;
      }
      UseChannels([me](const std::vector<int> &m) { me->SetWDecayMode(m[0], m[1]); }, {mp, mm});
      fFixedHelicity = EntryOf(s).fixedHelicities; // of the W daughters, coupled left-handed
      AddHelicityEntry(HelicityEntry::kFermion, 0);
      AddHelicityEntry(HelicityEntry::kFermion, 3);
      const double gamt = fParameters.WidthT();
      const int t = fTree.AddResonance("t", mt, gamt, AddFinal(0, mb, kBottom), AddWDecay("W+", mp, 1, +1));
      const int tb = fTree.AddResonance("tbar", mt, gamt, AddFinal(3, mb, -kBottom), AddWDecay("W-", mm, 4, -1));
      // The tops' decays by the directions of the W+'s antifermion and the
      // W-'s fermion, which analyse the tops' spins.
      fTree.SetSpinAnalyser(t, 2);
      fTree.SetSpinAnalyser(tb, 5);
      fTree.SetRoot(fTree.AddContinuum("tt", t, tb));
      fTops = {{kTop, 0, 0}, {-kTop, 3, 1}};
      fSingletPairs.push_back({0, 3}); // the b bbar carry the colour of the t tbar
      fChannel = "t -> b " + WChannel("W+", Shown(0, mp), false) + ", tbar -> bbar " + WChannel("W-", Shown(1, mm), true);
   }
};

class NNHH : public Process {
public:
   explicit NNHH(const Setup &s) : Process("NNHH", s, 4)
   {
      auto *me = Adopt(new lcme::LCMENNHH("NNHH", "NNHH", MH(), s.polE, s.polP));
      fCouplingDegree = 4; // the W exchanged between the Higgs bosons meets two W-W-H vertices
      if (s.complete) me->SetDiagrams(lcme::LCMENNHH::kComplete);
      int nn = fTree.AddContinuum("nn", AddFinal(0, 0., kNuE), AddFinal(1, 0., -kNuE));
      int hh = fTree.AddContinuum("HH", AddFinal(2, MH(), kHiggs), AddFinal(3, MH(), kHiggs));
      fTree.SetRoot(fTree.AddContinuum("nnHH", nn, hh));
      fChannel = std::string("nu_e nu_ebar H H") + (s.complete ? " [+ Z H H]" : "");
      UseHiggsVertex(me, s.couplings);
      AddHelicityEntry(HelicityEntry::kFermionPair, 0);
      AddFusionChannels(fParameters.MW(),
                        [this](DecayTree &t) { return t.AddContinuum("HH", Final(t, 2), Final(t, 3)); });
      // The Higgs bosons also exchange a W between them: the first follows
      // the W that either beam radiates.
      for (int beam : {0, 1})
         AddFusionChannels(fParameters.MW(), [this, beam](DecayTree &t) {
            const int hh = t.AddContinuum("HH", Final(t, 2), Final(t, 3));
            t.SetTChannel(hh, beam, fParameters.MW(), 1., beam);
            return hh;
         });
      if (s.complete) {
         DecayTree &t = AddChannel();
         t.SetRoot(t.AddContinuum("ZHH", ZDecay(t, "Z", 0), t.AddContinuum("HH", Final(t, 2), Final(t, 3))));
      }
   }
};

template <typename P>
std::unique_ptr<Process> Make(const Setup &s)
{
   return std::make_unique<P>(s);
}

} // namespace

namespace {
// The traits of the registry's entry e.
ProcessTraits TraitsOf(const lcme::ProcessEntry &e)
{
   using P = lcme::ProcessEntry;
   const ProcessTraits::Undecayed undecayed = e.undecayed == P::kTrailing ? ProcessTraits::kTrailing
                                              : e.undecayed == P::kAll    ? ProcessTraits::kAll
                                                                          : ProcessTraits::kNone;
   const CouplingSet couplings = e.couplings == P::kHiggsVertex  ? CouplingSet::kHiggsVertex
                                 : e.couplings == P::kTripleGauge ? CouplingSet::kTripleGauge
                                                                  : CouplingSet::kNone;
   return {e.name, e.bosons, e.hasAngularCut, e.complete != nullptr, undecayed, e.channelHelp, couplings};
}

const std::vector<ProcessTraits> &AllTraits()
{
   static const std::vector<ProcessTraits> kTraits = [] {
      std::vector<ProcessTraits> t;
      for (const lcme::ProcessEntry &e : lcme::Processes()) t.push_back(TraitsOf(e));
      return t;
   }();
   return kTraits;
}
} // namespace

const std::vector<std::string> &ProcessNames()
{
   static const std::vector<std::string> kNames = [] {
      std::vector<std::string> n;
      for (const ProcessTraits &t : AllTraits()) n.push_back(t.name);
      return n;
   }();
   return kNames;
}

const std::vector<TableRow> &TableRows()
{
   // Final states that no class makes: photons with the cuts of a hard
   // photon; CC10, CC20 with its electron kept off the beam (the t-channel
   // photon on its line), NC24 with the Higgs, and mu+ mu- nu nubar through
   // W pairs and Z pairs.
   static const struct {
      const char *process;
      std::vector<const char *> cuts;
   } kStrings[] = {{"e+ e- > a a", {"|cos(a)| < 0.95"}},
                   {"e+ e- > mu+ mu- a", {"e(a) > 10", "|cos(a)| < 0.95"}},
                   {"e+ e- > mu- vm~ u d~", {}},
                   {"e+ e- > e- ve~ u d~", {"|cos(e-)| < 0.99"}},
                   {"e+ e- > mu+ mu- b b~", {}},
                   {"e+ e- > mu+ mu- vm vm~", {}}};
   static const std::vector<TableRow> kRows = [] {
      std::vector<TableRow> rows;
      for (const std::string &name : ProcessNames()) rows.push_back({name, {}});
      for (const auto &row : kStrings) {
         rows.push_back({row.process, {}});
         for (const char *text : row.cuts) {
            std::string error;
            ParseCut(text, rows.back().cuts.emplace_back(), error);
         }
      }
      return rows;
   }();
   return kRows;
}

const ProcessTraits *FindTraits(const std::string &name)
{
   // A process string: no bosons given channels, no cut or diagram options.
   static const ProcessTraits kString = {"string", "", false, false, ProcessTraits::kNone};
   if (IsProcessString(name)) return &kString;
   for (const ProcessTraits &t : AllTraits())
      if (name == t.name) return &t;
   return nullptr;
}

double DefaultSqrts(const std::string &name)
{
   const lcme::ProcessEntry *e = IsProcessString(name) ? nullptr : lcme::FindProcess(name.c_str());
   return e ? e->sqrts : 500.;
}

int NumChannels(char boson)
{
   static const int kZ = GENPDTZBoson().GetEntries(), kW = GENPDTWBoson().GetEntries();
   return boson == 'W' ? kW : kZ;
}

std::string ChannelName(char boson, int mode, bool positive)
{
   if (boson != 'W') return ZChannel("Z", mode);
   return positive ? WChannel("W+", mode, false) : WChannel("W-", mode, true);
}

std::unique_ptr<Process> MakeProcess(const Setup &setup)
{
   // Every hand-written process has its set-up, the class of its name.
   using Factory = std::unique_ptr<Process> (*)(const Setup &);
#define MIRELTA_SETUP_FACTORY(Name, Class, NFinal, Sum) {#Name, Make<Name>},
   static const std::pair<const char *, Factory> kFactories[] = {MIRELTA_HAND_WRITTEN_PROCESSES(MIRELTA_SETUP_FACTORY)};
#undef MIRELTA_SETUP_FACTORY
   if (IsProcessString(setup.process)) return MakeGeneralProcess(setup);
   for (const auto &f : kFactories)
      if (setup.process == f.first) return f.second(setup);
   return nullptr;
}

} // namespace lcgen

namespace lcgen {

Integrator MakeIntegrator(const Process &process, std::uint64_t seed)
{
   Integrator grids(process.Dimension(), seed, process.NumPhaseSpaceChannels());
   for (int d : process.Tree().AzimuthDimensions()) grids.Freeze(d);
   if (const int d = process.Beams().BeamEventsDimension(); d >= 0) grids.Freeze(process.FirstBeamDimension() + d);
   return grids;
}

Integrator::ChunkIntegrand MakeIntegrand(Process &process, const Integrator &grids, std::vector<double> *variables)
{
   return [&process, &grids, variables](const ChunkPoints &points, double *w, double *shares) {
      if (variables) variables->resize(std::size_t(points.n) * process.Tree().NumVariables());
      process.ChunkWeights(points, grids, w, shares, variables ? variables->data() : nullptr);
   };
}

} // namespace lcgen
