#ifndef MIRELTA_GENKERNELS_H
#define MIRELTA_GENKERNELS_H
//*************************************************************************
//* GENKernels: the kinematics of a two-body decay on plain values
//*
//* GENFrame and GENPhase2 keep their results in ROOT's vector classes;
//* their formulas live here, on plain structs, so that a phase-space
//* generator can run them point after point without constructing a ROOT
//* object. Every operation is that of ROOT's TVector3 and TLorentzVector
//* (magnitude, cross product, boost), in their order, so that both give the
//* same bits.
//*************************************************************************

#include "RtypesCore.h"
#include "TMath.h"

namespace gen {

// A three-vector.
struct Three {
   Double_t x = 0., y = 0., z = 0.;

   Double_t Mag2() const { return x * x + y * y + z * z; }
   Double_t Mag() const { return TMath::Sqrt(Mag2()); }
   Double_t Dot(const Three &o) const { return x * o.x + y * o.y + z * o.z; }
   Three Cross(const Three &o) const { return {y * o.z - o.y * z, z * o.x - o.z * x, x * o.y - o.x * y}; }
   Three operator-() const { return {-x, -y, -z}; }
   Three operator+(const Three &o) const { return {x + o.x, y + o.y, z + o.z}; }
   friend Three operator*(Double_t a, const Three &v) { return {a * v.x, a * v.y, a * v.z}; }
   // v times 1/|v| (the zero vector stays zero), as TVector3::Unit.
   Three Unit() const
   {
      const Double_t tot2 = Mag2(), tot = tot2 > 0 ? 1.0 / TMath::Sqrt(tot2) : 1.0;
      return {x * tot, y * tot, z * tot};
   }
   // A vector orthogonal to this one, as TVector3::Orthogonal.
   Three Orthogonal() const
   {
      const Double_t xx = x < 0.0 ? -x : x, yy = y < 0.0 ? -y : y, zz = z < 0.0 ? -z : z;
      if (xx < yy) return xx < zz ? Three{0, z, -y} : Three{y, -x, 0};
      return yy < zz ? Three{-z, 0, x} : Three{y, -x, 0};
   }
   // v/|v|, component by component; the zero vector stays zero.
   Three Direction() const
   {
      const Double_t mag = Mag();
      if (mag == 0.) return *this;
      return {x / mag, y / mag, z / mag};
   }
};

// A four-vector (E, p).
struct Four {
   Double_t e = 0., x = 0., y = 0., z = 0.;

   Three Vect() const { return {x, y, z}; }
   Double_t Mag2() const { return e * e - Vect().Mag2(); }
   Three BoostVector() const { return {x / e, y / e, z / e}; }
   // This vector boosted by the velocity b.
   Four Boosted(const Three &b) const
   {
      const Double_t b2 = b.x * b.x + b.y * b.y + b.z * b.z;
      const Double_t gamma = 1.0 / TMath::Sqrt(1.0 - b2);
      const Double_t bp = b.x * x + b.y * y + b.z * z;
      const Double_t gamma2 = b2 > 0 ? (gamma - 1.0) / b2 : 0.0;
      return {gamma * (e + bp), x + gamma2 * bp * b.x + gamma * b.x * e, y + gamma2 * bp * b.y + gamma * b.y * e,
              z + gamma2 * bp * b.z + gamma * b.z * e};
   }
};

// The unit x, y, z axes of a frame in laboratory coordinates.
struct Axes {
   Three e[3] = {{1., 0., 0.}, {0., 1., 0.}, {0., 0., 1.}};

   // The helicity frame of a system of momentum q, from its parent's
   // axes: z along q, y along z_parent x z. Along the parent's z axis or at
   // rest, the parent's axes; a system moving against that axis gets them
   // turned by pi about the parent's y axis, so that its z axis still
   // follows its momentum.
   static Axes Helicity(const Three &q, const Axes &parent)
   {
      const Three ez = q.Direction();
      Three ey = parent.e[2].Cross(ez);
      if (ey.Mag() < 1.e-12) {
         Axes a = parent;
         if (ez.Dot(parent.e[2]) < 0.) {
            a.e[0] = -parent.e[0];
            a.e[2] = -parent.e[2];
         }
         return a;
      }
      ey = ey.Direction();
      Axes a;
      a.e[0] = ey.Cross(ez).Direction();
      a.e[1] = ey;
      a.e[2] = ez;
      return a;
   }
   // A four-vector given by its components in this frame, in laboratory
   // coordinates.
   Four Transform(const Four &p) const
   {
      return {p.e, p.x * e[0].x + p.y * e[1].x + p.z * e[2].x, p.x * e[0].y + p.y * e[1].y + p.z * e[2].y,
              p.x * e[0].z + p.y * e[1].z + p.z * e[2].z};
   }
};

// One two-body decay q -> p1 p2 of daughters with masses squared m12 and
// m22, the first daughter at polar angle acos(costh) and azimuth phi: in
// the parent's rest frame along its axes (inRestFrame), or in the helicity
// frame of q and boosted to the laboratory.
struct TwoBody {
   Four p1, p2;       // the daughters
   Axes axes;         // the frame of the daughters' own decays
   Double_t betaBar;  // the velocity factor; 0 below threshold or for q^2 <= 0
   Bool_t spacelike;  // q^2 <= 0

   TwoBody(const Four &q, Double_t m12, Double_t m22, const Axes &parent, Double_t costh, Double_t phi,
           Bool_t inRestFrame)
      : axes(parent), betaBar(0.), spacelike(kFALSE)
   {
      const Double_t q2 = q.Mag2();
      if (q2 <= 0.) {
         spacelike = kTRUE;
         return;
      }
      const Double_t m = TMath::Sqrt(q2);
      const Double_t x1 = m12 / q2, x2 = m22 / q2;
      const Double_t b = 1. - 2. * (x1 + x2) + (x1 - x2) * (x1 - x2);
      if (b < 0.) return; // below threshold
      betaBar = TMath::Sqrt(b);
      const Double_t p = (m / 2.) * betaBar;
      const Double_t sinth = TMath::Sqrt((1. - costh) * (1. + costh));
      const Double_t e1 = TMath::Sqrt(p * p + m12);
      const Double_t px = p * sinth * TMath::Cos(phi), py = p * sinth * TMath::Sin(phi), pz = p * costh;
      p1 = {e1, px, py, pz};
      p2 = {m - e1, -px, -py, -pz};
      if (!inRestFrame) {
         axes = Axes::Helicity(q.Vect(), parent);
         const Three boost = q.BoostVector();
         p1 = axes.Transform(p1).Boosted(boost);
         p2 = axes.Transform(p2).Boosted(boost);
      }
      if (p1.e <= 0. || p2.e <= 0.) {
         betaBar = 0.;
         return;
      }
      // Boosts can leave |p| a rounding error above E; restore the mass shell.
      if (p1.Vect().Mag() > p1.e) p1.e = TMath::Sqrt(p1.Vect().Mag2() + m12);
      if (p2.Vect().Mag() > p2.e) p2.e = TMath::Sqrt(p2.Vect().Mag2() + m22);
   }
};

} // namespace gen

#endif
