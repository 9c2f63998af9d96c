#ifndef MIRELTA_TEST_FERMIONPAIRS_H
#define MIRELTA_TEST_FERMIONPAIRS_H
// e+e- -> f fbar in closed form for the tests of two-fermion final states:
// the couplings of the library's default inputs, the chiral amplitudes, the
// polarised Born cross section of a massive pair, and the integral of a
// matrix element's dsigma/dX over the production angle by quadrature.

#include <cmath>
#include <complex>

#include "LCME/LCMEBase.h"
#include "genlib/GENLib.h"
#include "genlib/GENNumCon.h"

namespace mirelta_test {

typedef std::complex<double> C;

// The couplings of the closed forms, in the standard convention (vertices
// -i e Q gamma, -i gZ gamma (cL PL + cR PR), cL = T3 - Q s^2, cR = -Q s^2),
// from the library's default inputs alpha = 1/128, sin^2 = 0.23.
struct Couplings {
   double e2 = 4 * M_PI / 128., gz2 = 4 * M_PI / 128. / (0.23 * 0.77), s2 = 0.23;
   double mz = 91.188, gamz = GENPDTZBoson().GetWidth();
   double CL(double t3, double q) const { return t3 - q * s2; } // in units of gZ
   double CR(double q) const { return -q * s2; }
};

// The chiral amplitudes G_ab = e^2 Qe Qf/s + gZ^2 ca cb/D for an e- of
// helicity lambda into an f of charge q and isospin t3, left- (a = L) or
// right-handed (a = R); D = s - M^2 + i M Gamma.
struct ChiralAmplitudes {
   C left, right;
   ChiralAmplitudes(const Couplings &k, double s, int lambda, double q, double t3)
   {
      const C d(s - k.mz * k.mz, k.mz * k.gamz);
      const double ce = lambda < 0 ? k.CL(-0.5, -1.) : k.CR(-1.);
      left = k.e2 * (-1.) * q / s + k.gz2 * ce * k.CL(t3, q) / d;
      right = k.e2 * (-1.) * q / s + k.gz2 * ce * k.CR(q) / d;
   }
};

// sigma for fully polarised beams (e- helicity lambda, e+ the opposite) into
// f fbar of charge q, isospin t3, colour factor nc and mass m:
// N_c beta s/(6 pi) [|G_V|^2 (3 - beta^2)/2 + |G_A|^2 beta^2], with
// G_V = e^2 Qe Qf/s + ce gV/D, G_A = ce gA/D, D = s - M^2 + i M Gamma.
inline double SigmaPolarised(const Couplings &k, double sqrts, int lambda, double q, double t3, double nc, double m)
{
   const double s = sqrts * sqrts, beta = std::sqrt(1 - 4 * m * m / s);
   const C d(s - k.mz * k.mz, k.mz * k.gamz);
   const double ce = lambda < 0 ? k.CL(-0.5, -1.) : k.CR(-1.);
   const double gv = (k.CL(t3, q) + k.CR(q)) / 2, ga = (k.CL(t3, q) - k.CR(q)) / 2;
   const C gV = k.e2 * (-1.) * q / s + k.gz2 * ce * gv / d, gA = k.gz2 * ce * ga / d;
   return nc * beta * s / (6 * M_PI) * (std::norm(gV) * (3 - beta * beta) / 2 + std::norm(gA) * beta * beta) *
          kGeV2fb;
}

// The fermion of mass m at cos(theta) = c, phi = 0.4, and the antifermion,
// at sqrt(s).
inline void SetEvent(lcme::LCMEBase &me, double sqrts, double m, double c)
{
   const double e = sqrts / 2, p = std::sqrt((e - m) * (e + m)), sn = std::sqrt(1 - c * c), phi = 0.4;
   TLorentzVector v[2] = {TLorentzVector(p * sn * std::cos(phi), p * sn * std::sin(phi), p * c, e),
                          TLorentzVector(-p * sn * std::cos(phi), -p * sn * std::sin(phi), -p * c, e)};
   me.SetMomentumFinal(v);
}

// The integral of dsigma/dX over cos(theta) in [a, b] (and phi, 2 pi): the
// 20-point Gauss-Legendre rule (abscissae and weights of Abramowitz and
// Stegun, table 25.4) in each of 32 panels.
inline double Sigma(lcme::LCMEBase &me, double sqrts, double m, double a, double b)
{
   static const double t[10] = {0.0765265211334973, 0.2277858511416451, 0.3737060887154195, 0.5108670019508271,
                                0.6360536807265150, 0.7463319064601508, 0.8391169718222188, 0.9122344282513259,
                                0.9639719272779138, 0.9931285991850949};
   static const double w[10] = {0.1527533871307258, 0.1491729864726037, 0.1420961093183820, 0.1316886384491766,
                                0.1181945319615184, 0.1019301198172404, 0.0832767415767048, 0.0626720483341091,
                                0.0406014298003869, 0.0176140071391521};
   const int panels = 32;
   double total = 0.;
   const double h = (b - a) / panels;
   for (int k = 0; k < panels; ++k) {
      const double mid = a + (k + 0.5) * h;
      for (int i = 0; i < 10; ++i)
         for (int sign : {-1, 1}) {
            SetEvent(me, sqrts, m, mid + sign * t[i] * h / 2);
            total += w[i] * h / 2 * me.GetMatrixElement2();
         }
   }
   return total * 2 * M_PI;
}

} // namespace mirelta_test

#endif
