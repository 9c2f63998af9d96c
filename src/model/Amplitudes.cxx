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

// The off-shell fermion of mass m after f meets the scalar sc with chiral
// couplings gl, gr: d (q/ + m) (gl PL + gr PR) f for a column spinor and
// d f (gl PL + gr PR) (q/ + m) for a barred one, d = -1/D, in the chiral
// representation of the kernels (components 0, 1 left-handed).
hel::Fermion FermionAfterScalar(const hel::Fermion &f, const hel::Scalar &sc, double gl, double gr, double m,
                                double gam)
{
   const hel::detail::OffShellLine<Double_t> line(f.p, sc.p, f.incoming, m, gam);
   const Complex_t a[4] = {gl * f[0] * sc.c, gl * f[1] * sc.c, gr * f[2] * sc.c, gr * f[3] * sc.c};
   hel::Fermion o;
   o.p = line.q;
   o.incoming = line.incoming;
   if (o.incoming) {
      o[0] = (line.qm * a[2] - line.tm * a[3] + m * a[0]) * line.d;
      o[1] = (line.qp * a[3] - line.tp * a[2] + m * a[1]) * line.d;
      o[2] = (line.qp * a[0] + line.tm * a[1] + m * a[2]) * line.d;
      o[3] = (line.qm * a[1] + line.tp * a[0] + m * a[3]) * line.d;
   } else {
      o[0] = (line.qp * a[2] + line.tp * a[3] + m * a[0]) * line.d;
      o[1] = (line.qm * a[3] + line.tm * a[2] + m * a[1]) * line.d;
      o[2] = (line.qm * a[0] - line.tp * a[1] + m * a[2]) * line.d;
      o[3] = (line.qp * a[1] - line.tm * a[0] + m * a[3]) * line.d;
   }
   return o;
}

// The two scalars of a V V S S vertex as one, for the kernels of V V S.
hel::Scalar ScalarPair(const hel::Scalar &a, const hel::Scalar &b)
{
   return {a.c * b.c, a.p + b.p};
}

