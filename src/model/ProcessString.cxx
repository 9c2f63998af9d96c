/*
 * Turns the text of an e+e- process into a tree of particles with their decays, then into the
 * flavour choices that pass the conservation checks. Text is cut into tokens, a recursive-descent
 * parser reads the production and collects the decay rules, and only after the last token are the
 * rules hung on the tree. Expansion then steps through the label choices like an odometer, tests
 * each against the charges, and flattens the survivors into final codes plus leg masks. Both
 * stages walk the tree in pre-order, and the flavour index is tied to that order, so the walks
 * must stay in step.
 */
#include "model/ProcessString.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "model/SMModel.h"

namespace lcme {
namespace model {

namespace {

// The labels and the particles they stand for.
const std::map<std::string, std::vector<int>> &Labels()
{
   // The order within a label fixes the order in which the choices are tried, and so which of two
   // equivalent final states is kept: for "j j", u u~ is met before u~ u.
   static const std::map<std::string, std::vector<int>> labels = {
      {"l+", {-11, -13}},
      {"l-", {11, 13}},
      {"vl", {12, 14, 16}},
      {"vl~", {-12, -14, -16}},
      {"j", {2, 4, 1, 3, -2, -4, -1, -3}}};
   return labels;
}

bool IsPunctuation(char c)
{
   return c == '>' || c == ',' || c == '(' || c == ')' || c == '/';
}

// Punctuation is a token even without blanks around it, so "z>mu+ mu-" gives "z", ">", "mu+",
// "mu-"; the signs and tildes stay inside the names. No token is empty, which List relies on when
// it looks at the first character.
std::vector<std::string> Tokens(const std::string &text)
{
   std::vector<std::string> out;
   std::string word;
   const auto flush = [&] {
      if (!word.empty()) out.push_back(word);
      word.clear();
   };
   for (const char c : text) {
      // The cast is needed because std::isspace is undefined for a negative char.
      if (std::isspace(static_cast<unsigned char>(c))) {
         flush();
      } else if (IsPunctuation(c)) {
         flush();
         out.push_back(std::string(1, c));
      } else {
         word.push_back(c);
      }
   }
   flush();
   return out;
}

// The PDG codes of a name, a label or a PDG number; empty if none.
std::vector<int> Codes(const std::string &token)
{
   // Names are tried first, then labels, then numbers. A code outside the particle table counts as
   // unknown, just like a misspelt name.
   if (const Particle *p = FindParticle(token)) return {p->pdg};
   const auto label = Labels().find(token);
   if (label != Labels().end()) return label->second;
   std::size_t used = 0;
   int pdg = 0;
   try {
      // std::stoi throws both for text that is no number and for one too large for an int; either
      // ends as an empty list. It also stops quietly at the first foreign character, so "11x"
      // yields 11 with two characters used, and the length test below turns it down.
      pdg = std::stoi(token, &used);
   } catch (...) {
      return {};
   }
   if (used != token.size()) return {};
   if (const Particle *p = FindParticle(pdg)) return {p->pdg};
   return {};
}

// A decay as written: the decaying particle, its products, and the decays
// nested in its parentheses.
struct DecayRule {
   std::string              token;
   int                      pdg = 0;
   std::vector<ProcessNode> products;
   std::vector<DecayRule>   nested;
};

// One method per piece of the grammar, sharing the position fPos. Each returns false on the first
// error, with the message already in the caller's string, and the callers pass the false straight
// up.
class Parser {
public:
   Parser(const std::string &text, std::string &error) : fTokens(Tokens(text)), fError(error) {}

   bool Parse(ProcessDefinition &def)
   {
      std::vector<ProcessNode> beams;
      if (!List(beams, "the beams") || !Expect(">")) return false;
      // A label as a beam is stored as 0 for the moment; the Beams check that follows rejects it,
      // so no successful parse returns a 0 here.
      for (const ProcessNode &b : beams) def.beams.push_back(b.codes.size() == 1 ? b.codes[0] : 0);
      if (!Beams(beams) || !List(def.finals, "the final state") || !Exclusions(def.excluded)) return false;
      std::vector<DecayRule> rules;
      while (Accept(",")) {
         rules.emplace_back();
         // Decays add to the same exclusion list as the production, so a "/" written inside a
         // decay counts for the whole process.
         if (!Chain(rules.back(), def.excluded)) return false;
      }
      if (fPos < fTokens.size()) return Fail("unexpected '" + fTokens[fPos] + "'");
      // The rules wait until the whole text is read, because a particle may take the last rule of
      // its kind, which is known only at the end.
      return Apply(rules, def.finals, "the process");
   }

private:
   std::vector<std::string> fTokens;
   std::size_t              fPos = 0;
   std::string             &fError;

