// The complex arithmetic of the SIMD packs against std::complex<double>,
// lane by lane and bit for bit, on every instruction set this processor
// has, and the kernels' inline quotient of one event: products, quotients
// (complex and real dividends) and moduli of random operands over the whole
// range of doubles and of every combination of extreme ones (signed zeros,
// subnormals, the smallest normal, huge values up to the largest double,
// infinities and NaN).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lanes/LaneOps.h"

namespace {

typedef void (*ApplyFn)(const lanetest::Operands &, const lanetest::Results &);
typedef void (*ReduceFn)(const lanetest::Legs &);
typedef lanetest::ModulusMismatch (*CompareModuliFn)(std::uint64_t seed, std::size_t n);

struct InstructionSet {
   const char *name;
   const char *cpuFeature;
   ApplyFn     apply;
   ReduceFn    reduce;
   CompareModuliFn compareModuli;
};

// One event at a time: the kernels' inline quotient (the products and the
// modulus are std::complex's own there).
void ApplyOneEvent(const lanetest::Operands &x, const lanetest::Results &r)
{
   for (std::size_t i = 0; i < x.n; ++i) {
      const Complex_t u(x.a[i], x.b[i]), v(x.c[i], x.d[i]);
      const Complex_t m = u * v, q = hel::detail::Quotient(u, v), rq = hel::detail::Quotient(Complex_t(x.a[i]), v);
      r.mulRe[i] = m.real(), r.mulIm[i] = m.imag();
      r.divRe[i] = q.real(), r.divIm[i] = q.imag();
      r.realDivRe[i] = rq.real(), r.realDivIm[i] = rq.imag();
      r.abs[i] = std::abs(u);
      const Complex_t n = -u, rs = x.a[i] - v;
      r.negRe[i] = n.real(), r.negIm[i] = n.imag();
      r.realSubRe[i] = rs.real(), r.realSubIm[i] = rs.imag();
   }
}

// The reduced momenta of one leg at a time.
void ReduceOneEvent(const lanetest::Legs &x)
{
   for (std::size_t i = 0; i < x.n; ++i) {
      hel::Vector leg;
      for (int mu = 0; mu < 4; ++mu) {
         leg[mu] = Complex_t(x.re[mu][i], x.im[mu][i]);
         leg.p(mu) = x.p[mu][i];
      }
      const hel::detail::ReducedMomentum<Double_t> r(leg);
      for (int mu = 0; mu < 4; ++mu) x.rre[mu][i] = r.r[mu].real(), x.rim[mu][i] = r.r[mu].imag();
   }
}

// One event at a time the modulus is std::abs itself; its lane evaluation
// is compared on doubles.
lanetest::ModulusMismatch CompareModuliOneEvent(std::uint64_t seed, std::size_t n)
{
   lanetest::ModulusOperands operands(seed);
   lanetest::ModulusMismatch m;
   for (std::size_t i = 0; i < n; ++i) {
      double x, y;
      operands.Next(i, x, y);
      const double a = std::abs(Complex_t(x, y)), r = hel::detail::Modulus(x, y);
      if (std::memcmp(&a, &r, sizeof a) != 0 && m.count++ == 0) m.x = x, m.y = y;
   }
   return m;
}

const InstructionSet kSets[] = {
   {"scalar", "sse2", ApplyOneEvent, ReduceOneEvent, CompareModuliOneEvent},
   {"sse2", "sse2", lanetest::ApplySSE2, lanetest::ReduceSSE2, lanetest::CompareModuliSSE2},
   {"avx2", "avx2", lanetest::ApplyAVX2, lanetest::ReduceAVX2, lanetest::CompareModuliAVX2},
   {"avx512", "avx512f", lanetest::ApplyAVX512, lanetest::ReduceAVX512, lanetest::CompareModuliAVX512}};

Bool_t Supported(const char *feature)
{
   __builtin_cpu_init();
   if (std::strcmp(feature, "sse2") == 0) return __builtin_cpu_supports("sse2");
   if (std::strcmp(feature, "avx2") == 0) return __builtin_cpu_supports("avx2");
   return __builtin_cpu_supports("avx512f");
}

// Same bits.
bool Same(double x, double y)
{
   return std::memcmp(&x, &y, sizeof x) == 0;
}
// Same bits, or both NaN: the sign of a NaN that a sum or a negation passes
// on depends on the order of the operands, which the compiler may change.
bool SameOrNaN(double x, double y)
{
   return Same(x, y) || (x != x && y != y);
}

struct OperandSet {
   std::vector<double> a, b, c, d;
   void Add(double w, double x, double y, double z)
   {
      a.push_back(w), b.push_back(x), c.push_back(y), d.push_back(z);
   }
   // Pads to a whole number of the widest packs.
   void Pad()
   {
      while (a.size() % 8) Add(1., 0., 1., 0.);
   }
};

OperandSet Extremes()
{
   const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
   const double v[] = {0., -0., 5e-324, -3e-320, DBL_MIN, 1e-300, -1e-160, DBL_EPSILON, 1., -2.5, 3e150, 1e160,
                       -1e300, DBL_MAX / 2., DBL_MAX, inf, -inf, nan};
   OperandSet s;
   for (double w : v)
      for (double x : v)
         for (double y : v)
            for (double z : v) s.Add(w, x, y, z);
   s.Pad();
   return s;
}

// Random signs, mantissas and exponents over the whole range (subnormals
// included), and as many of moderate size, mixed within the operands.
OperandSet Random(std::size_t n)
{
   std::mt19937_64 rng(20261221);
   std::uniform_int_distribution<int> exponent(-1074, 1023), moderate(-40, 40);
   std::uniform_real_distribution<double> mantissa(1., 2.);
   std::bernoulli_distribution negative(0.5), wide(0.5);
   auto draw = [&] {
      double m = mantissa(rng) * (negative(rng) ? -1. : 1.);
      return std::ldexp(m, wide(rng) ? exponent(rng) : moderate(rng));
   };
   OperandSet s;
   for (std::size_t i = 0; i < n; ++i) s.Add(draw(), draw(), draw(), draw());
   s.Pad();
   return s;
}

void ExpectLaneExact(const InstructionSet &set, const OperandSet &s, const std::string &what)
{
   const std::size_t n = s.a.size();
   std::vector<double> mr(n), mi(n), dr(n), di(n), rr(n), ri(n), ab(n), nr(n), ni(n), sr(n), si(n);
   set.apply({s.a.data(), s.b.data(), s.c.data(), s.d.data(), n},
             {mr.data(), mi.data(), dr.data(), di.data(), rr.data(), ri.data(), ab.data(), nr.data(), ni.data(),
              sr.data(), si.data()});
   std::size_t failures = 0;
   for (std::size_t i = 0; i < n && failures < 10; ++i) {
      const std::complex<double> u(s.a[i], s.b[i]), v(s.c[i], s.d[i]);
      const std::complex<double> m = u * v, q = u / v, r = s.a[i] / v;
      const double a = std::abs(u);
      const std::complex<double> neg = -u, sub = s.a[i] - v;
      const bool ok = Same(m.real(), mr[i]) && Same(m.imag(), mi[i]) && Same(q.real(), dr[i]) &&
                      Same(q.imag(), di[i]) && Same(r.real(), rr[i]) && Same(r.imag(), ri[i]) && Same(a, ab[i]) &&
                      SameOrNaN(neg.real(), nr[i]) && SameOrNaN(neg.imag(), ni[i]) && SameOrNaN(sub.real(), sr[i]) &&
                      SameOrNaN(sub.imag(), si[i]);
      if (ok) continue;
      ++failures;
      ADD_FAILURE() << set.name << ", " << what << ": (" << s.a[i] << ", " << s.b[i] << ") and (" << s.c[i] << ", "
                    << s.d[i] << "): product " << m << " vs (" << mr[i] << ", " << mi[i] << "), quotient " << q
                    << " vs (" << dr[i] << ", " << di[i] << "), real quotient " << r << " vs (" << rr[i] << ", "
                    << ri[i] << "), modulus " << a << " vs " << ab[i] << ", negation " << neg << " vs (" << nr[i]
                    << ", " << ni[i] << "), difference " << sub << " vs (" << sr[i] << ", " << si[i] << ")";
   }
}

class LaneArithmetic : public ::testing::TestWithParam<InstructionSet> {
protected:
   void SetUp() override
   {
      if (!Supported(GetParam().cpuFeature)) GTEST_SKIP() << GetParam().name << " is not supported here";
   }
};

TEST_P(LaneArithmetic, ExtremeOperandsGiveTheOneEventBits)
{
   ExpectLaneExact(GetParam(), Extremes(), "extreme operands");
}

TEST_P(LaneArithmetic, RandomOperandsGiveTheOneEventBits)
{
   ExpectLaneExact(GetParam(), Random(400000), "random operands");
}

// The widest instruction set here, the one the batch evaluation takes.
bool Widest(const InstructionSet &set)
{
   const auto last = std::find_if(std::rbegin(kSets), std::rend(kSets),
                                   [](const InstructionSet &s) { return Supported(s.cpuFeature); });
   return last != std::rend(kSets) && std::strcmp(last->name, set.name) == 0;
}

// The modulus evaluated on the lanes against glibc's hypot, which std::abs
// calls, over a billion random operands of every kind that decides its
// last bit (lanetest::ModulusOperands) with the packs the batch evaluation
// takes here, and ten million with each narrower set (the same operations,
// other instructions). Where this libm's hypot is another, the library
// takes std::abs lane by lane, and there is nothing to compare.
TEST_P(LaneArithmetic, ModulusOfABillionRandomOperandsGivesTheOneEventBits)
{
   if (!hel::detail::LaneModulusMatchesLibm())
      GTEST_SKIP() << "this libm's hypot is not glibc's evaluation: the packs take std::abs lane by lane";
   const std::size_t n = Widest(GetParam()) ? 1000000000 : 10000000;
   const lanetest::ModulusMismatch m = GetParam().compareModuli(20270102, n);
   EXPECT_EQ(m.count, 0u) << GetParam().name << ": first at (" << std::hexfloat << m.x << ", " << m.y << ")";
}

// The reduced momentum of a vector leg on packs against one leg at a time:
// legs whose time component lies on either side of the test's boundary
// |x0| = 0.1 max |xk| (where the squared moduli decide, and within ten per
// cent of it, where the moduli do), components of every size and extreme
// ones, zeros and non-finite values among them.
TEST_P(LaneArithmetic, ReducedMomentaOfVectorLegsGiveTheOneEventBits)
{
   const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
   const double extreme[] = {0., -0., 5e-324, DBL_MIN, 1e-150, 1e-145, 1., -2.5, 1e140, 1e145, DBL_MAX, inf, nan};
   std::mt19937_64 rng(20270102);
   std::uniform_real_distribution<double> u(-1., 1.), ratio(0.05, 0.15);
   std::uniform_int_distribution<int> pick(0, sizeof extreme / sizeof *extreme - 1), kind(0, 3), exponent(-300, 300);
   const std::size_t n = 200000;
   std::vector<double> c[12], out[8];
   for (auto &v : c) v.resize(n);
   for (auto &v : out) v.resize(n);
   for (std::size_t i = 0; i < n; ++i) {
      const int k = kind(rng);
      const double scale = std::ldexp(1., k == 3 ? exponent(rng) : 0);
      for (int j = 0; j < 8; ++j) c[j][i] = k == 0 ? extreme[pick(rng)] : u(rng) * scale;
      if (k == 1) { // |x0| near 0.1 max |xk|
         const double m = std::max({std::abs(Complex_t(c[2][i], c[3][i])), std::abs(Complex_t(c[4][i], c[5][i])),
                                    std::abs(Complex_t(c[6][i], c[7][i]))});
         const double f = ratio(rng) * m / std::abs(Complex_t(c[0][i], c[1][i]));
         c[0][i] *= f, c[1][i] *= f;
      }
      for (int mu = 0; mu < 4; ++mu) c[8 + mu][i] = 100. * u(rng);
   }
   auto legs = [&](std::vector<double> *r) {
      lanetest::Legs x{};
      for (int mu = 0; mu < 4; ++mu) {
         x.re[mu] = c[2 * mu].data(), x.im[mu] = c[2 * mu + 1].data(), x.p[mu] = c[8 + mu].data();
         x.rre[mu] = r[2 * mu].data(), x.rim[mu] = r[2 * mu + 1].data();
      }
      x.n = n;
      return x;
   };
   std::vector<double> expected[8];
   for (auto &v : expected) v.resize(n);
   ReduceOneEvent(legs(expected));
   GetParam().reduce(legs(out));
   std::size_t different = 0;
   for (std::size_t i = 0; i < n; ++i) {
      int j = 0;
      while (j < 8 && SameOrNaN(out[j][i], expected[j][i])) ++j;
      if (j == 8 || ++different > 5) continue;
      ADD_FAILURE() << GetParam().name << ": leg (" << c[0][i] << ", " << c[1][i] << ") (" << c[2][i] << ", "
                    << c[3][i] << ") (" << c[4][i] << ", " << c[5][i] << ") (" << c[6][i] << ", " << c[7][i]
                    << "): component " << j << " " << out[j][i] << " vs " << expected[j][i];
   }
   EXPECT_EQ(different, 0u) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, LaneArithmetic, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<InstructionSet> &i) { return std::string(i.param.name); });

} // namespace
