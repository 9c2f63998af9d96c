/*
 * Turns the matrix element sampled at a fixed set of coupling points into polynomial coefficients
 * for the event weight. The constructor lists the monomials, takes one point from each, and
 * factorises the square matrix of monomial values once. Compute then reuses those factors for each
 * event, solving one right-hand side per requested beam combination. The monomial order is shared
 * by the matrix columns, the names and the output, so it must change in all of them together.
 */
#include "gen/events/CouplingWeights.h"

#include <cmath>
#include <functional>
#include <utility>

#include "gen/events/EventRecord.h"
#include "gen/setup/Processes.h"

namespace lcgen {

namespace {

// Every exponent vector of n couplings of total degree at most d, by degree
// and within a degree lexicographically in the couplings (x0^2, x0 x1, ...).
std::vector<std::vector<int>> Monomials(size_t n, int d)
{
   std::vector<std::vector<int>> all;
   std::vector<int> powers(n, 0);
   // The monomials of degree `left` more, in couplings from `from` on.
   std::function<void(size_t, int)> extend = [&](size_t from, int left) {
      // Starting at `from` rather than 0 yields each product once: two couplings at degree 2 give
      // (2,0), (1,1), (0,2). The shared `powers` is restored after each recursion.
      if (left == 0) {
         all.push_back(powers);
         return;
      }
      for (size_t i = from; i < n; ++i) {
         ++powers[i];
         extend(i, left - 1);
         --powers[i];
      }
   };
   for (int degree = 0; degree <= d; ++degree) extend(0, degree);
   return all;
}

double Evaluate(const std::vector<int> &powers, const std::vector<double> &x)
{
   // The empty product is 1, so the constant monomial is 1 even where the couplings are zero.
   double v = 1.;
   for (size_t i = 0; i < x.size(); ++i)
      for (int k = 0; k < powers[i]; ++k) v *= x[i];
   return v;
}

// In-place LU factors with partial pivoting of the m x m matrix a.
void Factorise(std::vector<double> &a, std::vector<int> &pivot, size_t m)
{
   pivot.resize(m);
   for (size_t col = 0; col < m; ++col) {
      size_t best = col;
      for (size_t r = col + 1; r < m; ++r)
         if (std::fabs(a[r * m + col]) > std::fabs(a[best * m + col])) best = r;
      pivot[col] = int(best);
      // Whole rows are exchanged, including the multipliers already stored left of the diagonal;
      // Solve relies on this.
      for (size_t k = 0; k < m; ++k) std::swap(a[col * m + k], a[best * m + k]);
      for (size_t r = col + 1; r < m; ++r) {
         const double f = a[r * m + col] /= a[col * m + col];
         for (size_t k = col + 1; k < m; ++k) a[r * m + k] -= f * a[col * m + k];
      }
   }
}

void Solve(const std::vector<double> &lu, const std::vector<int> &pivot, std::vector<double> &b)
{
   const size_t m = pivot.size();
   for (size_t r = 0; r < m; ++r) {
      // Exchanges can be interleaved with the forward substitution because pivot[r] >= r: later
      // ones never touch a finished entry.
      std::swap(b[r], b[size_t(pivot[r])]);
      for (size_t k = 0; k < r; ++k) b[r] -= lu[r * m + k] * b[k];
   }
   for (size_t r = m; r-- > 0;) {
      for (size_t k = r + 1; k < m; ++k) b[r] -= lu[r * m + k] * b[k];
      b[r] /= lu[r * m + r];
   }
}

} // namespace

CouplingWeights::CouplingWeights(const std::vector<std::string> &names, int degree,
                                 const std::vector<int> &combinations, const CouplingPoint &generation)
   : fCouplings(names), fCombinations(combinations), fGeneration(generation), fMonomials(Monomials(names.size(), degree))
{
   // The lattice k/2 of the monomials' exponents themselves, and the
   // monomials' values on it.
   const size_t m = fMonomials.size();
   fLU.resize(m * m);
   for (size_t p = 0; p < m; ++p) {
      std::vector<double> x(names.size());
      CouplingPoint point;
      for (size_t i = 0; i < names.size(); ++i) {
         // Exponents (1,1) give the point (0.5, 0.5), whose matrix row is 1, 0.5, 0.5, 0.25, 0.25,
         // 0.25.
         x[i] = 0.5 * fMonomials[p][i];
         if (x[i] != 0.) point[names[i]] = x[i];
      }
      fPoints.push_back(point);
      for (size_t q = 0; q < m; ++q) fLU[p * m + q] = Evaluate(fMonomials[q], x);
   }
   Factorise(fLU, fPivot, m);

   for (int c : combinations)
      for (const std::vector<int> &powers : fMonomials) {
         std::string name = std::string("eft_") + BeamCombinationName(c);
         bool constant = true;
         // A squared coupling repeats its name, and `constant` is cleared only once a factor has
         // been appended.
         for (size_t i = 0; i < names.size(); ++i)
            for (int k = 0; k < powers[i]; ++k, constant = false) name += "_" + names[i];
         fNames.push_back(constant ? name + "_sm" : name);
      }
}

void CouplingWeights::Compute(Process &process, double weight, const std::vector<lcme::LCMEBase::HelicityTerm> &terms,
                              std::vector<double> &out) const
{
   double polarised = 0.;
   for (const lcme::LCMEBase::HelicityTerm &t : terms) polarised += t.fWeight * t.fValue;
   // With weight 6 and a polarised sum of 3 the scale is 2. A sum that is not positive gives zero
   // coefficients, still one per name.
   const double scale = polarised > 0. ? weight / polarised : 0.;

   // The sums of the helicity terms per beam combination at every point.
   const size_t m = fMonomials.size();
   std::vector<std::vector<double>> values(kNumBeamCombinations, std::vector<double>(m, 0.));
   std::vector<lcme::LCMEBase::HelicityTerm> at;
   for (size_t p = 0; p < m; ++p) {
      process.SetCouplings(fPoints[p]);
      process.MatrixElement().GetHelicityTerms(at);
      // The beam weight fWeight is left out here, so the coefficients describe fully polarised
      // beams.
      for (const lcme::LCMEBase::HelicityTerm &t : at) values[BeamCombinationOf(t.fElectron, t.fPositron)][p] += t.fValue;
   }
   process.SetCouplings(fGeneration);
   out.clear();
   for (int c : fCombinations) {
      std::vector<double> &v = values[c];
      // Solve replaces the sampled values with coefficients in place, so a combination must be
      // listed only once.
      Solve(fLU, fPivot, v);
      for (double coefficient : v) out.push_back(coefficient * scale);
   }
}

} // namespace lcgen
