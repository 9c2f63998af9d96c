#include "hellib/HELKernels.h"

#include <cstdint>
#include <cstring>

namespace {

// The next of a fixed sequence of 64-bit patterns (splitmix64).
std::uint64_t Next(std::uint64_t &state)
{
   std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
   z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
   z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
   return z ^ (z >> 31);
}

// A finite double from random bits: any sign, mantissa and exponent (the
// largest exponent, that of infinities and NaN, folded back).
Double_t AnyFinite(std::uint64_t bits)
{
   if (((bits >> 52) & 0x7ff) == 0x7ff) bits ^= 1ULL << 52;
   Double_t x;
   std::memcpy(&x, &bits, sizeof x);
   return x;
}

Bool_t SameBits(Double_t a, Double_t b)
{
   return std::memcmp(&a, &b, sizeof a) == 0;
}

Bool_t Agrees(Double_t x, Double_t y)
{
   return SameBits(hel::detail::Modulus(x, y), std::abs(Complex_t(x, y)));
}

Bool_t CheckModulus()
{
   // Every pair of extreme values and those around the thresholds of scaling
   // and of dropping the smaller operand.
   const Double_t v[] = {0.,      -0.,     5e-324,  -3e-320, DBL_MIN, 0x1p-511, 0x1p-459, 0x1.0000000000001p-459, 0x1p-405,
                         1e-300,  1e-160,  0x1p-54, DBL_EPSILON, 0.5, 1., -1.5,   3.,      0x1p+457, 0x1p+511,
                         0x1.0000000000001p+511, 1e160, 1e300, DBL_MAX / 2., DBL_MAX};
   for (Double_t x : v)
      for (Double_t y : v)
         if (!Agrees(x, y)) return kFALSE;
   // Random operands: arbitrary bits, and ratios of moderate size where the
   // correction decides the last bit.
   std::uint64_t state = 20270102;
   for (Int_t i = 0; i < 1 << 15; ++i) {
      const Double_t x = AnyFinite(Next(state)), y = AnyFinite(Next(state));
      const Double_t u = Double_t(Next(state) >> 11) * 0x1p-53, w = Double_t(Next(state) >> 11) * 0x1p-50;
      if (!Agrees(x, y) || !Agrees(1. + u, w) || !Agrees(u * 0x1p-470, w * 0x1p-470) || !Agrees(u * 0x1p+515, w))
         return kFALSE;
   }
   return kTRUE;
}

} // namespace

Bool_t hel::detail::LaneModulusMatchesLibm()
{
   static const Bool_t matches = CheckModulus();
   return matches;
}
