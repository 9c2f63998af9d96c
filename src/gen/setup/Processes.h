#ifndef MIRELTA_XSEC_PROCESSES_H
#define MIRELTA_XSEC_PROCESSES_H
//*************************************************************************
//* lcgen::Process
//*   One of the library's e+e- processes, ready to be integrated: its
//*   matrix-element object with the decay channels chosen, and the decay
//*   tree whose variables are those in which the matrix element gives
//*   dsigma. Weight(x) is dsigma times the Jacobian of the phase-space
//*   mapping at the point x of the unit hypercube, in fb, so that the mean
//*   of Weight over uniform points is the cross section: the physical one
//*   of the final state, for identical bosons summed over the distinct
//*   assignments of their channels to them.
//*************************************************************************

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gen/phasespace/BeamEffects.h"
#include "gen/setup/Couplings.h"
#include "gen/setup/Cuts.h"
#include "gen/phasespace/DecayTree.h"
#include "gen/integration/Integrator.h"
#include "LCME/LCMEBase.h"
#include "TLorentzVector.h"

class GENPDTEntry;
namespace lcme {
class LCMEWW;
class LCMEProcess;
}

namespace lcgen {

// A channel of -c that is picked event by event from the boson's decay
// table, as --inclusive picks every boson's ("all").
constexpr int kAnyChannel = std::numeric_limits<int>::min();

struct Setup {
   std::string process = "ZH"; // a name of lcme::Processes(), or a process string
   double sqrts = 500.;        // centre-of-mass energy [GeV]
   double polE = -0.8;         // electron polarisation
   double polP = +0.3;         // positron polarisation
   std::vector<int> channels;  // decay-mode numbers, kAnyChannel for one picked; empty: the process's default
   double maxCosLepton = -1.;  // cut |cos(theta)| of scattered e+- below this; < 0: the default
   bool complete = false;      // every Standard Model diagram of the final state, not only the default set
   bool inclusive = false;     // every boson's channel picked event by event from its decay table
   BeamOptions beams;          // ISR, energy spread, beamstrahlung
   GENSMParameters parameters; // the Standard Model inputs
   CouplingPoint couplings;    // anomalous couplings of the process (--coupling); none: the Standard Model
   std::vector<Cut> cuts;      // cuts on the final state (--cut)
};

class Process {
public:
   virtual ~Process();

   const std::string &Name() const { return fName; }
   std::string Channel() const; // e.g. "Z -> mu- mu+"; "Z -> all" for a channel picked event by event
   std::string Cuts() const;                               // e.g. "|cos(e)| < 0.99", or "none"
   const CutSet &FinalStateCuts() const { return fCutSet; } // those of --cut
   // The PDG code of the particle in every slot (as built: a channel
   // picked event by event may change them).
   const std::vector<int> &SlotPdg() const { return fPdg; }
   double Sqrts() const { return fSqrts; }
   double Threshold() const; // the smallest sqrt(s) of the final state (of any subprocess)
   // Random numbers per point: the tree's, one per boson whose channel is
   // picked, and the beams'.
   int Dimension() const { return FirstBeamDimension() + fBeams.Dimension(); }
   // Where the beams' numbers begin.
   int FirstBeamDimension() const { return fTree.Dimension() + int(fPicked.size()); }
   // The beam effects, and the collision of the last point: the hard
   // process is at sqrt(s_hat) in its own frame.
   const BeamEffects &Beams() const { return fBeams; }
   const Collision &LastCollision() const { return fCollision; }
   double SqrtsHat() const { return fSqrts * std::sqrt(fCollision.ShatOverS()); }
   // The largest sqrt(s_hat) the beams reach [GeV]: sqrt(s) without beam effects.
   double MaxSqrtsHat() const { return fSqrts * std::sqrt(fBeams.MaxShatOverS()); }
   int NumParticles() const { return fNumParticles; }
   // Whether some boson's channel is picked event by event (--inclusive,
   // or "all" in -c), and then the channel of every boson at the last
   // point, in slot order (the -c numbers); empty otherwise.
   bool PicksChannels() const { return !fPicked.empty(); }
   std::vector<int> PickedChannels() const { return PicksChannels() ? fModes : std::vector<int>(); }
   // The tree of the matrix element's own variables: the masses and decay
   // angles in which it gives dsigma, and in which the events are described.
   const DecayTree &Tree() const { return fTree; }
   // The phase-space channels: 0 is Tree(); the others map the t-channel
   // propagators and the resonances that it leaves out.
   int NumPhaseSpaceChannels() const { return 1 + int(fMoreChannels.size()); }
   const DecayTree &PhaseSpaceChannel(int c) const { return c == 0 ? fTree : fMoreChannels[c - 1]; }
   // The subprocesses the process sums (the final states of a process
   // string's labels), one by default. Each phase-space channel belongs to
   // one and makes its final state alone, so that the channel weights share
   // the points among the subprocesses as they adapt, and the events have
   // each in proportion to its sigma. Weight() and Weights() are those of
   // the subprocess of Tree(); the multichannel weights sum them all.
   int NumSubprocesses() const { return std::max(1, int(fFinalStates.size())); }
   int SubprocessOf(int channel) const { return fChannelSubprocess[channel]; }

