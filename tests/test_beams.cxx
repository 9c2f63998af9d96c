// The beams of every Higgs factory: the crossing-angle boost against its
// closed form, the circular-collider presets against their design reports,
// one spread and one spectrum per beam, the collisions of a beam-beam file
// and the files refused with the line at fault, and the largest sqrt(s_hat)
// the beams reach.

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gen/phasespace/BeamEffects.h"
#include "gen/events/EventRecord.h"
#include "TLorentzVector.h"

namespace {

// Uniform numbers for the collisions.
std::vector<std::vector<double>> UniformPoints(int dimension, int n, unsigned seed)
{
   std::mt19937_64 rng(seed);
   std::uniform_real_distribution<double> u(0., 1.);
   std::vector<std::vector<double>> points(n, std::vector<double>(dimension));
   for (auto &p : points)
      for (double &v : p) v = u(rng);
   return points;
}

std::string WriteFile(const std::string &name, const std::string &text)
{
   const std::string path = testing::TempDir() + name;
   std::ofstream(path) << text;
   return path;
}

} // namespace

// A beam of energy E along +-z is seen in the detector with E/cos(alpha) and
// px = E tan(alpha); a particle at rest moves with velocity sin(alpha) along
// x; every mass and the total four-momentum go over as one Lorentz boost.
TEST(CrossingBoost, AgreesWithTheClosedFormAndIsALorentzBoost)
{
   const double alpha = 0.015, e = 120., m = 125.;
   const lcgen::CrossingBoost boost(alpha);
   for (double pz : {e, -e}) {
      std::array<double, 4> beam = {e, 0., 0., pz};
      boost.Apply(beam);
      EXPECT_NEAR(beam[0], e / std::cos(alpha), 1e-12 * e);
      EXPECT_NEAR(beam[1], e * std::tan(alpha), 1e-12 * e);
      EXPECT_EQ(beam[2], 0.);
      EXPECT_EQ(beam[3], pz);
   }
   std::array<double, 4> rest = {m, 0., 0., 0.};
   boost.Apply(rest);
   EXPECT_NEAR(rest[1] / rest[0], std::sin(alpha), 1e-15);
   EXPECT_NEAR(rest[0], m * std::sqrt(1. + std::tan(alpha) * std::tan(alpha)), 1e-12 * m);
   // ROOT's boost by the same velocity.
   std::mt19937_64 rng(43);
   std::uniform_real_distribution<double> u(-50., 50.);
   for (int n = 0; n < 100; ++n) {
      TLorentzVector v(u(rng), u(rng), u(rng), 0.);
      v.SetE(std::sqrt(v.P() * v.P() + 4.));
      std::array<double, 4> p = {v.E(), v.Px(), v.Py(), v.Pz()};
      boost.Apply(p);
      v.Boost(std::sin(alpha), 0., 0.);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], v[(k + 3) % 4], 1e-12 * v.E()) << k;
   }
   // Head-on beams are left to the bit.
   std::array<double, 4> p = {1., -0., 0., -1.}, q = p;
   lcgen::CrossingBoost().Apply(q);
   EXPECT_EQ(std::signbit(q[1]), std::signbit(p[1]));
   EXPECT_EQ(q, p);
}

// The presets hold the design reports' numbers, at their energies only.
TEST(ColliderPresets, TheDesignReportsAtTheirEnergiesOnly)
{
   const struct {
      const char *collider;
      double sqrts, spread, halfAngle;
   } cases[] = {
      {"FCCee", 91.2, 0.00132, 15.}, // CDR Vol. 2, Table S.1, with beamstrahlung
      {"FCCee", 240., 0.00165, 15.},
      {"FCCee", 91.1876, 0.00132, 15.}, // within 1 % of the Z pole
      {"CEPC", 240., 0.0017, 16.5},
   };
   for (const auto &c : cases) {
      lcgen::ColliderPreset p{};
      std::string error;
      ASSERT_TRUE(lcgen::FindColliderPreset(c.collider, c.sqrts, p, error)) << c.collider << " " << c.sqrts << error;
      EXPECT_EQ(p.spread, c.spread) << c.collider << " " << c.sqrts;
      EXPECT_EQ(p.halfAngle, c.halfAngle) << c.collider;
   }
   lcgen::ColliderPreset p{};
   std::string error;
   EXPECT_FALSE(lcgen::FindColliderPreset("FCCee", 250., p, error));
   EXPECT_EQ(error, "no preset at sqrt(s) = 250 GeV; FCCee has 91.2, 160, 240, 350, 365 GeV (within 1 %)");
   EXPECT_FALSE(lcgen::FindColliderPreset("CEPC", 242.5, p, error)) << "1 % of 240 GeV is 2.4 GeV";
   EXPECT_EQ(lcgen::ColliderNames(), (std::vector<std::string>{"FCCee", "CEPC"}));
}

