#include "gen/phasespace/DecayTree.h"

#include <algorithm>
#include <cmath>

#include "genlib/GENLib.h"

namespace lcgen {

int DecayTree::AddFinal(int slot, double mass)
{
   fNodes.push_back({kFinal, "", mass, 0., -1, -1, slot});
   SetLimits(static_cast<int>(fNodes.size()) - 1);
   return static_cast<int>(fNodes.size()) - 1;
}

void DecayTree::SetFinalMass(int slot, double mass)
{
   for (Node &n : fNodes)
      if (n.kind == kFinal && n.slot == slot) n.mass = mass;
   for (size_t i = 0; i < fNodes.size(); ++i) SetLimits(static_cast<int>(i)); // daughters come first
}

void DecayTree::SetLimits(int i)
{
   Node &n = fNodes[i];
   n.minimum = n.kind == kFinal ? n.mass : fNodes[n.d1].minimum + fNodes[n.d2].minimum;
   if (n.kind == kResonance) n.lineShape = GENBreitWigner(n.mass, n.width, n.minimum, n.minimum);
   CountDimension();
}

int DecayTree::AddResonance(const char *label, GENPDTEntry *entry, int d1, int d2)
{
   return AddResonance(label, entry->GetMass(), entry->GetWidth(), d1, d2);
}

int DecayTree::AddResonance(const char *label, double mass, double width, int d1, int d2)
{
   fNodes.push_back({kResonance, label, mass, width, d1, d2, -1});
   SetLimits(static_cast<int>(fNodes.size()) - 1);
   return static_cast<int>(fNodes.size()) - 1;
}

int DecayTree::AddPhoton(const char *label, int d1, int d2)
{
   fNodes.push_back({kPhoton, label, 0., 0., d1, d2, -1});
   SetLimits(static_cast<int>(fNodes.size()) - 1);
   return static_cast<int>(fNodes.size()) - 1;
}

void DecayTree::SetTChannel(int node, int beam, double mass, double maxCos, int recoil)
{
   Node &n = fNodes[node];
   n.beam = beam;
   n.propagator = mass;
   n.maxCos = maxCos;
   n.recoil = recoil;
}

void DecayTree::SetMaxCos(int node, double maxCos)
{
   fNodes[node].maxCos = maxCos;
}

void DecayTree::SetSpinAnalyser(int node, int slot)
{
   Node &n = fNodes[node];
   const int w = fNodes[n.d1].kind == kFinal ? n.d2 : n.d1;
   for (int d : {fNodes[w].d1, fNodes[w].d2})
      if (fNodes[d].kind == kFinal && fNodes[d].slot == slot) n.analyser = d;
   fAnalysers = fAnalysers || n.analyser >= 0;
}

int DecayTree::AddContinuum(const char *label, int d1, int d2)
{
   fNodes.push_back({kContinuum, label, 0., 0., d1, d2, -1});
   SetLimits(static_cast<int>(fNodes.size()) - 1);
   return static_cast<int>(fNodes.size()) - 1;
}

void DecayTree::CountDimension()
{
   int n = 0;
   for (const Node &node : fNodes)
      if (node.kind != kFinal) n += 2;     // cos(theta), phi of the split
   for (size_t i = 0; i < fNodes.size(); ++i)
      if (fNodes[i].kind != kFinal && static_cast<int>(i) != fRoot) n += 1; // its mass
   fDimension = n;
}

double DecayTree::MinimumMass(int node) const
{
   return fNodes[node].minimum;
}

// The mass squared of an intermediate state between its limits: q2 of the
// uniform x, the Jacobian dq2/dx at q2, and the x of q2.
struct DecayTree::MassMap {
   Kind kind;
   double lo2, hi2;       // the limits of q^2
   GENBreitWigner bw;     // resonances