   // dsigma x Jacobian [fb] at the point x; fills the momenta p (at least
   // NumParticles() of them) and, if given, the tree's variables and the
   // terms of the helicity sum (left as they were where the weight is 0).
   double Weight(const double *x, TLorentzVector *p, double *variables = nullptr,
                 std::vector<lcme::LCMEBase::HelicityTerm> *terms = nullptr);
   // Weight(x) of n points at once, x holding them one after the other
   // (Dimension() values each): the phase space point by point, the matrix
   // element of all of them in one batch (with the same bits). The tree's
   // variables of point i, if asked for, go to variables + i * NumVariables.
   // With inclusive decays the points are taken in groups that pick the
   // same channels, a batch for each group.
   void Weights(int n, const double *x, double *w, double *variables = nullptr);

   // The multichannel weight [fb] of the point x that channel `channel` of
   // `grids` drew with the grid Jacobian `jacobian`: dsigma over the sum of
   // all channels' densities at its momenta p (one channel: Weight(x)
   // times the Jacobian). Fills p, the tree's variables and the helicity
   // terms as Weight() does, and, if given, the shares of the channels (see
   // Integrator::ChunkIntegrand).
   double ChannelWeight(int channel, const double *x, double jacobian, const Integrator &grids, TLorentzVector *p,
                        double *variables = nullptr, std::vector<lcme::LCMEBase::HelicityTerm> *terms = nullptr,
                        double *shares = nullptr);
   // The same for a chunk of points, with the same bits: the channels'
   // grid densities block by block, the matrix element in one batch (per
   // group of equal channels with inclusive decays).
   void ChunkWeights(const ChunkPoints &points, const Integrator &grids, double *w, double *shares,
                     double *variables = nullptr);

   // What an event record needs of the final state. Each final-state slot
   // holds a particle with its PDG code (SlotStates); a resonance (a Z or W of the decay
   // tree) has its PDG code and the two slots it decays into.
   struct Resonance {
      int pdg;
      int slot1, slot2;
   };
   const std::vector<Resonance> &Resonances() const { return fResonances; }
   // A top quark of the decay tree: its PDG code, the slot of its b quark
   // and the index in Resonances() of its W.
   struct Top {
      int pdg;
      int bSlot;
      int w;
   };
   const std::vector<Top> &Tops() const { return fTops; }
   // The quark pairs that are colour singlets, as slot pairs: the daughters
   // of every resonance and a pair made directly (e+e- -> q qbar).
   std::vector<std::pair<int, int>> ColourSinglets() const;
   // The colour flows of the final state: the ways its diagrams pair its
   // quarks with its antiquarks into colour singlets (1 where the pairs
   // are fixed, as in every class).
   virtual int NumColourFlows() const { return 1; }
   // The colour singlets of an event in the helicity combination vHel at
   // the momenta of the last point: ColourSinglets(), or with several
   // colour flows the flow at u in [0, 1) of their weights |A_flow|^2.
   virtual std::vector<std::pair<int, int>> PickColourFlow(const Int_t *vHel, double u);
   // What the diagrams leave out that the summaries and file headers say;
   // empty if nothing.
   virtual std::string DiagramNote() const { return ""; }
   // The helicity of every final-state slot (+1 or -1 for a fermion, 0 for a
   // scalar) and its PDG code in the helicity combination vHel of the matrix
   // element (which may also choose a neutrino flavour).
   void SlotStates(const Int_t *vHel, int *helicity, int *pdg) const;
   // Whether the helicity sum has terms with equal e- and e+ helicities
   // (the t-channel processes; the annihilation processes have none).
   bool HasEqualBeamHelicities() const { return fEqualBeamHelicities; }

