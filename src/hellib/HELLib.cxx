/*
 * Wraps plain-value helicity kernels in ROOT classes. A constructor that computes a wave function
 * turns its operands into plain structs with Wave(), calls one kernel and hands the result to a
 * private constructor, which copies it into the object's components and momentum. The new object
 * can then be an operand itself, so a diagram is built from external lines through currents to a
 * HELVertex, which keeps just the complex amplitude. Operands are passed by const reference and
 * converted by value, so building one object leaves its inputs unchanged.
 */
#include "hellib/HELLib.h"

#include <iostream>

// ROOT pairs each ClassImp with the ClassDef in the class body. The version number given there has
// to go up when the stored data members change, or older files are read with the wrong layout.
ClassImp(TVectorC)
ClassImp(HELFermion)
ClassImp(HELVector)
ClassImp(HELScalar)
ClassImp(HELVertex)

// Every constructor below evaluates its formula through the kernel of the
// same name in HELKernels.h and stores the plain result.

namespace {

// Together with Lorentz this makes an exact round trip: the four doubles are copied in index order
// with no arithmetic, so passing a momentum through several currents adds no rounding of its own.
hel::Momentum Plain(const ANL4DVector &p)
{
   return {{p(0), p(1), p(2), p(3)}};
}

ANL4DVector Lorentz(const hel::Momentum &p)
{
   return ANL4DVector(p(0), p(1), p(2), p(3));
}

// The four components of a plain wave function and of a TVectorC.
void CopyComponents(const Complex_t (&c)[4], TVectorC &v)
{
   for (Int_t k = 0; k < 4; ++k) v[k] = c[k];
}

// Both overloads take the source first and the destination second. The array is a reference to
// exactly four elements, so an array of another length does not compile.
void CopyComponents(const TVectorC &v, Complex_t (&c)[4])
{
   for (Int_t k = 0; k < 4; ++k) c[k] = v[k];
}

} // namespace

//*************************************************************************
//* TVectorC
//*************************************************************************

TVectorC::TVectorC(Int_t)
{
   // The size argument is ignored, so TVectorC(2) also holds four zeros.
   for (Complex_t &c : fData) c = 0.;
}

//*************************************************************************
//* HELFermion
//*************************************************************************

HELFermion::HELFermion() : fP(), fM(0.), fHel(0), fNSF(0), fIsIncoming(kFALSE) {}

// The fermion constructors with arguments end here. Momentum and spinor type come from the kernel
// result, while mass, helicity and flow sign come from the caller because the plain struct does
// not return them.
HELFermion::HELFermion(const hel::Fermion &w, Double_t m, Int_t hel, Int_t nsf)
   : fP(Lorentz(w.p)), fM(m), fHel(hel), fNSF(nsf), fIsIncoming(w.incoming)
{
   CopyComponents(w.c, *this);
}

HELFermion::HELFermion(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsf, Bool_t isincom)
   : HELFermion(hel::ExternalFermion(Plain(p), m, hel, nsf, isincom), m, hel, nsf)
{
}

// The mass m serves twice, in the kernel's propagator and as the stored fM. Helicity and flow sign
// become 0, since an internal line has no definite value of either.
HELFermion::HELFermion(const HELFermion &f, const HELVector &v, Double_t gl, Double_t gr, Double_t m,
                       Double_t gam)
   : HELFermion(hel::OffShellFermion(f.Wave(), v.Wave(), gl, gr, m, gam), m, 0, 0)
{
}

// Mass, helicity and flow sign are left out, so a kernel that needs one of them must receive it as
// a separate argument.
hel::Fermion HELFermion::Wave() const
{
   hel::Fermion w;
   CopyComponents(*this, w.c);
   w.p = Plain(fP);
   w.incoming = fIsIncoming;
   return w;
}

//*************************************************************************
//* HELVector
//*************************************************************************

HELVector::HELVector() : fP(), fM(0.), fHel(0), fNSV(0) {}