   double Q2(double x) const
   {
      if (kind == kResonance) return bw.Q2(x);
      if (kind == kPhoton) return lo2 * std::pow(hi2 / lo2, x);
      return lo2 + (hi2 - lo2) * x;
   }
   double Jacobian(double q2) const
   {
      if (kind == kResonance) return bw.Jacobian(q2);
      if (kind == kPhoton) return q2 * std::log(hi2 / lo2);
      return hi2 - lo2;
   }
   double X(double q2) const
   {
      if (kind == kResonance) return bw.X(q2);
      if (kind == kPhoton) return std::log(q2 / lo2) / std::log(hi2 / lo2);
      return (q2 - lo2) / (hi2 - lo2);
   }
};

DecayTree::MassMap DecayTree::MassMapOf(const Node &n, double qmax) const
{
   // A photon-like state with massless daughters has no lower limit for its
   // 1/q^2: it is taken uniformly instead.
   const double qmin = n.minimum;
   const Kind kind = n.kind == kPhoton && !(qmin > 0.) ? kContinuum : n.kind;
   MassMap map{kind, qmin * qmin, qmax * qmax, n.lineShape};
   if (kind == kResonance) map.bw.SetUpperLimit(qmax);
   return map;
}

// The polar angle of a t-channel split's first daughter about the beam k,
// in the rest frame of the parent of mass m: M^2 - t = a - b cos, with
// cos within +-maxCos, sampled as 1/(M^2 - t), that is uniformly in
// log(M^2 - t). Where M^2 - t could vanish, uniformly in cos. The angle is
// carried as 1 - cos, which keeps its digits along the beam, where a
// massless propagator puts most points.
struct DecayTree::AngleMap {
   double a, b, c;     // M^2 - t = a - b cos; cos within +-c
   double hi, lo, log; // M^2 - t at cos = -c and +c, and log(hi / lo)
   bool flat;

   // 1 - cos of the uniform x, from M^2 - t = lo (hi / lo)^(1 - x).
   double OneMinusCos(double x) const
   {
      return flat ? (1. - c) + 2. * c * (1. - x) : (1. - c) + lo * std::expm1((1. - x) * log) / b;
   }
   // dcos/dx at 1 - cos.
   double Jacobian(double omc) const { return flat ? 2. * c : Propagator(omc) * log / b; }
   // The x of 1 - cos: the inverse of OneMinusCos().
   double X(double omc) const
   {
      return flat ? 1. - (omc - (1. - c)) / (2. * c) : 1. - std::log1p(b * (omc - (1. - c)) / lo) / log;
   }
   // M^2 - t at 1 - cos.
   double Propagator(double omc) const { return lo + b * (omc - (1. - c)); }
};

DecayTree::AngleMap DecayTree::AngleMapOf(const Node &n, const Four &beam, double m, double m1, double m2) const
{
   const double e1 = (m * m + (m1 - m2) * (m1 + m2)) / (2. * m);
   const double p1 = std::sqrt(std::max((e1 - m1) * (e1 + m1), 0.));
   const double ek = beam.e, pk = beam.P(), k2 = n.recoil >= 0 ? (ek - pk) * (ek + pk) : kM_e * kM_e;
   AngleMap a;
   a.c = n.maxCos;
   a.a = n.propagator * n.propagator - k2 - m1 * m1 + 2. * ek * e1;
   a.b = 2. * pk * p1;
   a.hi = a.a + a.b * a.c;
   // At cos = 1 from a beam, E_k E_1 - |k||p_1| without the cancellation.
   a.lo = a.c < 1. || n.recoil >= 0
             ? a.a - a.b * a.c
             : n.propagator * n.propagator - k2 - m1 * m1 + 2. * (k2 * e1 * e1 + pk * pk * m1 * m1) / (ek * e1 + pk * p1);
   a.log = a.lo > 0. ? std::log(a.hi / a.lo) : 0.;
   a.flat = !(a.lo > 0.) || !(a.b > 0.) || !(a.log > 1e-9);
   return a;
}

DecayTree::Four DecayTree::Reference(const Node &n, double sqrts, const TLorentzVector *p)
{
   const double e = sqrts / 2., pz = std::sqrt((e - kM_e) * (e + kM_e));
   const Four beam{e, 0., 0., n.beam == 0 ? pz : -pz};
   return n.recoil >= 0 ? beam - Four::Of(p[n.recoil]) : beam;
}

double DecayTree::SampleMasses(int node, double m, const double *&x, std::vector<double> &mass) const
{
   mass[node] = m;
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return 1.;
   double weight = 1.;
   // The first daughter leaves room for the lightest second one; the second
   // takes what the first left.
   const int daughters[2] = {n.d1, n.d2};
   double available = m;
   for (int k = 0; k < 2; ++k) {
      const int d = daughters[k];
      const Node &dn = fNodes[d];
      double md = dn.mass;
      if (dn.kind != kFinal) {
         double qmin = MinimumMass(d);
         double qmax = available - (k == 0 ? MinimumMass(daughters[1]) : 0.);
         if (qmax <= qmin) return 0.;
         const MassMap map = MassMapOf(dn, qmax);
         const double q2 = map.Q2(*x++);
         if (!(q2 > 0.)) return 0.;
         md = std::sqrt(q2);
         weight *= map.Jacobian(q2);
      }
      weight *= SampleMasses(d, md, x, mass);
      if (weight == 0.) return 0.;
      available -= md;
   }
   return weight;
}

double DecayTree::Decay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                        const double *&x, TLorentzVector *p, double *&angles, double sqrts) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) {
      p[n.slot].SetPxPyPzE(q.x, q.y, q.z, q.e);
      return 1.;
   }
   if (n.beam >= 0) return TDecay(node, q, frame, mass, x, p, angles, sqrts);
   if (n.analyser >= 0) return AnalyserDecay(node, q, frame, mass, x, p, angles);
   // Uniform in cos within +-maxCos (times 1 when uncut: the same bits).
   double costh = n.maxCos * (2. * (*x++) - 1.);
   double phi = 2. * M_PI * (*x++);
   if (angles) {
      *angles++ = costh;
      *angles++ = phi;
   }
   double m1 = mass[n.d1], m2 = mass[n.d2];
   const gen::TwoBody ph(q, m1 * m1, m2 * m2, frame, costh, phi, kFALSE);
   if (!(ph.betaBar > 0.)) return 0.;
   double weight = 4. * M_PI * n.maxCos;
   weight *= Decay(n.d1, ph.p1, ph.axes, mass, x, p, angles, sqrts);
   if (weight == 0.) return 0.;
   weight *= Decay(n.d2, ph.p2, ph.axes, mass, x, p, angles, sqrts);
   return weight;
}