// Each beam has its own spread and its own spectrum: a beam of width 0 keeps
// the nominal energy, a spectrum that is all peak leaves its beam alone.
TEST(BeamEffects, EachBeamItsOwnSpreadAndSpectrum)
{
   lcgen::BeamOptions o;
   o.energySpread = {0., 0.002};
   o.beamstrahlung = true;
   o.spectrum[0] = {"peak", 1., 0., 0.};
   o.spectrum[1] = {"continuum", 0., 2., 0.};
   const lcgen::BeamEffects beams(250. * 250., o);
   ASSERT_EQ(beams.Dimension(), 6);
   double sum2 = 0.;
   const auto points = UniformPoints(beams.Dimension(), 20000, 7);
   for (const auto &u : points) {
      lcgen::Collision c;
      ASSERT_GT(beams.Sample(u.data(), c), 0.);
      EXPECT_EQ(c.spread[0], 1.);
      EXPECT_EQ(c.beam[0], 1.);
      EXPECT_LT(c.beam[1], c.spread[1]);
      sum2 += (c.spread[1] - 1.) * (c.spread[1] - 1.);
   }
   EXPECT_NEAR(std::sqrt(sum2 / points.size()), 0.002, 0.002 * 0.03);
   EXPECT_EQ(beams.Describe(), "spread 0 % (e-), 0.2 % (e+), beamstrahlung peak (e-), continuum (e+)");
   // The largest sqrt(s_hat): the e+ at 5 widths, the e- at its energy.
   EXPECT_DOUBLE_EQ(beams.MaxSqrtsHat(250.), 250. * std::sqrt(1. + 5. * 0.002));
}

// Each point takes a collision of the file by a number of its own: the
// fractions are the file's energies over the nominal one, an e+- above the
// nominal arrives with that energy, and the spread multiplies them.
TEST(BeamEffects, BeamEventFileCollisions)
{
   const std::string path = WriteFile("beams_two.txt", "# E(e-) E(e+)\n125 124 7 # further columns\n\n126 123.5\n");
   auto file = std::make_shared<lcgen::BeamEventFile>();
   std::string error;
   ASSERT_TRUE(lcgen::ReadBeamEvents(path, 250., *file, error)) << error;
   ASSERT_EQ(file->energies.size(), 2u);
   EXPECT_DOUBLE_EQ(file->maxSqrtsHat, 2. * std::sqrt(126. * 123.5));
   lcgen::BeamOptions o;
   o.beamEvents = file;
   o.isr = true;
   const lcgen::BeamEffects beams(250. * 250., o);
   ASSERT_EQ(beams.Dimension(), 3);
   EXPECT_EQ(beams.BeamEventsDimension(), 0);
   const double first[] = {0.3, 0.5, 0.5}, second[] = {0.7, 0.5, 0.5};
   lcgen::Collision c;
   ASSERT_GT(beams.Sample(first, c), 0.);
   EXPECT_EQ(c.beam[0], 1.);
   EXPECT_EQ(c.beam[1], 124. / 125.);
   EXPECT_EQ(c.spread[1], 1.) << "the e+ lost the rest before the collision";
   ASSERT_GT(beams.Sample(second, c), 0.);
   EXPECT_EQ(c.beam[0], 126. / 125.);
   EXPECT_EQ(c.spread[0], c.beam[0]) << "an e- above the nominal energy arrives with it";
   EXPECT_LT(c.isr[0], 1.);
   EXPECT_DOUBLE_EQ(beams.MaxSqrtsHat(250.), 2. * std::sqrt(126. * 123.5));
   EXPECT_DOUBLE_EQ(beams.MaxBeamExcess(), 126. / 125. - 1.);
   o.energySpread = {0.001, 0.001};
   const lcgen::BeamEffects spread(250. * 250., o);
   EXPECT_EQ(spread.Dimension(), 5);
   EXPECT_EQ(spread.BeamEventsDimension(), 2);
   EXPECT_DOUBLE_EQ(spread.MaxSqrtsHat(250.), 2. * std::sqrt(126. * 123.5) * (1. + 5. * 0.001));
}