HELVector::HELVector(const hel::Vector &w, Double_t m, Int_t hel, Int_t nsv)
   : fP(Lorentz(w.p)), fM(m), fHel(hel), fNSV(nsv)
{
   CopyComponents(w.c, *this);
}

HELVector::HELVector(const ANL4DVector &p, Double_t m, Int_t hel, Int_t nsv)
   : HELVector(hel::ExternalVector(Plain(p), m, hel, nsv), m, hel, nsv)
{
}

// The one constructor with arguments that bypasses the kernels: components and momentum are stored
// exactly as given, with no flow sign applied, and mass, helicity and flow sign are set to 0.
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
   : HELVector(hel::FermionCurrent(fin.Wave(), fout.Wave(), glv, grv, mv, gamv), mv, 0, 0)
{
}

// The current sums two bosons but the object holds one mass, so GetMass() returns mz even for the
// photon part.
HELVector::HELVector(const HELFermion &fin, const HELFermion &fout, Double_t gla, Double_t gra, Double_t glz,
                     Double_t grz, Double_t mz, Double_t gamz)
   : HELVector(hel::PhotonZCurrent(fin.Wave(), fout.Wave(), gla, gra, glz, grz, mz, gamz), mz, 0, 0)
{
}

// No fermion wave functions are needed here; the momentum of the line also comes from the kernel.
// The stored mass is 0 for the photon, and me goes to the kernel alone.
HELVector::HELVector(Double_t ebm, Double_t eef, Double_t sh, Double_t ch, Double_t fi, Int_t helbm, Int_t helef,
                     Int_t nsf, Double_t ge, Double_t me)
   : HELVector(hel::BeamPhotonCurrent(ebm, eef, sh, ch, fi, helbm, helef, nsf, ge, me), 0., 0, 0)
{
}

HELVector::HELVector(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t mv, Double_t gmv)
   : HELVector(hel::VectorScalarCurrent(vc.Wave(), sc.Wave(), g, mv, gmv), mv, 0, 0)
{
}

HELVector::HELVector(const HELVector &v1, const HELVector &v2, Double_t g, Double_t mv, Double_t gmv)
   : HELVector(hel::TripleGaugeCurrent(v1.Wave(), v2.Wave(), g, mv, gmv), mv, 0, 0)
{
}

hel::Vector HELVector::Wave() const
{
   hel::Vector w;
   CopyComponents(*this, w.c);
   w.p = Plain(fP);
   return w;
}

// Complex values print as (re,im), so a first component of 1 with the rest zero gives v=((1,0),
// (0,0), (0,0), (0,0)).
void HELVector::DebugPrint() const
{
   const TVectorC &v = *this;
   std::cerr << "p=(" << fP(0) << ", " << fP(1) << ", " << fP(2) << ", " << fP(3) << ") " << std::endl;
   std::cerr << "v=(" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ") " << std::endl;
}

//*************************************************************************
//* HELScalar
//*************************************************************************

HELScalar::HELScalar(const hel::Scalar &w, Int_t nss) : Complex_t(w.c), fP(Lorentz(w.p)), fNSS(nss) {}

HELScalar::HELScalar(const ANL4DVector &p, Int_t nss) : HELScalar(hel::ExternalScalar(Plain(p), nss), nss) {}

// For the off-shell scalars, m and gm go to the kernel and are not kept: unlike the fermion and
// vector classes, HELScalar has no mass member. The trailing 1 is the stored flow sign.
HELScalar::HELScalar(const HELVector &vc, const HELScalar &sc, Double_t g, Double_t m, Double_t gm)
   : HELScalar(hel::VectorScalarToScalar(vc.Wave(), sc.Wave(), g, m, gm), 1)
{
}

HELScalar::HELScalar(const HELScalar &s1, const HELScalar &s2, Double_t g, Double_t m, Double_t gm)
   : HELScalar(hel::ScalarScalarToScalar(s1.Wave(), s2.Wave(), g, m, gm), 1)
{
}