// The nodes of a decay node -> b W, W -> a f by the spin analyser a, and
// its kinematics at the masses `mass`: the W's energy and momentum in the
// node's rest frame, a's in the W's, and the W's gamma and gamma beta.
DecayTree::AnalyserSplit::AnalyserSplit(const DecayTree &tree, int node, const std::vector<double> &mass)
{
   const Node &n = tree.fNodes[node];
   w = tree.fNodes[n.d1].kind == kFinal ? n.d2 : n.d1;
   b = w == n.d1 ? n.d2 : n.d1;
   a = n.analyser;
   f = tree.fNodes[w].d1 == a ? tree.fNodes[w].d2 : tree.fNodes[w].d1;
   const double mt = mass[node], mw = mass[w], mb = mass[b], ma = mass[a], mf = mass[f];
   ew = (mt * mt + (mw - mb) * (mw + mb)) / (2. * mt);
   es = (mw * mw + (ma - mf) * (ma + mf)) / (2. * mw);
   const double pw2 = (ew - mw) * (ew + mw), ps2 = (es - ma) * (es + ma);
   open = mt > mw + mb && pw2 >= 0. && ps2 >= 0.;
   pw = open ? std::sqrt(pw2) : 0.;
   ps = open ? std::sqrt(ps2) : 0.;
   gamma = ew / mw;
   gammaBeta = pw / mw;
}

