// The helicity toolkit's building blocks alone.

#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "hellib/HELLib.h"

namespace {

// Builds n on-shell vectors in the order E, px, py, pz, with E = sqrt(p^2 + m^2) and each momentum
// component drawn from [-100, 100). The generator is seeded afresh on each call, so two calls with
// the same n give the same three-momenta and only E depends on m; timings therefore compare over
// identical kinematics.
std::vector<ANL4DVector> Momenta(double m, int n = 1000)
{
   std::mt19937_64 rng(1);
   std::uniform_real_distribution<double> u(-1., 1.);
   std::vector<ANL4DVector> v;
   for (int i = 0; i < n; ++i) {
      double px = 100 * u(rng), py = 100 * u(rng), pz = 100 * u(rng);
      v.emplace_back(std::sqrt(px * px + py * py + pz * pz + m * m), px, py, pz);
   }
   return v;
}

// The benchmark argument is a switch, not a mass: 0 times the massless case, 1 the case with mass
// 4.7. The mass given to HELFermion must be the one the momenta were built with, or they would be
// off shell.
void BM_ExternalFermion(benchmark::State &state)
{
   auto p = Momenta(state.range(0) ? 4.7 : 0.);
   size_t i = 0;
   for (auto _ : state) {
      HELFermion f(p[i++ % p.size()], state.range(0) ? 4.7 : 0., -1, +1, kTRUE);
      // Forces the result to be materialised; without it the optimiser could drop the unused
      // object and the loop would time nothing.
      benchmark::DoNotOptimize(f[0]);
   }
}
BENCHMARK(BM_ExternalFermion)->Arg(0)->Arg(1);

void BM_ExternalVector(benchmark::State &state)
{
   auto p = Momenta(91.188);
   size_t i = 0;
   for (auto _ : state) {
      HELVector v(p[i++ % p.size()], 91.188, 1, +1);
      benchmark::DoNotOptimize(v[0]);
   }
}
BENCHMARK(BM_ExternalVector);

void BM_ExternalScalar(benchmark::State &state)
{
   auto p = Momenta(125.);
   size_t i = 0;
   for (auto _ : state) {
      HELScalar s(p[i++ % p.size()], +1);
      benchmark::DoNotOptimize(s);
   }
}
BENCHMARK(BM_ExternalScalar);

// External fermions prepared before the timed loop, so the benchmarks using them measure only the
// current or vertex built from them. Entries of fin and fout with the same index are used
// together.
struct Pairs {
   std::vector<HELFermion> fin, fout;
   Pairs()
   {
      auto a = Momenta(0.), b = Momenta(0.);
      for (size_t i = 0; i < a.size(); ++i) {
         fin.emplace_back(a[i], 0., -1, -1, kTRUE);
         fout.emplace_back(b[i], 0., -1, +1, kFALSE);
      }
   }
};

void BM_VectorCurrent(benchmark::State &state)
{
   Pairs p;
   size_t i = 0;
   for (auto _ : state) {
      size_t k = i++ % p.fin.size();
      HELVector z(p.fin[k], p.fout[k], 0.2, -0.17, 91.188, 2.5);
      benchmark::DoNotOptimize(z[0]);
   }
}
BENCHMARK(BM_VectorCurrent);

// Same pairs and same last four arguments as BM_VectorCurrent, with a second coupling pair in
// front; the difference between the two timings is the cost of that overload.
void BM_PhotonZCurrent(benchmark::State &state)
{
   Pairs p;
   size_t i = 0;
   for (auto _ : state) {
      size_t k = i++ % p.fin.size();
      HELVector z(p.fin[k], p.fout[k], 0.31, 0.31, 0.2, -0.17, 91.188, 2.5);
      benchmark::DoNotOptimize(z[0]);
   }
}
BENCHMARK(BM_PhotonZCurrent);

void BM_OffShellFermion(benchmark::State &state)
{
   Pairs p;
   // Built once outside the loop, so only the fermion changes between iterations.
   HELVector v(p.fin[0], p.fout[1], 0.2, -0.17, 91.188, 2.5);
   size_t i = 0;
   for (auto _ : state) {
      HELFermion o(p.fin[i++ % p.fin.size()], v, 0.2, -0.17, 0.000511, 0.);
      benchmark::DoNotOptimize(o[0]);
   }
}
BENCHMARK(BM_OffShellFermion);

void BM_VertexFFV(benchmark::State &state)
{
   Pairs p;
   HELVector v(p.fin[0], p.fout[1], 0.2, -0.17, 91.188, 2.5);
   size_t i = 0;
   for (auto _ : state) {
      size_t k = i++ % p.fin.size();
      HELVertex x(p.fin[k], p.fout[k], v, 0.2, -0.17);
      benchmark::DoNotOptimize(x);
   }
}
BENCHMARK(BM_VertexFFV);

void BM_VertexVVS(benchmark::State &state)
{
   Pairs p;
   std::vector<HELVector> v;
   for (size_t k = 0; k < p.fin.size(); ++k) v.emplace_back(p.fin[k], p.fout[k], 0.2, -0.17, 91.188, 2.5);
   HELScalar h(ANL4DVector(125, 0, 0, 0), 1);
   size_t i = 0;
   for (auto _ : state) {
      size_t k = i++ % v.size();
      // The modulo wraps the neighbour index: with 1000 vectors, k = 999 pairs v[999] with v[0].
      HELVertex x(v[k], v[(k + 1) % v.size()], h, 67.9);
      benchmark::DoNotOptimize(x);
   }
}
BENCHMARK(BM_VertexVVS);

void BM_VertexTripleGauge(benchmark::State &state)
{
   Pairs p;
   std::vector<HELVector> v;
   for (size_t k = 0; k < p.fin.size(); ++k) v.emplace_back(p.fin[k], p.fout[k], 0.46, 0., 80.0, 2.1);
   size_t i = 0;
   for (auto _ : state) {
      size_t k = i++ % v.size();
      HELVertex x(v[k], v[(k + 1) % v.size()], v[(k + 2) % v.size()], 0.65);
      benchmark::DoNotOptimize(x);
   }
}
BENCHMARK(BM_VertexTripleGauge);

} // namespace
