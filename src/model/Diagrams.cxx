/*
 * Builds the tree diagrams of a subprocess by recursion over sets of external legs, each set a bit
 * mask. Currents divides a mask into two or three smaller ones, files the splits that a vertex can
 * close under the particle code of the resulting line, and caches them in fWays. Count sums
 * products over these splits without building anything, while Expand walks the same splits to
 * write each diagram out. The e- beam, bit 0, is the root, so the recursion starts from the mask
 * of the other legs.
 */
#include "model/Diagrams.h"

#include <algorithm>
#include <sstream>

#include "model/SMModel.h"

namespace lcme {
namespace model {

namespace {

unsigned LowestBit(unsigned legs)
{
   // Unsigned negation leaves only the lowest set bit: 0b1100 gives 0b0100, and 0 gives 0.
   return legs & (~legs + 1u);
}

int NumBits(unsigned legs)
{
   return __builtin_popcount(legs);
}

// Every proper, non-empty subset of `legs` that holds its lowest leg.
template <typename F>
void ForEachPart(unsigned legs, F f)
{
   const unsigned low = LowestBit(legs);
   // Walks the submasks downwards. Keeping those with the lowest bit takes one of each
   // complementary pair: 0b1110 yields 0b1010, 0b0110 and 0b0010. A mask of one leg yields
   // nothing.
   for (unsigned sub = (legs - 1u) & legs; sub != 0u; sub = (sub - 1u) & legs)
      if (sub & low) f(sub);
}

} // namespace

Diagrams::Diagrams(const Subprocess &process, const std::vector<int> &excluded) : fExcluded(excluded)
{
   // The incoming beams enter as outgoing antiparticles, so that every leg follows one convention.
   fOutgoing = {-11, 11};
   fOutgoing.insert(fOutgoing.end(), process.finals.begin(), process.finals.end());
   // Four final particles give 0b111110. The shift needs fewer legs than an unsigned has bits.
   fAll = ((1u << fOutgoing.size()) - 1u) & ~1u;
   // Forced masks count from the first final particle; the shift moves them past the two beams.
   for (const ForcedLine &f : process.forced) fForced.push_back({f.legs << 2, f.pdg});
}

bool Diagrams::CrossesForcedLine(unsigned legs) const
{
   for (const ForcedLine &f : fForced) {
      const unsigned common = legs & f.legs;
      // Disjoint and nested sets can share a tree, partly overlapping ones cannot: a forced 0b1100
      // rejects 0b0110 but accepts 0b0100 and 0b1110.
      if (common != 0u && common != legs && common != f.legs) return true;
   }
   return false;
}

bool Diagrams::Allowed(unsigned legs, int pdg) const
{
   if (legs == fAll) return true; // the e- beam itself
   // Tested before the exclusions, so a forced particle passes even when it is excluded elsewhere.
   for (const ForcedLine &f : fForced)
      if (f.legs == legs) return f.pdg == pdg;
   return std::find(fExcluded.begin(), fExcluded.end(), pdg) == fExcluded.end();
}

void Diagrams::AddSplits(unsigned legs, std::map<int, std::vector<Split>> &out)
{
   const auto add = [&](const Split &s, const std::vector<int> &closing) {
      for (const int x : closing) {
         const int pdg = Antiparticle(x);
         if (Allowed(legs, pdg)) out[pdg].push_back(s);
      }
   };
   ForEachPart(legs, [&](unsigned a) {
      const unsigned rest = legs ^ a;
      // These loops hold references into fWays while deeper calls insert into it, so its container
      // must not move its elements.
      for (const auto &pa : Currents(a))
         for (const auto &pb : Currents(rest)) {
            Split s{{{a, pa.first}, {rest, pb.first}, {0u, 0}}, 2};
            add(s, ClosingLegs(pa.first, pb.first));
         }
      if (NumBits(rest) < 2) return;
      // Since a holds the lowest leg of all and b the lowest of the rest, each unordered triple
      // comes once: 0b1110 gives only 0b0010, 0b0100, 0b1000.
      ForEachPart(rest, [&](unsigned b) {
         const unsigned c = rest ^ b;
         for (const auto &pa : Currents(a))
            for (const auto &pb : Currents(b))
               for (const auto &pc : Currents(c)) {
                  Split s{{{a, pa.first}, {b, pb.first}, {c, pc.first}}, 3};
                  add(s, ClosingLegs(pa.first, pb.first, pc.first));
               }
      });
   });
}

const std::map<int, std::vector<Split>> &Diagrams::Currents(unsigned legs)
{
   const auto found = fWays.find(legs);
   if (found != fWays.end()) return found->second;
   std::map<int, std::vector<Split>> ways;
   if (NumBits(legs) == 1) {
      // An external leg is its own current with no parts, and bypasses Allowed, so exclusions
      // touch inner lines only.
      ways[fOutgoing[__builtin_ctz(legs)]].push_back(Split{{}, 0});
   } else if (!CrossesForcedLine(legs)) {
      AddSplits(legs, ways);
   }
   // Empty results are stored too, so a crossing set is not examined again.
   return fWays[legs] = ways;
}

const std::vector<Split> &Diagrams::Ways(const Line &line)
{
   static const std::vector<Split> kNone;
   const auto &currents = Currents(line.legs);
   const auto it = currents.find(line.pdg);
   return it == currents.end() ? kNone : it->second;
}

long long Diagrams::Count(const Line &line)
{
   const auto key = std::make_pair(line.legs, line.pdg);
   const auto found = fCounts.find(key);
   if (found != fCounts.end()) return found->second;
   long long n = 0;
   for (const Split &s : Ways(line)) {
      // An external leg has no parts and keeps the empty product, 1; parts with 2 and 3 trees
      // contribute 6.
      long long product = 1;
      for (int k = 0; k < s.nparts; ++k) product *= Count(s.parts[k]);
      n += product;
   }
   return fCounts[key] = n;
}

long long Diagrams::Count()
{
   return fAll == 0u ? 0 : Count(Top());
}

void Diagrams::Expand(const Line &line, std::vector<Diagram> &out)
{
   for (const Split &s : Ways(line)) {
      if (s.nparts == 0) {
         // One empty diagram, not none, keeps the combinations below from vanishing.
         out.push_back({});
         continue;
      }
      // Grows part by part: 2 and 3 subtrees take the list from 1 to 2 to 6 entries. A part
      // without diagrams empties it.
      std::vector<Diagram> partial(1);
      partial[0].vertices.push_back({line, s});
      if (line.legs != fAll) partial[0].lines.push_back(line);
      for (int k = 0; k < s.nparts; ++k) {
         std::vector<Diagram> sub;
         Expand(s.parts[k], sub);
         std::vector<Diagram> next;
         for (const Diagram &d : partial)
            for (const Diagram &e : sub) {
               Diagram both = d;
               both.lines.insert(both.lines.end(), e.lines.begin(), e.lines.end());
               both.vertices.insert(both.vertices.end(), e.vertices.begin(), e.vertices.end());
               next.push_back(both);
            }
         partial.swap(next);
      }
      out.insert(out.end(), partial.begin(), partial.end());
   }
}

std::vector<Diagram> Diagrams::List()
{
   std::vector<Diagram> out;
   if (fAll != 0u) Expand(Top(), out);
   return out;
}

std::string Diagrams::Name(const Line &line) const
{
   std::ostringstream s;
   // The full set stands for the e- beam, hence leg 1.
   if (line.legs == fAll) return "1";
   if (NumBits(line.legs) == 1) {
      s << __builtin_ctz(line.legs) + 1;
      return s.str();
   }
   const Particle *p = FindParticle(line.pdg);
   s << (p ? p->name : "?") << "(";
   bool first = true;
   for (int k = 0; k < NumLegs(); ++k)
      if (line.legs & (1u << k)) {
         s << (first ? "" : ",") << k + 1;
         first = false;
      }
   s << ")";
   return s.str();
}

std::string Diagrams::Describe()
{
   std::ostringstream s;
   s << "legs:";
   for (int k = 0; k < NumLegs(); ++k) {
      // Turns the beams back into the incoming particles.
      const Particle *p = FindParticle(k < 2 ? Antiparticle(fOutgoing[k]) : fOutgoing[k]);
      s << " " << k + 1 << " " << (p ? p->name : "?") << (k < 2 ? " (in)" : "");
   }
   s << "\n";
   const std::vector<Diagram> all = List();
   for (std::size_t d = 0; d < all.size(); ++d) {
      s << d + 1 << ":";
      for (const Line &l : all[d].lines) s << " " << Name(l);
      s << "  |";
      for (const auto &v : all[d].vertices) {
         s << " [" << Name(v.first);
         for (int k = 0; k < v.second.nparts; ++k) s << " " << Name(v.second.parts[k]);
         s << "]";
      }
      s << "\n";
   }
   s << all.size() << " diagrams\n";
   return s.str();
}

} // namespace model
} // namespace lcme