   bool Fail(const std::string &message)
   {
      fError = message;
      return false;
   }
   const std::string *Peek() const { return fPos < fTokens.size() ? &fTokens[fPos] : nullptr; }
   bool Accept(const char *token)
   {
      if (!Peek() || *Peek() != token) return false;
      ++fPos;
      return true;
   }
   bool Expect(const char *token)
   {
      if (Accept(token)) return true;
      return Fail(std::string("expected '") + token + "'" + (Peek() ? " before '" + *Peek() + "'" : " at the end"));
   }

   // Particles up to the next punctuation; at least one.
   bool List(std::vector<ProcessNode> &out, const char *what)
   {
      // Stops in front of the punctuation without consuming it, leaving the caller to decide
      // whether that token may stand there.
      while (Peek() && !IsPunctuation((*Peek())[0])) {
         const std::string &token = fTokens[fPos++];
         const std::vector<int> codes = Codes(token);
         if (codes.empty()) return Fail("unknown particle '" + token + "'");
         out.push_back({token, codes, {}});
      }
      if (out.empty()) return Fail(std::string("no particle in ") + what);
      return true;
   }

   bool Beams(const std::vector<ProcessNode> &beams)
   {
      std::vector<int> codes;
      for (const ProcessNode &b : beams) {
         if (b.codes.size() != 1 || (b.codes[0] != 11 && b.codes[0] != -11))
            return Fail("the beams are e+ e-, not '" + b.token + "'");
         codes.push_back(b.codes[0]);
      }
      // Either order of the beams is accepted; equal codes, such as two e-, are not.
      if (codes.size() != 2 || codes[0] == codes[1]) return Fail("the beams are one e+ and one e-");
      return true;
   }

   bool Exclusions(std::vector<int> &excluded)
   {
      if (!Accept("/")) return true;
      std::vector<ProcessNode> nodes;
      if (!List(nodes, "the excluded particles")) return false;
      for (const ProcessNode &n : nodes)
         for (int pdg : n.codes) excluded.push_back(pdg);
      return true;
   }

   // Without parentheses one decay is read and a following comma goes back to the caller, so the
   // next rule belongs to the caller's scope. Inside parentheses the comma opens a nested rule,
   // which may have parentheses of its own.
   bool Chain(DecayRule &rule, std::vector<int> &excluded)
   {
      if (!Accept("(")) return Decay(rule, excluded);
      if (!Decay(rule, excluded)) return false;
      while (Accept(",")) {
         rule.nested.emplace_back();
         if (!Chain(rule.nested.back(), excluded)) return false;
      }
      return Expect(")");
   }

   bool Decay(DecayRule &rule, std::vector<int> &excluded)
   {
      std::vector<ProcessNode> parent;
      if (!List(parent, "a decay")) return false;
      // List has ensured at least one particle, so a size other than one means that parent[1]
      // exists.
      if (parent.size() != 1) return Fail("a decay has one particle before '>', not '" + parent[1].token + "'");
      if (parent[0].codes.size() != 1) return Fail("a label cannot decay: '" + parent[0].token + "'");
      rule.token = parent[0].token;
      rule.pdg = parent[0].codes[0];
      return Expect(">") && List(rule.products, "a decay") && Exclusions(excluded);
   }

   // The undecayed particles of a scope, in the written order.
   static void Undecayed(std::vector<ProcessNode> &scope, std::vector<ProcessNode *> &out)
   {
      for (ProcessNode &n : scope) {
         if (n.products.empty())
            out.push_back(&n);
         else
            Undecayed(n.products, out);
      }
   }

   // The search descends into the products of particles already decayed, so a later rule at the
   // top level can reach a w+ that came from an earlier t. Labels are passed over: a rule for mu-
   // does not match an "l-". The list is rebuilt on each call because every applied rule changes
   // the tree.
   static ProcessNode *FirstUndecayed(std::vector<ProcessNode> &scope, int pdg)
   {
      std::vector<ProcessNode *> open;
      Undecayed(scope, open);
      for (ProcessNode *n : open)
         if (n->codes.size() == 1 && n->codes[0] == pdg) return n;
      return nullptr;
   }

