#include "model/Amplitudes.h"

#include <algorithm>
#include <cmath>

#include "genlib/GENLib.h"
#include "genlib/GENNumCon.h"
#include "model/SMModel.h"

namespace lcme {
namespace model {

namespace {

const double kColours = 3.;

Spin SpinOf(int pdg)
{
   const Particle *p = FindParticle(pdg);
   return p ? p->spin : Spin::kScalar;
}

bool IsQuark(int pdg)
{
   const Particle *p = FindParticle(pdg);
   return p && p->IsQuark();
}

// Position of a leg in the cyclic order (W-, W+, neutral) of the triple
// gauge-boson vertex.
int CyclicPosition(int pdg)
{
   return pdg == -24 ? 0 : pdg == 24 ? 1 : 2;
}

// Whether a kernel makes the line of particle pdg from these parts: every
// three-point vertex, the quartic gauge vertices and V V S S; not yet H H H H.
bool HasKernel(int pdg, const Split &s)
{
   int fermions = 0, vectors = 0, scalars = 0;
   for (int k = 0; k < s.nparts; ++k) {
      const Spin spin = SpinOf(s.parts[k].pdg);
      fermions += spin == Spin::kFermion;
      vectors += spin == Spin::kVector;
      scalars += spin == Spin::kScalar;
   }
   if (SpinOf(pdg) == Spin::kFermion || fermions == 2) return s.nparts == 2;
   return scalars < 3;
}

// The off-shell vector of mass m whose vertex amplitude, linear in the
// vector d of its leg, is amplitude(d): with the covariant coefficients
// a_k = amplitude(e_k), (a^mu - q^mu (q.a)/m^2)/D, the propagator of the
// kernels' currents (hel::FermionCurrent's (c - q (q.c)/m^2)/D; the cut of
// hel::VertexVVV is hel::TripleGaugeCurrent).
template <typename Amplitude>
hel::Vector CutCurrent(Amplitude amplitude, const hel::Momentum &q, double m, double gam)
{
   Complex_t a[4];
   for (int k = 0; k < 4; ++k) {
      hel::Vector e;
      for (int j = 0; j < 4; ++j) e[j] = Complex_t(j == k ? 1. : 0.);
      e.p = hel::FlowMomentum(q, -1); // the cut leg's momentum out of the vertex
      a[k] = amplitude(e);
   }
   const double metric[4] = {1., -1., -1., -1.};
   Complex_t qa(0.);
   for (int k = 0; k < 4; ++k) qa += q(k) * a[k];
   const Complex_t d = hel::detail::Quotient(Complex_t(1.), hel::detail::Denominator(q.Mag2(), m, gam));
   hel::Vector j;
   j.p = q;
   for (int k = 0; k < 4; ++k) j[k] = (metric[k] * a[k] - (m > 0. ? q(k) * qa / (m * m) : Complex_t(0.))) * d;
   return j;
}

// The quartic gauge vertex of four vectors with outgoing codes `codes`:
// W W W W is -g^2 times the contact structure of (W-, W+, W-, W+), and
// W+ W- V V' is g_WWV g_WWV' times that of (W-, V, W+, V').
Complex_t QuarticVertex(const int *codes, const hel::Vector *const *legs, double coupling)
{
   const hel::Vector *role[4];
   int minus = 0, plus = 0, neutral = 0;
   const bool fourW = std::count_if(codes, codes + 4, [](int c) { return std::abs(c) == 24; }) == 4;
   for (int k = 0; k < 4; ++k) {
      if (codes[k] == -24)
         role[fourW ? 2 * minus++ : 0] = legs[k];
      else if (codes[k] == 24)
         role[fourW ? 1 + 2 * plus++ : 2] = legs[k];
      else
         role[1 + 2 * neutral++] = legs[k];
   }
   return coupling * hel::detail::ContactStructure(*role[0], *role[1], *role[2], *role[3]);
}

// The number of colour loops that two pairings of quarks with antiquarks
// close together.
int ColourLoops(const std::vector<std::pair<int, int>> &a, const std::vector<std::pair<int, int>> &b)
{
   std::map<int, int> partnerA, quarkOfB;
   for (const auto &p : a) partnerA[p.first] = p.second;
   for (const auto &p : b) quarkOfB[p.second] = p.first;
   std::map<int, bool> seen;
   int loops = 0;
   for (const auto &p : a) {
      if (seen[p.first]) continue;
      ++loops;
      for (int q = p.first; !seen[q]; q = quarkOfB[partnerA[q]]) seen[q] = true;
   }
   return loops;
}

} // namespace

namespace detail {
hel::Vector QuarticCurrent(const int *codes, const hel::Vector &v1, const hel::Vector &v2, const hel::Vector &v3,
                           double g, double m, double gam)
{
   const hel::Momentum q = (v1.p + v2.p) + v3.p;
   return CutCurrent(
      [&](const hel::Vector &cut) {
         const hel::Vector *legs[4] = {&cut, &v1, &v2, &v3};
         return QuarticVertex(codes, legs, g);
      },
      q, m, gam);
}

hel::Vector GeneralTripleGaugeCurrent(int cut, const hel::TripleGaugeCouplings &c, const hel::Vector &v1,
                                      const hel::Vector &v2, double mw, double g, double m, double gam)
{
   return CutCurrent(
      [&](const hel::Vector &e) {
         const hel::Vector *role[3];
         role[cut] = &e;
         role[(cut + 1) % 3] = &v1;
         role[(cut + 2) % 3] = &v2;
         return hel::VertexWWV(*role[0], *role[1], *role[2], c, mw, g);
      },
      v1.p + v2.p, m, gam);
}
} // namespace detail

Amplitudes::Amplitudes(const Subprocess &process, const std::vector<int> &excluded, const GENSMParameters &parameters)
   : fParameters(parameters)
{
   GENPDTZBoson z(parameters);
   GENPDTWBoson w(parameters);
   fWidthZ = z.GetWidth();
   fWidthW = w.GetWidth();
   Diagrams d(process, excluded);
   for (int k = 0; k < d.NumLegs(); ++k) fOutgoing.push_back(d.Outgoing(k));
   for (int k = 0; k < NumLegs(); ++k) {
      const int pdg = fOutgoing[k];
      const Spin s = SpinOf(pdg);
      if (s == Spin::kFermion)
         fHelicities.push_back({-1, 1});
      else if (s == Spin::kScalar)
         fHelicities.push_back({0});
      else if (pdg == 22)
         fHelicities.push_back({-1, 1});
      else
         fHelicities.push_back({-1, 0, 1});
   }
   SetCouplings();
   if (d.Count() > 0) AddNode(d, d.Top());
   SetColours();
   SetColourMatrix();
   if (fNodes.empty() || !fSupported) return;
   std::vector<int> all, one(NumLegs(), 1);
   for (const std::vector<int> &h : fHelicities) all.push_back(int(h.size()));
   Compile(fFull, all);
   Compile(fSingle, one);
}

void Amplitudes::SetVertexCouplings(const VertexCouplings &couplings)
{
   fCouplings = couplings;
   if (fNodes.empty() || !fSupported) return;
   std::vector<int> all, one(NumLegs(), 1);
   for (const std::vector<int> &h : fHelicities) all.push_back(int(h.size()));
   fFull = Plan();
   fSingle = Plan();
   Compile(fFull, all);
   Compile(fSingle, one);
}

bool Amplitudes::HasVertex(const std::vector<std::vector<int>> &kinds) const
{
   for (const Node &node : fNodes)
      for (const Node::Way &way : node.ways)
         if (std::find(kinds.begin(), kinds.end(), fVertexLegs[way.vertex]) != kinds.end()) return true;
   return false;
}

bool Amplitudes::HasTripleGaugeVertex() const
{
   return HasVertex({{-24, 22, 24}, {-24, 23, 24}});
}

bool Amplitudes::HasHiggsVectorVertex() const
{
   return HasVertex({{23, 23, 25}, {-24, 24, 25}});
}

// The general Z-Z-H or W-W-H vertex of the legs: couplings a1 gV mV, a2/v
// and a3/v with v = 2 mV/gV, as the classes write them.
void Amplitudes::GeneralHiggsVertex(const std::vector<int> &legs, Step &step) const
{
   const bool z = legs[0] == 23;
   const double g = z ? fParameters.Gz() : fParameters.Gw(), m = z ? fParameters.MZ() : fParameters.MW();
   const double vev = 2. * m / g;
   step.g0 = fCouplings.a1 * (g * m);
   step.g1 = fCouplings.a2 / vev;
   step.g2 = fCouplings.a3 / vev;
}

int Amplitudes::VertexIndex(std::vector<int> legs) const
{
   std::sort(legs.begin(), legs.end());
   const auto it = std::find(fVertexLegs.begin(), fVertexLegs.end(), legs);
   return it == fVertexLegs.end() ? -1 : int(it - fVertexLegs.begin());
}

int Amplitudes::AddNode(Diagrams &d, const Line &line)
{
   const auto key = std::make_pair(line.legs, line.pdg);
   const auto found = fIndex.find(key);
   if (found != fIndex.end()) return found->second;
   Node node;
   node.line = line;
   const bool top = line.legs == d.Top().legs;
   for (const Split &s : d.Ways(line)) {
      if (s.nparts == 0) continue;
      Node::Way way;
      way.nparts = s.nparts;
      std::vector<int> legs = {Antiparticle(line.pdg)};
      unsigned masks[4];
      for (int k = 0; k < s.nparts; ++k) {
         way.parts[k] = AddNode(d, s.parts[k]);
         legs.push_back(s.parts[k].pdg);
      }
      way.vertex = VertexIndex(legs);
      if (way.vertex < 0 || !HasKernel(line.pdg, s)) fSupported = false;
      // The spinor product's order: the barred line, the column line (the
      // e- beam at the top), then the bosons.
      int order[3], norder = 0;
      for (int rank = 0; rank < 3; ++rank)
         for (int k = 0; k < s.nparts; ++k) {
            const int pdg = s.parts[k].pdg;
            if ((SpinOf(pdg) != Spin::kFermion ? 2 : pdg > 0 ? 0 : 1) == rank) order[norder++] = k;
         }
      int n = 0;
      for (int k = 0; k < s.nparts; ++k) {
         masks[n++] = s.parts[order[k]].legs;
         if (top && k == 0) masks[n++] = 1u; // the e- beam after the barred line
      }
      way.sign = PermutationSign(masks, n);
      node.ways.push_back(way);
   }
   fNodes.push_back(node);
   return fIndex[key] = int(fNodes.size()) - 1;
}

double Amplitudes::PermutationSign(const unsigned *parts, int n) const
{
   unsigned fermions = 0u;
   for (int k = 0; k < NumLegs(); ++k)
      if (SpinOf(fOutgoing[k]) == Spin::kFermion) fermions |= 1u << k;
   int inversions = 0;
   for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
         for (int a = 0; a < NumLegs(); ++a)
            for (int b = 0; b < a; ++b)
               if ((parts[i] & fermions & (1u << a)) && (parts[j] & fermions & (1u << b))) ++inversions;
   return inversions % 2 ? -1. : 1.;
}

double Amplitudes::Mass(int pdg) const
{
   return model::Mass(pdg, fParameters);
}

double Amplitudes::Width(int pdg) const
{
   switch (std::abs(pdg)) {
   case 6: return fParameters.WidthT();
   case 23: return fWidthZ;
   case 24: return fWidthW;
   case 25: return fParameters.WidthH();
   default: return 0.;
   }
}

// Two numbers per vertex: the chiral couplings (gl, gr) of a fermion pair,
// or the coupling g of bosons (and 0).
void Amplitudes::SetCouplings()
{
   const double ge = fParameters.Ge(), gw = fParameters.Gw(), gz = fParameters.Gz();
   const double sin2w = fParameters.Sin2W(), mw = fParameters.MW(), mz = fParameters.MZ();
   const double v = 2. * mw / gw, mh = fParameters.MH();
   for (const Vertex &vertex : Vertices()) {
      const std::vector<int> &l = vertex.legs;
      std::vector<int> fermions, bosons;
      for (const int x : l) (SpinOf(x) == Spin::kFermion ? fermions : bosons).push_back(x);
      double a = 0., b = 0.;
      const auto is = [&](std::vector<int> legs) {
         std::sort(legs.begin(), legs.end());
         return l == legs;
      };
      if (fermions.size() == 2) {
         // The fermion (positive code) of the pair, the boson, and for a W
         // the up- and down-type members of the doublet.
         const int f = fermions[0] > 0 ? fermions[0] : fermions[1];
         const int boson = bosons[0];
         const double q = FindParticle(f)->charge3 / 3.;
         const double t3 = std::abs(f) % 2 == 0 ? 0.5 : -0.5;
         if (boson == 22) {
            a = b = (-q) * ge;
         } else if (boson == 23) {
            a = -gz * (t3 - q * sin2w);
            b = (q * sin2w) * gz;
         } else if (std::abs(boson) == 24) {
            const int f0 = std::abs(fermions[0]), f1 = std::abs(fermions[1]);
            const int up = f0 % 2 == 0 ? f0 : f1, down = f0 % 2 == 0 ? f1 : f0;
            const double ckm = up < 10 ? kVkm[up / 2 - 1][(down + 1) / 2 - 1] : 1.;
            a = -gw * std::sqrt(0.5) * ckm;
         } else {
            a = b = -gw * Mass(f) / (2. * mw);
         }
      } else if (is({24, -24, 22})) {
         a = gw * fParameters.SinW();
      } else if (is({24, -24, 23})) {
         a = gw * fParameters.CosW();
      } else if (is({23, 23, 25})) {
         a = gz * mz;
      } else if (is({24, -24, 25})) {
         a = gw * mw;
      } else if (is({23, 23, 25, 25})) {
         a = gz * gz / 2.;
      } else if (is({24, -24, 25, 25})) {
         a = gw * gw / 2.;
      } else if (is({24, 24, -24, -24})) {
         a = -(gw * fParameters.CosW() * (gw * fParameters.CosW()) + gw * fParameters.SinW() * (gw * fParameters.SinW()));
      } else if (is({24, -24, 23, 23}) || is({24, -24, 22, 23}) || is({24, -24, 22, 22})) {
         // The product of the W-W-V couplings of the two neutral legs, which
         // stand between the W- and the W+ in the sorted legs.
         const auto gwwv = [&](int boson) { return boson == 22 ? gw * fParameters.SinW() : gw * fParameters.CosW(); };
         a = gwwv(l[1]) * gwwv(l[2]);
      } else if (is({25, 25, 25})) {
         a = ((-(mh * mh)) / v) * 3.;
      }
      fVertexLegs.push_back(l);
      fVertexCouplings[0].push_back(a);
      fVertexCouplings[1].push_back(b);
   }
}

bool Amplitudes::IsQuarkLeg(int leg) const
{
   return IsQuark(fOutgoing[leg]);
}


// Calls f with one entry of each map, for every combination of entries,
// the first map's running fastest.
template <typename Map, typename F>
void ForEachCombination(const std::vector<const Map *> &maps, F f)
{
   std::vector<typename Map::const_iterator> it;
   for (const Map *m : maps) {
      if (m->empty()) return;
      it.push_back(m->begin());
   }
   while (true) {
      f(it);
      std::size_t k = 0;
      for (; k < maps.size(); ++k) {
         if (++it[k] != maps[k]->end()) break;
         it[k] = maps[k]->begin();
      }
      if (k == maps.size()) return;
   }
}

Amplitudes::Colour Amplitudes::Joined(const Node &node, const Node::Way &way,
                                      const std::vector<const Colour *> &parts) const
{
   Colour c;
   int bar = -1, col = -1;
   for (int k = 0; k < way.nparts; ++k) {
      const int pdg = fNodes[way.parts[k]].line.pdg;
      c.pairs.insert(c.pairs.end(), parts[k]->pairs.begin(), parts[k]->pairs.end());
      if (SpinOf(pdg) == Spin::kFermion) (pdg > 0 ? bar : col) = parts[k]->open;
   }
   // A fermion line passes its open end on; a boson closes a quark line.
   if (SpinOf(node.line.pdg) == Spin::kFermion)
      c.open = bar >= 0 ? bar : col;
   else if (bar >= 0 && col >= 0)
      c.pairs.push_back({bar, col});
   std::sort(c.pairs.begin(), c.pairs.end());
   return c;
}

// The colour states of every line, by the joins of its ways: the pairings
// of the whole process are those of the top.
void Amplitudes::SetColours()
{
   fColours.assign(fNodes.size(), {});
   for (std::size_t n = 0; n < fNodes.size(); ++n) {
      const Node &node = fNodes[n];
      std::map<Colour, int> &colours = fColours[n];
      if (node.ways.empty()) colours[LegColour(node)] = 0;
      for (const Node::Way &way : node.ways) {
         std::vector<const std::map<Colour, int> *> maps;
         for (int k = 0; k < way.nparts; ++k) maps.push_back(&fColours[way.parts[k]]);
         ForEachCombination(maps, [&](const std::vector<std::map<Colour, int>::const_iterator> &it) {
            std::vector<const Colour *> parts;
            for (const auto &entry : it) parts.push_back(&entry->first);
            colours[Joined(node, way, parts)] = 0;
         });
      }
      int ordinal = 0;
      for (auto &c : colours) c.second = ordinal++;
   }
}

void Amplitudes::SetColourMatrix()
{
   fPairings.clear();
   if (!fNodes.empty())
      for (const auto &c : fColours.back()) fPairings.push_back(c.first);
   const std::size_t n = fPairings.size();
   fColourMatrix.assign(n * n, 0.);
   for (std::size_t a = 0; a < n; ++a)
      for (std::size_t b = 0; b < n; ++b)
         fColourMatrix[a * n + b] = std::pow(kColours, ColourLoops(fPairings[a].pairs, fPairings[b].pairs));
}

Amplitudes::Colour Amplitudes::LegColour(const Node &leaf) const
{
   Colour c;
   const int leg = __builtin_ctz(leaf.line.legs);
   if (IsQuarkLeg(leg)) c.open = leg;
   return c;
}

//_________________________________________________________________________
// The plan.

// The kernel of the vertex of `way`, with its couplings, the propagator of
// the line and the sign; its parts (as positions in the way) in the
// kernel's order.
Amplitudes::Step Amplitudes::MakeStep(const Node &node, const Node::Way &way, const int *partNodes) const
{
   const int pdg = node.line.pdg;
   const Spin spin = SpinOf(pdg);
   Step step{};
   step.g0 = fVertexCouplings[0][way.vertex];
   step.g1 = fVertexCouplings[1][way.vertex];
   step.mass = Mass(pdg);
   step.width = Width(pdg);
   step.sign = way.sign;
   int fbar = -1, fcol = -1;
   std::vector<int> vectors, scalars, vectorCodes;
   for (int k = 0; k < way.nparts; ++k) {
      const int p = fNodes[partNodes[k]].line.pdg;
      if (SpinOf(p) == Spin::kFermion) {
         (p > 0 ? fbar : fcol) = k;
      } else if (SpinOf(p) == Spin::kVector) {
         vectors.push_back(k);
         vectorCodes.push_back(p);
      } else {
         scalars.push_back(k);
      }
   }
   std::vector<int> order;
   if (spin == Spin::kFermion) {
      step.kernel = vectors.empty() ? Kernel::kFermionAfterScalar : Kernel::kFermionAfterVector;
      order = {fbar >= 0 ? fbar : fcol, vectors.empty() ? scalars[0] : vectors[0]};
   } else if (fbar >= 0 && fcol >= 0) {
      step.kernel = spin == Spin::kVector ? Kernel::kVectorOfPair : Kernel::kScalarOfPair;
      order = {fcol, fbar};
   } else if (spin == Spin::kVector && vectors.size() == 3) {
      step.kernel = Kernel::kQuarticGauge;
      order = vectors;
      step.codes[0] = Antiparticle(pdg);
      for (int k = 0; k < 3; ++k) step.codes[k + 1] = vectorCodes[k];
   } else if (spin == Spin::kVector && vectors.size() == 2) {
      // The current of the leg that flows out of the vertex, from the next
      // two in the cyclic order (W-, W+, neutral).
      int byPosition[3] = {-1, -1, -1};
      for (std::size_t k = 0; k < 2; ++k) byPosition[CyclicPosition(vectorCodes[k])] = vectors[k];
      const int own = CyclicPosition(Antiparticle(pdg));
      order = {byPosition[(own + 1) % 3], byPosition[(own + 2) % 3]};
      // The neutral leg tells which of the W-W-V vertices it is.
      const int neutral = fVertexLegs[way.vertex][1];
      const bool general = !(neutral == 22 ? fCouplings.photon : fCouplings.z).IsStandardModel();
      step.kernel = general ? Kernel::kGeneralTripleGauge : Kernel::kTripleGauge;
      step.codes[0] = own;
      step.codes[1] = neutral;
   } else if (spin == Spin::kVector) {
      step.kernel = Kernel::kVectorAfterScalar;
      order = {vectors[0]};
      order.insert(order.end(), scalars.begin(), scalars.end());
   } else if (vectors.size() == 2) {
      step.kernel = Kernel::kScalarOfVectors;
      order = vectors;
      order.insert(order.end(), scalars.begin(), scalars.end());
   } else {
      step.kernel = Kernel::kScalarOfScalars;
      order = scalars;
   }
   // The V-V-H vertex (not V V H H) of general couplings.
   const bool vectorsAndHiggs = step.kernel == Kernel::kVectorAfterScalar || step.kernel == Kernel::kScalarOfVectors;
   if (vectorsAndHiggs && way.nparts == 2 && !fCouplings.IsStandardHiggsVertex()) {
      step.kernel = step.kernel == Kernel::kVectorAfterScalar ? Kernel::kGeneralVectorAfterScalar
                                                              : Kernel::kGeneralScalarOfVectors;
      GeneralHiggsVertex(fVertexLegs[way.vertex], step);
   }
   step.nparts = int(order.size());
   for (int k = 0; k < step.nparts; ++k) step.parts[k] = order[k];
   return step;
}

// The index of the helicity configuration `index` (by leg) of the legs
// `legs`: the lowest leg the most significant digit.
int Amplitudes::Configuration(const Plan &plan, unsigned legs, const std::vector<int> &index) const
{
   int c = 0;
   for (int leg = 0; leg < NumLegs(); ++leg)
      if (legs & (1u << leg)) c = c * plan.counts[leg] + index[leg];
   return c;
}

// The step's table: for each helicity configuration of its output (of all
// legs for a closing step), the configuration of each input state.
void Amplitudes::AddTable(Plan &plan, Step &step, const std::vector<int> &inputs) const
{
   const bool close = step.kernel == Kernel::kClose;
   const unsigned legs = close ? (1u << NumLegs()) - 1u : plan.states[step.out].legs;
   const int count = close ? plan.configurations : plan.states[step.out].count;
   step.table = int(plan.table.size());
   std::vector<int> index(NumLegs(), 0);
   for (int c = 0; c < count; ++c) {
      int rest = c;
      for (int leg = NumLegs() - 1; leg >= 0; --leg)
         if (legs & (1u << leg)) {
            index[leg] = rest % plan.counts[leg];
            rest /= plan.counts[leg];
         }
      for (const int state : inputs) plan.table.push_back(Configuration(plan, plan.states[state].legs, index));
   }
   for (std::size_t k = 0; k < inputs.size(); ++k) step.parts[k] = inputs[k];
}

void Amplitudes::Compile(Plan &plan, const std::vector<int> &counts) const
{
   plan.counts = counts;
   int *const sizes[3] = {&plan.fermions, &plan.vectors, &plan.scalars};
   const auto addState = [&](Spin spin, unsigned legs) {
      int count = 1;
      for (int leg = 0; leg < NumLegs(); ++leg)
         if (legs & (1u << leg)) count *= counts[leg];
      int &size = *sizes[int(spin)];
      plan.states.push_back({spin, legs, size, count});
      size += count;
      return int(plan.states.size()) - 1;
   };
   for (int leg = 0; leg < NumLegs(); ++leg) addState(SpinOf(fOutgoing[leg]), 1u << leg);
   plan.configurations = 1;
   for (const int c : counts) plan.configurations *= c;

   // The first state of every node's colours (of a leg: the leg's).
   std::vector<int> firstState(fNodes.size(), -1);
   std::vector<bool> made;
   const std::size_t top = fNodes.size() - 1;
   for (std::size_t n = 0; n < fNodes.size(); ++n) {
      const Node &node = fNodes[n];
      if (node.ways.empty()) {
         firstState[n] = __builtin_ctz(node.line.legs);
         continue;
      }
      if (n != top) {
         firstState[n] = int(plan.states.size());
         for (std::size_t c = 0; c < fColours[n].size(); ++c) addState(SpinOf(node.line.pdg), node.line.legs);
         made.resize(plan.states.size(), false);
      }
      for (const Node::Way &way : node.ways) {
         if (n == top) {
            // The e- beam closes a barred line and a vector.
            const bool firstIsFermion = SpinOf(fNodes[way.parts[0]].line.pdg) == Spin::kFermion;
            const int boson = way.parts[firstIsFermion ? 1 : 0];
            if (way.nparts != 2 || SpinOf(fNodes[boson].line.pdg) != Spin::kVector) continue;
         }
         std::vector<const std::map<Colour, int> *> maps;
         for (int k = 0; k < way.nparts; ++k) maps.push_back(&fColours[way.parts[k]]);
         const Step kernel = MakeStep(node, way, way.parts);
         ForEachCombination(maps, [&](const std::vector<std::map<Colour, int>::const_iterator> &it) {
            std::vector<const Colour *> colours;
            std::vector<int> parts;
            for (std::size_t k = 0; k < it.size(); ++k) {
               colours.push_back(&it[k]->first);
               parts.push_back(firstState[way.parts[k]] + it[k]->second);
            }
            const Colour joined = Joined(node, way, colours);
            Step step = kernel;
            std::vector<int> inputs;
            if (n == top) {
               step.kernel = Kernel::kClose;
               step.out = int(std::find_if(fPairings.begin(), fPairings.end(),
                                           [&](const Colour &x) { return x.pairs == joined.pairs; }) -
                              fPairings.begin());
               inputs = {0, parts[step.parts[0]], parts[step.parts[1]]};
               step.nparts = 3;
               step.codes[0] = ClosingOf(plan, inputs[1]);
               step.first = plan.closings[step.codes[0]].offset == plan.lines;
               if (step.first) plan.lines += plan.counts[0] * plan.states[inputs[1]].count;
            } else {
               step.out = firstState[n] + fColours[n].at(joined);
               step.first = !made[step.out];
               made[step.out] = true;
               for (int k = 0; k < step.nparts; ++k) inputs.push_back(parts[step.parts[k]]);
            }
            AddTable(plan, step, inputs);
            plan.steps.push_back(step);
         });
      }
   }
}

int Amplitudes::ConfigurationOf(const int *h) const
{
   int c = 0;
   for (int leg = 0; leg < NumLegs(); ++leg) {
      const std::vector<int> &values = fHelicities[leg];
      c = c * int(values.size()) + int(std::find(values.begin(), values.end(), h[leg]) - values.begin());
   }
   return c;
}

// The closing of the barred line `state`, added if it is new.
int Amplitudes::ClosingOf(Plan &plan, int state) const
{
   for (std::size_t c = 0; c < plan.closings.size(); ++c)
      if (plan.closings[c].state == state) return int(c);
   plan.closings.push_back({state, plan.lines});
   return int(plan.closings.size()) - 1;
}

//_________________________________________________________________________
std::vector<Complex_t> Amplitudes::ColourAmplitudes(const hel::Momentum *k, const hel::Momentum *p, const int *h,
                                                    int gaugeLeg)
{
   std::vector<Complex_t> out(fPairings.size(), Complex_t(0.));
   if (fNodes.empty() || !fSupported) return out;
   Evaluate(fSingle, k, p, h, gaugeLeg, fWork);
   std::copy(fWork.amplitudes.begin(), fWork.amplitudes.begin() + out.size(), out.begin());
   return out;
}

double Amplitudes::Amplitude2(const hel::Momentum *k, const hel::Momentum *p, const int *h)
{
   if (fNodes.empty() || !fSupported) return 0.;
   Evaluate(fSingle, k, p, h, -1, fWork);
   return ColourSum(fSingle, 0, fWork);
}

} // namespace model
} // namespace lcme