   // The anomalous couplings the process takes, and a point of them for its
   // matrix element: deviations from the Standard Model, the empty point the
   // Standard Model itself, to the bit.
   CouplingSet Couplings() const { return fCouplingSet; }
   // The degree of |M|^2 as a polynomial in them: twice the most anomalous
   // vertices a diagram has.
   int CouplingDegree() const { return fCouplingDegree; }
   void SetCouplings(const CouplingPoint &point)
   {
      if (fSetCouplings) fSetCouplings(point);
   }

   // The process's matrix-element object, for direct use.
   lcme::LCMEBase &MatrixElement() { return *fME; }
   // The Standard Model inputs of the matrix element and the phase space.
   const GENSMParameters &Parameters() const { return fParameters; }

protected:
   Process(const std::string &name, const Setup &setup, int numParticles);
   // Takes the matrix element, with the process's parameter set.
   template <typename ME>
   ME *Adopt(ME *me)
   {
      fME.reset(me);
      me->SetParameters(fParameters);
      return me;
   }
   // The general Higgs-vector vertex of the matrix element me, at the point
   // c if one is given (the channel then says so).
   template <typename ME>
   void UseHiggsVertex(ME *me, const CouplingPoint &c)
   {
      UseHiggsVertex(c, [me](const HiggsVertex &v) { me->SetAnomalous(v.a1, v.a2, v.a3); });
   }
   void UseHiggsVertex(const CouplingPoint &c, std::function<void(const HiggsVertex &)> set);
   // The W-W-photon and W-W-Z couplings of W pairs.
   void UseTripleGauge(lcme::LCMEWW *me, const CouplingPoint &c);
   // Both sets on the vertices of a process string that has them, named
   // in the channel by the set of the point (the W-W-V one if both).
   void UseVertexCouplings(lcme::LCMEProcess *me, const CouplingPoint &c);
   void UseCouplingPoint(const CouplingPoint &c);
   double MH() const { return fParameters.MH(); }
   // Hands the momenta to the matrix element in the setter the process uses.
   virtual void SetMomenta(TLorentzVector *p);
   bool PassesCuts(const TLorentzVector *p) const;
   // A W or Z decaying in mode `mode` of its table into the final-state slots
   // (slot, slot + 1): a Breit-Wigner node with the daughters' masses.
   // The W- daughters are the charge conjugates of the table's W+ daughters.
   int AddWDecay(const char *label, int mode, int slot, int charge);
   // The fermion pair of Z channel `mode` made directly, in (slot, slot + 1):
   // a continuum node, the pair a colour singlet.
   int AddPair(int mode, int slot);
   int AddZDecay(const char *label, int mode, int slot);
   // A Z or W (of charge +-1) of channel `mode` at `slot` of the tree: its
   // decay (AddZDecay, AddWDecay), or with mode 0 the boson undecayed in that
   // one slot, on its mass shell; `slot` moves past it. The Z comes with its
   // helicity entry, as does an undecayed W.
   int AddZ(const char *label, int mode, int &slot);
   int AddW(const char *label, int mode, int &slot, int charge);
   // The same node of a Z or W (its entry, ZEntry() or WEntry()) in another
   // channel's tree.
   int BosonIn(DecayTree &tree, GENPDTEntry *entry, const char *label, int mode, int &slot);
   // The number of final-state slots of a process with these bosons and
   // `others` particles besides: one per undecayed boson (channel 0), two
   // per decaying one.
   static int NumSlots(const Setup &s, int bosons, int others);
   // A final particle that no resonance of the tree decays into.
   int AddFinal(int slot, double mass, int pdg);
   // Another phase-space channel, and its nodes: the final particle of a
   // slot (with its mass of the moment) and a W or Z decaying into (slot,
   // slot + 1).
   DecayTree &AddChannel();
   int Final(DecayTree &tree, int slot) const;
   // The Z and W entries of the tree's resonances, made on first use.
   GENPDTEntry *ZEntry();
   GENPDTEntry *WEntry();
   // With ISR, sample s_hat towards the s-channel resonance `entry` if it
   // lies between the final state's threshold and the beams' reach (call
   // once the channels are built).
   void UseShatResonance(GENPDTEntry *entry) { fBeams.UseResonance(entry->GetMass(), entry->GetWidth(), Threshold()); }
   int Decay(DecayTree &tree, GENPDTEntry *entry, const char *label, int slot); // a resonance into (slot, slot + 1)
   int ZDecay(DecayTree &tree, const char *label, int slot);
   int WDecay(DecayTree &tree, const char *label, int slot);
   // The two channels of a fusion: the particles of slots 0 and 1 leave the
   // e- and the e+ through t-channel bosons of mass `mass` [GeV] (the one
   // split off first within |cos| < maxCos), and `rest` builds what the
   // bosons make.
   void AddFusionChannels(double mass, const std::function<int(DecayTree &)> &rest, double maxCos = 1.);
   // The Higgs-strahlung of a lepton pair (slots 0, 1) and a Higgs boson
   // (slot 2).
   void AddStrahlungChannel();