// node -> b W, W -> a f by the direction of the spin analyser a (see
// SetSpinAnalyser). In the node's rest frame a flies along n, whose polar
// angle and azimuth about the e- beam (SpinAxes) are the first two numbers;
// the third is a's polar angle cos* in the W rest frame about the W's
// flight direction, which fixes the angle psi between a and the W in the
// node's frame; the fourth is the W's azimuth about n. The pairs (direction
// of the W, azimuth of a about it) and (direction of a, azimuth of the W
// about it) both cover the rotations once, with the same measure, so the
// weight is that of the two splits, 16 pi^2. The split angles of the
// variables are measured afterwards (Generate).
double DecayTree::AnalyserDecay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                                const double *&x, TLorentzVector *p, double *&angles) const
{
   const AnalyserSplit k(*this, node, mass);
   const double cosa = 2. * x[0] - 1., phia = 2. * M_PI * x[1], coss = 2. * x[2] - 1., omega = 2. * M_PI * x[3];
   x += 4;
   if (angles) angles += 4;
   if (!k.open) return 0.;
   // a's momentum along and across the W's flight direction, and its energy.
   const double along = k.gamma * k.ps * coss + k.gammaBeta * k.es, across = k.ps * std::sqrt((1. - coss) * (1. + coss));
   const double ea = k.gamma * k.es + k.gammaBeta * k.ps * coss, pa = std::sqrt(along * along + across * across);
   // In the node's helicity axes: a along n, the W at psi from it.
   const gen::Axes axes = gen::Axes::Helicity(q.Vect(), frame);
   const double sina = std::sqrt((1. - cosa) * (1. + cosa));
   const gen::Axes spin = SpinAxes({q.e, q.x, q.y, q.z}, axes);
   const gen::Three na = sina * std::cos(phia) * spin.e[0] + sina * std::sin(phia) * spin.e[1] + cosa * spin.e[2];
   const gen::Axes around = gen::Axes::Helicity(na, gen::Axes());
   const double cpsi = pa > 0. ? along / pa : 1., spsi = pa > 0. ? across / pa : 0.;
   const gen::Three nw = cpsi * na + spsi * std::cos(omega) * around.e[0] + spsi * std::sin(omega) * around.e[1];
   // To the laboratory: those axes, then the node's velocity.
   const gen::Three boost = q.BoostVector();
   auto emit = [&](int d, const gen::Four &rest) {
      gen::Four lab = axes.Transform(rest).Boosted(boost);
      // Boosts can leave |p| a rounding error above E; restore the mass shell.
      if (lab.Vect().Mag() > lab.e) lab.e = std::sqrt(lab.Vect().Mag2() + mass[d] * mass[d]);
      p[fNodes[d].slot].SetPxPyPzE(lab.x, lab.y, lab.z, lab.e);
   };
   const double pw = k.pw;
   emit(k.b, {mass[node] - k.ew, -pw * nw.x, -pw * nw.y, -pw * nw.z});
   emit(k.a, {ea, pa * na.x, pa * na.y, pa * na.z});
   emit(k.f, {k.ew - ea, pw * nw.x - pa * na.x, pw * nw.y - pa * na.y, pw * nw.z - pa * na.z});
   return 16. * M_PI * M_PI;
}

// The axes of a top's spin analyser in the top's rest frame, in the
// coordinates of its helicity axes: z along the e- beam as the top sees it
// (the beamline basis, along which the spins of tops from polarised beams
// point at every production angle far better than along their flight), x in
// the production plane.
gen::Axes DecayTree::SpinAxes(const Four &q, const gen::Axes &axes)
{
   const Four beam = Four{1., 0., 0., 1.}.In(q);
   const gen::Three b{beam.x, beam.y, beam.z};
   return gen::Axes::Helicity({b.Dot(axes.e[0]), b.Dot(axes.e[1]), b.Dot(axes.e[2])}, gen::Axes());
}

// The numbers of AnalyserDecay from the momenta: a's direction in the
// node's rest frame about the beam, a's polar angle in the W's rest frame,
// and the W's azimuth about a, on which nothing depends but the
// orientation, as 1/2.
double DecayTree::LocateAnalyser(int node, double *&x) const
{
   const AnalyserSplit k(*this, node, fMasses);
   const Four &q = fMomenta[node];
   const Four rest = fMomenta[k.a].In(q);
   const double coss = (rest.e - k.gamma * k.es) / (k.gammaBeta * k.ps);
   if (!k.open || !(std::fabs(coss) <= 1.)) return 0.;
   gen::Axes axes;
   FindAxes(node, fRoot, gen::Axes(), axes);
   const gen::Axes spin = SpinAxes(q, axes);
   const gen::Three lab{rest.x, rest.y, rest.z}, u{lab.Dot(axes.e[0]), lab.Dot(axes.e[1]), lab.Dot(axes.e[2])};
   const double phi = std::atan2(u.Dot(spin.e[1]), u.Dot(spin.e[0]));
   x[0] = (u.Dot(spin.e[2]) / u.Mag() + 1.) / 2.;
   x[1] = (phi < 0. ? phi + 2. * M_PI : phi) / (2. * M_PI);
   x[2] = (coss + 1.) / 2.;
   x[3] = 0.5;
   x += 4;
   return 16. * M_PI * M_PI;
}

