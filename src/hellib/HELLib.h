#ifndef MIRELTA_HELLIB_H
#define MIRELTA_HELLIB_H
//*************************************************************************
//* HELLib: the helicity-amplitude toolkit
//*
//* Feynman diagrams are evaluated numerically, one helicity configuration at
//* a time. Every line of a diagram is a wave function with four complex
//* components (a scalar: one) and a four-momentum:
//*   external lines  spinors u, v, ubar, vbar; polarisation vectors; 1
//*   internal lines  off-shell currents: a vertex and a propagator attached
//*                   to one or two other wave functions
//* and a diagram is closed by a vertex amplitude, a complex number.
//*
//* Conventions
//*   metric (+,-,-,-); Minkowski products never conjugate.
//*   Dirac matrices in the chiral representation: gamma^0 = (0 1; 1 0),
//*   gamma^k = (0 sigma^k; -sigma^k 0), gamma5 = diag(-1,-1,+1,+1), so
//*   components 0, 1 are left-handed and 2, 3 right-handed.
//*   Fermion helicity is -1 or +1, vector helicity -1, 0 or +1.
//*   Flow signs: nsf = +1 particle, -1 antiparticle; nsv = +1 for a final
//*   (eps*), -1 for an initial (eps) vector boson. An external wave
//*   function stores its flow sign times the physical momentum; a current
//*   stores the momentum that flows through its propagator.
//*   Propagator denominator: D = (q^2 - M^2) + i max(copysign(M Gamma, q^2), 0),
//*   so that space-like lines carry no width.
//*
//* Every formula is evaluated in a fixed order and grouping; results are
//* reproducible to the last bit. The formulas themselves are the plain-value
//* kernels of HELKernels.h, through which every class here is constructed.
//*************************************************************************

#include <cassert>
#include <complex>

#include "TObject.h"
#include "anlib/ANL4DVector.h"
#include "hellib/HELKernels.h"

class HELVector;
class HELScalar;

//_________________________________________________________________________
// Four complex components.
class TVectorC : public TObject {
public:
   TVectorC(Int_t n = 4); // always four components; n is not used
   virtual ~TVectorC() {}

   Complex_t &operator[](Int_t i)
   {
      assert(i >= 0 && i < 4);
      return fData[i];
   }
   Complex_t operator[](Int_t i) const
   {
      assert(i >= 0 && i < 4);
      return fData[i];
   }

private:
   Complex_t fData[4]; // the components

   ClassDef(TVectorC, 1) // Complex vector class
};

//_________________________________________________________________________
// A fermion wave function: an external spinor or an off-shell fermion.
// fIsIncoming true: a column spinor (u of an incoming particle, v of an
// outgoing antiparticle); false: a barred spinor (ubar of an outgoing
// particle, vbar of an incoming antiparticle).
class HELFermion : public TVectorC {
public:
   HELFermion();
   // External spinor of momentum p, mass m, helicity hel.
   HELFermion(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsf, Bool_t isincom);
   // Off-shell fermion of mass m and width gam after f meets v with chiral
   // couplings gl, gr: d (q/ + m) v/ (gl PL + gr PR) f for a column spinor,
   // d f v/ (gl PL + gr PR) (q/ + m) for a barred one, d = -1/D.
   HELFermion(const HELFermion &f, const HELVector &v, Double_t gl, Double_t gr, Double_t m, Double_t gam);
   virtual ~HELFermion() {}

   const ANL4DVector &GetFourMomentum() const { return fP; }
   Double_t GetMass() const { return fM; }
   Int_t    GetHelicity() const { return fHel; }
   Int_t    GetNSF() const { return fNSF; }
   hel::Fermion Wave() const; // the same wave function as a plain value

private:
   HELFermion(const hel::Fermion &w, Double_t m, Int_t hel, Int_t nsf);

   ANL4DVector fP;          // momentum of the line (flow sign times physical momentum)
   Double_t    fM;          // mass [GeV]
   Int_t       fHel;        // helicity (0 for a current)
   Int_t       fNSF;        // fermion flow sign (0 for a current)
   Bool_t      fIsIncoming; // column spinor (true) or barred spinor (false)

   ClassDef(HELFermion, 1) // Incoming fermion class
};

//_________________________________________________________________________
// A vector-boson wave function: an external polarisation vector or an
// off-shell vector current (contravariant components t, x, y, z).
class HELVector : public TVectorC {
public:
   HELVector();
   // External polarisation vector of momentum p, mass m, helicity hel.
   HELVector(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsv);
   // Given components with a given momentum.
   HELVector(Complex_t v0, Complex_t v1, Complex_t v2, Complex_t v3, const ANL4DVector &p);
   // Current of a fermion pair through one vector boson of mass mv and width
   // gamv (mv = 0: photon or gluon, propagator 1/q^2).
   HELVector(const HELFermion &fin, const HELFermion &fout, Double_t glv, Double_t grv, Double_t mv,
             Double_t gamv);
   // Current of a fermion pair through a photon and a Z together.
   HELVector(const HELFermion &fin, const HELFermion &fout, Double_t gla, Double_t gra, Double_t glz,
             Double_t grz, Double_t mz, Double_t gamz);
   // Photon current of a scattered beam electron (nsf = +1) or positron
   // (nsf = -1), written to keep full precision at small angles: beam energy
   // ebm, lepton energy eef, sin and cos of half its polar angle, azimuth fi.
   HELVector(Double_t ebm, Double_t eef, Double_t sh, Double_t ch, Double_t fi, Int_t helbm, Int_t helef,
             Int_t nsf, Double_t ge, Double_t me);
   // Off-shell vector after a vector vc meets a scalar sc with coupling g.
   HELVector(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t mv, Double_t gmv);
   // Off-shell vector from the triple gauge-boson vertex of v1 and v2.
   HELVector(const HELVector &v1, const HELVector &v2, Double_t g, Double_t mv, Double_t gmv);
   virtual ~HELVector() {}

