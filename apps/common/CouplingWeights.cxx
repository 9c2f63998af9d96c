/*
 * Expands an event's weight into polynomial coefficients in the couplings by re-evaluating the
 * matrix element at shifted coupling points. The constructor fixes the list of names once, and
 * Compute then fills values in that same order for each event. CombinationSums does each
 * evaluation and leaves the process at the point it was given, so Compute has to restore the
 * generation point at the end.
 */
#include "CouplingWeights.h"

#include "EventRecord.h"
#include "Processes.h"

namespace xsec {

CouplingWeights::CouplingWeights(const std::vector<std::string> &names, const std::vector<int> &combinations,
                                 const CouplingPoint &generation)
   : fCouplings(names), fCombinations(combinations), fGeneration(generation)
{
   const size_t n = names.size();
   for (int c : combinations) {
      const std::string beams = std::string("eft_") + BeamCombinationName(c) + "_";
      fNames.push_back(beams + "sm");
      for (const std::string &name : names) fNames.push_back(beams + name);
      // Starting j at i puts each square directly before its cross terms; for two couplings the
      // order is 00, 01, 11, which the loops in Compute must match.
      for (size_t i = 0; i < n; ++i)
         for (size_t j = i; j < n; ++j) fNames.push_back(beams + names[i] + "_" + names[j]);
   }
}

void CouplingWeights::CombinationSums(Process &process, const CouplingPoint &point, std::vector<double> &sums) const
{
   std::vector<lcme::LCMEBase::HelicityTerm> terms;
   process.SetCouplings(point);
   process.MatrixElement().GetHelicityTerms(terms);
   sums.assign(kNumBeamCombinations, 0.);
   // Adds fValue without fWeight, so the beam polarisation enters only through the scale in
   // Compute.
   for (const lcme::LCMEBase::HelicityTerm &t : terms) sums[BeamCombinationOf(t.fElectron, t.fPositron)] += t.fValue;
}

void CouplingWeights::Compute(Process &process, double weight, const std::vector<lcme::LCMEBase::HelicityTerm> &terms,
                              std::vector<double> &out) const
{
   double polarised = 0.;
   for (const lcme::LCMEBase::HelicityTerm &t : terms) polarised += t.fWeight * t.fValue;
   // A polarised sum that is not positive gives scale 0, so every coefficient comes out zero
   // instead of dividing by it.
   const double scale = polarised > 0. ? weight / polarised : 0.;

   // The form's values at the points, per beam combination.
   const size_t n = fCouplings.size();
   std::vector<double> sm;
   std::vector<std::vector<double>> plus(n), minus(n), pairs(n * n);
   CombinationSums(process, {}, sm);
   for (size_t i = 0; i < n; ++i) {
      CombinationSums(process, {{fCouplings[i], 1.}}, plus[i]);
      CombinationSums(process, {{fCouplings[i], -1.}}, minus[i]);
      // Only entries with the smaller index as row are filled; the others stay empty and must not
      // be read.
      for (size_t j = 0; j < i; ++j) CombinationSums(process, {{fCouplings[j], 1.}, {fCouplings[i], 1.}}, pairs[j * n + i]);
   }
   out.clear();
   std::vector<double> linear(n), square(n);
   for (int c : fCombinations) {
      const double w0 = sm[c];
      for (size_t i = 0; i < n; ++i) {
         // With w0 = 4, 7 at +1 and 3 at -1, the linear term is 2 and the square is 5 - 4 = 1.
         linear[i] = (plus[i][c] - minus[i][c]) / 2.;
         square[i] = (plus[i][c] + minus[i][c]) / 2. - w0;
      }
      out.push_back(w0 * scale);
      for (size_t i = 0; i < n; ++i) out.push_back(linear[i] * scale);
      for (size_t i = 0; i < n; ++i) {
         out.push_back(square[i] * scale);
         for (size_t j = i + 1; j < n; ++j) {
            const double cross = pairs[i * n + j][c] - w0 - linear[i] - linear[j] - square[i] - square[j];
            out.push_back(cross * scale);
         }
      }
   }
   process.SetCouplings(fGeneration);
}

} // namespace xsec
