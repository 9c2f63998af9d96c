#ifndef MIRELTA_GEN_COUPLINGWEIGHTS_H
#define MIRELTA_GEN_COUPLINGWEIGHTS_H
//*************************************************************************
//* lcgen::CouplingWeights
//*   An event's weight at any point c of anomalous couplings. The amplitude
//*   is a polynomial in the couplings (linear where a diagram has one
//*   anomalous vertex; quadratic in the W-W-H couplings of nu nubar H H,
//*   whose W exchange between the Higgs bosons has two), so for each fully
//*   polarised beam combination the weight is a polynomial of twice that
//*   degree, c measured from the Standard Model (the deviations of
//*   --coupling):
//*      w(c) = w0 + sum_i c_i w_i + sum_{i <= j} c_i c_j w_ij + ...
//*   Its coefficients are solved from the matrix element at as many points
//*   as it has terms, the lattice {c = k/2 : k_i = 0, 1, ...; sum k_i <= the
//*   degree}, on which a polynomial of that degree is determined. They are
//*   in the units of the event's weight, scaled as its beam weights are: the
//*   polynomial at the generation point and polarisation is the event's
//*   weight.
//*
//*   Names: eft_<beams>_sm, then eft_<beams>_<i>_<j>... for each monomial,
//*   its couplings in the order given (i <= j <= ...), by degree;
//*   <beams> is eLpR, eRpL, eLpL or eRpR.
//*************************************************************************

#include <string>
#include <vector>

#include "gen/setup/Couplings.h"
#include "LCME/LCMEBase.h"

namespace lcgen {

class Process;

class CouplingWeights {
public:
   // The couplings `names`, in which the weight has degree `degree`, for
   // the beam combinations `combinations` (BeamCombination), of a sample
   // generated at the point `generation`.
   CouplingWeights(const std::vector<std::string> &names, int degree, const std::vector<int> &combinations,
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
   std::vector<std::string> fCouplings;
   std::vector<int> fCombinations;
   CouplingPoint fGeneration;
   std::vector<std::vector<int>> fMonomials; // exponent of every coupling, by monomial
   std::vector<CouplingPoint> fPoints;       // the lattice
   std::vector<double> fLU;                  // the LU factors of the monomials on the lattice
   std::vector<int> fPivot;                  // and their row exchanges
   std::vector<std::string> fNames;
};

} // namespace lcgen

#endif