// A t-channel split: the first daughter's direction about the beam, in the
// parent's rest frame; the daughters decay on in the parent's helicity frame.
double DecayTree::TDecay(int node, const gen::Four &q, const gen::Axes &frame, const std::vector<double> &mass,
                         const double *&x, TLorentzVector *p, double *&angles, double sqrts) const
{
   const Node &n = fNodes[node];
   const double m = mass[node], m1 = mass[n.d1], m2 = mass[n.d2];
   const gen::Three boost = q.BoostVector();
   const Four k = Reference(n, sqrts, p).In({q.e, q.x, q.y, q.z});
   const AngleMap map = AngleMapOf(n, k, m, m1, m2);
   const double omc = map.OneMinusCos(*x++), phi = 2. * M_PI * (*x++);
   if (!(omc >= 0. && omc <= 2.) || !(m > m1 + m2)) return 0.;
   const gen::Three ez = gen::Three{k.x, k.y, k.z}.Unit();
   const gen::Three ex = ez.Orthogonal().Unit(), ey = ez.Cross(ex);
   const double cos = 1. - omc, sin = std::sqrt(omc * (2. - omc));
   const double e1 = (m * m + (m1 - m2) * (m1 + m2)) / (2. * m);
   const double p1 = std::sqrt(std::max((e1 - m1) * (e1 + m1), 0.));
   const gen::Three v = p1 * (sin * std::cos(phi) * ex + sin * std::sin(phi) * ey + cos * ez);
   const gen::Four q1 = gen::Four{e1, v.x, v.y, v.z}.Boosted(boost);
   const gen::Four q2 = gen::Four{m - e1, -v.x, -v.y, -v.z}.Boosted(boost);
   if (angles) {
      *angles++ = cos;
      *angles++ = phi;
   }
   const gen::Axes daughterFrame = gen::Axes::Helicity(q.Vect(), frame);
   double weight = 2. * M_PI * map.Jacobian(omc);
   weight *= Decay(n.d1, q1, daughterFrame, mass, x, p, angles, sqrts);
   if (weight == 0.) return 0.;
   weight *= Decay(n.d2, q2, daughterFrame, mass, x, p, angles, sqrts);
   return weight;
}

// Intermediate states in the order in which the masses are sampled
// (depth first, first daughter first).
template <typename F>
void DecayTree::ForEachIntermediate(int node, F &&f) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return;
   f(node);
   ForEachIntermediate(n.d1, f);
   ForEachIntermediate(n.d2, f);
}

std::vector<int> DecayTree::AzimuthDimensions() const
{
   // The masses come first, then (cos, phi) of every split, depth first.
   // The azimuth of a spin analyser about the beam in its top's rest frame
   // is not among them: the top's polarisation across the beam makes it matter.
   const int splits = Dimension() / 3 + 1;
   std::vector<int> dims;
   int s = 0;
   ForEachIntermediate(fRoot, [&](int node) {
      if (fNodes[node].analyser < 0) dims.push_back(Dimension() - 2 * splits + 2 * s + 1);
      ++s;
   });
   return dims;
}

bool DecayTree::FindAxes(int target, int node, const gen::Axes &parent, gen::Axes &axes) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return false;
   const Four &q = fMomenta[node];
   const gen::Axes own = gen::Axes::Helicity({q.x, q.y, q.z}, parent);
   if (node == target) {
      axes = own;
      return true;
   }
   return FindAxes(target, n.d1, own, axes) || FindAxes(target, n.d2, own, axes);
}

