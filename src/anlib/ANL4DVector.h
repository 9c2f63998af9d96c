#ifndef MIRELTA_ANL4DVECTOR_H
#define MIRELTA_ANL4DVECTOR_H
//*************************************************************************
//* ANL4DVector
//*   Four-momentum in GeV: ROOT's TLorentzVector with a lock flag and an
//*   index operator that counts the energy as component 0
//*   (0 = E, 1 = px, 2 = py, 3 = pz). Note the getter conventions:
//*   GetMag() is the length of the three-momentum, and GetMass() keeps
//*   the sign of a negative mass squared.
//*************************************************************************

#include <iostream>
#include <type_traits>

#include "TLorentzVector.h"
#include "TMath.h"
#include "TString.h"
#include "TVector3.h"
#include "utils/TAttLockable.h"

class ANL4DVector : public TLorentzVector, public lcme::TAttLockable {
public:
   ANL4DVector(Double_t e = 0., Double_t px = 0., Double_t py = 0., Double_t pz = 0.)
      : TLorentzVector(px, py, pz, e) {}
   // Single-precision form, energy first like the double form. It takes
   // exactly four floats, so that integer literals choose the double form.
   template <typename F, typename = std::enable_if_t<std::is_same<F, Float_t>::value>>
   ANL4DVector(F e, F px, F py, F pz) : TLorentzVector(px, py, pz, e) {}
   ANL4DVector(const TLorentzVector &q) : TLorentzVector(q) {}
   ANL4DVector(const ANL4DVector &q) = default;
   ANL4DVector &operator=(const ANL4DVector &q) = default;
   virtual ~ANL4DVector() {}

   // Component access; none of these looks at the lock flag.
   Double_t &operator()(Int_t i) { return i <= 0 ? TLorentzVector::operator[](3) : TLorentzVector::operator[](i - 1); }
   Double_t  operator()(Int_t i) const { return i <= 0 ? TLorentzVector::operator[](3) : TLorentzVector::operator[](i - 1); }

   Double_t &E()        { return (*this)(0); }
   Double_t  E()  const { return (*this)(0); }
   Double_t &T()        { return (*this)(0); }
   Double_t  T()  const { return (*this)(0); }
   Double_t &Px()       { return (*this)(1); }
   Double_t  Px() const { return (*this)(1); }
   Double_t &X()        { return (*this)(1); }
   Double_t  X()  const { return (*this)(1); }
   Double_t &Py()       { return (*this)(2); }
   Double_t  Py() const { return (*this)(2); }
   Double_t &Y()        { return (*this)(2); }
   Double_t  Y()  const { return (*this)(2); }
   Double_t &Pz()       { return (*this)(3); }
   Double_t  Pz() const { return (*this)(3); }
   Double_t &Z()        { return (*this)(3); }
   Double_t  Z()  const { return (*this)(3); }

   Double_t GetPt2()   const { return (*this)(1) * (*this)(1) + (*this)(2) * (*this)(2); }
   Double_t GetPt()    const { return TMath::Sqrt(GetPt2()); }
   Double_t GetMag2()  const { return GetPt2() + (*this)(3) * (*this)(3); }  // |p|^2, not the mass squared
   Double_t GetMag()   const { return TMath::Sqrt(GetMag2()); }
   Double_t GetMass2() const { return (*this)(0) * (*this)(0) - GetMag2(); }
   Double_t GetMass()  const
   {
      Double_t m2 = GetMass2();
      return m2 < 0. ? -TMath::Sqrt(-m2) : TMath::Sqrt(m2);
   }

   // Angles in radians.
   Double_t GetTheta() const { return Vect().Theta(); }                                 // polar angle
   Double_t GetTheta(const ANL4DVector &q) const { return Vect().Angle(q.Vect()); }     // angle to q
   Double_t CosTheta() const { return Vect().CosTheta(); }                              // cos of polar angle
   Double_t CosTheta(const ANL4DVector &q) const { return TMath::Cos(GetTheta(q)); }    // cos of angle to q
   Double_t Acol(const ANL4DVector &q) const { return TMath::Pi() - GetTheta(q); }      // pi minus opening angle
   Double_t Acop(const ANL4DVector &q) const                                            // pi minus azimuthal opening
   {
      return TMath::Pi() - TMath::Abs(Vect().XYvector().DeltaPhi(q.Vect().XYvector()));
   }

   virtual void DebugPrint(const Char_t *opt = "Brief") const
   {
      std::cerr << "p    = " << E() << " " << Px() << " " << Py() << " " << Pz() << std::endl;
      if (TString(opt).Contains("Detailed")) {
         std::cerr << "pt   = " << GetPt() << std::endl;
         std::cerr << "ap   = " << GetMag() << std::endl;
         std::cerr << "mass = " << GetMass() << std::endl;
      }
   }

   ClassDef(ANL4DVector, 1) // Lockable Lorentz vector class
};

// The sum and difference keep the lock flag of the first operand.
inline ANL4DVector operator+(const ANL4DVector &q1, const ANL4DVector &q2)
{
   ANL4DVector q(q1);
   q.TLorentzVector::operator+=(q2);
   return q;
}

inline ANL4DVector operator-(const ANL4DVector &q1, const ANL4DVector &q2)
{
   ANL4DVector q(q1);
   q.TLorentzVector::operator-=(q2);
   return q;
}

// Minkowski product, metric (+,-,-,-).
inline Double_t operator*(const ANL4DVector &q1, const ANL4DVector &q2)
{
   return q1(0) * q2(0) - q1(1) * q2(1) - q1(2) * q2(2) - q1(3) * q2(3);
}

#endif
