/*
 * Reads cuts from text, writes them back and applies them to final-state momenta. A single table
 * of expressions drives parsing, allowed ranges and printing, so these agree with one another.
 * ParseCut resolves particle names to PDG codes once, and the later checks compare codes only.
 * Besides testing events, a cut set can tell whether every cut finds its particles in a final
 * state and whether its cuts keep a particle away from the beams.
 */
#include "gen/setup/Cuts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/ProcessString.h"

namespace lcgen {

namespace {

// The expressions: how each is written and what it measures.
struct Expression {
   const char *open;  // the text before the particles, e.g. "|cos("
   const char *close; // the text after them, e.g. ")|"
   Cut::Kind kind;
   double lo, hi;     // the values a cut on it may take
   const char *range; // ... in words
};
// No opening is the start of another, "cos(" and "|cos(" included, so an expression matches one
// row at most.
const Expression kExpressions[] = {
   {"e(", ")", Cut::Kind::kEnergy, 0., HUGE_VAL, "an energy of 0 GeV or more"},
   {"pt(", ")", Cut::Kind::kPt, 0., HUGE_VAL, "a transverse momentum of 0 GeV or more"},
   {"cos(", ")", Cut::Kind::kCos, -1., 1., "a cosine in [-1, 1]"},
   {"|cos(", ")|", Cut::Kind::kAbsCos, 0., 1., "a cosine in [0, 1]"},
   {"m(", ")", Cut::Kind::kMass, 0., HUGE_VAL, "a mass of 0 GeV or more"},
   {"angle(", ")", Cut::Kind::kAngle, 0., 180., "an angle in [0, 180] degrees"}};

const Expression &ExpressionOf(Cut::Kind kind)
{
   // The result is dereferenced unchecked: every Cut::Kind needs a row in the table.
   return *std::find_if(std::begin(kExpressions), std::end(kExpressions),
                        [kind](const Expression &e) { return e.kind == kind; });
}

bool StartsWith(const std::string &s, const std::string &prefix)
{
   return s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string &s, const std::string &suffix)
{
   // The size test comes first because the unsigned subtraction would wrap for a suffix longer
   // than s.
   return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The shortest text that reads back to v.
std::string Shortest(double v)
{
   char text[32];
   // to_chars writes no terminating null, so the string is built from the range it filled. The
   // longest shortest form of a double has 24 characters and fits.
   return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

bool Contains(const std::vector<int> &codes, int pdg)
{
   return std::find(codes.begin(), codes.end(), pdg) != codes.end();
}

// What the cut measures on the momentum k, or on the pair (k, l).
double Measure(Cut::Kind kind, const TLorentzVector &k, const TLorentzVector &l)
{
   // Only the mass and the angle use l; for the other kinds the caller may pass any momentum.
   // Polar angles are taken from the z axis.
   switch (kind) {
   case Cut::Kind::kEnergy: return k.E();
   case Cut::Kind::kPt: return k.Pt();
   case Cut::Kind::kCos: return k.CosTheta();
   case Cut::Kind::kAbsCos: return std::fabs(k.CosTheta());
   case Cut::Kind::kMass: return (k + l).M();
   case Cut::Kind::kAngle: return k.Angle(l.Vect()) * 180. / M_PI;
   }
   return 0.;
}

} // namespace

bool Cut::OnP(int pdg) const
{
   return Contains(pCodes, pdg);
}

bool Cut::OnQ(int pdg) const
{
   return Contains(qCodes, pdg);
}

std::string Cut::Text() const
{
   const Expression &e = ExpressionOf(kind);
   return e.open + p + (IsPair() ? "," + q : "") + e.close + (below ? " < " : " > ") + Shortest(value);
}

// On failure returns false with the reason in `error` and leaves `cut` untouched; it is assigned
// only after the last check.
bool ParseCut(const std::string &text, Cut &cut, std::string &error)
{
   std::string s;
   // All white space goes, so "pt( a ) > 10" becomes "pt(a)>10". The cast is needed because
   // isspace is undefined for negative characters.
   for (char c : text)
      if (!std::isspace(static_cast<unsigned char>(c))) s += c;
   const std::size_t op = s.find_first_of("<>");
   // Exactly one operator is allowed, so a double bound such as "10 < pt(a) < 50" has to be given
   // as two cuts.
   if (op == std::string::npos || s.find_first_of("<>", op + 1) != std::string::npos) {
      error = "not EXPR < VALUE or EXPR > VALUE, e.g. 'pt(a) > 10'";
      return false;
   }
   const std::string expr = s.substr(0, op), number = s.substr(op + 1);
   // The expression whose opening and closing enclose the rest.
   const Expression *found = nullptr;
   for (const Expression &e : kExpressions) {
      const std::size_t ends = std::strlen(e.open) + std::strlen(e.close);
      if (expr.size() >= ends && StartsWith(expr, e.open) && EndsWith(expr, e.close)) found = &e;
   }
   if (!found) {
      error = "unknown expression " + expr + " (e(P), pt(P), cos(P), |cos(P)|, m(P,Q) or angle(P,Q))";
      return false;
   }
   Cut c;
   c.kind = found->kind;
   c.below = s[op] == '<';
   const std::size_t begin = std::strlen(found->open);
   // For "|cos(l+)|" the opening takes 5 characters and the closing 2 of the 9, which leaves "l+".
   const std::string inside = expr.substr(begin, expr.size() - begin - std::strlen(found->close));
   const std::size_t comma = inside.find(',');
   // A pair needs one comma and a single particle none. Without a comma, comma + 1 wraps to 0 and
   // the second search just scans the whole text again, finding nothing.
   if (c.IsPair() != (comma != std::string::npos) || inside.find(',', comma + 1) != std::string::npos) {
      error = std::string(found->open) + (c.IsPair() ? "P,Q" : "P") + found->close + " takes " +
              (c.IsPair() ? "two particles" : "one particle") + ", not " + inside;
      return false;
   }
   c.p = inside.substr(0, comma);
   c.q = c.IsPair() ? inside.substr(comma + 1) : "";
   c.pCodes = lcme::model::ParticleCodes(c.p);
   c.qCodes = lcme::model::ParticleCodes(c.q);
   if (c.pCodes.empty() || (c.IsPair() && c.qCodes.empty())) {
      error = "unknown particle '" + (c.pCodes.empty() ? c.p : c.q) +
              "' (a name such as mu-, a label such as l+, or a PDG code)";
      return false;
   }
   if (number.empty()) {
      error = "no value after " + std::string(1, s[op]);
      return false;
   }
   const auto r = std::from_chars(number.data(), number.data() + number.size(), c.value);
   // The whole text must be consumed, so "10GeV" fails, as does the "=10" left over from ">=10".
   // from_chars also reads "inf" and "nan"; the finite test rejects them, and a NaN would slip
   // through the range comparison below.
   if (r.ec != std::errc() || r.ptr != number.data() + number.size() || !std::isfinite(c.value)) {
      error = "value " + number + " is not a finite number";
      return false;
   }
   if (c.value < found->lo || c.value > found->hi) {
      error = "value " + number + " is not " + found->range;
      return false;
   }
   cut = c;
   return true;
}

std::string CutSet::Text() const
{
   std::string s;
   for (const Cut &c : fCuts) s += (s.empty() ? "" : "; ") + c.Text();
   return s;
}

bool CutSet::Passes(const TLorentzVector *p, const int *pdg, int n) const
{
   // Both directions are strict: a value equal to the bound fails.
   const auto passes = [](const Cut &c, double v) { return c.below ? v < c.value : v > c.value; };
   // Every particle or pair that matches must pass, not just one. A cut that matches nothing in
   // this final state rejects nothing; Fit is what detects that case.
   for (const Cut &c : fCuts)
      for (int i = 0; i < n; ++i) {
         if (!c.OnP(pdg[i])) continue;
         if (!c.IsPair()) {
            if (!passes(c, Measure(c.kind, p[i], p[i]))) return false;
            continue;
         }
         for (int j = 0; j < n; ++j)
            if (j != i && c.OnQ(pdg[j]) && !passes(c, Measure(c.kind, p[i], p[j]))) return false;
      }
   return true;
}

bool CutSet::Fit(const int *pdg, int n, std::string &unused) const
{
   for (const Cut &c : fCuts) {
      const bool p = std::any_of(pdg, pdg + n, [&c](int k) { return c.OnP(k); });
      // A single-particle cut has no second name to find, so this half counts as met. The first
      // cut that lacks a particle is reported through `unused`.
      const bool q = !c.IsPair() || std::any_of(pdg, pdg + n, [&c](int k) { return c.OnQ(k); });
      if (!(p && q)) {
         unused = c.Text();
         return false;
      }
   }
   return true;
}

bool CutSet::HasCut(int pdg, Cut::Kind kind, bool below, double beyond) const
{
   return std::any_of(fCuts.begin(), fCuts.end(), [&](const Cut &c) {
      // The bound must be strictly tighter than `beyond`: with a lower limit of 0, "pt(a) > 10"
      // counts and "pt(a) > 0" does not, as it restricts nothing useful. Only the cut's first
      // particle is compared.
      return c.kind == kind && c.below == below && c.OnP(pdg) && (below ? c.value < beyond : c.value > beyond);
   });
}

bool CutSet::BoundsAngle(int pdg) const
{
   using K = Cut::Kind;
   // One limit on pt or on |cos| covers both beam directions, whereas cos needs an upper and a
   // lower cut. "cos(a) < 0.9" alone leaves the backward direction open.
   return HasCut(pdg, K::kPt, false, 0.) || HasCut(pdg, K::kAbsCos, true, 1.) ||
          (HasCut(pdg, K::kCos, true, 1.) && HasCut(pdg, K::kCos, false, -1.));
}

bool CutSet::BoundsPhoton(int pdg, int n) const
{
   // A lower cut on pt bounds the angle to the beams and the energy alike;
   // in a two-body final state the energy is fixed.
   return HasCut(pdg, Cut::Kind::kPt, false, 0.) ||
          (BoundsAngle(pdg) && (n == 2 || HasCut(pdg, Cut::Kind::kEnergy, false, 0.)));
}

} // namespace lcgen