std::vector<std::string> DecayTree::VariableNames() const
{
   std::vector<std::string> names;
   ForEachIntermediate(fRoot, [&](int node) {
      if (node != fRoot) names.push_back("m(" + fNodes[node].label + ")");
   });
   ForEachIntermediate(fRoot, [&](int node) {
      names.push_back("cos(" + fNodes[node].label + ")");
      names.push_back("phi(" + fNodes[node].label + ")");
   });
   return names;
}

std::vector<DecayTree::Variable> DecayTree::Variables(double sqrts) const
{
   std::vector<std::string> names = VariableNames();
   std::vector<Variable> out;
   size_t k = 0;
   ForEachIntermediate(fRoot, [&](int node) {
      if (node == fRoot) return;
      const Node &n = fNodes[node];
      const double lo = MinimumMass(node);
      Variable v{names[k++], "m(" + n.label + ") [GeV]", 100, lo, sqrts};
      if (n.kind == kResonance) { // fifteen widths on either side of the peak
         v.bins = 120;
         v.lo = std::max(lo, n.mass - 15. * n.width);
         v.hi = std::min(sqrts, n.mass + 15. * n.width);
      }
      out.push_back(v);
   });
   ForEachIntermediate(fRoot, [&](int node) {
      const std::string frame = node == fRoot ? "centre-of-mass frame" : "helicity frame of " + fNodes[node].label;
      const double c = fNodes[node].beam < 0 ? fNodes[node].maxCos : 1.; // an s-channel split's cut
      out.push_back({names[k++], "cos#theta of the first daughter of " + fNodes[node].label + ", " + frame, 100, -c, c});
      out.push_back({names[k++], "#phi of the first daughter of " + fNodes[node].label + ", " + frame + " [rad]", 64, 0.,
                     2. * M_PI});
   });
   return out;
}

double DecayTree::Generate(double sqrts, const double *x, TLorentzVector *p) const
{
   return Generate(sqrts, x, p, nullptr);
}

double DecayTree::Generate(double sqrts, const double *x, TLorentzVector *p, double *variables) const
{
   std::vector<double> mass(fNodes.size(), 0.);
   const double *xm = x;
   double weight = SampleMasses(fRoot, sqrts, xm, mass);
   if (weight == 0.) return 0.;
   double *angles = variables;
   if (variables) {
      ForEachIntermediate(fRoot, [&](int node) {
         if (node != fRoot) *angles++ = mass[node];
      });
   }
   weight *= Decay(fRoot, gen::Four{sqrts, 0., 0., 0.}, gen::Axes(), mass, xm, p, angles, sqrts);
   if (variables && fAnalysers && weight != 0.) Measure(sqrts, p, variables);
   return weight;
}

// The mass squared of a pair, m1^2 + m2^2 + 2 (E1 E2 - p1.p2), without the
// cancellation of (E1 + E2)^2 - (p1 + p2)^2 for a light, fast pair (a
// photon's e+ e-): E1 E2 - |p1||p2| and 1 - cos each in a stable form.
double DecayTree::PairMass2(const Four &a, double ma, const Four &b, double mb)
{
   const double pa = a.P(), pb = b.P();
   const double energies = (ma * ma * b.e * b.e + pa * pa * mb * mb) / (a.e * b.e + pa * pb);
   return ma * ma + mb * mb + 2. * (energies + pa * pb * a.OneMinusCos(b));
}

void DecayTree::NodeMomenta(double sqrts, const TLorentzVector *p, Shared *shared) const
{
   fMomenta.resize(fNodes.size());
   fMasses.resize(fNodes.size());
   fMasks.resize(fNodes.size());
   // Daughters are added before their mothers.
   for (size_t i = 0; i < fNodes.size(); ++i) {
      const Node &n = fNodes[i];
      if (n.kind == kFinal) {
         fMomenta[i] = Four::Of(p[n.slot]);
         fMasses[i] = n.mass;
         fMasks[i] = 1u << n.slot;
         continue;
      }
      fMasks[i] = fMasks[n.d1] | fMasks[n.d2];
      Shared::Entry *e = shared ? &shared->fEntries[fMasks[i]] : nullptr;
      if (e && e->stamp == shared->fStamp) {
         fMomenta[i] = e->q;
         fMasses[i] = e->mass;
         continue;
      }
      fMomenta[i] = fMomenta[n.d1] + fMomenta[n.d2];
      const double m2 = PairMass2(fMomenta[n.d1], fMasses[n.d1], fMomenta[n.d2], fMasses[n.d2]);
      fMasses[i] = m2 > 0. ? std::sqrt(m2) : 0.;
      if (e) *e = {shared->fStamp, 0, 0, fMomenta[i], fMasses[i], 0.};
   }
   fMomenta[fRoot] = {sqrts, 0., 0., 0.};
   fMasses[fRoot] = sqrts;
}