// A file that is not one of collisions is refused, naming the line.
TEST(BeamEffects, BeamEventFilesRefusedWithTheLine)
{
   const struct {
      const char *name, *text, *message;
   } cases[] = {
      {"beams_word.txt", "125 125\n125 125\n125 GeV\n",
       "line 3: not a collision \"E(e-) E(e+)\" of two beam energies in GeV"},
      {"beams_one.txt", "# one energy\n125\n", "line 2: not a collision"},
      {"beams_zero.txt", "125 0\n", "line 1: beam energy 0 GeV outside (0, sqrt(s)] = (0, 250] GeV"},
      {"beams_above.txt", "125 125\n251 125\n", "line 2: beam energy 251 GeV outside (0, sqrt(s)] = (0, 250] GeV"},
      {"beams_nan.txt", "125 nan\n", "line 1: not a collision"},
      {"beams_empty.txt", "# nothing but comments\n\n", "no collision in the file"},
      {"beams_long.txt", "125 125\n", "line 2: longer than 1000 characters"},
   };
   for (const auto &c : cases) {
      std::string text = c.text;
      if (std::string(c.name) == "beams_long.txt") text += std::string(2000, '1') + "\n";
      const std::string path = WriteFile(c.name, text);
      lcgen::BeamEventFile file;
      file.path = "unchanged";
      std::string error;
      EXPECT_FALSE(lcgen::ReadBeamEvents(path, 250., file, error)) << c.name;
      EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
      EXPECT_EQ(file.path, "unchanged") << "a refused file leaves it as it was";
   }
   lcgen::BeamEventFile file;
   std::string error;
   EXPECT_FALSE(lcgen::ReadBeamEvents(testing::TempDir() + "no_such_beams.txt", 250., file, error));
   EXPECT_NE(error.find("cannot be read (No such file or directory)"), std::string::npos) << error;
   // A device is not read at all (a FIFO would block the reading).
   EXPECT_FALSE(lcgen::ReadBeamEvents("/dev/zero", 250., file, error));
   EXPECT_NE(error.find("not a regular file; only regular files and /dev/null are read"), std::string::npos) << error;
}

// Sampled towards a resonance, a beam's ISR still integrates to the
// structure function: over u (midpoint rule), given the s_hat/s r of the
// other fractions, the weight of the points whose x falls in a window is the
// closed form of the integral of D(x) over it,
//   F(x) = -(1 + 3b/8)(1 - x)^(b/2) - (b/4)(x + x^2/2),
// in the Z's band, under the photon's 1/s_hat, near the top and in all, to
// 3e-4 of each. A collision's s_hat is that of both beams' fractions.
TEST(BeamEffects, IsrTowardsAResonanceIntegratesToTheStructureFunction)
{
   const double sqrts = 500., s = sqrts * sqrts;
   lcgen::BeamOptions o;
   o.isr = true;
   lcgen::BeamEffects beams(s, o);
   ASSERT_FALSE(beams.UseResonance(91.19, 2.5, 100.)); // below the threshold: nothing changes
   ASSERT_FALSE(beams.UseResonance(600., 2.5, 0.2));   // beyond the beams' reach
   ASSERT_TRUE(beams.UseResonance(91.19, 2.5, 0.2));
   const double b = lcgen::StructureFunction(s).Beta();
   auto F = [b](double x) { return -(1. + 3. * b / 8.) * std::pow(1. - x, b / 2.) - (b / 4.) * (x + x * x / 2.); };
   const double windows[][2] = {{80., 100.}, {1., 25.}, {200., 600.}, {0., 600.}}; // sqrt(s_hat) [GeV]
   const int n = 1000000;
   for (double r : {1., 0.818, 0.1, 0.016}) {
      double sums[4] = {};
      for (int k = 0; k < n; ++k) {
         double x = 0.;
         const double w = beams.SampleIsr((k + 0.5) / n, r, x) / n, t = r * x * s;
         for (int j = 0; j < 4; ++j)
            if (t >= windows[j][0] * windows[j][0] && t < windows[j][1] * windows[j][1]) sums[j] += w;
      }
      for (int j = 0; j < 4; ++j) {
         const double lo = std::min(1., windows[j][0] * windows[j][0] / (s * r));
         const double hi = std::min(1., windows[j][1] * windows[j][1] / (s * r));
         EXPECT_NEAR(sums[j], F(hi) - F(lo), 3e-4 * (F(hi) - F(lo)))
            << "r = " << r << ", sqrt(s_hat) in [" << windows[j][0] << ", " << windows[j][1] << ") GeV";
      }
   }
   const double u[2] = {0.7, 0.6};
   lcgen::Collision c;
   const double w = beams.Sample(u, c);
   double x1 = 0., x2 = 0.;
   const double w1 = beams.SampleIsr(u[0], 1., x1), w2 = beams.SampleIsr(u[1], x1, x2);
   EXPECT_EQ(c.isr[0], x1);
   EXPECT_EQ(c.isr[1], x2);
   EXPECT_EQ(w, w1 * w2);
}
