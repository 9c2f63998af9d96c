#ifndef MIRELTA_REFERENCE_BASE_H
#define MIRELTA_REFERENCE_BASE_H
//*************************************************************************
//* The reference evaluation of the ten processes: each class derives from
//* the library's process and replaces its DSigmaDX and FullAmplitude with
//* the evaluation the library had before it ran on the plain-value kernels,
//* every wave function a HEL object, built anew for every helicity
//* combination. The library's evaluation must give the same bits; the
//* bitwise test and the Reference benchmarks compare the two. Everything
//* else (momenta, channels, the polarisation-weighted sum) is the library's.
//*
//* The external lines and the shared pieces of the diagrams as HEL objects:
//*************************************************************************

#include "genlib/GENNumCon.h"
#include "hellib/HELLib.h"

namespace mirelta_reference {

inline HELFermion HelIncomingElectron(const ANL4DVector &k, Int_t hel) { return HELFermion(k, kM_e, hel, +1, kTRUE); }
inline HELFermion HelIncomingPositron(const ANL4DVector &k, Int_t hel) { return HELFermion(k, kM_e, hel, -1, kFALSE); }
inline HELFermion HelOutgoingFermion(const ANL4DVector &p, Double_t m, Int_t hel) { return HELFermion(p, m, hel, +1, kFALSE); }
inline HELFermion HelOutgoingAntiFermion(const ANL4DVector &p, Double_t m, Int_t hel)
{
   return HELFermion(p, m, hel, -1, kTRUE);
}

// g: chiral couplings with members fL and fR.
template <typename Couplings>
HELVector HelPairCurrent(const HELFermion &fin, const HELFermion &fout, const Couplings &g, Double_t m, Double_t gam)
{
   return HELVector(fin, fout, g.fL, g.fR, m, gam);
}

template <typename Couplings>
Complex_t HelTwoBosonLine(const HELFermion &em, const HELFermion &ep, const HELVector &x, const HELVector &y,
                          const Couplings &g, Double_t me)
{
   HELFermion emx(em, x, g.fL, g.fR, me, 0.);
   return HELVertex(emx, ep, y, g.fL, g.fR);
}

inline Complex_t HelZZHVertex(const HELVector &z1, const HELVector &z2, const HELScalar &h, Double_t mz,
                              Bool_t anomalous, Double_t a1, Double_t a2, Double_t a3)
{
   Double_t gzzh = kGz * mz;
   Double_t vev = 2. * mz / kGz;
   if (anomalous) return HELVertex(z1, z2, h, a1 * gzzh, a2 / vev, a3 / vev);
   return HELVertex(z1, z2, h, gzzh);
}

} // namespace mirelta_reference

#endif
