#include "hellib/HELLib.h"

#include <cmath>
#include <iostream>

#include "TMath.h"

ClassImp(TVectorC)
ClassImp(HELFermion)
ClassImp(HELVector)
ClassImp(HELScalar)
ClassImp(HELVertex)

namespace {

const Complex_t kI(0., 1.);

// Imaginary part of the propagator denominator: |M Gamma| on time-like
// lines (sign bit of q^2 clear), none on space-like ones.
inline Double_t WidthTerm(Double_t mgam, Double_t q2)
{
   return TMath::Max(std::copysign(mgam, q2), 0.);
}

// D = (q^2 - M^2) + i w
inline Complex_t Denominator(Double_t q2, Double_t m, Double_t gam)
{
   return Complex_t(q2 - m * m, WidthTerm(m * gam, q2));
}

// Minkowski products, accumulated as ((a0 b0 - a1 b1) - a2 b2) - a3 b3.
inline Complex_t Dot(const TVectorC &a, const TVectorC &b)
{
   return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
}

inline Complex_t Dot(const ANL4DVector &p, const TVectorC &b)
{
   return p(0) * b[0] - p(1) * b[1] - p(2) * b[2] - p(3) * b[3];
}

inline ANL4DVector FlowMomentum(const ANL4DVector &p, Int_t sign)
{
   return ANL4DVector(sign * p(0), sign * p(1), sign * p(2), sign * p(3));
}

inline const Complex_t &Value(const HELScalar &s)
{
   return s;
}

// epsilon_{abcd} p1^a v1^b p2^c v2^d over the 24 permutations in
// lexicographic order, components as stored, epsilon_{0123} = +1.
Complex_t LeviCivita(const ANL4DVector &p1, const TVectorC &v1, const ANL4DVector &p2, const TVectorC &v2)
{
   static const Int_t kPerm[24][4] = {
      {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
      {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
      {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
      {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
   static const Int_t kSign[24] = {+1, -1, -1, +1, +1, -1, -1, +1, +1, -1, -1, +1,
                                   +1, -1, -1, +1, +1, -1, -1, +1, +1, -1, -1, +1};
   Complex_t e;
   for (Int_t n = 0; n < 24; ++n) {
      const Int_t *i = kPerm[n];
      Complex_t term = ((p1(i[0]) * v1[i[1]]) * p2(i[2])) * v2[i[3]];
      if (n == 0)
         e = term;
      else if (kSign[n] > 0)
         e = e + term;
      else
         e = e - term;
   }
   return e;
}

} // namespace

//*************************************************************************
//* TVectorC
//*************************************************************************

TVectorC::TVectorC(Int_t)
{
   for (Complex_t &c : fData) c = 0.;
}

//*************************************************************************
//* HELFermion
//*************************************************************************

HELFermion::HELFermion() : fP(), fM(0.), fHel(0), fNSF(0), fIsIncoming(kFALSE) {}

HELFermion::HELFermion(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsf, Bool_t isincom)
   : fP(FlowMomentum(p, nsf)), fM(m), fHel(hel), fNSF(nsf), fIsIncoming(isincom)
{
   TVectorC &f = *this;
   Complex_t chi[2] = {0., 0.};
   const Int_t nh = hel * nsf;
   const Int_t in = isincom ? 1 : -1;
   const Int_t iu = (1 - in) / 2;
   const Int_t id = (1 + in) / 2;

   if (m == 0.) {
      Double_t sqpop3 = TMath::Sqrt(TMath::Max(p(0) + p(3), 0.)) * nsf;
      chi[0] = sqpop3;
      if (sqpop3 == 0.) {
         chi[1] = TMath::Sqrt(p(0) + p(0)) * (-hel);
      } else {
         chi[1] = Complex_t(nh * p(1), in * p(2)) / sqpop3;
      }
      if (nh == in) {
         f[0] = 0.;
         f[1] = 0.;
         f[2] = chi[iu];
         f[3] = chi[id];
      } else {
         f[0] = chi[id];
         f[1] = chi[iu];
         f[2] = 0.;
         f[3] = 0.;
      }
      return;
   }

   Double_t pp = TMath::Min(p(0), p.Vect().Mag());
   if (pp == 0.) { // at rest
      Double_t sqm = TMath::Sqrt(m);
      Int_t ip = (1 + in * nh) / 2;
      Int_t im = in * (1 - in * nh) / 2;
      f[0] = ip * sqm;
      f[1] = im * nsf * sqm;
      f[2] = ip * nsf * sqm;
      f[3] = im * sqm;
      return;
   }

   Double_t sf[2];
   sf[0] = Double_t((1 - nsf) * nh + (1 + nsf)) * 0.5;
   sf[1] = Double_t((nsf - 1) * nh + (1 + nsf)) * 0.5;
   Double_t omega[2];
   omega[0] = TMath::Sqrt(p(0) + pp);
   omega[1] = m / omega[0];
   const Int_t ip = (1 + nh) / 2;
   const Int_t im = (1 - nh) / 2;
   Double_t sfomeg[2];
   sfomeg[0] = sf[0] * omega[ip];
   sfomeg[1] = sf[1] * omega[im];
   Double_t pp3 = TMath::Max(pp + p(3), 0.);
   chi[0] = TMath::Sqrt(0.5 * pp3 / pp);
   if (pp3 == 0.) {
      chi[1] = -nh;
   } else {
      chi[1] = Complex_t(nh * p(1), in * p(2)) / TMath::Sqrt((pp + pp) * pp3);
   }
   f[0] = sfomeg[iu] * chi[im];
   f[1] = sfomeg[iu] * chi[ip];
   f[2] = sfomeg[id] * chi[im];
   f[3] = sfomeg[id] * chi[ip];
}

HELFermion::HELFermion(const HELFermion &f, const HELVector &v, Double_t gl, Double_t gr, Double_t m,
                       Double_t gam)
   : fP(f.fIsIncoming ? f.fP - v.GetFourMomentum() : f.fP + v.GetFourMomentum()), fM(m), fHel(0), fNSF(0),
     fIsIncoming(f.fIsIncoming)
{
   TVectorC &o = *this;
   const ANL4DVector &q = fP;
   Double_t pf2 = q.Mag2();
   Complex_t d = -1. / Denominator(pf2, m, gam);

   if (fIsIncoming) {
      Complex_t sl1 = (v[0] + v[3]) * f[0] + (v[1] - kI * v[2]) * f[1];
      Complex_t sl2 = (v[1] + kI * v[2]) * f[0] + (v[0] - v[3]) * f[1];
      if (gr == 0.) {
         o[0] = gl * ((q(0) - q(3)) * sl1 - (q(1) - kI * q(2)) * sl2) * d;
         o[1] = gl * ((q(0) + q(3)) * sl2 - (q(1) + kI * q(2)) * sl1) * d;
         o[2] = gl * m * sl1 * d;
         o[3] = gl * m * sl2 * d;
      } else {
         Complex_t sr1 = (v[0] - v[3]) * f[2] - (v[1] - kI * v[2]) * f[3];
         Complex_t sr2 = -(v[1] + kI * v[2]) * f[2] + (v[0] + v[3]) * f[3];
         o[0] = (gl * ((q(0) - q(3)) * sl1 - (q(1) - kI * q(2)) * sl2) + gr * m * sr1) * d;
         o[1] = (gl * ((q(0) + q(3)) * sl2 - (q(1) + kI * q(2)) * sl1) + gr * m * sr2) * d;
         o[2] = (gr * ((q(0) + q(3)) * sr1 + (q(1) - kI * q(2)) * sr2) + gl * m * sl1) * d;
         o[3] = (gr * ((q(0) - q(3)) * sr2 + (q(1) + kI * q(2)) * sr1) + gl * m * sl2) * d;
      }
   } else {
      Complex_t sl1 = (v[0] + v[3]) * f[2] + (v[1] + kI * v[2]) * f[3];
      Complex_t sl2 = (v[1] - kI * v[2]) * f[2] + (v[0] - v[3]) * f[3];
      if (gr == 0.) {
         o[0] = gl * m * sl1 * d;
         o[1] = gl * m * sl2 * d;
         o[2] = gl * ((q(0) - q(3)) * sl1 - (q(1) + kI * q(2)) * sl2) * d;
         o[3] = gl * ((q(0) + q(3)) * sl2 - (q(1) - kI * q(2)) * sl1) * d;
      } else {
         Complex_t sr1 = (v[0] - v[3]) * f[0] - (v[1] + kI * v[2]) * f[1];
         Complex_t sr2 = -(v[1] - kI * v[2]) * f[0] + (v[0] + v[3]) * f[1];
         o[0] = (gr * ((q(0) + q(3)) * sr1 + (q(1) + kI * q(2)) * sr2) + gl * m * sl1) * d;
         o[1] = (gr * ((q(0) - q(3)) * sr2 + (q(1) - kI * q(2)) * sr1) + gl * m * sl2) * d;
         o[2] = (gl * ((q(0) - q(3)) * sl1 - (q(1) + kI * q(2)) * sl2) + gr * m * sr1) * d;
         o[3] = (gl * ((q(0) + q(3)) * sl2 - (q(1) - kI * q(2)) * sl1) + gr * m * sr2) * d;
      }
   }
}

//*************************************************************************
//* HELVector
//*************************************************************************

HELVector::HELVector() : fP(), fM(0.), fHel(0), fNSV(0) {}

HELVector::HELVector(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsv)
   : fP(FlowMomentum(p, nsv)), fM(m), fHel(hel), fNSV(nsv)
{
   static const Double_t kSqh = TMath::Sqrt(0.5);
   TVectorC &e = *this;
   const Int_t nsvahl = nsv * TMath::Abs(hel);
   const Double_t pt2 = p.GetPt2();
   Double_t pp = TMath::Min(p(0), p.Vect().Mag());
   Double_t pt = TMath::Min(pp, TMath::Sqrt(pt2));

   if (m == 0.) {
      pp = p(0);
      pt = p.GetPt();
      e[0] = 0.;
      e[3] = hel * pt / pp * kSqh;
      if (pt != 0.) {
         Double_t pzpt = p(3) / (pp * pt) * kSqh * hel;
         e[1] = Complex_t(-p(1) * pzpt, -nsvahl * p(2) / pt * kSqh);
         e[2] = Complex_t(-p(2) * pzpt, nsvahl * p(1) / pt * kSqh);
      } else {
         e[1] = -hel * kSqh;
         e[2] = Complex_t(0., nsvahl * std::copysign(kSqh, p(3)));
      }
      return;
   }

   const Double_t hel0 = 1. - TMath::Abs(hel);
   if (pp == 0.) { // at rest
      e[0] = 0.;
      e[1] = -hel * kSqh;
      e[2] = Complex_t(0., nsvahl * kSqh);
      e[3] = hel0;
      return;
   }
   Double_t emp = p(0) / (m * pp);
   e[0] = hel0 * pp / m;
   e[3] = hel0 * p(3) * emp + hel * pt / pp * kSqh;
   if (pt != 0.) {
      Double_t pzpt = p(3) / (pp * pt) * kSqh * hel;
      e[1] = Complex_t(hel0 * p(1) * emp - p(1) * pzpt, -nsvahl * p(2) / pt * kSqh);
      e[2] = Complex_t(hel0 * p(2) * emp - p(2) * pzpt, nsvahl * p(1) / pt * kSqh);
   } else {
      e[1] = -hel * kSqh;
      e[2] = Complex_t(0., nsvahl * std::copysign(kSqh, p(3)));
   }
}

HELVector::HELVector(Complex_t v0, Complex_t v1, Complex_t v2, Complex_t v3, const ANL4DVector &p)
   : fP(p), fM(0.), fHel(0), fNSV(0)
{
   TVectorC &e = *this;
   e[0] = v0;
   e[1] = v1;
   e[2] = v2;
   e[3] = v3;
}

HELVector::HELVector(const HELFermion &fin, const HELFermion &fout, Double_t glv, Double_t grv, Double_t mv,
                     Double_t gamv)
   : fP(fout.GetFourMomentum() - fin.GetFourMomentum()), fM(mv), fHel(0), fNSV(0)
{
   TVectorC &j = *this;
   const ANL4DVector &q = fP;
   Double_t q2 = q.Mag2();
   Double_t vm2 = mv * mv;

   if (mv == 0.) {
      Double_t dd = 1. / q2;
      if (grv == 0.) {
         dd = glv * dd;
         j[0] = (fout[2] * fin[0] + fout[3] * fin[1]) * dd;
         j[1] = (-fout[2] * fin[1] - fout[3] * fin[0]) * dd;
         j[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * Complex_t(0., dd);
         j[3] = (-fout[2] * fin[0] + fout[3] * fin[1]) * dd;
      } else {
         j[0] = (glv * (fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] + fout[1] * fin[3])) * dd;
         j[1] = (-glv * (fout[2] * fin[1] + fout[3] * fin[0]) + grv * (fout[0] * fin[3] + fout[1] * fin[2])) * dd;
         j[2] = (glv * (fout[2] * fin[1] - fout[3] * fin[0]) + grv * (-fout[0] * fin[3] + fout[1] * fin[2])) *
                Complex_t(0., dd);
         j[3] = (glv * (-fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] - fout[1] * fin[3])) * dd;
      }
      return;
   }

   Complex_t d = 1. / Denominator(q2, mv, gamv);
   Complex_t c[4];
   if (grv == 0.) {
      d = d * glv;
      c[0] = fout[2] * fin[0] + fout[3] * fin[1];
      c[1] = -fout[2] * fin[1] - fout[3] * fin[0];
      c[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * kI;
      c[3] = -fout[2] * fin[0] + fout[3] * fin[1];
   } else {
      c[0] = glv * (fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] + fout[1] * fin[3]);
      c[1] = -glv * (fout[2] * fin[1] + fout[3] * fin[0]) + grv * (fout[0] * fin[3] + fout[1] * fin[2]);
      c[2] = (glv * (fout[2] * fin[1] - fout[3] * fin[0]) + grv * (-fout[0] * fin[3] + fout[1] * fin[2])) * kI;
      c[3] = glv * (-fout[2] * fin[0] + fout[3] * fin[1]) + grv * (fout[0] * fin[2] - fout[1] * fin[3]);
   }
   Complex_t cs = (q(0) * c[0] - q(1) * c[1] - q(2) * c[2] - q(3) * c[3]) / vm2;
   for (Int_t k = 0; k < 4; ++k) j[k] = (c[k] - cs * q(k)) * d;
}

HELVector::HELVector(const HELFermion &fin, const HELFermion &fout, Double_t gla, Double_t gra, Double_t glz,
                     Double_t grz, Double_t mz, Double_t gamz)
   : fP(fout.GetFourMomentum() - fin.GetFourMomentum()), fM(mz), fHel(0), fNSV(0)
{
   TVectorC &j = *this;
   const ANL4DVector &q = fP;
   Double_t q2 = q.Mag2();
   Double_t zm2 = mz * mz;
   Double_t zmw = mz * gamz;

   Double_t da = 1. / q2;
   Double_t ww = WidthTerm(zmw, q2);
   Complex_t dz = 1. / Complex_t(q2 - zm2, ww);
   Complex_t ddif = Complex_t(-zm2, ww) * da * dz; // = da - dz

   Double_t cw = 1. / TMath::Sqrt(std::pow(grz / gra, 2.) + 1.);
   Double_t sw = TMath::Sqrt((1. + cw) * (1. - cw));
   Double_t gn = gra * sw;
   Double_t gz3l = glz * cw;
   Double_t ga3l = gla * sw;

   Complex_t cl[4], cr[4];
   cl[0] = fout[2] * fin[0] + fout[3] * fin[1];
   cr[0] = fout[0] * fin[2] + fout[1] * fin[3];
   cl[1] = -(fout[2] * fin[1] + fout[3] * fin[0]);
   cr[1] = fout[0] * fin[3] + fout[1] * fin[2];
   cl[2] = (fout[2] * fin[1] - fout[3] * fin[0]) * kI;
   cr[2] = (-fout[0] * fin[3] + fout[1] * fin[2]) * kI;
   cl[3] = -fout[2] * fin[0] + fout[3] * fin[1];
   cr[3] = fout[0] * fin[2] - fout[1] * fin[3];

   Complex_t csl = (-q(0) * cl[0] + q(1) * cl[1] + q(2) * cl[2] + q(3) * cl[3]) / zm2;
   Complex_t csr = (-q(0) * cr[0] + q(1) * cr[1] + q(2) * cr[2] + q(3) * cr[3]) / zm2;
   for (Int_t k = 0; k < 4; ++k) {
      j[k] = gz3l * dz * (cl[k] + csl * q(k)) + ga3l * cl[k] * da + gn * (cr[k] * ddif - csr * q(k) * dz);
   }
}

HELVector::HELVector(Double_t ebm, Double_t eef, Double_t sh, Double_t ch, Double_t fi, Int_t helbm, Int_t helef,
                     Int_t nsf, Double_t ge, Double_t me)
   : fP(), fM(0.), fHel(0), fNSV(0)
{
   TVectorC &j = *this;
   Double_t hi = helbm;
   Double_t sf = nsf;
   Double_t sfh = helbm * nsf;
   // cs[1] is the sine of half the angle between the lepton and its own beam.
   Double_t cs[2];
   cs[nsf > 0 ? 1 : 0] = sh;
   cs[nsf > 0 ? 0 : 1] = ch;
   Double_t x = eef / ebm;
   Double_t me2 = me * me;
   Double_t q2 = (-4. * cs[1]) * cs[1] * (eef * ebm - me2) + sf * (1. - x) * (1. - x) / x * (sh + ch) * (sh - ch) * me2;
   Double_t rfp = 1 + nsf;
   Double_t rfm = 1 - nsf;
   Double_t cfi = TMath::Cos(fi);
   Double_t sfi = TMath::Sin(fi);

   if (helbm == helef) {
      Double_t rxc = 2. * x / (1. - x) * cs[0] * cs[0];
      Complex_t coeff =
         TMath::Sqrt(x) * ((ge + ge) * ebm) * cs[1] / q2 * (Complex_t(rfp, 0.) - rfm * Complex_t(cfi, -sfi * hi)) * 0.5;
      j[0] = 0.;
      j[1] = coeff * Complex_t((1. + rxc) * cfi, -sfh * sfi);
      j[2] = coeff * Complex_t((1. + rxc) * sfi, sfh * cfi);
      j[3] = coeff * (-sf * rxc / cs[0] * cs[1]);
   } else {
      Complex_t coeff = ge * me / q2 / TMath::Sqrt(x) * (Complex_t(rfp, 0.) + rfm * Complex_t(cfi, hi * sfi)) * 0.5 * hi;
      j[0] = -coeff * (1. + x) * cs[1] * Complex_t(cfi, sfh * sfi);
      j[1] = coeff * (1. - x) * cs[0];
      j[2] = j[1] * Complex_t(0., sfh);
      j[3] = j[0] * sf * (1. - x) / (1. + x);
   }

   // The scattered lepton (massless, energy eef) minus its beam.
   Double_t cth = (ch - sh) * (ch + sh);
   Double_t sth = (sh + sh) * ch;
   fP(0) = (1. - x) * (-ebm);
   fP(1) = ebm * x * sth * cfi;
   fP(2) = ebm * x * sth * sfi;
   fP(3) = (sf - x * cth) * (-ebm);
}

HELVector::HELVector(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t mv, Double_t gmv)
   : fP(vc.fP + sc.GetFourMomentum()), fM(mv), fHel(0), fNSV(0)
{
   TVectorC &j = *this;
   const ANL4DVector &q = fP;
   Double_t q2 = q.Mag2();
   if (mv == 0.) {
      Complex_t dg = g * Value(sc) / q2;
      for (Int_t k = 0; k < 4; ++k) j[k] = dg * vc[k];
      return;
   }
   Double_t vm2 = mv * mv;
   Double_t mg = WidthTerm(mv * gmv, q2);
   Complex_t dg = g * Value(sc) / Complex_t(q2 - vm2, mg);
   Complex_t vk = (-q(0) * vc[0] + q(1) * vc[1] + q(2) * vc[2] + q(3) * vc[3]) / vm2;
   for (Int_t k = 0; k < 4; ++k) j[k] = dg * (q(k) * vk + vc[k]);
}

HELVector::HELVector(const HELVector &v1, const HELVector &v2, Double_t g, Double_t mv, Double_t gmv)
   : fP(v1.fP + v2.fP), fM(mv), fHel(0), fNSV(0)
{
   TVectorC &j = *this;
   const ANL4DVector &q = fP;
   const ANL4DVector &p1 = v1.fP;
   const ANL4DVector &p2 = v2.fP;
   Double_t s = q.Mag2();
   Double_t vm2 = mv * mv;

   Complex_t v12 = Dot(v1, v2);
   Complex_t sv1 = (q(0) + p2(0)) * v1[0] - (q(1) + p2(1)) * v1[1] - (q(2) + p2(2)) * v1[2] - (q(3) + p2(3)) * v1[3];
   Complex_t sv2 = -(q(0) + p1(0)) * v2[0] + (q(1) + p1(1)) * v2[1] + (q(2) + p1(2)) * v2[2] + (q(3) + p1(3)) * v2[3];
   Complex_t j12[4];
   for (Int_t k = 0; k < 4; ++k) j12[k] = (p1(k) - p2(k)) * v12 + sv1 * v2[k] + sv2 * v1[k];

   if (mv == 0.) {
      Double_t gs = -g / s;
      for (Int_t k = 0; k < 4; ++k) j[k] = gs * j12[k];
      return;
   }
   Double_t m1 = p1.Mag2();
   Double_t m2 = p2.Mag2();
   Complex_t s11 = Dot(p1, v1);
   Complex_t s12 = Dot(p1, v2);
   Complex_t s21 = Dot(p2, v1);
   Complex_t s22 = Dot(p2, v2);
   Complex_t js = (v12 * (m2 - m1) + s11 * s12 - s21 * s22) / vm2;
   Double_t mg = WidthTerm(mv * gmv, s);
   Complex_t dg = -g / Complex_t(s - vm2, mg);
   for (Int_t k = 0; k < 4; ++k) j[k] = dg * (j12[k] + q(k) * js);
}

void HELVector::DebugPrint() const
{
   const TVectorC &v = *this;
   std::cerr << "p=(" << fP(0) << ", " << fP(1) << ", " << fP(2) << ", " << fP(3) << ") " << std::endl;
   std::cerr << "v=(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ") " << std::endl;
}

//*************************************************************************
//* HELScalar
//*************************************************************************

HELScalar::HELScalar(const ANL4DVector &p, Int_t nss) : Complex_t(1., 0.), fP(FlowMomentum(p, nss)), fNSS(nss) {}

HELScalar::HELScalar(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t m, Double_t gm)
   : Complex_t(0., 0.), fP(vc.GetFourMomentum() + sc.fP), fNSS(1)
{
   const ANL4DVector &pvc = vc.GetFourMomentum();
   const ANL4DVector &psc = sc.fP;
   Double_t q2 = fP.Mag2();
   Complex_t dg = -g / Denominator(q2, m, gm);
   Complex_t qvv = pvc(0) * vc[0] - pvc(1) * vc[1] - pvc(2) * vc[2] - pvc(3) * vc[3];
   Complex_t qpv = psc(0) * vc[0] - psc(1) * vc[1] - psc(2) * vc[2] - psc(3) * vc[3];
   Complex_t::operator=(dg * (2. * qpv + qvv) * Value(sc));
}

HELScalar::HELScalar(const HELScalar &s1, const HELScalar &s2, Double_t g, Double_t m, Double_t gm)
   : Complex_t(0., 0.), fP(s1.fP + s2.fP), fNSS(1)
{
   Complex_t dg = -g / Denominator(fP.Mag2(), m, gm);
   Complex_t::operator=(dg * Value(s1) * Value(s2));
}

HELScalar::HELScalar(const HELVector &v1, const HELVector &v2, Double_t g, Double_t m, Double_t gm)
   : Complex_t(0., 0.), fP(v1.GetFourMomentum() + v2.GetFourMomentum()), fNSS(1)
{
   Complex_t dg = -g / Denominator(fP.Mag2(), m, gm);
   Complex_t::operator=(dg * Dot(v1, v2));
}

HELScalar::HELScalar(const HELVector &v1, const HELVector &v2, Double_t g1, Double_t g2, Double_t g3, Double_t m,
                     Double_t gm)
   : Complex_t(0., 0.), fP(v1.GetFourMomentum() + v2.GetFourMomentum()), fNSS(1)
{
   const ANL4DVector &p1 = v1.GetFourMomentum();
   const ANL4DVector &p2 = v2.GetFourMomentum();
   Complex_t d = -1. / Denominator(fP.Mag2(), m, gm);
   Double_t p1p2 = p1 * p2;
   Complex_t p1v2 = Dot(p1, v2);
   Complex_t p2v1 = Dot(p2, v1);
   Complex_t v1v2 = Dot(v1, v2);
   Complex_t ans = g1 * v1v2;
   ans = ans + g2 * (p1p2 * v1v2 - p1v2 * p2v1);
   ans = ans + g3 * LeviCivita(p1, v1, p2, v2);
   ans = ans * d;
   Complex_t::operator=(ans);
}

HELScalar::HELScalar(const HELFermion &fin, const HELFermion &fout, Complex_t gl, Complex_t gr, Double_t m,
                     Double_t gm)
   : Complex_t(0., 0.), fP(fout.GetFourMomentum() - fin.GetFourMomentum()), fNSS(1)
{
   Complex_t dn = Denominator(fP.Mag2(), m, gm);
   Complex_t::operator=((gl * (fout[0] * fin[0] + fout[1] * fin[1]) + gr * (fout[2] * fin[2] + fout[3] * fin[3])) / dn);
}

//*************************************************************************
//* HELVertex: three-point vertices
//*************************************************************************

HELVertex::HELVertex(Complex_t val) : Complex_t(val) {}

HELVertex::HELVertex(const HELFermion &in, const HELFermion &out, const HELVector &v, Double_t gl, Double_t gr)
   : Complex_t(0., 0.)
{
   Complex_t t0 = (out[2] * in[0] + out[3] * in[1]) * v[0];
   Complex_t t1 = (out[2] * in[1] + out[3] * in[0]) * v[1];
   Complex_t t2 = ((out[2] * in[1] - out[3] * in[0]) * v[2]) * kI;
   Complex_t t3 = (out[2] * in[0] - out[3] * in[1]) * v[3];
   Complex_t value = gl * (((t0 + t1) - t2) + t3);
   if (gr != 0.) {
      Complex_t u0 = (out[0] * in[2] + out[1] * in[3]) * v[0];
      Complex_t u1 = (out[0] * in[3] + out[1] * in[2]) * v[1];
      Complex_t u2 = ((out[0] * in[3] - out[1] * in[2]) * v[2]) * kI;
      Complex_t u3 = (out[0] * in[2] - out[1] * in[3]) * v[3];
      value = value + gr * (((u0 - u1) + u2) - u3);
   }
   Complex_t::operator=(value);
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g) : Complex_t(0., 0.)
{
   Complex_t::operator=((g * Value(sc)) * Dot(v1, v2));
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g1, Double_t g2,
                     Double_t g3)
   : Complex_t(0., 0.)
{
   const ANL4DVector &p1 = v1.GetFourMomentum();
   const ANL4DVector &p2 = v2.GetFourMomentum();
   Double_t p1p2 = p1 * p2;
   Complex_t p1v2 = Dot(p1, v2);
   Complex_t p2v1 = Dot(p2, v1);
   Complex_t v1v2 = Dot(v1, v2);
   Complex_t ans = g1 * v1v2;
   ans = ans + g2 * (p1p2 * v1v2 - p1v2 * p2v1);
   ans = ans + g3 * LeviCivita(p1, v1, p2, v2);
   Complex_t::operator=(ans * Value(sc));
}

namespace {
// A leg's momentum shifted by the multiple of its own wave function that
// cancels the energy component, unless that component is too small.
struct ReducedMomentum {
   Complex_t r[4];
   explicit ReducedMomentum(const HELVector &x)
   {
      const ANL4DVector &p = x.GetFourMomentum();
      Complex_t f = 0.;
      Double_t a0 = std::abs(x[0]);
      if (a0 != 0. && a0 >= 0.1 * TMath::Max(TMath::Max(std::abs(x[1]), std::abs(x[2])), std::abs(x[3])))
         f = p(0) / x[0];
      for (Int_t mu = 0; mu < 4; ++mu) r[mu] = p(mu) - f * x[mu];
   }
   Complex_t Dot(const TVectorC &y) const { return r[0] * y[0] - r[1] * y[1] - r[2] * y[2] - r[3] * y[3]; }
};
} // namespace

HELVertex::HELVertex(const HELVector &wm, const HELVector &wp, const HELVector &w3, Double_t g) : Complex_t(0., 0.)
{
   Complex_t v12 = Dot(wm, wp);
   Complex_t v23 = Dot(wp, w3);
   Complex_t v31 = Dot(w3, wm);
   ReducedMomentum rm(wm), rp(wp), r3(w3);
   Complex_t p12 = rm.Dot(wp), p13 = rm.Dot(w3);
   Complex_t p21 = rp.Dot(wm), p23 = rp.Dot(w3);
   Complex_t p31 = r3.Dot(wm), p32 = r3.Dot(wp);
   Complex_t::operator=((-((v12 * (p13 - p23) + v23 * (p21 - p31)) + v31 * (p32 - p12))) * g);
}

HELVertex::HELVertex(const HELVector &vc, const HELScalar &s1, const HELScalar &s2, Double_t g) : Complex_t(0., 0.)
{
   ANL4DVector p = s1.GetFourMomentum() - s2.GetFourMomentum();
   Complex_t::operator=(((g * Value(s1)) * Value(s2)) *
                        (((vc[0] * p(0) - vc[1] * p(1)) - vc[2] * p(2)) - vc[3] * p(3)));
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &s1, const HELScalar &s2, Double_t g)
   : Complex_t(0., 0.)
{
   Complex_t::operator=(((g * Value(s1)) * Value(s2)) * Dot(v1, v2));
}

HELVertex::HELVertex(const HELFermion &fin, const HELFermion &fout, const HELScalar &sc, Complex_t gl, Complex_t gr)
   : Complex_t(0., 0.)
{
   Complex_t::operator=(Value(sc) * (gl * (fout[0] * fin[0] + fout[1] * fin[1]) + gr * (fout[2] * fin[2] + fout[3] * fin[3])));
}

//*************************************************************************
//* HELVertex: four vector bosons
//*************************************************************************

namespace {

// Propagator factor -1/(x - m^2 + i w) of an exchanged boson.
inline Complex_t Exchange(Double_t x, Double_t m, Double_t gam)
{
   return -1. / Complex_t(x - m * m, WidthTerm(m * gam, x));
}

// (a0 A0 - a1 A1) - ... with a real four-component a.
inline Complex_t DotReal(const Double_t a[4], const TVectorC &b)
{
   return a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
}

// ((-a0) B0 + a1 B1) + a2 B2 + a3 B3
inline Complex_t MinusDotReal(const Double_t a[4], const TVectorC &b)
{
   return -a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// What the three four-boson vertices share: for legs A, B, C, D the products
// of the polarisation vectors, the exchange momenta q = pA + pB (s-channel)
// and k = pA + pD (t-channel), the currents of each pair and their
// contractions.
struct FourBosonCurrents {
   Complex_t v12, v13, v14, v23, v24, v34;
   Double_t s, t;
   Complex_t js, jt, js12, js34, js14, js32;

   FourBosonCurrents(const HELVector &A, const HELVector &B, const HELVector &C, const HELVector &D, bool tchannel)
   {
      const ANL4DVector &pa = A.GetFourMomentum(), &pb = B.GetFourMomentum();
      const ANL4DVector &pc = C.GetFourMomentum(), &pd = D.GetFourMomentum();
      v12 = Dot(A, B);
      v13 = Dot(A, C);
      v14 = Dot(A, D);
      v23 = Dot(B, C);
      v24 = Dot(B, D);
      v34 = Dot(C, D);
      ANL4DVector q = pa + pb;
      s = q * q;
      Double_t a[4];
      for (Int_t m = 0; m < 4; ++m) a[m] = q(m) + pb(m);
      Complex_t sv1 = DotReal(a, A);
      for (Int_t m = 0; m < 4; ++m) a[m] = q(m) + pa(m);
      Complex_t sv2 = MinusDotReal(a, B);
      for (Int_t m = 0; m < 4; ++m) a[m] = pd(m) - q(m);
      Complex_t sv3 = DotReal(a, C);
      for (Int_t m = 0; m < 4; ++m) a[m] = pc(m) - q(m);
      Complex_t sv4 = MinusDotReal(a, D);
      TVectorC j12, j34;
      for (Int_t m = 0; m < 4; ++m) {
         j12[m] = (pa(m) - pb(m)) * v12 + sv1 * B[m] + sv2 * A[m];
         j34[m] = (pc(m) - pd(m)) * v34 + sv3 * D[m] + sv4 * C[m];
      }
      js = Dot(j12, j34);
      js12 = Dot(q, j12);
      js34 = Dot(q, j34);
      if (!tchannel) return;

      ANL4DVector k = pa + pd;
      t = k * k;
      for (Int_t m = 0; m < 4; ++m) a[m] = k(m) + pd(m);
      Complex_t tv1 = DotReal(a, A);
      for (Int_t m = 0; m < 4; ++m) a[m] = pc(m) - k(m);
      Complex_t tv2 = MinusDotReal(a, B);
      for (Int_t m = 0; m < 4; ++m) a[m] = pb(m) - k(m);
      Complex_t tv3 = DotReal(a, C);
      for (Int_t m = 0; m < 4; ++m) a[m] = k(m) + pa(m);
      Complex_t tv4 = MinusDotReal(a, D);
      TVectorC j14, j32;
      for (Int_t m = 0; m < 4; ++m) {
         j14[m] = (pa(m) - pd(m)) * v14 + tv1 * D[m] + tv4 * A[m];
         j32[m] = (pc(m) - pb(m)) * v23 + tv3 * B[m] + tv2 * C[m];
      }
      jt = Dot(j14, j32);
      js14 = Dot(k, j14);
      js32 = Dot(k, j32);
   }

   // The contact structure of the two constructors with t-channel exchange.
   Complex_t Contact() const { return (v12 * v34 + v14 * v23) - (2. * v13) * v24; }
};

} // namespace

HELVertex::HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32,
                     Double_t g31, Double_t g32, Double_t mw, Double_t gamw, Bool_t /*mode*/)
   : Complex_t(0., 0.)
{
   FourBosonCurrents c(wm, w31, wp, w32, true);
   Double_t mw2 = mw * mw;
   Complex_t dws = Exchange(c.s, mw, gamw);
   Complex_t dwt = Exchange(c.t, mw, gamw);
   Complex_t vertex = ((c.Contact() + dws * (c.js - (c.js12 * c.js34) / mw2)) + dwt * (c.jt - (c.js14 * c.js32) / mw2));
   Complex_t::operator=(vertex * (g31 * g32));
}

HELVertex::HELVertex(const HELVector &wm1, const HELVector &wp1, const HELVector &wm2, const HELVector &wp2,
                     Double_t gwwa, Double_t gwwz, Double_t mz, Double_t gamz)
   : Complex_t(0., 0.)
{
   FourBosonCurrents c(wm1, wp1, wm2, wp2, true);
   Double_t mz2 = mz * mz;
   Complex_t das(-1. / c.s, 0.);
   Complex_t dat(-1. / c.t, 0.);
   Complex_t dzs = Exchange(c.s, mz, gamz);
   Complex_t dzt = Exchange(c.t, mz, gamz);
   Double_t gwwa2 = gwwa * gwwa;
   Double_t gwwz2 = gwwz * gwwz;
   Double_t dgw2 = gwwz2 + gwwa2;
   Complex_t vertex = ((((c.Contact() * dgw2 + (dzs * gwwz2 + das * gwwa2) * c.js) -
                         ((dzs * gwwz2) * c.js12) * c.js34 / mz2) +
                        (dzt * gwwz2 + dat * gwwa2) * c.jt) -
                       ((dzt * gwwz2) * c.js14) * c.js32 / mz2);
   Complex_t::operator=(-vertex);
}

HELVertex::HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32, Double_t g)
   : Complex_t(0., 0.)
{
   FourBosonCurrents c(wm, w31, wp, w32, false);
   Complex_t dws = -1. / Complex_t(c.s, 0.);
   Complex_t vertex = (c.v14 * c.v23 - c.v13 * c.v24) + dws * c.js;
   Complex_t::operator=(vertex * (g * g));
}