   const ANL4DVector &GetFourMomentum() const { return fP; }
   Double_t GetMass() const { return fM; }
   Int_t    GetHelicity() const { return fHel; }
   Int_t    GetNSV() const { return fNSV; }
   hel::Vector Wave() const; // the same wave function as a plain value

   // Momentum and components on standard error.
   void DebugPrint() const;

private:
   HELVector(const hel::Vector &w, Double_t m, Int_t hel, Int_t nsv);

   ANL4DVector fP;   // momentum of the line
   Double_t    fM;   // mass [GeV]
   Int_t       fHel; // helicity (0 for a current)
   Int_t       fNSV; // vector flow sign (0 for a current)

   ClassDef(HELVector, 1) // Vector boson class
};

//_________________________________________________________________________
// A scalar wave function: the object is its own complex value.
class HELScalar : public Complex_t {
public:
   // External scalar: the value 1.
   HELScalar(const ANL4DVector &p, Int_t nss);
   // Off-shell scalars from a vector and a scalar, two scalars, two vectors,
   // two vectors with the three Lorentz structures of a general coupling, and
   // a fermion pair with complex chiral couplings.
   HELScalar(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t m, Double_t gm);
   HELScalar(const HELScalar &s1, const HELScalar &s2, Double_t g, Double_t m, Double_t gm);
   HELScalar(const HELVector &v1, const HELVector &v2, Double_t g, Double_t m, Double_t gm);
   HELScalar(const HELVector &v1, const HELVector &v2, Double_t g1, Double_t g2, Double_t g3, Double_t m,
             Double_t gm);
   HELScalar(const HELFermion &fin, const HELFermion &fout, Complex_t gl, Complex_t gr, Double_t m,
             Double_t gm);
   virtual ~HELScalar() {}

   const ANL4DVector &GetFourMomentum() const { return fP; }
   Int_t GetNSS() const { return fNSS; }
   hel::Scalar Wave() const; // the same wave function as a plain value

private:
   HELScalar(const hel::Scalar &w, Int_t nss);

   ANL4DVector fP;   // momentum of the line
   Int_t       fNSS; // scalar flow sign (1 for a current)

   ClassDef(HELScalar, 1) // Scalar boson class
};

//_________________________________________________________________________
// A vertex amplitude: the complex number that closes a diagram.
class HELVertex : public Complex_t {
public:
   HELVertex(Complex_t val = 0.);
   // fermion-fermion-vector with chiral couplings: out v/ (gl PL + gr PR) in
   HELVertex(const HELFermion &in, const HELFermion &out, const HELVector &v, Double_t gl, Double_t gr);
   // vector-vector-scalar: g S (v1.v2)
   HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g);
   // vector-vector-scalar with the metric (g1), gauge-invariant momentum
   // (g2) and parity-odd epsilon (g3) structures
   HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g1, Double_t g2,
             Double_t g3);
   // triple gauge-boson vertex, legs in the cyclic order wm, wp, w3
   HELVertex(const HELVector &wm, const HELVector &wp, const HELVector &w3, Double_t g);
   // vector-scalar-scalar: g S1 S2 vc.(p1 - p2)
   HELVertex(const HELVector &vc, const HELScalar &s1, const HELScalar &s2, Double_t g);
   // vector-vector-scalar-scalar: g S1 S2 (v1.v2)
   HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &s1, const HELScalar &s2, Double_t g);
   // fermion-fermion-scalar: S fout (gl PL + gr PR) fin
   HELVertex(const HELFermion &fin, const HELFermion &fout, const HELScalar &sc, Complex_t gl, Complex_t gr);
   // W-, neutral, W+, neutral: contact term plus s- and t-channel exchange of
   // a boson of mass mw and width gamw; mode is accepted and not used
   HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32, Double_t g31,
             Double_t g32, Double_t mw, Double_t gamw, Bool_t mode);
   // four W bosons: contact term plus photon and Z exchange in s and t
   HELVertex(const HELVector &wm1, const HELVector &wp1, const HELVector &wm2, const HELVector &wp2,
             Double_t gwwa, Double_t gwwz, Double_t mz, Double_t gamz);
   // four bosons with a massless s-channel exchange
   HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32, Double_t g);
   virtual ~HELVertex() {}

   HELVertex &operator=(const HELVertex &v) = default;
   HELVertex(const HELVertex &v) = default;

   ClassDef(HELVertex, 1) // Vertex class
};

#endif