double DecayTree::ResonanceAngle(int d, Shared *shared) const
{
   const Node &n = fNodes[d];
   Shared::Entry *e = shared ? &shared->fEntries[fMasks[d]] : nullptr;
   if (e && e->thetaStamp == shared->fStamp && e->pole == n.mass && e->width == n.width) return e->theta;
   const double theta = n.lineShape.Angle(fMasses[d] * fMasses[d]);
   if (e) {
      e->thetaStamp = shared->fStamp;
      e->pole = n.mass;
      e->width = n.width;
      e->theta = theta;
   }
   return theta;
}

double DecayTree::LocateMasses(int node, Shared *shared, double *&x) const
{
   const std::vector<double> &mass = fMasses;
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return 1.;
   double weight = 1.;
   const int daughters[2] = {n.d1, n.d2};
   double available = mass[node];
   for (int k = 0; k < 2; ++k) {
      const int d = daughters[k];
      const Node &dn = fNodes[d];
      if (dn.kind != kFinal) {
         const double qmin = MinimumMass(d), qmax = available - (k == 0 ? MinimumMass(daughters[1]) : 0.);
         const double md = mass[d];
         if (!(qmax > qmin) || !(md > qmin) || !(md < qmax)) return 0.;
         const MassMap map = MassMapOf(dn, qmax);
         // A resonance's angle at the pair's mass is the same in every tree.
         *x++ = map.kind == kResonance ? map.bw.XOfAngle(ResonanceAngle(d, shared)) : map.X(md * md);
         weight *= map.Jacobian(md * md);
      }
      weight *= LocateMasses(d, shared, x);
      if (weight == 0.) return 0.;
      available -= mass[d];
   }
   return weight;
}

// The number and weight of a t-channel split's polar angle: the same split
// of the same particles from the same beam through the same propagator in
// every tree.
double DecayTree::LocateTChannel(int node, double sqrts, const TLorentzVector *p, Shared *shared, double &x) const
{
   const Node &n = fNodes[node];
   Shared::Entry *e = shared ? &shared->fEntries[fMasks[node]] : nullptr;
   if (e && e->tStamp == shared->fStamp && e->tDaughter == fMasks[n.d1] && e->tBeam == n.beam &&
       e->tRecoil == n.recoil && e->tPropagator == n.propagator && e->tMaxCos == n.maxCos) {
      x = e->tX;
      return e->tWeight;
   }
   const Four &q = fMomenta[node];
   const Four k = Reference(n, sqrts, p).In(q), d1 = fMomenta[n.d1].In(q);
   const AngleMap map = AngleMapOf(n, k, fMasses[node], fMasses[n.d1], fMasses[n.d2]);
   const double omc = d1.OneMinusCos(k);
   const bool inside = omc >= 1. - map.c && omc <= 1. + map.c;
   x = inside ? map.X(omc) : 0.;
   const double weight = inside ? 2. * M_PI * map.Jacobian(omc) : 0.;
   if (e) {
      e->tStamp = shared->fStamp;
      e->tDaughter = fMasks[n.d1];
      e->tBeam = n.beam;
      e->tRecoil = n.recoil;
      e->tPropagator = n.propagator;
      e->tMaxCos = n.maxCos;
      e->tX = x;
      e->tWeight = weight;
   }
   return weight;
}

