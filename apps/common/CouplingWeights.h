#ifndef MIRELTA_APPS_COUPLINGWEIGHTS_H
#define MIRELTA_APPS_COUPLINGWEIGHTS_H
//*************************************************************************
//* xsec::CouplingWeights
//*   An event's weight at any point c of anomalous couplings. The amplitude
//*   is linear in the couplings, so for each fully polarised beam
//*   combination the weight is a quadratic form,
//*      w(c) = w0 + sum_i c_i w_i + sum_{i <= j} c_i c_j w_ij,
//*   c measured from the Standard Model (the deviations of --coupling).
//*   The coefficients are solved exactly from the matrix element at
//*   1 + 2n + n(n-1)/2 points of n couplings: the Standard Model, each
//*   coupling at +1 and -1, and each pair at (+1, +1). They are in the units
//*   of the event's weight, scaled as its beam weights are: their form at
//*   the generation point and polarisation is the event's weight.
//*
//*   Names: eft_<beams>_sm, eft_<beams>_<i>, eft_<beams>_<i>_<j> (i before
//*   j in the order given, or i = j), <beams> eLpR, eRpL, eLpL, eRpR.
//*************************************************************************

#include <string>
#include <vector>

#include "Couplings.h"
#include "LCME/LCMEBase.h"

namespace xsec {

class Process;

class CouplingWeights {
public:
   // The couplings `names`, for the beam combinations `combinations`
   // (BeamCombination), of a sample generated at the point `generation`.
   CouplingWeights(const std::vector<std::string> &names, const std::vector<int> &combinations,
                   const CouplingPoint &generation);

   // The weights' names, in the order of Compute's values.
   const std::vector<std::string> &Names() const { return fNames; }

   // The coefficients of the event whose momenta `process`'s matrix element
   // holds now, of weight `weight` [pb] and helicity terms `terms` at the
   // generation point: into `out`, one per name. The matrix element is left
   // at the generation point.
   void Compute(Process &process, double weight, const std::vector<lcme::LCMEBase::HelicityTerm> &terms,
                std::vector<double> &out) const;

private:
   // The sums of the helicity terms per beam combination at `point`.
   void CombinationSums(Process &process, const CouplingPoint &point, std::vector<double> &sums) const;

   std::vector<std::string> fCouplings;
   std::vector<int> fCombinations;
   CouplingPoint fGeneration;
   std::vector<std::string> fNames;
};

} // namespace xsec

#endif