   // The nested rules see only this node's products, not the rest of the process. The products are
   // never empty, and that is what marks the node as decayed for the next search.
   bool Decay(ProcessNode &node, const DecayRule &rule)
   {
      node.products = rule.products;
      return Apply(rule.nested, node.products, "the decay of '" + rule.token + "'");
   }

   // The rules in order, each to the first undecayed particle of its kind;
   // then the last rule of each kind to the rest of that kind.
   bool Apply(const std::vector<DecayRule> &rules, std::vector<ProcessNode> &scope, const std::string &where)
   {
      // Points into `rules`, which stays unchanged during the call. With three z and the rules z >
      // mu+ mu- and z > e+ e-, the first z takes the first rule, the second z the second, and the
      // loop after this one gives the third z the second rule again.
      std::map<int, const DecayRule *> last;
      for (const DecayRule &rule : rules) {
         ProcessNode *node = FirstUndecayed(scope, rule.pdg);
         if (!node) return Fail("no '" + rule.token + "' to decay in " + where);
         if (!Decay(*node, rule)) return false;
         last[rule.pdg] = &rule;
      }
      for (const auto &kind : last)
         while (ProcessNode *node = FirstUndecayed(scope, kind.first))
            if (!Decay(*node, *kind.second)) return false;
      return true;
   }
};

// Charge, lepton numbers and quark number of a particle.
struct Charges {
   // Filled in the order of kNames in Difference; the two must agree. Charge is counted in thirds,
   // so the sums are exact integers: u d~ gives 2 + 1 = 3, the value of a w+. The default code 0
   // leaves zeros, the start of a sum.
   int q[5] = {0, 0, 0, 0, 0};

   explicit Charges(int pdg = 0)
   {
      if (const Particle *p = FindParticle(pdg)) {
         q[0] = p->charge3;
         for (int g = 0; g < 3; ++g) q[g + 1] = p->lepton[g];
         q[4] = p->quark;
      }
   }
   Charges &operator+=(const Charges &o)
   {
      for (int k = 0; k < 5; ++k) q[k] += o.q[k];
      return *this;
   }
   // The first quantity that differs, or "".
   std::string Difference(const Charges &o) const
   {
      static const char *const kNames[5] = {"charge", "electron number", "muon number", "tau number",
                                            "quark number"};
      for (int k = 0; k < 5; ++k)
         if (q[k] != o.q[k]) return kNames[k];
      return "";
   }
};

std::string Written(const std::vector<ProcessNode> &nodes)
{
   std::string out;
   for (const ProcessNode &n : nodes) out += (out.empty() ? "" : " ") + n.token;
   return out;
}

// One choice of flavours: the nodes in pre-order and the code of each.
class Assignment {
public:
   explicit Assignment(const ProcessDefinition &def) : fDef(def) { Collect(def.finals); }

   // The next choice, the last particle's flavour changing fastest; false
   // after the last.
   bool Next()
   {
      // Works like an odometer: a node that runs out of codes returns to its first and carries to
      // the node before it. When the carry passes the first node, the choices are back at the
      // start and the result is false.
      for (std::size_t k = fNodes.size(); k-- > 0;) {
         if (++fChoice[k] < fNodes[k]->codes.size()) return true;
         fChoice[k] = 0;
      }
      return false;
   }

   // Why the choice breaks a conservation law, or "".
   std::string Violation() const
   {
      Charges in, out;
      for (int b : fDef.beams) in += Charges(b);
      std::size_t k = 0;
      // Only the production's own particles are summed; Code steps over their products, whose
      // balance is tested against the decaying particle instead.
      for (const ProcessNode &n : fDef.finals) out += Charges(Code(n, k));
      const std::string what = in.Difference(out);
      if (!what.empty()) return "the " + what + " of '" + Written(fDef.finals) + "' is not that of the beams";
      k = 0;
      return DecayViolation(fDef.finals, k);
   }

   // The subprocess of the choice, and a key that is the same for every
   // order of identical siblings.
   Subprocess Make(std::string &key) const
   {
      Subprocess s;
      std::size_t k = 0;
      key = Build(fDef.finals, k, s);
      return s;
   }

private:
   const ProcessDefinition          &fDef;
   std::vector<const ProcessNode *>  fNodes;
   std::vector<std::size_t>          fChoice;