HELScalar::HELScalar(const HELVector &v1, const HELVector &v2, Double_t g, Double_t m, Double_t gm)
   : HELScalar(hel::VectorVectorToScalar(v1.Wave(), v2.Wave(), g, m, gm), 1)
{
}

HELScalar::HELScalar(const HELVector &v1, const HELVector &v2, Double_t g1, Double_t g2, Double_t g3, Double_t m,
                     Double_t gm)
   : HELScalar(hel::VectorVectorToScalar(v1.Wave(), v2.Wave(), g1, g2, g3, m, gm), 1)
{
}

HELScalar::HELScalar(const HELFermion &fin, const HELFermion &fout, Complex_t gl, Complex_t gr, Double_t m,
                     Double_t gm)
   : HELScalar(hel::FermionToScalar(fin.Wave(), fout.Wave(), gl, gr, m, gm), 1)
{
}

// The cast takes the complex base part of the object, which is the wave function's value.
hel::Scalar HELScalar::Wave() const
{
   return {Complex_t(*this), Plain(fP)};
}

//*************************************************************************
//* HELVertex
//*************************************************************************

HELVertex::HELVertex(Complex_t val) : Complex_t(val) {}

HELVertex::HELVertex(const HELFermion &in, const HELFermion &out, const HELVector &v, Double_t gl, Double_t gr)
   : Complex_t(hel::VertexFFV(in.Wave(), out.Wave(), v.Wave(), gl, gr))
{
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g)
   : Complex_t(hel::VertexVVS(v1.Wave(), v2.Wave(), sc.Wave(), g))
{
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &sc, Double_t g1, Double_t g2,
                     Double_t g3)
   : Complex_t(hel::VertexVVS(v1.Wave(), v2.Wave(), sc.Wave(), g1, g2, g3))
{
}

HELVertex::HELVertex(const HELVector &wm, const HELVector &wp, const HELVector &w3, Double_t g)
   : Complex_t(hel::VertexVVV(wm.Wave(), wp.Wave(), w3.Wave(), g))
{
}

HELVertex::HELVertex(const HELVector &vc, const HELScalar &s1, const HELScalar &s2, Double_t g)
   : Complex_t(hel::VertexVSS(vc.Wave(), s1.Wave(), s2.Wave(), g))
{
}

HELVertex::HELVertex(const HELVector &v1, const HELVector &v2, const HELScalar &s1, const HELScalar &s2, Double_t g)
   : Complex_t(hel::VertexVVSS(v1.Wave(), v2.Wave(), s1.Wave(), s2.Wave(), g))
{
}

HELVertex::HELVertex(const HELFermion &fin, const HELFermion &fout, const HELScalar &sc, Complex_t gl, Complex_t gr)
   : Complex_t(hel::VertexFFS(fin.Wave(), fout.Wave(), sc.Wave(), gl, gr))
{
}

// The unnamed flag has no effect on the value, but it separates this overload from the four-W one
// below: both take four vectors and four doubles, so without it the two signatures would be
// identical. A call that omits the flag selects the four-W amplitude.
HELVertex::HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32,
                     Double_t g31, Double_t g32, Double_t mw, Double_t gamw, Bool_t /*mode*/)
   : Complex_t(hel::VertexWVWV(wm.Wave(), w31.Wave(), wp.Wave(), w32.Wave(), g31, g32, mw, gamw))
{
}

HELVertex::HELVertex(const HELVector &wm1, const HELVector &wp1, const HELVector &wm2, const HELVector &wp2,
                     Double_t gwwa, Double_t gwwz, Double_t mz, Double_t gamz)
   : Complex_t(hel::VertexWWWW(wm1.Wave(), wp1.Wave(), wm2.Wave(), wp2.Wave(), gwwa, gwwz, mz, gamz))
{
}

HELVertex::HELVertex(const HELVector &wm, const HELVector &w31, const HELVector &wp, const HELVector &w32, Double_t g)
   : Complex_t(hel::VertexVVVV(wm.Wave(), w31.Wave(), wp.Wave(), w32.Wave(), g))
{
}
