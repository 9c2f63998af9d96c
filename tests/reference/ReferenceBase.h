#ifndef MIRELTA_REFERENCE_BASE_H
#define MIRELTA_REFERENCE_BASE_H
//*************************************************************************
//* mirelta_reference::ReferenceBase
//*   The reference evaluation of the ten processes: the library's process
//*   classes as they were before they ran on the plain-value kernels, every
//*   wave function built as a HEL object for every helicity combination.
//*   The library's fast path must give the same bits; the bitwise test and
//*   the Reference benchmarks compare with these classes. They share the
//*   library's matrix-element base for everything that is not a wave
//*   function (velocity factors, rest-frame variables, channel choice, the
//*   polarisation-weighted sum) and build their wave functions here.
//*************************************************************************

#include "LCME/LCMEBase.h"

namespace mirelta_reference {

using lcme::LCMEBase;

class ReferenceBase : public lcme::LCMEBase {
protected:
   ReferenceBase() = default;

   static HELFermion IncomingElectron(const ANL4DVector &k, Int_t hel) { return HELFermion(k, kM_e, hel, +1, kTRUE); }
   static HELFermion IncomingPositron(const ANL4DVector &k, Int_t hel) { return HELFermion(k, kM_e, hel, -1, kFALSE); }
   static HELFermion OutgoingFermion(const ANL4DVector &p, Double_t m, Int_t hel) { return HELFermion(p, m, hel, +1, kFALSE); }
   static HELFermion OutgoingAntiFermion(const ANL4DVector &p, Double_t m, Int_t hel) { return HELFermion(p, m, hel, -1, kTRUE); }
   static HELVector PairCurrent(const HELFermion &fin, const HELFermion &fout, const ChiralCouplings &g, Double_t m,
                                Double_t gam)
   {
      return HELVector(fin, fout, g.fL, g.fR, m, gam);
   }
   static Complex_t TwoBosonLine(const HELFermion &em, const HELFermion &ep, const HELVector &x, const HELVector &y,
                                 const ChiralCouplings &g, Double_t me)
   {
      HELFermion emx(em, x, g.fL, g.fR, me, 0.);
      return HELVertex(emx, ep, y, g.fL, g.fR);
   }
   static Complex_t ZZHVertex(const HELVector &z1, const HELVector &z2, const HELScalar &h, Double_t mz,
                              Bool_t anomalous, Double_t a1, Double_t a2, Double_t a3)
   {
      Double_t gzzh = kGz * mz;
      Double_t vev = 2. * mz / kGz;
      if (anomalous) return HELVertex(z1, z2, h, a1 * gzzh, a2 / vev, a3 / vev);
      return HELVertex(z1, z2, h, gzzh);
   }
};

} // namespace mirelta_reference

#endif