double DecayTree::LocateAngles(int node, double sqrts, const TLorentzVector *p, Shared *shared, double *&x) const
{
   const Node &n = fNodes[node];
   if (n.kind == kFinal) return 1.;
   if (n.analyser >= 0) return LocateAnalyser(node, x);
   const Four &q = fMomenta[node];
   double weight;
   if (n.beam >= 0) {
      weight = LocateTChannel(node, sqrts, p, shared, *x++);
      if (weight == 0.) return 0.;
   } else {
      // Along the parent's flight direction; the root's along the e- beam.
      Shared::Entry *e = shared && node != fRoot ? &shared->fEntries[fMasks[node]] : nullptr;
      double cos;
      if (e && e->angleStamp == shared->fStamp && e->daughter == fMasks[n.d1]) {
         cos = e->cos;
      } else {
         const Four d1 = fMomenta[n.d1].In(q);
         cos = node == fRoot ? d1.z / d1.P() : d1.Cos(q);
         if (e) {
            e->angleStamp = shared->fStamp;
            e->daughter = fMasks[n.d1];
            e->cos = cos;
         }
      }
      if (n.maxCos < 1. && !(std::fabs(cos) < n.maxCos)) return 0.;
      *x++ = (cos / n.maxCos + 1.) / 2.;
      weight = 4. * M_PI * n.maxCos;
   }
   *x++ = 0.5; // the azimuth
   weight *= LocateAngles(n.d1, sqrts, p, shared, x);
   if (weight == 0.) return 0.;
   return weight * LocateAngles(n.d2, sqrts, p, shared, x);
}

double DecayTree::Locate(double sqrts, const TLorentzVector *p, double *x, double *velocity, Shared *shared) const
{
   NodeMomenta(sqrts, p, shared);
   if (velocity) *velocity = VelocityFactors(shared);
   double *xm = x;
   const double weight = LocateMasses(fRoot, shared, xm);
   if (weight == 0.) return 0.;
   return weight * LocateAngles(fRoot, sqrts, p, shared, xm);
}

double DecayTree::VelocityFactors(double sqrts, const TLorentzVector *p) const
{
   NodeMomenta(sqrts, p);
   return VelocityFactors();
}

double DecayTree::VelocityFactors(Shared *shared) const
{
   double product = 1.;
   ForEachIntermediate(fRoot, [&](int node) { product *= VelocityFactor(node, shared); });
   return product;
}

// The velocity factor of a split: the same for the same particles split
// into the same two sets in every tree.
double DecayTree::VelocityFactor(int node, Shared *shared) const
{
   const Node &n = fNodes[node];
   Shared::Entry *e = shared ? &shared->fEntries[fMasks[node]] : nullptr;
   if (e && e->velocityStamp == shared->fStamp && e->velocityDaughter == fMasks[n.d1]) return e->velocity;
   const std::vector<double> &mass = fMasses;
   const double m2 = mass[node] * mass[node];
   const double x1 = mass[n.d1] * mass[n.d1] / m2, x2 = mass[n.d2] * mass[n.d2] / m2;
   const double b2 = 1. - 2. * (x1 + x2) + (x1 - x2) * (x1 - x2);
   const double velocity = b2 > 0. ? std::sqrt(b2) : 0.;
   if (e) {
      e->velocityStamp = shared->fStamp;
      e->velocityDaughter = fMasks[n.d1];
      e->velocity = velocity;
   }
   return velocity;
}

void DecayTree::Measure(double sqrts, const TLorentzVector *p, double *variables) const
{
   NodeMomenta(sqrts, p);
   double *v = variables;
   ForEachIntermediate(fRoot, [&](int node) {
      if (node != fRoot) *v++ = fMasses[node];
   });
   // The helicity frames as the decays build them, from the root's axes.
   std::vector<GENFrame> frames(fNodes.size());
   ForEachIntermediate(fRoot, [&](int node) {
      const Node &n = fNodes[node];
      const GENFrame parent = frames[node];
      const Four &q = fMomenta[node], d1 = fMomenta[n.d1].In(q);
      const GENFrame frame(ANL4DVector(q.e, q.x, q.y, q.z), parent);
      const TVector3 u(d1.x, d1.y, d1.z);
      const double x = u.Dot(frame.GetAxis(0)), y = u.Dot(frame.GetAxis(1)), z = u.Dot(frame.GetAxis(2));
      *v++ = z / u.Mag();
      const double phi = std::atan2(y, x);
      *v++ = phi < 0. ? phi + 2. * M_PI : phi;
      frames[n.d1] = frame;
      frames[n.d2] = frame;
   });
}

} // namespace lcgen