   void Collect(const std::vector<ProcessNode> &nodes)
   {
      for (const ProcessNode &n : nodes) {
         fNodes.push_back(&n);
         fChoice.push_back(0);
         Collect(n.products);
      }
   }

   // The code of node n, the k-th in pre-order; k moves past n and its
   // products when skip is set.
   int Code(const ProcessNode &n, std::size_t &k, bool skip = true) const
   {
      const int code = fNodes[k]->codes[fChoice[k]];
      ++k;
      // For t > b w+ with w+ > u d~, the pre-order is t, b, w+, u, d~. Code for t at k = 0 moves
      // to 1, then past four descendants to 5; without skip it stops at 1, on b.
      if (skip) k += Count(n.products);
      return code;
   }
   static std::size_t Count(const std::vector<ProcessNode> &nodes)
   {
      std::size_t c = 0;
      for (const ProcessNode &n : nodes) c += 1 + Count(n.products);
      return c;
   }

   std::string DecayViolation(const std::vector<ProcessNode> &nodes, std::size_t &k) const
   {
      for (const ProcessNode &n : nodes) {
         const int parent = Code(n, k, false);
         if (n.products.empty()) continue;
         // The products are walked twice: j sums the direct ones, stepping over their own decays,
         // while k stays on the first product for the recursion to go deeper.
         std::size_t j = k;
         Charges out;
         for (const ProcessNode &p : n.products) out += Charges(Code(p, j));
         const std::string what = Charges(parent).Difference(out);
         if (!what.empty()) return "the " + what + " of '" + Written(n.products) + "' is not that of '" + n.token + "'";
         const std::string inner = DecayViolation(n.products, k);
         if (!inner.empty()) return inner;
      }
      return "";
   }

   std::string Build(const std::vector<ProcessNode> &nodes, std::size_t &k, Subprocess &s) const
   {
      std::vector<std::string> keys;
      for (const ProcessNode &n : nodes) {
         const int code = Code(n, k, false);
         std::string key = std::to_string(code);
         if (n.products.empty()) {
            s.finals.push_back(code);
         } else {
            const unsigned first = unsigned(s.finals.size());
            // An index rather than a reference, because nested decays append to s.forced and may
            // move its elements. The entry is made before the recursion, so a parent precedes its
            // nested decays.
            const std::size_t slot = s.forced.size();
            s.forced.push_back({0u, code});
            key += "(" + Build(n.products, k, s) + ")";
            const unsigned last = unsigned(s.finals.size());
            // The products' finals were appended in one run, so their bits are contiguous: with
            // first = 2 and last = 4 the mask is 15 & ~3 = 12, bits 2 and 3.
            s.forced[slot].legs = ((1u << last) - 1u) & ~((1u << first) - 1u);
         }
         keys.push_back(key);
      }
      // Sorting only among siblings makes their order irrelevant while keeping which parent each
      // came from: z > mu+ mu- gives "23(-13 13 )" in either order of the muons. The finals
      // themselves keep the written order.
      std::sort(keys.begin(), keys.end());
      std::string joined;
      for (const std::string &key : keys) joined += key + " ";
      return joined;
   }
};

} // namespace

std::vector<int> ParticleCodes(const std::string &token)
{
   return Codes(token);
}

bool ParseProcess(const std::string &text, ProcessDefinition &out, std::string &error)
{
   ProcessDefinition def;
   def.text = text;
   // Parses into a local definition, so `out` is left as it was on failure.
   if (!Parser(text, error).Parse(def)) return false;
   out = def;
   return true;
}

std::vector<Subprocess> Subprocesses(const ProcessDefinition &def, std::string &error)
{
   std::vector<Subprocess> out;
   std::set<std::string>   seen;
   std::string             firstViolation;
   Assignment              choice(def);
   do {
      const std::string violation = choice.Violation();
      if (!violation.empty()) {
         if (firstViolation.empty()) firstViolation = violation;
         // In a do-while loop, continue still evaluates the condition, so Next moves on to the
         // following choice.
         continue;
      }
      std::string key;
      Subprocess s = choice.Make(key);
      // For "e+ e- > j j", 16 of the 64 choices conserve the charges, and as each pair occurs in
      // both orders, 8 are kept.
      if (seen.insert(key).second) out.push_back(s);
   } while (choice.Next());
   // A violation is reported only if no choice survives; with labels, some failing choices are
   // normal.
   if (out.empty()) error = firstViolation;
   return out;
}

} // namespace model
} // namespace lcme
