#include "model/SMModel.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "genlib/GENNumCon.h"
#include "genlib/GENSMParameters.h"

namespace lcme {
namespace model {

namespace {

// A fermion and its antiparticle from the fermion tables: weak isospin
// t (0 up, 1 down), lepton or quark (q), generation g.
void AddFermionPair(std::vector<Particle> &out, int q, int t, int g)
{
   static const char *const kNames[2][2][3][2] = {
      {{{"ve", "ve~"}, {"vm", "vm~"}, {"vt", "vt~"}}, {{"e-", "e+"}, {"mu-", "mu+"}, {"ta-", "ta+"}}},
      {{{"u", "u~"}, {"c", "c~"}, {"t", "t~"}}, {{"d", "d~"}, {"s", "s~"}, {"b", "b~"}}}};
   const int pdg = kPID[q][t][g];
   const int charge3 = int(kChrg[q][t][g] * 3. + (kChrg[q][t][g] < 0. ? -0.5 : 0.5));
   Particle f{pdg, kNames[q][t][g][0], Spin::kFermion, charge3, {0, 0, 0}, q == 1 ? 1 : 0};
   if (q == 0) f.lepton[g] = 1;
   Particle anti{-pdg, kNames[q][t][g][1], Spin::kFermion, -charge3, {-f.lepton[0], -f.lepton[1], -f.lepton[2]},
                 -f.quark};
   out.push_back(f);
   out.push_back(anti);
}

std::vector<Particle> MakeParticles()
{
   std::vector<Particle> out;
   for (int q = 0; q < 2; ++q)
      for (int g = 0; g < 3; ++g)
         for (int t = 1; t >= 0; --t) AddFermionPair(out, q, t, g);
   out.push_back({22, "a", Spin::kVector, 0, {0, 0, 0}, 0});
   out.push_back({23, "z", Spin::kVector, 0, {0, 0, 0}, 0});
   out.push_back({24, "w+", Spin::kVector, 3, {0, 0, 0}, 0});
   out.push_back({-24, "w-", Spin::kVector, -3, {0, 0, 0}, 0});
   out.push_back({25, "h", Spin::kScalar, 0, {0, 0, 0}, 0});
   return out;
}

Vertex Legs(std::vector<int> legs)
{
   std::sort(legs.begin(), legs.end());
   return {legs};
}

// The fermion-boson vertices: photon, Z, W and Higgs.
void AddFermionVertices(std::vector<Vertex> &out)
{
   for (int q = 0; q < 2; ++q)
      for (int t = 0; t < 2; ++t)
         for (int g = 0; g < 3; ++g) {
            const int f = kPID[q][t][g];
            if (kChrg[q][t][g] != 0.) out.push_back(Legs({f, -f, 22}));
            out.push_back(Legs({f, -f, 23}));
            // The Higgs couples in proportion to the mass; the beams' electrons
            // are kept free of it, as in every process of the library.
            if (kMass[q][t][g] > 0. && f != 11) out.push_back(Legs({f, -f, 25}));
         }
   // W-: an outgoing down-type fermion with an outgoing up-type antifermion
   // and an outgoing W+ (charges -1, 0, +1 for leptons).
   for (int g = 0; g < 3; ++g) {
      out.push_back(Legs({kPID[0][1][g], -kPID[0][0][g], 24}));
      out.push_back(Legs({-kPID[0][1][g], kPID[0][0][g], -24}));
   }
   for (int gu = 0; gu < 3; ++gu)
      for (int gd = 0; gd < 3; ++gd) {
         if (kVkm[gu][gd] == 0.) continue;
         out.push_back(Legs({kPID[1][1][gd], -kPID[1][0][gu], 24}));
         out.push_back(Legs({-kPID[1][1][gd], kPID[1][0][gu], -24}));
      }
}

std::vector<Vertex> MakeVertices()
{
   std::vector<Vertex> out;
   AddFermionVertices(out);
   for (std::vector<int> legs : std::vector<std::vector<int>>{
           {24, -24, 22},     {24, -24, 23},     {24, -24, 24, -24}, {24, -24, 23, 23}, {24, -24, 22, 23},
           {24, -24, 22, 22}, {23, 23, 25},      {24, -24, 25},      {23, 23, 25, 25},  {24, -24, 25, 25},
           {25, 25, 25},      {25, 25, 25, 25}})
      out.push_back(Legs(legs));
   return out;
}

// The closing legs of every pair and triple of legs of the vertices.
struct ClosingIndex {
   std::map<std::vector<int>, std::vector<int>> open;

   ClosingIndex()
   {
      for (const Vertex &v : Vertices()) {
         const int n = int(v.legs.size());
         for (int x = 0; x < n; ++x) {
            std::vector<int> rest;
            for (int k = 0; k < n; ++k)
               if (k != x) rest.push_back(v.legs[k]);
            std::vector<int> &closing = open[rest];
            // A vertex with two equal legs is reached twice through the same
            // rest; it closes once.
            if (std::find(closing.begin(), closing.end(), v.legs[x]) == closing.end())
               closing.push_back(v.legs[x]);
         }
      }
   }

   const std::vector<int> &Find(std::vector<int> rest) const
   {
      static const std::vector<int> kNone;
      std::sort(rest.begin(), rest.end());
      const auto it = open.find(rest);
      return it == open.end() ? kNone : it->second;
   }
};

const ClosingIndex &Index()
{
   static const ClosingIndex index;
   return index;
}

} // namespace

const std::vector<Particle> &Particles()
{
   static const std::vector<Particle> particles = MakeParticles();
   return particles;
}

const Particle *FindParticle(int pdg)
{
   for (const Particle &p : Particles())
      if (p.pdg == pdg) return &p;
   return nullptr;
}

const Particle *FindParticle(const std::string &name)
{
   for (const Particle &p : Particles())
      if (name == p.name) return &p;
   return nullptr;
}

double Mass(int pdg, const GENSMParameters &p)
{
   switch (std::abs(pdg)) {
   case 11: return kM_e;
   case 13: return kMass[0][1][1];
   case 15: return p.MTau();
   case 1: return kMass[1][1][0];
   case 2: return kMass[1][0][0];
   case 3: return kMass[1][1][1];
   case 4: return p.MC();
   case 5: return p.MB();
   case 6: return p.MT();
   case 23: return p.MZ();
   case 24: return p.MW();
   case 25: return p.MH();
   default: return 0.;
   }
}

int Antiparticle(int pdg)
{
   return pdg == 22 || pdg == 23 || pdg == 25 ? pdg : -pdg;
}

const std::vector<Vertex> &Vertices()
{
   static const std::vector<Vertex> vertices = MakeVertices();
   return vertices;
}

const std::vector<int> &ClosingLegs(int a, int b)
{
   return Index().Find({a, b});
}

const std::vector<int> &ClosingLegs(int a, int b, int c)
{
   return Index().Find({a, b, c});
}

} // namespace model
} // namespace lcme