   // How the entries vHel[1], vHel[2], ... give the final-state helicities:
   // a fermion pair (slot gets vHel[i], slot + 1 the opposite), a lepton
   // pair by its index (-2 to 2, both helicities), the generation (1 to 3)
   // of a neutrino pair (slot, slot + 1), which sets their PDG codes, or the
   // helicity of an undecayed boson (-1, 0, +1) or of one (massive) fermion.
   // Slots no entry sets keep fFixedHelicity.
   enum class HelicityEntry { kFermionPair, kLeptonPairIndex, kNeutrinoGeneration, kBoson, kFermion };
   void AddHelicityEntry(HelicityEntry kind, int slot) { fHelicityEntries.push_back({kind, slot}); }

   // The matrix element gives dsigma per unit of the invariant phase space
   // dPhi_n, which is `perMeasure` times a tree's measure and velocity
   // factors (every tree of the final state alike).
   void UseInvariantPhaseSpace(double perMeasure) { fInvariantPerMeasure = perMeasure; }

   std::string fName;
   std::string fChannel;
   double fInvariantPerMeasure = 0.; // 0: the matrix element gives dsigma per unit of fTree's variables
   double fSqrts;
   int fNumParticles;
   GENSMParameters fParameters;
   std::unique_ptr<lcme::LCMEBase> fME;
   DecayTree fTree;
   std::unique_ptr<GENPDTEntry> fW;                     // resonance of the tree's W nodes
   std::unique_ptr<GENPDTEntry> fZ;                     // resonance of the tree's Z nodes
   std::vector<int> fScatteredLeptons;                  // slots the angular cut applies to
   double fMaxCos = 1.;
   std::string fCutName = "e+-";                        // what the cut is on, in Cuts()
   CutSet fCutSet;                                      // the cuts of --cut
   mutable std::vector<TLorentzVector> fCutMomenta;     // a point's momenta in the beams' frame
   std::vector<std::pair<int, int>> fSingletPairs;      // colour-singlet pairs besides the resonances' daughters
   std::vector<int> fPdg;                               // PDG code of every slot
   std::vector<Resonance> fResonances;                  // the Z and W of the tree
   std::vector<Top> fTops;                              // the top quarks of the tree
   std::vector<std::pair<HelicityEntry, int>> fHelicityEntries;
   CouplingSet fCouplingSet = CouplingSet::kNone;
   int fCouplingDegree = 2;
   std::function<void(const CouplingPoint &)> fSetCouplings; // of the matrix element
   std::vector<int> fFixedHelicity;                     // helicity of slots no entry sets
   bool fEqualBeamHelicities = false;
   // How the matrix element is given its channels (one mode number per
   // boson, in slot order), and the first choice made with it.
   using ChannelSetter = std::function<void(const std::vector<int> &)>;
   void UseChannels(ChannelSetter setter, const std::vector<int> &modes)
   {
      fSelectChannels = std::move(setter);
      fSelectChannels(modes);
   }
   ChannelSetter fSelectChannels; // set by the processes that have bosons
   // The channel `mode` of the one Z of a matrix element, or with mode 0
   // the Z undecayed.
   template <typename ME>
   void UseZChannel(ME *me, int mode)
   {
      if (mode == 0)
         me->SetNoDecay(kTRUE);
      else
         UseChannels([me](const std::vector<int> &m) { me->SetZDecayMode(m[0]); }, {mode});
   }
   // The channel `mode` of boson `boson` (in -c order) as the channel's
   // name shows it: kAnyChannel where it is picked event by event.
   int Shown(std::size_t boson, int mode) const { return PicksChannel(boson) ? kAnyChannel : mode; }
   // The first n bosons of -c are identical (the Z of ZZ, ZZH and ZZZ),
   // called once their decays are in the tree. The matrix element's sigma
   // is that of one assignment of their channels to them; a point stands
   // for every distinct assignment, so that sigma is the physical one of
   // the final state.
   void UseIdenticalBosons(int n);
   // The final states of the subprocesses the process sums: the PDG code
   // and the mass of every slot in each; `select` gives the matrix element
   // the subprocess of a point. The channels added after
   // BuildChannelsOf(i) belong to subprocess i, Tree() to the first.
   struct FinalState {
      std::vector<int> pdg;
      std::vector<double> mass;
   };
   void UseSubprocesses(std::vector<FinalState> finals, std::function<void(int)> select);
   void BuildChannelsOf(int subprocess);

private:
   // The final state of the subprocess, in the slots and the matrix element.
   void SelectSubprocess(int subprocess);
   std::vector<FinalState> fFinalStates;     // of the subprocesses, if more than one
   std::function<void(int)> fSelectSubprocess;
   int fSubprocess = 0;                      // the subprocess of the last point
   int fBuilding = 0;                        // the subprocess of the channels being added
   std::vector<int> fChannelSubprocess = {0}; // the subprocess of every channel
   // Picks the mode of every boson whose channel is picked from x, one
   // number each, with the decay table's mode picker and sets masses, PDG
   // codes and the matrix element's channels; returns the product of the
   // pick weights (BRsum/BR) times the assignments the channels stand for,
   // 0 where a table picks none (the channels it did pick are set all the
   // same, so that the matrix element always has those of fModes).
   double PickChannels(const double *x);
   // Whether boson `boson` (in -c order, as the resonances are in slot
   // order) has its channel picked event by event.
   bool PicksChannel(std::size_t boson) const
   {
      return fPickAll || (boson < fGiven.size() && fGiven[boson] == kAnyChannel);
   }
   // The distinct assignments of the identical bosons' channels at the last
   // point (an undecayed boson's channel counts as 0) over those of the
   // picked ones alone, which the picks reach in every order themselves.
   double Assignments() const;
   // The point x's factor of the matrix element (channel picks, beam
   // spectra, phase-space Jacobian) and its momenta p; false where the
   // weight is 0.
   struct PointFactors {
      double picks, beams, tree; // the channel picks' weight, the beams' and the tree's Jacobian
      double Total() const { return picks * (beams * tree); }
      double Extras() const { return picks * beams; }
   };
   bool PointFactor(const DecayTree &tree, const double *x, TLorentzVector *p, double *variables, PointFactors &factor);
   // The mode (from 1) that boson `boson`'s decay table picks at u, and
   // its weight BRsum/BR; 0 if none.
   int PickedMode(std::size_t boson, double u, double &weight) const;
   // Calls f with the indices of the n points x in groups of points that
   // pick the same channels (inclusive decays) and, if the channels that
   // drew them are given, have the same subprocess; the matrix element's
   // channels set by the group's first point; otherwise all in one group.
   void ForEachChannelGroup(int n, const double *x, const int *channels,
                            const std::function<void(const int *points, int count)> &f);
   // The sum over channels of alpha_j g_j at the momenta p of the point x,
   // divided by the matrix element's phase space per unit of its variables;
   // the channels' g_j / (sum) go to shares if given.
   double ChannelDensity(const TLorentzVector *p, const double *x, const Integrator &grids, double *shares);
   // The same in three steps for a block of up to kBlock points: row `row`
   // locates the point x with momenta p in every channel, the grids'
   // densities are taken for the block's first `rows` rows channel by
   // channel, and the sum is formed for one row.
   static constexpr int kBlock = 64;
   void ReserveBlock();
   void LocateInChannels(const TLorentzVector *p, const double *x, int row);
   void BlockDensities(int rows, const Integrator &grids);
   double CombinedDensity(int row, const Integrator &grids, double *shares) const;
   double *LocatedRow(int channel, int row)
   {
      return &fLocated[(std::size_t(channel) * kBlock + row) * Dimension()];
   }
   int ParticlesPerPoint() const { return std::max(fNumParticles, 8); }
   TLorentzVector *BlockMomenta(int row) { return &fBlockMomenta[std::size_t(row) * ParticlesPerPoint()]; }
   void SetChannel(size_t boson, int mode);
   bool fPickAll = false;           // every boson's channel picked (--inclusive, or all of -c "all")
   std::vector<int> fGiven;         // the channels of -c as given
   std::vector<std::size_t> fPicked; // the resonances whose channel is picked
   std::vector<int> fBuiltModes;    // the channel every resonance is built with, in slot order
   std::vector<int> fModes;         // the channel of every resonance at the last point, in slot order
   int fIdenticalBosons = 0;        // the first bosons that are identical
   double fAssignments = 1.;        // Assignments() of the last point
   BeamEffects fBeams;
   Collision fCollision;    // of the last point
   // A chunk's accepted points for the batch: momenta, factors, positions;
   // FinishBatch() puts factor x matrix element at each point's position.
   void StartBatch();
   void AddToBatch(const TLorentzVector *p, int point, double factor);
   void FinishBatch(double *w);
   std::vector<double> fBatchMomenta, fBatchFactors, fBatchValues;
   std::vector<int> fBatchPoints;
   std::vector<DecayTree> fMoreChannels;            // phase-space channels besides fTree
   std::vector<double> fFinalMass;                  // the mass of every slot
   // A block of points: their momenta, the factors besides the matrix
   // element, whether they count, and their place in every channel (channel
   // by channel) with the channel's Jacobian x velocity factors there (0:
   // not reached), its density and the own tree's velocity factors.
   std::vector<TLorentzVector> fBlockMomenta;
   std::vector<double> fBlockExtras;
   std::vector<char> fBlockKept;
   std::vector<double> fLocated, fChannelScale, fChannelDensity, fOwnVelocity;
   DecayTree::Shared fShared;                       // what the channels share at one point
   std::vector<int> fOrder, fPicks;                 // a chunk's points by their channels (inclusive)
   int AddDecay(const char *label, GENPDTEntry *entry, int mode, int slot, int pdgSign, int resonancePdg);
   // The daughters of mode `mode` of `entry` as final particles in (slot,
   // slot + 1), their PDG codes times pdgSign; their nodes.
   std::pair<int, int> AddDaughters(GENPDTEntry *entry, int mode, int slot, int pdgSign);
};

// An integrator for the process's phase-space channels, with the azimuths
// left flat.
Integrator MakeIntegrator(const Process &process, std::uint64_t seed);
// The integrand of the process: its weights, chunk by chunk, on the
// integrator's grids; the tree's variables of every point, if wanted, go
// to `variables` (NumVariables() per point).
Integrator::ChunkIntegrand MakeIntegrand(Process &process, const Integrator &grids,
                                         std::vector<double> *variables = nullptr);

// The process of the setup, ready to use; null for an unknown name.
std::unique_ptr<Process> MakeProcess(const Setup &setup);
// The process names, in the order of the default table (lcme::Processes()).
const std::vector<std::string> &ProcessNames();
// A row of the default table: a process, and the cuts it is taken with
// besides those of --cut (a process string with photons, those they need).
struct TableRow {
   std::string process;
   std::vector<Cut> cuts;
};
// The rows of the default table: the short names, then the process strings
// (final states that no class makes: photons with the cuts they need, and
// four-fermion final states with their full sets of electroweak diagrams).
const std::vector<TableRow> &TableRows();

// What a process takes besides energy and polarisations: the bosons whose
// decay channels it is given, in order ('Z' or 'W' each, as many as it has
// channel numbers), whether it has the angular cut on scattered e+-, and
// which of its bosons channel 0 leaves undecayed (on shell).
struct ProcessTraits {
   enum Undecayed {
      kNone,     // every boson decays
      kTrailing, // the last bosons: channels (N, 0) or (0, 0)
      kAll       // all of them together, or none
   };
   const char *name;
   const char *bosons;  // the bosons whose decay channels -c gives
   bool hasAngularCut;  // --cos-cut applies
   bool hasComplete;    // --complete adds diagrams
   Undecayed undecayed; // what channel 0 may mean
   // What -c gives and what 0 means, for --help, where "channels of" the
   // bosons does not say it.
   const char *channels = nullptr;
   CouplingSet couplings = CouplingSet::kNone; // what --coupling sets
};
// The traits of a process, from its entry in lcme::Processes(); null for an
// unknown name.
const ProcessTraits *FindTraits(const std::string &name);
// The default centre-of-mass energy of a process [GeV]: its entry's, 500 for
// a process string.
double DefaultSqrts(const std::string &name);
// The number of decay channels of a Z ('Z') or W ('W') and the name of one.
int NumChannels(char boson);
// A W channel's name is that of the W-, or with `positive` that of the W+
// of the same number (its charge conjugate).
std::string ChannelName(char boson, int mode, bool positive = false);

} // namespace lcgen

#endif