// The off-shell scalar after two vectors meet a scalar (V V S S).
hel::Scalar ScalarAfterVectors(const hel::Vector &v1, const hel::Vector &v2, const hel::Scalar &s, double g, double m,
                               double gam)
{
   hel::Scalar o;
   o.p = (v1.p + v2.p) + s.p;
   const Complex_t dg = hel::detail::Quotient(Complex_t(-g), hel::detail::Denominator(o.p.Mag2(), m, gam));
   o.c = (dg * hel::detail::DotC(v1, v2)) * s.c;
   return o;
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
   SetColourMatrix();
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

Amplitudes::Wave Amplitudes::External(int leg, const hel::Momentum &p, int h) const
{
   Wave w;
   const int pdg = fOutgoing[leg];
   const double m = std::sqrt(std::max(0., p.Mag2()));
   if (leg == 0) {
      w.f = hel::ExternalFermion(p, Double_t(kM_e), h, +1, kTRUE);
   } else if (leg == 1) {
      w.f = hel::ExternalFermion(p, Double_t(kM_e), h, -1, kFALSE);
   } else if (SpinOf(pdg) == Spin::kFermion) {
      w.f = pdg > 0 ? hel::ExternalFermion(p, m, h, +1, kFALSE) : hel::ExternalFermion(p, m, h, -1, kTRUE);
   } else if (SpinOf(pdg) == Spin::kVector) {
      w.v = hel::ExternalVector(p, pdg == 22 ? 0. : m, h, +1);
   } else {
      w.s = hel::ExternalScalar(p, +1);
   }
   return w;
}

// Calls f with one entry of each map, for every combination of entries.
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

// The kernel of the vertex of `way`, propagator included.
Amplitudes::Wave Amplitudes::Made(const Node &node, const Node::Way &way, const std::vector<const Wave *> &parts) const
{
   const int pdg = node.line.pdg;
   const Spin spin = SpinOf(pdg);
   const double g0 = fVertexCouplings[0][way.vertex], g1 = fVertexCouplings[1][way.vertex];
   const double m = Mass(pdg), gam = Width(pdg);
   const Wave *fbar = nullptr, *fcol = nullptr;
   std::vector<const Wave *> vectors, scalars;
   std::vector<int> vectorCodes;
   for (int k = 0; k < way.nparts; ++k) {
      const int p = fNodes[way.parts[k]].line.pdg;
      if (SpinOf(p) == Spin::kFermion) {
         (p > 0 ? fbar : fcol) = parts[k];
      } else if (SpinOf(p) == Spin::kVector) {
         vectors.push_back(parts[k]);
         vectorCodes.push_back(p);
      } else {
         scalars.push_back(parts[k]);
      }
   }
   Wave w{};
   if (spin == Spin::kFermion) {
      const hel::Fermion &f = (fbar ? fbar : fcol)->f;
      w.f = vectors.empty() ? FermionAfterScalar(f, scalars[0]->s, g0, g1, m, gam)
                            : hel::OffShellFermion(f, vectors[0]->v, g0, g1, m, gam);
   } else if (fbar && fcol) {
      if (spin == Spin::kVector)
         w.v = hel::FermionCurrent(fcol->f, fbar->f, g0, g1, m, gam);
      else
         w.s = hel::FermionToScalar(fcol->f, fbar->f, Complex_t(g0), Complex_t(g1), m, gam);
   } else if (spin == Spin::kVector && vectors.size() == 3) {
      const int codes[4] = {Antiparticle(pdg), vectorCodes[0], vectorCodes[1], vectorCodes[2]};
      const hel::Momentum q = (vectors[0]->v.p + vectors[1]->v.p) + vectors[2]->v.p;
      w.v = CutCurrent(
         [&](const hel::Vector &cut) {
            const hel::Vector *legs[4] = {&cut, &vectors[0]->v, &vectors[1]->v, &vectors[2]->v};
            return QuarticVertex(codes, legs, g0);
         },
         q, m, gam);
   } else if (spin == Spin::kVector && vectors.size() == 2) {
      // The current of the leg that flows out of the vertex, from the next
      // two in the cyclic order (W-, W+, neutral).
      const hel::Vector *byPosition[3] = {nullptr, nullptr, nullptr};
      for (std::size_t k = 0; k < 2; ++k) byPosition[CyclicPosition(vectorCodes[k])] = &vectors[k]->v;
      const int own = CyclicPosition(Antiparticle(pdg));
      w.v = hel::TripleGaugeCurrent(*byPosition[(own + 1) % 3], *byPosition[(own + 2) % 3], g0, m, gam);
   } else if (spin == Spin::kVector) {
      const hel::Scalar s = scalars.size() == 1 ? scalars[0]->s : ScalarPair(scalars[0]->s, scalars[1]->s);
      w.v = hel::VectorScalarCurrent(vectors[0]->v, s, g0, m, gam);
   } else if (vectors.size() == 2) {
      w.s = scalars.empty() ? hel::VectorVectorToScalar(vectors[0]->v, vectors[1]->v, g0, m, gam)
                            : ScalarAfterVectors(vectors[0]->v, vectors[1]->v, scalars[0]->s, g0, m, gam);
   } else {
      w.s = hel::ScalarScalarToScalar(scalars[0]->s, scalars[1]->s, g0, m, gam);
   }
   return w;
}

// Adds the wave function of one way of making a node, times its sign, to
// the node's current, for every combination of the colours of its parts.
void Amplitudes::Combine(const Node &node, const Node::Way &way, const std::vector<Current> &currents,
                         Current &out) const
{
   std::vector<const Current *> maps;
   for (int k = 0; k < way.nparts; ++k) maps.push_back(&currents[way.parts[k]]);
   ForEachCombination(maps, [&](const std::vector<Current::const_iterator> &it) {
      std::vector<const Colour *> colours;
      std::vector<const Wave *> waves;
      for (const auto &entry : it) {
         colours.push_back(&entry->first);
         waves.push_back(&entry->second);
      }
      const Wave w = Made(node, way, waves);
      const double s = way.sign;
      const auto slot = out.find(Joined(node, way, colours));
      if (slot == out.end()) {
         Wave &sum = out[Joined(node, way, colours)];
         sum = w;
         for (int k = 0; k < 4; ++k) {
            sum.f[k] = s * w.f[k];
            sum.v[k] = s * w.v[k];
         }
         sum.s.c = s * w.s.c;
         return;
      }
      Wave &sum = slot->second;
      for (int k = 0; k < 4; ++k) {
         sum.f[k] = sum.f[k] + s * w.f[k];
         sum.v[k] = sum.v[k] + s * w.v[k];
      }
      sum.s.c = sum.s.c + s * w.s.c;
   });
}

void Amplitudes::SetColourMatrix()
{
   // The colours of every line, by the same joins as the waves': the
   // pairings of the whole process are those of the top.
   std::vector<std::map<Colour, int>> colours(fNodes.size());
   for (std::size_t n = 0; n < fNodes.size(); ++n) {
      const Node &node = fNodes[n];
      if (node.ways.empty()) colours[n][LegColour(node)] = 1;
      for (const Node::Way &way : node.ways) {
         std::vector<const std::map<Colour, int> *> maps;
         for (int k = 0; k < way.nparts; ++k) maps.push_back(&colours[way.parts[k]]);
         ForEachCombination(maps, [&](const std::vector<std::map<Colour, int>::const_iterator> &it) {
            std::vector<const Colour *> parts;
            for (const auto &entry : it) parts.push_back(&entry->first);
            colours[n][Joined(node, way, parts)] = 1;
         });
      }
   }
   fPairings.clear();
   if (!fNodes.empty())
      for (const auto &c : colours.back()) fPairings.push_back(c.first);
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

std::vector<Complex_t> Amplitudes::ColourAmplitudes(const hel::Momentum *k, const hel::Momentum *p, const int *h,
                                                    int gaugeLeg)
{
   std::vector<Complex_t> out(fPairings.size(), Complex_t(0.));
   if (fNodes.empty() || !fSupported) return out;
   std::vector<Current> currents(fNodes.size());
   const Wave root = External(0, k[0], h[0]);
   for (std::size_t n = 0; n + 1 < fNodes.size(); ++n) {
      const Node &node = fNodes[n];
      if (node.ways.empty()) {
         const int leg = __builtin_ctz(node.line.legs);
         Wave &w = currents[n][LegColour(node)] = External(leg, leg == 1 ? k[1] : p[leg - 2], h[leg]);
         if (leg == gaugeLeg)
            for (int mu = 0; mu < 4; ++mu) w.v[mu] = Complex_t(w.v.p(mu));
         continue;
      }
      for (const Node::Way &way : node.ways) Combine(node, way, currents, currents[n]);
   }
   // The top: the e- beam closes each way of making the rest, a barred
   // line and a vector.
   const Node &top = fNodes.back();
   for (const Node::Way &way : top.ways) {
      const bool firstIsFermion = SpinOf(fNodes[way.parts[0]].line.pdg) == Spin::kFermion;
      const int fermion = way.parts[firstIsFermion ? 0 : 1], boson = way.parts[firstIsFermion ? 1 : 0];
      if (way.nparts != 2 || SpinOf(fNodes[boson].line.pdg) != Spin::kVector) continue;
      ForEachCombination<Current>({&currents[way.parts[0]], &currents[way.parts[1]]},
                                  [&](const std::vector<Current::const_iterator> &it) {
         const Colour c = Joined(top, way, {&it[0]->first, &it[1]->first});
         const auto slot = std::find_if(fPairings.begin(), fPairings.end(),
                                        [&](const Colour &x) { return x.pairs == c.pairs; });
         const Wave &f = (way.parts[0] == fermion ? it[0] : it[1])->second;
         const Wave &b = (way.parts[0] == boson ? it[0] : it[1])->second;
         out[slot - fPairings.begin()] += way.sign * hel::VertexFFV(root.f, f.f, b.v, fVertexCouplings[0][way.vertex],
                                                                    fVertexCouplings[1][way.vertex]);
      });
   }
   return out;
}

double Amplitudes::Amplitude2(const hel::Momentum *k, const hel::Momentum *p, const int *h)
{
   const std::vector<Complex_t> a = ColourAmplitudes(k, p, h);
   const std::size_t n = a.size();
   double sum = 0.;
   for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) sum += fColourMatrix[i * n + j] * (a[i] * std::conj(a[j])).real();
   return sum;
}

} // namespace model
} // namespace lcme
