/*
 * Builds gamma matrices, chiral projectors and slashed vectors as plain 4x4 arrays, so that spinor
 * identities can be checked by direct multiplication. Small overloaded operators combine the
 * matrices with each other and with spinors held as rows or columns. Nothing is conjugated along
 * the way, so an adjoint row must be conjugated by the caller.
 */
#ifndef MIRELTA_TEST_DIRAC_H
#define MIRELTA_TEST_DIRAC_H
// Explicit Dirac algebra for checking the helicity toolkit: 4x4 complex
// matrices in the chiral representation,
//   gamma^0 = (0 1; 1 0), gamma^k = (0 sigma^k; -sigma^k 0), gamma5 = diag(-1,-1,1,1),
// and four-component vectors, with metric (+,-,-,-).

#include <array>
#include <cmath>
#include <complex>

namespace dirac {

using C = std::complex<double>;
using V4 = std::array<C, 4>;
// A new matrix is all zeros, which lets the functions below set only their non-zero entries or add
// onto it.
struct M4 {
   C a[4][4] = {};
   C &operator()(int i, int j) { return a[i][j]; }
   C operator()(int i, int j) const { return a[i][j]; }
};

inline M4 Identity()
{
   M4 m;
   for (int i = 0; i < 4; ++i) m(i, i) = 1.;
   return m;
}

inline M4 operator*(const M4 &x, const M4 &y)
{
   M4 r;
   for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
         for (int k = 0; k < 4; ++k) r(i, j) += x(i, k) * y(k, j);
   return r;
}
inline M4 operator+(const M4 &x, const M4 &y)
{
   M4 r;
   for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r(i, j) = x(i, j) + y(i, j);
   return r;
}
// Being no template, this also accepts a real factor, which converts to C, as in 0.5 * (...) in
// the projectors.
inline M4 operator*(C c, const M4 &x)
{
   M4 r;
   for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r(i, j) = c * x(i, j);
   return r;
}
// Matrix times column.
inline V4 operator*(const M4 &x, const V4 &v)
{
   V4 r{};
   for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) r[i] += x(i, k) * v[k];
   return r;
}
// Row times matrix.
inline V4 operator*(const V4 &v, const M4 &x)
{
   V4 r{};
   for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[j] += v[k] * x(k, j);
   return r;
}
// Row times column, no conjugation.
inline C RowCol(const V4 &row, const V4 &col)
{
   C s = 0.;
   for (int i = 0; i < 4; ++i) s += row[i] * col[i];
   return s;
}

// gamma^mu, mu = 0..3.
inline M4 Gamma(int mu)
{
   static const C sigma[3][2][2] = {{{0., 1.}, {1., 0.}}, {{0., C(0, -1)}, {C(0, 1), 0.}}, {{1., 0.}, {0., -1.}}};
   M4 g;
   for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
         // Only the two off-diagonal blocks are filled, and the spatial ones differ in sign: for
         // mu = 2, g(0, 3) is -i while g(2, 1) is +i.
         if (mu == 0) {
            g(i, j + 2) = i == j ? 1. : 0.;
            g(i + 2, j) = i == j ? 1. : 0.;
         } else {
            g(i, j + 2) = sigma[mu - 1][i][j];
            g(i + 2, j) = -sigma[mu - 1][i][j];
         }
      }
   return g;
}

inline M4 Gamma5()
{
   M4 g;
   g(0, 0) = g(1, 1) = -1.;
   g(2, 2) = g(3, 3) = 1.;
   return g;
}
// On components 0 and 1 this gives 0.5 * (1 + 1) = 1 and on 2 and 3 it gives 0.5 * (1 - 1) = 0. PR
// does the reverse, so the two add up to the identity.
inline M4 PL() { return 0.5 * (Identity() + C(-1.) * Gamma5()); }
inline M4 PR() { return 0.5 * (Identity() + Gamma5()); }

inline double Metric(int mu) { return mu == 0 ? 1. : -1.; }

// a-slash = gamma^mu a_mu for contravariant components a^mu.
template <typename Vec>
M4 Slash(const Vec &a)
{
   // Metric lowers the index, so (E, 0, 0, p) becomes E gamma^0 - p gamma^3. Element 0 of the
   // vector must be the time component; a type that stores energy last would give a wrong matrix.
   M4 s;
   for (int mu = 0; mu < 4; ++mu) s = s + C(Metric(mu) * a[mu]) * Gamma(mu);
   return s;
}
inline M4 SlashC(const V4 &a)
{
   M4 s;
   for (int mu = 0; mu < 4; ++mu) s = s + (Metric(mu) * a[mu]) * Gamma(mu);
   return s;
}

// Helicity operator Sigma . n for a unit vector n: diag(sigma.n, sigma.n).
inline M4 SpinAlong(double nx, double ny, double nz)
{
   M4 s;
   // The eigenvalues are +1 and -1, twice the helicity; n = (0, 0, 1) gives diag(1, -1, 1, -1).
   const C sn[2][2] = {{nz, C(nx, -ny)}, {C(nx, ny), -nz}};
   for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) s(i, j) = s(i + 2, j + 2) = sn[i][j];
   return s;
}

// Totally antisymmetric symbol, eps(0,1,2,3) = +1.
inline int Epsilon(int a, int b, int c, int d)
{
   int p[4] = {a, b, c, d};
   for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
         if (p[i] == p[j]) return 0;
   // Every pair out of order flips the sign: (1, 0, 2, 3) has one and gives -1, (1, 2, 0, 3) has
   // two and gives +1.
   int sign = 1;
   for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
         if (p[i] > p[j]) sign = -sign;
   return sign;
}

inline double Norm(const V4 &v)
{
   double s = 0;
   // std::norm is the squared modulus, hence the root at the end. This is the Euclidean length,
   // without the metric.
   for (const C &c : v) s += std::norm(c);
   return std::sqrt(s);
}

} // namespace dirac

#endif
