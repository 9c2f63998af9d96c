#ifndef MIRELTA_LCMEBASE_H
#define MIRELTA_LCMEBASE_H
//*************************************************************************
//* lcme::LCMEBase
//*   Base of the e+e- matrix elements. It holds the beam polarisations, the
//*   Higgs mass and width of the Higgs line shape, what a single-helicity
//*   evaluation returns and the shape of the resonance propagators, and it
//*   gives the processes what they share: two-body velocity factors,
//*   propagators, rest-frame decay angles, Z couplings, decay-channel
//*   selection, beam momenta, the flux and phase-space factors and the
//*   polarisation-weighted helicity sum.
//*
//*   Polarisations run from -1 (left-handed) to +1 (right-handed). Momenta
//*   are given in the centre-of-mass frame with the electron beam along +z.
//*
//*   Every process object owns its boson entries. It copies deeply (the copy
//*   is what a file round trip gives) and reads back from ROOT files with its
//*   decay channels in place: the pointers into its boson entries are not
//*   written but rebuilt from the stored channel numbers.
//*************************************************************************

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "TLorentzVector.h"
#include "anlib/ANL4DVector.h"
#include "genlib/GENLib.h"
#include "genlib/GENNumCon.h"
#include "hellib/HELLib.h"

// A function with every call in it inlined, so that the kernels it uses are
// compiled into it with its unit's options (the plain complex products).
// Under the sanitizers, whose checks make such a function take minutes to
// compile, the kernels are called instead (the same bits either way).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRELTA_FLATTEN
#else
#define MIRELTA_FLATTEN __attribute__((flatten))
#endif

// What every process class Type declares alike (MIRELTA_LCME_CLASS, in its
// class body, which it leaves public) and defines alike
// (MIRELTA_LCME_CLASS_IMP, in its unit): the constructor for ROOT I/O and
// copies (unpolarised, no channel chosen, announcing nothing, which the
// class defines), the copy constructor, assignment, destructor and streamer,
// and the overrides through which LCMEBase rebuilds it. A deep copy is a
// round trip through a buffer (LCMEBase::CopyObject); streaming is
// member-wise with the channel pointers rebuilt after reading
// (LCMEBase::StreamObject), so that the classes' ROOT versions
// (ClassDefOverride) keep reading stored files. The class lists its owned
// boson entries once, in Bosons(f): the destructor deletes them, and
// RenewBosons and RestoreBosons go over them.
#define MIRELTA_LCME_CLASS(Type)                                                                       \
public:                                                                                               \
   Type();                                                                                            \
   Type(const Type &me);                                                                              \
   Type &operator=(const Type &me);                                                                   \
   ~Type() override;                                                                                  \
   using LCMEBase::SetMomentumFinal;                                                                  \
   void SetMomentumFinal(TLorentzVector *vLortz) override;                                            \
                                                                                                      \
protected:                                                                                            \
   friend class LCMEBase;                                                                             \
   void RenewBosons() override { RenewBosonsOf(*this); }                                              \
   void RestoreBosons() override { RestoreBosonsOf(*this); }                                          \
   void SetHelicities(Int_t *vHel) override;                                                          \
   void DeriveKinematics(Int_t setter) override;                                                      \
                                                                                                      \
public:
#define MIRELTA_LCME_CLASS_IMP(Type)                                                                   \
   MIRELTA_LCME_COPY_AND_STREAMER(Type)                                                                \
   Type::~Type() { DeleteBosons(*this); }
// The copy constructor, assignment and streamer alone.
#define MIRELTA_LCME_COPY_AND_STREAMER(Type)                                                           \
   Type::Type(const Type &me) : Type() { CopyObject(Class(), &me, this); }                              \
   Type &Type::operator=(const Type &me)                                                               \
   {                                                                                                   \
      if (this != &me) CopyObject(Class(), &me, this);                                                 \
      return *this;                                                                                    \
   }                                                                                                   \
   void Type::Streamer(TBuffer &b) { StreamObject(b, Class(), this); }

// The evaluations every process class takes from its one description
// (LCMEBase::DescribedMatrixElement2 and the rest of the driver): declared
// in the class body by MIRELTA_LCME_DESCRIBED_MEMBERS, which leaves the
// body's access protected, and defined in the class's unit by
// MIRELTA_LCME_DESCRIBED(Type), which needs LCME/LCMEBatch.h.
#define MIRELTA_LCME_DESCRIBED_MEMBERS                                                                \
public:                                                                                               \
   using LCMEBase::GetMatrixElement2;                                                                 \
   Double_t GetMatrixElement2() override;                                                             \
   Double_t GetMatrixElement2(Int_t *vHel) override;                                                  \
                                                                                                      \
protected:                                                                                            \
   friend class LCMEBase;                                                                             \
   Double_t  DSigmaDX() override;                                                                     \
   Complex_t FullAmplitude() override;                                                                \
   Bool_t    BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out) override;               \
   /* the event's flux, colour, symmetry and phase-space factors */                                   \
   template <typename R>                                                                              \
   TermFactors<R> Factors(const hel::MomentumT<R> *p) const;                                          \
   /* visit(vHel, amplitude) for every helicity combination of the event */                          \
   template <Bool_t General, typename R, typename Visit>                                              \
   void Amplitudes(const hel::MomentumT<R> *p, Visit &&visit) const
#define MIRELTA_LCME_DESCRIBED(Type)                                                                  \
   Double_t  Type::GetMatrixElement2() { return DescribedMatrixElement2(*this); }                     \
   Double_t  Type::GetMatrixElement2(Int_t *vHel) { return DescribedTerm(*this, vHel); }              \
   Double_t  Type::DSigmaDX() { return DescribedCrossSection(*this); }                                \
   Complex_t Type::FullAmplitude() { return DescribedAmplitude(*this); }                              \
   Bool_t    Type::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)                   \
   {                                                                                                  \
      return DescribedOnPacks(*this) && batch::OnLanes(*this, n, momenta, out);                       \
   }

// The members of a class whose GetMatrixElement2() is its own sum
// (SumOnLanes) where HasOwnSum() allows it, and otherwise the sum term by
// term through its DSigmaDX and FullAmplitude, which it writes apart
// (MIRELTA_LCME_OWN_SUM_MEMBERS in the class body, which leaves it
// protected; MIRELTA_LCME_OWN_SUM_BATCH(Type) in its unit, which needs
// LCME/LCMEBatch.h).
#define MIRELTA_LCME_OWN_SUM_MEMBERS                                                                   \
public:                                                                                               \
   using LCMEBase::GetMatrixElement2;                                                                 \
   Double_t GetMatrixElement2() override;                                                             \
   Double_t GetMatrixElement2(Int_t *vHel) override;                                                  \
                                                                                                      \
protected:                                                                                            \
   Double_t  DSigmaDX() override;                                                                     \
   Complex_t FullAmplitude() override;                                                                \
   Bool_t    BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out) override;               \
   Bool_t    HasOwnSum() const
#define MIRELTA_LCME_OWN_SUM_BATCH(Type)                                                              \
   Bool_t Type::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)                      \
   {                                                                                                  \
      return HasOwnSum() && batch::OnLanes(*this, n, momenta, out);                                   \
   }

// The getters of the derived variables of one frame (LCMEBase::Derived):
// GetQ2(), GetCosTheta() and GetPhi() under the names given, each
// returning the member f<name>.
#define MIRELTA_LCME_FRAME_GETTERS(Q2, CosTheta, Phi)                                                  \
   Double_t Get##Q2() const { return Derived(f##Q2); }                                                \
   Double_t Get##CosTheta() const { return Derived(f##CosTheta); }                                    \
   Double_t Get##Phi() const { return Derived(f##Phi); }

// The Higgs mass given to a Higgs process's constructor (fMass) and
// whether the Higgs line shape multiplies its amplitude (fPropagator),
// set and read.
#define MIRELTA_LCME_HIGGS_SETTERS                                                                     \
   void     SetMass(Double_t m) { fMass = m; }                                                        \
   Double_t GetMass() const { return fMass; }                                                         \
   void     SetPropagator(Bool_t b) { fPropagator = b; }                                              \
   Bool_t   GetPropagator() const { return fPropagator; }

namespace lcme {

class LCMEBase {
public:
   LCMEBase(const char *name, const char *title, Double_t polE, Double_t polP);
   LCMEBase(const char *name, const char *title, Double_t polE, Double_t polP, Int_t typeME);
   virtual ~LCMEBase() {}

   virtual Double_t  GetMatrixElement2() = 0;            // polarised helicity sum
   virtual Double_t  GetMatrixElement2(Int_t *vHel) = 0; // one helicity combination
   virtual void      SetMomentumFinal(TLorentzVector *vLortz) = 0;
   virtual void      Initialize() {}
   virtual Double_t  DSigmaDX() = 0;
   virtual Complex_t FullAmplitude() = 0;
   virtual void      SetHelicities(Int_t *vHel) = 0;

   // How many momenta SetMomentumFinal reads and how many entries of vHel
   // GetMatrixElement2(vHel) reads; every process says so (0 here: a class
   // that does not say accepts no container).
   virtual Int_t GetNumberOfFinalStates() const { return 0; }
   virtual Int_t GetNumberOfHelicities() const { return 0; }
   // Size-checked forms for callers that hold containers (and for Python): a
   // wrong length is reported on standard error, naming the class and the
   // expected count; the object is left as it was, and 0 is returned.
   void     SetMomentumFinal(const std::vector<TLorentzVector> &p);
   Double_t GetMatrixElement2(const std::vector<Int_t> &vHel);

   // The polarised |M|^2 of n events at once: out[i] is, to the bit, what
   // SetMomentumFinal(event i) followed by GetMatrixElement2() gives.
   // `momenta` holds the events one after the other, each with its
   // GetNumberOfFinalStates() momenta in slot order as (E, px, py, pz) in GeV:
   // component mu of momentum k of event i is momenta[(i * nfinal + k) * 4 + mu].
   // Afterwards the object holds the last event, as after its
   // SetMomentumFinal. Where a process has an evaluation on packs of events
   // (SIMD, the widest the processor has; MIRELTA_SIMD=scalar, sse2, avx2 or
   // avx512 chooses one), it takes the events a pack at a time, with the
   // same bits as one by one. A negative n, a null array
   // or a class that does not give its number of final states is reported,
   // and nothing is changed. The arrays' lengths cannot be checked here:
   // momenta must hold n * nfinal * 4 values and out n, or memory beyond
   // them is read and overwritten. Callers with arrays from elsewhere (numpy,
   // containers) use the sized form below.
   void GetMatrixElement2Batch(Long64_t n, const Double_t *momenta, Double_t *out);
   // The same with the lengths of the arrays, which must be n * nfinal * 4
   // and n. Other lengths are reported, naming the class and the sizes; then
   // the first min(n, outSize) values of out are set to 0 and the object is
   // left as it was.
   void GetMatrixElement2Batch(Long64_t n, const Double_t *momenta, Long64_t momentaSize, Double_t *out,
                               Long64_t outSize);

   // One term of the polarised helicity sum of GetMatrixElement2(): what an
   // event generator needs to pick the helicities of an event and to weight
   // it for other beam polarisations.
   struct HelicityTerm {
      Int_t    fHel[8];   // the entries vHel of GetMatrixElement2(vHel)
      Int_t    fElectron; // helicity of the electron beam, -1 or +1
      Int_t    fPositron; // helicity of the positron beam, -1 or +1
      Double_t fValue;    // GetMatrixElement2(fHel)
      Double_t fWeight;   // beam-polarisation weight of the term
   };
   // GetMatrixElement2(), with every term of its sum in `terms`, in the order
   // of summation (emptied first; empty when there is nothing to sum).
   Double_t GetHelicityTerms(std::vector<HelicityTerm> &terms);

   // A lepton pair by its index: -2 (-,-), -1 (-,+), 1 (+,-), 2 (+,+); any
   // other index is taken as -2.
   static Bool_t IsLeptonPairIndex(Int_t i) { return i == -2 || i == -1 || i == 1 || i == 2; }
   static void LeptonPairHelicities(Int_t i, Int_t *hel)
   {
      if (!IsLeptonPairIndex(i)) i = -2;
      hel[0] = i < 0 ? -1 : 1;
      hel[1] = (i == -2 || i == 1) ? -1 : 1;
   }

   // Both polarisations must lie in [-1, 1]; otherwise the request is
   // reported and refused, and the previous values are kept.
   void     SetBeamPol(Double_t polE, Double_t polP);
   Double_t GetBeamPolE() const { return fPolElectron; }
   Double_t GetBeamPolP() const { return fPolPositron; }
   void     SetMEType(Int_t i) { fMEType = i; }
   Int_t    GetMEType() const { return fMEType; }
   // Whether this object announces itself: the "Init" line of its
   // constructor, the chosen channels with their decay tables, the reports
   // of the line-shape options (on unless announcements are off; a
   // generator that changes channels event by event turns it off).
   void     SetVerbose(Bool_t verbose) { fVerbose = verbose; }
   Bool_t   IsVerbose() const { return fVerbose; }
   // The switch of every object made after it (on by default): with
   // SetAnnouncements(kFALSE) the library prints nothing but its error
   // reports. From Python: ROOT.lcme.LCMEBase.SetAnnouncements(False).
   static void   SetAnnouncements(Bool_t on);
   static Bool_t Announcements();
   void     SetPropagatorType(Int_t i) { fPropagatorType = i; }
   Int_t    GetPropagatorType() const { return fPropagatorType; }
   void     SetHiggsMass(Double_t mass) { fMass = mass; }
   Double_t GetHiggsMass() const { return fMass; }
   void     SetHiggsWidth(Double_t width) { fWidth = width; }
   Double_t GetHiggsWidth() const { return fWidth; }
   // The Standard Model inputs of every coupling, propagator, decay table
   // and Higgs mass of the process (the default set unless changed).
   // Setting them rebuilds the boson entries from the set, keeping the
   // chosen decay channels, and sets the Higgs line shape's mass and width
   // (SetHiggsMass, SetHiggsWidth) to the set's.
   void SetParameters(const GENSMParameters &parameters);
   const GENSMParameters &GetParameters() const { return fParameters; }

   // Two-body velocity factor for x1 = m1^2/Q^2, x2 = m2^2/Q^2; 0 below
   // threshold, and 0 where Beta2 is not a number (a system of zero mass
   // squared splitting into massive daughters).
   Double_t Beta2(Double_t x1, Double_t x2) const { return VelocityFactor2(x1, x2); }
   Double_t Beta(Double_t x1, Double_t x2) const { return VelocityFactor(x1, x2); }
   template <typename R>
   static R VelocityFactor2(R x1, R x2)
   {
      return 1. - 2. * (x1 + x2) + (x1 - x2) * (x1 - x2);
   }
   template <typename R>
   static R VelocityFactor(R x1, R x2)
   {
      const R b2 = VelocityFactor2(x1, x2);
      return hel::Lanes<R>::Branch(b2 >= R(0.), [&] { return hel::Lanes<R>::Sqrt(b2); }, [] { return R(0.); });
   }
   // The velocity factor of a pair of masses m[0], m[1] from a system of q2.
   template <typename R>
   static R PairVelocity(const R *m, R q2)
   {
      return VelocityFactor(m[0] * m[0] / q2, m[1] * m[1] / q2);
   }
   // Line shapes: 1 Breit-Wigner, 2 effective Gaussian, otherwise 0. Each
   // call reports itself on standard output.
   Complex_t GetHiggsPropagator(Double_t q2);
   Complex_t GetBosonPropagator(Double_t q2, Double_t mass, Double_t width);
   // q^2 of v1 + v2, and the polar and azimuthal angles of v1 in the rest
   // frame of the pair (z' along the pair, x' along z' x z).
   void GetVariablesInRestFrame(TLorentzVector v1, TLorentzVector v2, Double_t &q2, Double_t &costheta,
                                Double_t &phi);
   // The same on plain momenta (E, px, py, pz).
   static void RestFrameVariables(const hel::Momentum &v1, const hel::Momentum &v2, Double_t &q2, Double_t &costheta,
                                  Double_t &phi);
   // A boson of the momenta v at slot `at` (which moves past it): decaying,
   // its daughters f1, f2 from two slots and z their sum; undecayed, z from
   // one slot, kept also in f1 (its fermion's place) with f2 empty.
   static void KeepBoson(Bool_t undecayed, const TLorentzVector *v, Int_t &at, TLorentzVector &z, TLorentzVector &f1,
                         TLorentzVector &f2);
   // The decay variables of such a boson: q^2 and the angles of f1 in the
   // pair's frame, or q^2 of z alone (no angles) when it is undecayed.
   static void DecayVariables(Bool_t undecayed, const TLorentzVector &z, const TLorentzVector &f1,
                              const TLorentzVector &f2, Double_t &q2, Double_t &costheta, Double_t &phi);

   Double_t fPolElectron;    // electron beam polarisation
   Double_t fPolPositron;    // positron beam polarisation
   Double_t fMass;           // Higgs mass of the Higgs line shape [GeV]
   Double_t fWidth;          // Higgs width of the Higgs line shape [GeV]
   Int_t    fMEType;         // single-helicity result: 1 dsigma, 2 |amplitude|^2
   Int_t    fPropagatorType; // 1 Breit-Wigner, 2 effective Gaussian, other: zero

protected:
   // For ROOT I/O and copies: unpolarised beams and the defaults above.
   LCMEBase();

   //--- argument checks
   // Whether a caller's array is there; a null pointer is reported as an
   // array of `count` `what` and false is returned.
   Bool_t IsGiven(const void *array, const char *method, Int_t count, const char *what) const;
   Bool_t IsGivenMomenta(const TLorentzVector *p) const
   {
      return IsGiven(p, "SetMomentumFinal", GetNumberOfFinalStates(), "final-state momenta");
   }
   Bool_t IsGivenHelicities(const Int_t *vHel) const
   {
      return IsGiven(vHel, "GetMatrixElement2", GetNumberOfHelicities(), "helicities");
   }

   //--- persistence and copies
   // Member-wise streaming of the whole object (obj, of class cl); after
   // reading, what was read is checked and the channel pointers are rebuilt
   // (AfterReading).
   void StreamObject(TBuffer &b, TClass *cl, void *obj);
   // Makes `to` a deep copy of `from`, both of class cl, as a round trip
   // through a buffer.
   static void CopyObject(TClass *cl, const void *from, void *to);
   // Rebuilds what is not stored: the pointers into the boson entries.
   virtual void AfterReading() {}
   // Takes a new parameter set: the process replaces its boson entries by
   // entries of the set (RenewBosons) and binds its channels to them again.
   virtual void ApplyParameters()
   {
      RenewBosons();
      AfterReading();
   }
   // Replaces every owned boson entry by one of the parameter set; after
   // reading, replaces every damaged one (RestoreBoson).
   virtual void RenewBosons() {}
   virtual void RestoreBosons() {}
   // The same over the entries a class lists in Bosons(f), which calls
   // f(entry, what) for each, `what` naming it in reports.
   template <typename Self>
   void RenewBosonsOf(Self &self) const
   {
      self.Bosons([&](auto *&boson, const char *) { RenewBoson(boson); });
   }
   template <typename Self>
   void RestoreBosonsOf(Self &self) const
   {
      std::vector<const GENPDTEntry *> restored;
      self.Bosons([&](auto *&boson, const char *what) {
         RestoreBoson(boson, what, restored);
         restored.push_back(boson);
      });
   }
   template <typename Self>
   static void DeleteBosons(Self &self)
   {
      self.Bosons([](auto *&boson, const char *) {
         delete boson;
         boson = nullptr;
      });
   }
   // Sets the beam polarisations and announces the new object (`init`, when
   // it announces itself).
   void Construct(const char *init, Double_t polE, Double_t polP);
   // A boson entry of the process's parameter set.
   template <typename Boson>
   Boson *NewBoson() const
   {
      return new Boson(fParameters);
   }
   // Replaces a boson entry by one of the process's parameter set, with the
   // locks of the modes it shares with the old table.
   template <typename Boson>
   void RenewBoson(Boson *&boson) const
   {
      Boson *fresh = NewBoson<Boson>();
      if (boson) CopyLocks(*boson, *fresh);
      delete boson;
      boson = fresh;
   }
   static void CopyLocks(GENPDTEntry &from, GENPDTEntry &to);
   // A boson entry missing from a damaged record, or one that damaged
   // references made share objects with the object's other entries
   // (`others`, restored before it) or made an object of another class, is
   // reported and replaced by a fresh one, so that evaluations never meet a
   // null entry and nothing is deleted twice: what was read is left to
   // whoever else owns it.
   template <typename Boson>
   void RestoreBoson(Boson *&boson, const char *what, const std::vector<const GENPDTEntry *> &others = {}) const
   {
      if (boson && boson->IsA() == Boson::Class() && !SharesWith(boson, others)) return;
      ReportDamage(what);
      boson = NewBoson<Boson>();
   }
   // Whether an entry is one of `others` or one of their daughters, or has a
   // daughter that is.
   static Bool_t SharesWith(const GENPDTEntry *entry, const std::vector<const GENPDTEntry *> &others);
   void ReportDamage(const char *what) const;
   // Sets a mode number to `value` if it lies in [lo, hi] (a new mode: new
   // external lines); another value is reported, naming the caller and what
   // the numbers mean, and changes nothing.
   void SetMode(Int_t &mode, Int_t value, Int_t lo, Int_t hi, const char *caller, const char *meaning);
   // A mode number read from a damaged record outside [lo, hi] is reported
   // and taken as lo, the default.
   void RestoreMode(Int_t &mode, Int_t lo, Int_t hi, const char *what) const
   {
      if (mode >= lo && mode <= hi) return;
      ReportDamage(what);
      mode = lo;
   }

   struct ChiralCouplings {
      Double_t fL; // left-handed coupling
      Double_t fR; // right-handed coupling
   };
   // Z couplings of a fermion of charge q and weak isospin t3:
   // gL = -gZ (t3 - q sin^2), gR = gZ q sin^2.
   ChiralCouplings ZCouplings(Double_t q, Double_t t3) const
   {
      const Double_t gz = fParameters.Gz(), sin2w = fParameters.Sin2W();
      return {-gz * (t3 - q * sin2w), (q * sin2w) * gz};
   }
   ChiralCouplings ZCouplings(const GENPDTEntry *f) const { return ZCouplings(f->GetCharge(), f->GetISpin()); }
   ChiralCouplings ElectronZCouplings() const { return ZCouplings(-1., -0.5); }
   // W coupling to fermions: purely left-handed.
   ChiralCouplings WCouplings() const { return {-fParameters.Gw() * kSqh, 0.}; }
   // The couplings and masses of the parameter set.
   Double_t Ge() const { return fParameters.Ge(); }
   Double_t Gw() const { return fParameters.Gw(); }
   Double_t Gz() const { return fParameters.Gz(); }
   Double_t SinW() const { return fParameters.SinW(); }
   Double_t CosW() const { return fParameters.CosW(); }
   Double_t MassZ() const { return fParameters.MZ(); }
   Double_t MassW() const { return fParameters.MW(); }

   //--- external lines, on the plain-value kernels
   static hel::Momentum Plain(const TLorentzVector &p) { return {{p.E(), p.X(), p.Y(), p.Z()}}; }
   // The mass of a momentum, negative for a negative mass squared: -sqrt(-m2)
   // or sqrt(m2), as TLorentzVector::M gives it, taken as the signed root of
   // |m2| so that no root of a negative number is computed, not even on the
   // side of a selection the compiler evaluates ahead (an invalid operation
   // would send the event to the recovering sum, see ExactUnchecked).
   template <typename R>
   static R SignedMass(const hel::MomentumT<R> &p)
   {
      typedef hel::Lanes<R> L;
      const R m2 = p.Mag2();
      return L::CopySign(L::Sqrt(L::Abs(m2)), m2);
   }
   // Sets a four-vector's components, without temporaries.
   static void SetComponents(TLorentzVector &to, const hel::Momentum &p) { to.SetPxPyPzE(p(1), p(2), p(3), p(0)); }
   // Copies a four-vector's components (TLorentzVector's assignment goes
   // through a temporary three-vector, a ROOT object built and destroyed).
   static void Keep(TLorentzVector &to, const TLorentzVector &from) { SetComponents(to, Plain(from)); }
   // (templates on the lane type: one event, or a pack of events)
   template <typename R>
   static hel::FermionT<R> IncomingElectron(const hel::MomentumT<R> &k, Int_t h) { return hel::ExternalFermion(k, R(kM_e), h, +1, kTRUE); }
   template <typename R>
   static hel::FermionT<R> IncomingPositron(const hel::MomentumT<R> &k, Int_t h) { return hel::ExternalFermion(k, R(kM_e), h, -1, kFALSE); }
   template <typename R>
   static hel::FermionT<R> OutgoingFermion(const hel::MomentumT<R> &p, R m, Int_t h) { return hel::ExternalFermion(p, m, h, +1, kFALSE); }
   template <typename R>
   static hel::FermionT<R> OutgoingAntiFermion(const hel::MomentumT<R> &p, R m, Int_t h) { return hel::ExternalFermion(p, m, h, -1, kTRUE); }
   // The same lines for both helicities at once, indexed by FermionSlot.
   template <typename R>
   static void IncomingElectrons(const hel::MomentumT<R> &k, hel::FermionT<R> *e) { hel::ExternalFermionPair<1, kTRUE>(k, R(kM_e), e); }
   template <typename R>
   static void IncomingPositrons(const hel::MomentumT<R> &k, hel::FermionT<R> *e) { hel::ExternalFermionPair<-1, kFALSE>(k, R(kM_e), e); }
   template <typename R>
   static void OutgoingFermions(const hel::MomentumT<R> &p, R m, hel::FermionT<R> *f) { hel::ExternalFermionPair<1, kFALSE>(p, m, f); }
   template <typename R>
   static void OutgoingAntiFermions(const hel::MomentumT<R> &p, R m, hel::FermionT<R> *f) { hel::ExternalFermionPair<-1, kTRUE>(p, m, f); }
   // The beam spinors of both helicities of the electron (em) and the
   // positron (ep) of momenta k[0], k[1].
   template <typename R>
   static void BeamSpinors(const hel::MomentumT<R> *k, hel::FermionT<R> *em, hel::FermionT<R> *ep)
   {
      IncomingElectrons(k[0], em);
      IncomingPositrons(k[1], ep);
   }
   // The current of a Z (mass mz, width gamz) decaying into a fermion pair
   // (p[0], p[1]) of masses m[0], m[1], for the fermion's helicity -1 and +1
   // (z[0], z[1]), the antifermion's being the opposite.
   template <typename R>
   void DecayCurrents(const hel::MomentumT<R> *p, const R *m, const GENPDTEntry *fermion, Double_t mz,
                      Double_t gamz, hel::VectorT<R> *z) const
   {
      hel::FermionT<R> f[2], fb[2]; // by helicity slot
      OutgoingFermions(p[0], m[0], f);
      OutgoingAntiFermions(p[1], m[1], fb);
      for (Int_t i = 0; i < 2; ++i) {
         Int_t hel[2];
         OppositeHelicities(kFermionAxis.fValue[i], hel);
         z[i] = PairCurrent(fb[FermionSlot(hel[1])], f[FermionSlot(hel[0])], ZCouplings(fermion), mz, gamz);
      }
   }
   template <typename R>
   static hel::ScalarT<R> OutgoingScalar(const hel::MomentumT<R> &p) { return hel::ExternalScalar(p, +1); }
   // Current of a fermion pair through a vector boson of mass m and width gam.
   template <typename R>
   static hel::VectorT<R> PairCurrent(const hel::FermionT<R> &fin, const hel::FermionT<R> &fout,
                                      const ChiralCouplings &g, Double_t m, Double_t gam)
   {
      return hel::FermionCurrent(fin, fout, g.fL, g.fR, m, gam);
   }

   // The electron line emitting first x, then y: the off-shell electron of
   // mass me between the two bosons (ElectronAfter), closed by the positron.
   template <typename R>
   static hel::FermionT<R> ElectronAfter(const hel::FermionT<R> &em, const hel::VectorT<R> &x,
                                         const ChiralCouplings &g, Double_t me)
   {
      return hel::OffShellFermion(em, x, g.fL, g.fR, me, 0.);
   }
   // The same for every helicity of the electron and of x, from the line's
   // momentum factors (ElectronLine of the electron and x).
   template <typename R>
   static hel::detail::OffShellLine<R> ElectronLine(const hel::FermionT<R> &em, const hel::VectorT<R> &x, Double_t me)
   {
      return hel::detail::OffShellLine<R>(em.p, x.p, em.incoming, me, 0.);
   }
   // ... of the incoming electron of momentum k.
   template <typename R>
   static hel::detail::OffShellLine<R> IncomingElectronLine(const hel::MomentumT<R> &k, const hel::VectorT<R> &x,
                                                            Double_t me)
   {
      return hel::detail::OffShellLine<R>(hel::FlowMomentum(k, +1), x.p, kTRUE, me, 0.);
   }
   template <typename R>
   static hel::FermionT<R> ElectronAfter(const hel::detail::OffShellLine<R> &line, const hel::FermionT<R> &em,
                                         const hel::VectorT<R> &x, const ChiralCouplings &g, Double_t me)
   {
      return hel::OffShellFermion(line, em, x, g.fL, g.fR, me);
   }
   template <typename R>
   static hel::ComplexOf<R> CloseLine(const hel::FermionT<R> &emx, const hel::FermionT<R> &ep,
                                      const hel::VectorT<R> &y, const ChiralCouplings &g)
   {
      return hel::VertexFFV(emx, ep, y, g.fL, g.fR);
   }
   // The same for several bosons y closing one line: its spinor products
   // (LineProducts of emx and ep) once, each y on them.
   template <typename R>
   static hel::FermionBilinears<R> LineProducts(const hel::FermionT<R> &emx, const hel::FermionT<R> &ep,
                                                const ChiralCouplings &g)
   {
      return hel::FermionBilinears<R>(emx, ep, g.fR != 0.);
   }
   template <typename R>
   static hel::ComplexOf<R> CloseLine(const hel::FermionBilinears<R> &line, const hel::VectorT<R> &y,
                                      const ChiralCouplings &g)
   {
      return hel::VertexFFV(line, y, g.fL, g.fR);
   }
   // The photon and the Z (entry z) between the fermion lines a (fin, fout)
   // and b (bin, bout), with the charges and Z couplings of their fermions.
   Complex_t PhotonAndZ(const hel::Fermion &fin, const hel::Fermion &fout, Double_t qa, const ChiralCouplings &za,
                        const hel::Fermion &bin, const hel::Fermion &bout, Double_t qb, const ChiralCouplings &zb,
                        GENPDTEntry &z) const;
   // The same in two steps, for several lines b meeting one line a: the
   // photon and Z currents of line a (a Z of mass mz and width gamz), then
   // line b closing them.
   template <typename R>
   struct PhotonZCurrents {
      hel::VectorT<R> photon, z;
   };
   template <typename R>
   PhotonZCurrents<R> PhotonAndZCurrents(const hel::FermionT<R> &fin, const hel::FermionT<R> &fout, Double_t qa,
                                         const ChiralCouplings &za, Double_t mz, Double_t gamz) const
   {
      const Double_t gaa = (-qa) * Ge();
      return {PairCurrent(fin, fout, {gaa, gaa}, 0., 0.), PairCurrent(fin, fout, za, mz, gamz)};
   }
   // ... of the annihilating beams em, ep.
   template <typename R>
   PhotonZCurrents<R> BeamCurrents(const hel::FermionT<R> &em, const hel::FermionT<R> &ep, Double_t mz,
                                   Double_t gamz) const
   {
      return PhotonAndZCurrents(em, ep, -1., ElectronZCouplings(), mz, gamz);
   }
   template <typename R>
   hel::ComplexOf<R> ClosePhotonAndZ(const PhotonZCurrents<R> &a, const hel::FermionT<R> &bin,
                                     const hel::FermionT<R> &bout, Double_t qb, const ChiralCouplings &zb) const
   {
      const Double_t gab = (-qb) * Ge();
      return hel::VertexFFV(bin, bout, a.photon, gab, gab) + hel::VertexFFV(bin, bout, a.z, zb.fL, zb.fR);
   }
   // |V_CKM| of a W decay mode with daughters d1, d2: 1 for the three lepton modes.
   static Double_t MixingFactor(Int_t mode, const GENPDTEntry *d1, const GENPDTEntry *d2);
   static Complex_t TwoBosonLine(const hel::Fermion &em, const hel::Fermion &ep, const hel::Vector &x,
                                 const hel::Vector &y, const ChiralCouplings &g, Double_t me)
   {
      return CloseLine(ElectronAfter(em, x, g, me), ep, y, g);
   }
   //--- the vertex of two vector bosons with the Higgs
   // The Standard Model's, coupling g m for bosons of coupling g and mass m,
   // or the general one with couplings (a1 g m, a2/v, a3/v), v = 2 m/g. The
   // choice is a template parameter (General), made once per event by
   // OnHiggsVertex, so that the Standard Model's helicity sum holds its own
   // vertex alone, without a test or the general vertex at every call.
   template <Bool_t General, typename R>
   static hel::ComplexOf<R> VVHVertex(const hel::VectorT<R> &v1, const hel::VectorT<R> &v2, const hel::ScalarT<R> &h,
                                      Double_t g, Double_t m, Double_t a1, Double_t a2, Double_t a3)
   {
      const Double_t gvvh = g * m;
      if constexpr (General) {
         const Double_t vev = 2. * m / g;
         return hel::VertexVVS(v1, v2, h, a1 * gvvh, a2 / vev, a3 / vev);
      } else {
         return hel::VertexVVS(v1, v2, h, gvvh);
      }
   }
   // The same vector boson (mass m, width gam) after it meets the Higgs h
   // at that vertex, off shell.
   template <Bool_t General, typename R>
   static hel::VectorT<R> VVHCurrent(const hel::VectorT<R> &v, const hel::ScalarT<R> &h, Double_t g, Double_t m,
                                     Double_t gam, Double_t a1, Double_t a2, Double_t a3)
   {
      const Double_t gvvh = g * m;
      if constexpr (General) {
         const Double_t vev = 2. * m / g;
         return hel::VectorScalarCurrent(v, h, a1 * gvvh, a2 / vev, a3 / vev, m, gam);
      } else {
         return hel::VectorScalarCurrent(v, h, gvvh, m, gam);
      }
   }
   // f(general) for the vertex a process has chosen: general is
   // std::true_type for the general vertex and std::false_type for the
   // Standard Model's, a constant for the template parameter of the
   // functions above.
   template <typename F>
   static decltype(auto) OnHiggsVertex(Bool_t general, F &&f)
   {
      if (general) return f(std::true_type());
      return f(std::false_type());
   }
   // The couplings (a1, a2, a3) of a general Higgs-vector vertex into a
   // process's members: the general vertex unless they are the Standard
   // Model's (1, 0, 0), which keeps its own vertex and its bits. The event's
   // wave functions that carry the vertex are made again.
   void SetHiggsVertex(Double_t a1, Double_t a2, Double_t a3, Bool_t &anomalous, Double_t &b1, Double_t &b2,
                       Double_t &b3)
   {
      anomalous = !(a1 == 1. && a2 == 0. && a3 == 0.);
      b1 = a1;
      b2 = a2;
      b3 = a3;
      NewEvent();
   }
   // The Z-Z-H vertex (g = gZ) and the W-W-H vertex (g = gW).
   template <Bool_t General, typename R>
   hel::ComplexOf<R> ZZHVertex(const hel::VectorT<R> &z1, const hel::VectorT<R> &z2, const hel::ScalarT<R> &h,
                               Double_t mz, Double_t a1, Double_t a2, Double_t a3) const
   {
      return VVHVertex<General>(z1, z2, h, Gz(), mz, a1, a2, a3);
   }
   template <Bool_t General, typename R>
   hel::ComplexOf<R> WWHVertex(const hel::VectorT<R> &w1, const hel::VectorT<R> &w2, const hel::ScalarT<R> &h,
                               Double_t mw, Double_t a1, Double_t a2, Double_t a3) const
   {
      return VVHVertex<General>(w1, w2, h, Gw(), mw, a1, a2, a3);
   }

   // Double Higgs-strahlung off the s-channel Z current zs and the decaying
   // Z current zf, for a Higgs mass mh: the Higgs self-coupling (Z* -> Z H*,
   // H* -> H H), the Z Z H H contact term and each Higgs radiated off the
   // decaying Z (zf1: zf before it radiates h1, ZBeforeHiggs; zf2 for h2).
   template <typename R>
   hel::ComplexOf<R> DoubleHiggsStrahlung(const hel::VectorT<R> &zs, const hel::VectorT<R> &zf,
                                          const hel::VectorT<R> &zf1, const hel::VectorT<R> &zf2,
                                          const hel::ScalarT<R> &h1, const hel::ScalarT<R> &h2, Double_t mh) const
   {
      const Double_t v = 2. * MassW() / Gw();
      const Double_t ghhh = ((-(mh * mh)) / v) * 3.;
      const Double_t gzzh = Gz() * MassZ();
      const Double_t gzzhh = Gz() * Gz() / 2.;
      const hel::ScalarT<R> hh = hel::ScalarScalarToScalar(h1, h2, ghhh, mh, 0.);
      const hel::ComplexOf<R> amp1 = hel::VertexVVS(zs, zf, hh, gzzh);
      const hel::ComplexOf<R> amp2 = hel::VertexVVSS(zs, zf, h1, h2, gzzhh);
      const hel::ComplexOf<R> amp3 = hel::VertexVVS(zs, zf1, h2, gzzh);
      const hel::ComplexOf<R> amp4 = hel::VertexVVS(zs, zf2, h1, gzzh);
      return ((amp1 + amp2) + amp3) + amp4;
   }
   template <typename R>
   hel::VectorT<R> ZBeforeHiggs(const hel::VectorT<R> &zf, const hel::ScalarT<R> &h, Double_t gamz) const
   {
      return hel::VectorScalarCurrent(zf, h, Gz() * MassZ(), MassZ(), gamz);
   }

   // Sets target to diagrams, an or of a class's diagram flags from 1 to
   // all; any other value is reported, naming the caller and the flags, and
   // changes nothing.
   static void SelectDiagrams(Int_t &target, Int_t diagrams, Int_t all, const char *caller, const char *flags);

   //--- wave functions reused within one event
   // The helicity sum asks for the same external lines and currents again
   // and again; each is computed on its first request in an event and kept
   // in a slot until the next event (NewEvent: new momenta, a new channel,
   // an object read or copied). A slot outside the cache (a helicity no
   // table holds) is computed every time.
   template <typename T, Int_t N>
   struct EventCache {
      T         fValue[N];
      ULong64_t fEvent[N] = {};
      T         fScratch;
   };
   template <typename T, Int_t N, typename Make>
   const T &Reuse(EventCache<T, N> &cache, Int_t slot, Make &&make)
   {
      if (slot < 0 || slot >= N) return cache.fScratch = make();
      if (cache.fEvent[slot] != fEvent) {
         cache.fValue[slot] = make();
         cache.fEvent[slot] = fEvent;
      }
      return cache.fValue[slot];
   }
   void NewEvent() { ++fEvent; }

   //--- the event's kinematics, derived on first use
   // A momentum setter keeps the final-state momenta (and their sums) and
   // leaves the rest to DeriveKinematics: the invariant masses and rest-frame
   // angles, the momenta and masses the amplitudes read, the beam momenta.
   // They are derived when something first reads them (UpdateKinematics:
   // the single-helicity evaluations, DSigmaDX, FullAmplitude, the getters,
   // writing the object), so that a helicity sum working from the
   // final-state momenta alone never pays for the angles. The values are
   // those the setter would have derived at once, to the bit. An object of a
   // subclass, whose code may read the members anywhere, derives at once.
   //
   // A setter stores the momenta through KeepEvent(setter, exact, store):
   // `setter` numbers it (1 for SetMomentumFinal; a class with other setters
   // numbers them 2, 3, ...), `exact` says whether the object is of the
   // library's class itself, `store()` copies the momenta. Another setter
   // than the one whose derivation is still due writes another set of
   // members, so that derivation is made first, from the momenta it kept.
   template <typename Store>
   void KeepEvent(Int_t setter, Bool_t exact, Store &&store)
   {
      if (fDueSetter != 0 && fDueSetter != setter) DeriveDueKinematics();
      store();
      fDueSetter = setter;
      NewEvent();
      if (!exact) DeriveDueKinematics();
   }
   // Derives the kinematics of the event if they are due (an object is used
   // by one thread at a time, its const getters included).
   void UpdateKinematics() const
   {
      if (fDueSetter != 0) const_cast<LCMEBase *>(this)->DeriveDueKinematics();
   }
   // A member of the derived kinematics, up to date.
   template <typename T>
   const T &Derived(const T &member) const
   {
      UpdateKinematics();
      return member;
   }
   // What setter number `setter` derives from the momenta it kept.
   virtual void DeriveKinematics(Int_t /*setter*/) {}
   // Whether an object is of class Self itself, not of a subclass.
   template <typename Self>
   static Bool_t IsExactly(const Self &self)
   {
      return typeid(self) == typeid(Self);
   }
   // What a differential cross section takes from the event alone: the
   // velocity factors (inside phase space only if all are positive), the
   // flux and phase-space factors and the colour of the channels.
   struct EventFactors {
      Bool_t   fInside = kFALSE; // every velocity factor positive
      Double_t fS = 0.;          // s
      Double_t fBetaE = 0.;      // beam velocity
      Double_t fDPhase = 0.;     // phase-space constant times the velocity factors
      Double_t fColor = 1.;      // colour factor of the channels
   };
   // Slots of helicities: a fermion's -1, +1 as 0, 1; a vector's -1, 0, +1
   // as 0, 1, 2; a pair of fermion helicities as 0 to 3; -1 for other values.
   static Int_t FermionSlot(Int_t h) { return h == -1 ? 0 : (h == 1 ? 1 : -1); }
   static Int_t VectorSlot(Int_t h) { return IsVectorHelicity(h) ? h + 1 : -1; }
   static Int_t PairSlot(Int_t h1, Int_t h2)
   {
      Int_t a = FermionSlot(h1), b = FermionSlot(h2);
      return a < 0 || b < 0 ? -1 : 2 * a + b;
   }

   //--- decay channels
   // One boson's decay-channel choice and where it is stored.
   struct DecayChoice {
      GENPDTEntry   *fBoson;       // the boson entry
      Int_t          fMode;        // requested mode number (1-based)
      const char    *fName;        // the boson's name in messages ("Z1", "W-")
      const char    *fMessage;     // announcement, followed by the number
      Int_t         &fModeNumber;  // where the number is stored
      GENDecayMode *&fModePtr;     // where the mode is stored
      GENPDTEntry  *&fFermion;     // where its first daughter is stored
      GENPDTEntry  *&fAntiFermion; // where its second daughter is stored
   };
   // Checks every requested mode number against its boson's table and, if
   // all are valid, chooses each channel in turn: announces it on standard
   // output, locks every other mode of that boson, prints its decay table
   // and stores the mode and its daughters. A number outside a table is
   // reported on standard error, naming the caller, the boson and the
   // valid range, and nothing is changed. Returns whether the choice was made.
   Bool_t SelectDecayModes(const char *caller, std::initializer_list<DecayChoice> choices);
   // Points a choice's mode and daughters at the stored mode number of its
   // boson's table (after reading or copying); a number that is not in the
   // table (0: no choice yet) leaves them null; a number other than 0 is
   // then reported, naming the caller.
   static void BindDecayChoices(const char *caller, std::initializer_list<DecayChoice> choices);
   // Whether an evaluation can go ahead (every daughter pointer is set); if
   // not, says so on standard error.
   static Bool_t HasDecayChannels(std::initializer_list<const GENPDTEntry *> daughters, const char *caller,
                                  const char *setter);

   //--- beams, flux and phase space
   // Beam momenta from the invariant mass squared s of the final state:
   // E = sqrt(s)/2, p = sqrt((E - m_e)(E + m_e)), electron along +z.
   static void SetBeamMomenta(Double_t s, ANL4DVector *k);
   // The same as plain momenta of the electron (k[0]) and the positron (k[1]).
   template <typename R>
   static void BeamMomenta(R s, hel::MomentumT<R> *k)
   {
      const R e = hel::Lanes<R>::Sqrt(s) / 2.;
      const R p = hel::Lanes<R>::Sqrt((e - kM_e) * (e + kM_e));
      k[0] = {{e, R(0.), R(0.), p}};
      k[1] = {{e, R(0.), R(0.), -p}};
   }
   // Beam velocity p/E for the same s.
   template <typename R>
   static R BeamVelocity(R s)
   {
      hel::MomentumT<R> k[2];
      BeamMomenta(s, k);
      return k[0](3) / k[0](0);
   }
   // 2 pi / (4 pi)^(3 n) for n two-body splits.
   static Double_t PhaseSpaceFactor(Int_t nsplits);
   // |a|^2, the modulus squared.
   template <typename C>
   static auto Modulus2(const C &a)
   {
      using std::abs;
      const auto m = abs(a);
      return m * m;
   }
   // identp * flux * amp2 * dPhase in fb, flux = 1/(2 s beta_e).
   template <typename R>
   static R CrossSection(Double_t identp, R s, R betae, R amp2, R dPhase)
   {
      return CrossSection(FluxFactor(identp, s, betae), amp2, dPhase);
   }
   // The same from identp * flux (FluxFactor), which every helicity term of
   // an event shares.
   template <typename R>
   static R FluxFactor(Double_t identp, R s, R betae)
   {
      const R flux = 1. / (2. * s * betae);
      return identp * flux;
   }
   template <typename R>
   static R CrossSection(R fluxFactor, R amp2, R dPhase)
   {
      return fluxFactor * amp2 * dPhase * kGeV2fb;
   }

   // A term of an own polarised sum, for the term's |amplitude|^2 amp2: what
   // GetMatrixElement2(vHel) returns (SetMEType), dsigma = flux x amp2 x
   // colour x phase space inside phase space (`inside`), 0 outside.
   template <typename R, typename Mask>
   R TermValue(const Mask &inside, R fx, R amp2, Double_t color, R dphase) const
   {
      if (fMEType == 1) return InsideCrossSection(inside, fx, [&] { return amp2 * color; }, dphase);
      if (fMEType == 2) return amp2;
      return R(0.);
   }
   // dsigma = flux x amp2() x phase space where the event lies inside phase
   // space (`inside`), 0 elsewhere; amp2() (|amplitude|^2 with its colour)
   // is evaluated only for events inside, or for a pack with some inside.
   template <typename R, typename Mask, typename Amp2>
   static R InsideCrossSection(const Mask &inside, R fx, Amp2 &&amp2, R dphase)
   {
      return hel::Lanes<R>::Branch(inside, [&] { return CrossSection(fx, amp2(), dphase); }, [] { return R(0.); });
   }

   //--- helicity tables
   static Bool_t IsFermionHelicity(Int_t h) { return h == -1 || h == 1; }
   static Bool_t IsVectorHelicity(Int_t h) { return h >= -1 && h <= 1; }
   // An annihilating e- e+ pair, or a fermion pair from a boson decay: the
   // first gets +1 if h is +1 and -1 for any other value, the second the
   // opposite helicity.
   static void OppositeHelicities(Int_t h, Int_t *hel)
   {
      hel[0] = h == 1 ? 1 : -1;
      hel[1] = -hel[0];
   }

   //--- polarisation-weighted helicity sums
   // The values one entry of vHel runs over.
   struct HelicityAxis {
      Int_t fN;        // number of values
      Int_t fValue[4]; // the values, in summation order
   };
   static const HelicityAxis kFermionAxis;   // -1, +1
   static const HelicityAxis kVectorAxis;    // -1, 0, +1
   static const HelicityAxis kLeptonPairAxis; // -2, -1, 1, 2: both helicities of a lepton pair
   static const HelicityAxis kAnnihilationAxis; // vHel[0] of annihilating beams: -1, +1
   // h if it lies on the axis, otherwise the axis's first value.
   static Int_t OnAxis(const HelicityAxis &axis, Int_t h);
   enum EBeams {
      kAnnihilation,  // vHel[0] = electron helicity -1, +1; the positron has the opposite one
      kAllBeamPairs   // vHel[0] = -2, -1, 1, 2: (e-, e+) = (-,-), (-,+), (+,-), (+,+)
   };
   enum ESumOrder {
      kGroupedByBeams, // (sum over final helicities) * wE * wP, per beam combination
      kPerCombination  // sum of each value times its weight wE * wP
   };
   // Sum of GetMatrixElement2(vHel) over vHel[0] running over the beams
   // (outer) and vHel[1], vHel[2], ... over `finals` (the last innermost),
   // each weighted by the beam polarisations.
   Double_t SumOverHelicities(EBeams beams, ESumOrder order, std::initializer_list<HelicityAxis> finals)
   {
      return SumOverHelicities(beams, order, finals.begin(), static_cast<Int_t>(finals.size()));
   }
   // The same over the nfinal axes of the array `axes` (at most 7).
   Double_t SumOverHelicities(EBeams beams, ESumOrder order, const HelicityAxis *axes, Int_t nfinal);
   // The beam-polarisation weights of the electron and positron helicities.
   Double_t ElectronWeight(Int_t he) const; // wE for -1, 1 - wE for +1
   Double_t PositronWeight(Int_t hp) const; // wP for +1, 1 - wP for -1

   //--- one description of each process drives every sum
   // A process class states its physics once, as templates on the lane type
   // R (one event, Double_t, or a pack of events):
   //  - Helicities(): the axes of vHel and the order of the polarised sum;
   //  - Factors<R>(p): what dsigma takes from the event alone (TermFactors);
   //  - Amplitudes<General>(p, visit): visit(vHel, amplitude) for every
   //    helicity combination in the order of summation, the beams (vHel[0])
   //    outermost, General choosing the general Higgs-vector vertex;
   //  - EventMomenta(p): the kept final-state momenta, as plain momenta;
   //  - HasChannels(), ChannelSetter(): whether the decay channels an
   //    evaluation needs are chosen, and which setter chooses them;
   //  - Unchecked(p, value): ExactUnchecked of its sum with plain products;
   //  - GeneralHiggsVertex(), HasLineShape(), LineShaped(amplitude, p) and
   //    OnPacks(): the vertex, the Higgs line shape (one event at a time:
   //    each call reports itself) and whether packs of events may be taken.
   // The driver below derives from them the polarised sum of one event and
   // of a pack, GetMatrixElement2(vHel), DSigmaDX, FullAmplitude and the
   // record of the helicity terms (MIRELTA_LCME_DESCRIBED).
   struct HelicityLayout {
      EBeams       fBeams;    // what vHel[0] runs over
      ESumOrder    fOrder;    // how the terms are weighted and added
      Int_t        fN;        // number of final-state axes, vHel[1] on
      HelicityAxis fAxes[7];  // their values, the last running fastest
   };
   static HelicityLayout Layout(EBeams beams, ESumOrder order, std::initializer_list<HelicityAxis> finals)
   {
      HelicityLayout layout{beams, order, static_cast<Int_t>(finals.size()), {}};
      std::copy(finals.begin(), finals.end(), layout.fAxes);
      return layout;
   }
   // What dsigma = flux x |amplitude|^2 x colour x phase space takes from
   // the event alone.
   template <typename R>
   struct TermFactors {
      typename hel::Lanes<R>::Mask fInside; // every velocity factor positive
      R        fFlux;                       // identp x flux (FluxFactor)
      Double_t fColor;                      // colour factor of the channels
      R        fDPhase;                     // phase-space constant times the velocity factors
   };
   // How GetMatrixElement2() is evaluated: from the class's description
   // (its own sums, on packs where the object allows them), or term by term
   // through the virtual DSigmaDX and FullAmplitude, which a subclass may
   // replace; such an object also derives its kinematics at once.
   enum EEvaluation {
      kDescription, // the class's own description
      kVirtualTerms // term by term through the virtual DSigmaDX, FullAmplitude
   };
   template <typename Self>
   static EEvaluation EvaluationOf(const Self &self)
   {
      return typeid(self) == typeid(Self) ? kDescription : kVirtualTerms;
   }
   // The electron and positron helicities of a beam index vHel[0].
   static void BeamHelicities(EBeams beams, Int_t b, Int_t &he, Int_t &hp)
   {
      he = b < 0 ? -1 : 1;
      hp = beams == kAnnihilation ? -b : (b == -2 || b == 1 ? -1 : 1);
   }
   // vHel with every entry outside its axis taken as the axis's first value.
   static void CanonicalHelicities(const HelicityLayout &layout, const Int_t *vHel, Int_t *hel);
   // The polarised sum of the description, the general vertex or not, on
   // lanes R: value(vHel, amplitude) is each term's value.
   template <Bool_t General, typename Self, typename R, typename Value>
   R DescribedSum(const Self &self, const hel::MomentumT<R> *p, Value &&value) const
   {
      const HelicityLayout layout = self.Helicities();
      R        sigma(0.), group(0.);
      Int_t    beam = 0; // no beam index is 0
      Double_t we = 0., wp = 0.;
      self.template Amplitudes<General>(p, [&](const Int_t *vHel, const hel::ComplexOf<R> &amp) {
         if (vHel[0] != beam) {
            if (beam != 0 && layout.fOrder == kGroupedByBeams) sigma = sigma + group * we * wp;
            beam = vHel[0];
            group = R(0.);
            Int_t he, hp;
            BeamHelicities(layout.fBeams, beam, he, hp);
            we = ElectronWeight(he);
            wp = PositronWeight(hp);
         }
         const R v = value(vHel, amp);
         if (layout.fOrder == kPerCombination)
            sigma = sigma + v * (we * wp);
         else
            group = group + v;
      });
      if (beam != 0 && layout.fOrder == kGroupedByBeams) sigma = sigma + group * we * wp;
      return sigma;
   }
   // The own polarised sum of the final-state momenta p, on lanes R: for
   // packs and the sum with plain products (no line shape, no record).
   template <Bool_t General, typename Self, typename R>
   R OwnSum(const Self &self, const hel::MomentumT<R> *p) const
   {
      const TermFactors<R> f = self.Factors(p);
      return DescribedSum<General>(self, p, [&](const Int_t *, const hel::ComplexOf<R> &amp) {
         return TermValue(f.fInside, f.fFlux, Modulus2(amp), f.fColor, f.fDPhase);
      });
   }
   // What GetMatrixElement2(vHel) returns for a term of amplitude amp of
   // the event p with its factors f: dsigma (with the Higgs line shape if
   // the object has it) or |amp|^2 (SetMEType).
   template <typename Self>
   Double_t EventTermValue(Self &self, const TermFactors<Double_t> &f, const Complex_t &amp,
                           const hel::Momentum *p) const
   {
      if (fMEType == 2) return Modulus2(amp);
      if (fMEType != 1) return 0.;
      return InsideCrossSection(f.fInside, f.fFlux, [&] {
         return Modulus2(self.HasLineShape() ? self.LineShaped(amp, p) : amp) * f.fColor;
      }, f.fDPhase);
   }
   // visit(vHel, amplitude) for every term of the kept event p.
   template <typename Self, typename Visit>
   static void EventAmplitudes(Self &self, const hel::Momentum *p, Visit &&visit)
   {
      OnHiggsVertex(self.GeneralHiggsVertex(), [&](auto general) { self.template Amplitudes<general>(p, visit); });
   }
   // GetMatrixElement2() from the description: the sum with plain products
   // where it is exact (neither a line shape nor a record of the terms
   // asked for), otherwise the same sum with C99's products, recording
   // each term if GetHelicityTerms asks.
   template <typename Self>
   Double_t DescribedMatrixElement2(Self &self)
   {
      if (!HasDescribedChannels(self)) return 0.;
      if (EvaluationOf(self) == kVirtualTerms) {
         const HelicityLayout layout = self.Helicities();
         return SumOverHelicities(layout.fBeams, layout.fOrder, layout.fAxes, layout.fN);
      }
      hel::Momentum p[8];
      const Int_t n = self.EventMomenta(p);
      Double_t sigma;
      if (!IsRecordingTerms() && !self.HasLineShape() && self.Unchecked(p, n, sigma)) return sigma;
      const TermFactors<Double_t> f = self.Factors(p);
      const HelicityLayout layout = self.Helicities();
      return OnHiggsVertex(self.GeneralHiggsVertex(), [&](auto general) {
         return DescribedSum<general>(self, p, [&](const Int_t *vHel, const Complex_t &amp) {
            const Double_t value = EventTermValue(self, f, amp, p);
            if (IsRecordingTerms()) RecordTerm(layout, vHel, value);
            return value;
         });
      });
   }
   // GetMatrixElement2(vHel): the term of those helicities, through the
   // virtual DSigmaDX and FullAmplitude (the description's, or a subclass's).
   template <typename Self>
   Double_t DescribedTerm(Self &self, Int_t *vHel)
   {
      if (!IsGivenHelicities(vHel) || !HasDescribedChannels(self)) return 0.;
      CanonicalHelicities(self.Helicities(), vHel, fChosen);
      self.SetHelicities(vHel);
      if (fMEType == 1) return self.DSigmaDX();
      if (fMEType == 2) return Modulus2(self.FullAmplitude());
      return 0.;
   }
   // The amplitude of the chosen helicities (DescribedTerm), and dsigma.
   template <typename Self>
   Complex_t DescribedAmplitude(Self &self)
   {
      hel::Momentum p[8];
      self.EventMomenta(p);
      return ChosenAmplitude(self, p);
   }
   template <typename Self>
   Double_t DescribedCrossSection(Self &self)
   {
      hel::Momentum p[8];
      self.EventMomenta(p);
      const TermFactors<Double_t> f = self.Factors(p);
      const Complex_t amp = ChosenAmplitude(self, p);
      return InsideCrossSection(f.fInside, f.fFlux, [&] {
         return Modulus2(self.HasLineShape() ? self.LineShaped(amp, p) : amp) * f.fColor;
      }, f.fDPhase);
   }
   template <typename Self>
   Complex_t ChosenAmplitude(Self &self, const hel::Momentum *p) const
   {
      const Int_t n = self.Helicities().fN + 1;
      Complex_t chosen(0., 0.);
      EventAmplitudes(self, p, [&](const Int_t *vHel, const Complex_t &amp) {
         if (std::equal(vHel, vHel + n, fChosen)) chosen = amp;
      });
      return chosen;
   }
   // Whether the channels are chosen; if not, says so, naming the setter.
   template <typename Self>
   Bool_t HasDescribedChannels(const Self &self) const
   {
      return self.HasChannels() || ReportNoChannel(self.ChannelSetter());
   }
   Bool_t ReportNoChannel(const char *setter) const;
   // Whether a batch may run on packs: the class's description, packs
   // allowed and no line shape.
   template <typename Self>
   static Bool_t DescribedOnPacks(const Self &self)
   {
      return EvaluationOf(self) == kDescription && self.HasChannels() && !self.HasLineShape() && self.OnPacks();
   }
   // The defaults of the description: no channel to choose, the Standard
   // Model's vertex, no line shape, packs allowed.
   Bool_t HasChannels() const { return kTRUE; }
   const char *ChannelSetter() const { return ""; }
   Bool_t GeneralHiggsVertex() const { return kFALSE; }
   Bool_t HasLineShape() const { return kFALSE; }
   Complex_t LineShaped(const Complex_t &amp, const hel::Momentum *) { return amp; }
   Bool_t OnPacks() const { return kTRUE; }
   // Adds a term to the record GetHelicityTerms collects.
   void RecordTerm(const HelicityLayout &layout, const Int_t *vHel, Double_t value);

   //--- many events at once
   // Evaluates GetMatrixElement2Batch on packs of events where the process
   // has such an evaluation and the object's settings allow it, and says
   // whether it did; otherwise the batch runs event by event.
   virtual Bool_t BatchOnLanes(Long64_t /*n*/, const Double_t * /*momenta*/, Double_t * /*out*/) { return kFALSE; }
   // SumOverHelicities(kAnnihilation, kGroupedByBeams, {kFermionAxis}) of a
   // final state with a left-handed neutrino and a right-handed antineutrino
   // (nu, nub: massless, of momenta pn, pnb), for the beams of momenta k:
   // term(e, eb, nu, nub) is the term of the beam spinors e, eb; the
   // right-handed neutrino's term is 0.
   template <typename R, typename Term>
   R SumWithNeutrinoPair(const hel::MomentumT<R> *k, const hel::MomentumT<R> &pn, const hel::MomentumT<R> &pnb,
                         Term &&term) const
   {
      const hel::FermionT<R> nu = OutgoingFermion(pn, R(0.), -1), nub = OutgoingAntiFermion(pnb, R(0.), +1);
      return SumGroupedByBeams(k, [&](const hel::FermionT<R> &em, const hel::FermionT<R> &ep) {
         R group(0.);
         group = group + term(em, ep, nu, nub);
         return group + 0.;
      });
   }
   // The beams' part of SumOverHelicities(kAnnihilation, kGroupedByBeams, ...)
   // for the beams of momenta k: group(em, ep) is the sum over the final
   // helicities for the beam spinors em, ep.
   template <typename R, typename Group>
   R SumGroupedByBeams(const hel::MomentumT<R> *k, Group &&group) const
   {
      hel::FermionT<R> em[2], ep[2]; // by helicity slot
      BeamSpinors(k, em, ep);
      R sigma(0.);
      for (Int_t b = -1; b <= 1; b += 2) {
         Int_t hel[2];
         OppositeHelicities(b, hel);
         sigma = sigma + group(em[FermionSlot(hel[0])], ep[FermionSlot(hel[1])]) * ElectronWeight(hel[0]) *
                            PositronWeight(hel[1]);
      }
      return sigma;
   }
   // f(b, em, ep) for each beam index b = vHel[0] of `beams` in summation
   // order, with the beam spinors of its helicities, for the beams of
   // momenta k.
   template <typename R, typename F>
   static void ForEachBeam(EBeams beams, const hel::MomentumT<R> *k, F &&f)
   {
      hel::FermionT<R> em[2], ep[2]; // by helicity slot
      BeamSpinors(k, em, ep);
      const HelicityAxis &axis = beams == kAnnihilation ? kFermionAxis : kLeptonPairAxis;
      for (Int_t i = 0; i < axis.fN; ++i) {
         Int_t he, hp;
         BeamHelicities(beams, axis.fValue[i], he, hp);
         f(axis.fValue[i], em[FermionSlot(he)], ep[FermionSlot(hp)]);
      }
   }
   // Whether GetHelicityTerms is collecting the terms of the sum now.
   Bool_t IsRecordingTerms() const { return fTerms != nullptr; }

   //--- own sums with plain complex products
   // The processes' own polarised sums of the final-state momenta are
   // compiled in LCMEUncheckedSums.cxx, where a complex product is
   // (ac - bd) + i(ad + bc) alone, without C99's recovery of infinities
   // where both parts come out NaN. That product has the recovering one's
   // bits unless an operand is infinite or a part overflows, and from finite
   // momenta and parameters an infinity arises only in an overflow or a
   // division by zero, a NaN only in an invalid operation, each of which
   // raises its floating-point flag.
   // ExactUnchecked evaluates sum() for the event's momenta p and the
   // process parameters `params` into value and says whether it is exact:
   // false where a momentum or parameter is not finite or a flag was raised,
   // and the caller then takes its recovering term-by-term sum.
   template <typename Sum>
   static Bool_t ExactUnchecked(const hel::Momentum *p, Int_t n, std::initializer_list<Double_t> params, Sum &&sum,
                                Double_t &value)
   {
      if (!AllFinite(p, n, params)) return kFALSE;
      const FloatingPointWatch watch;
      value = sum();
      return !watch.Raised();
   }
   // The same for a sum with a Higgs-vector vertex, the Standard Model's
   // or the general one (general), which reads its couplings a1, a2, a3 as
   // parameters too: sum(std::false_type()) or sum(std::true_type()), the
   // vertex chosen here, once for the event.
   template <typename Sum>
   static Bool_t ExactUnchecked(const hel::Momentum *p, Int_t n, std::initializer_list<Double_t> params,
                                Bool_t general, std::initializer_list<Double_t> couplings, Sum &&sum, Double_t &value)
   {
      if (!general) return ExactUnchecked(p, n, params, [&] { return sum(std::false_type()); }, value);
      if (!AllFinite(nullptr, 0, couplings)) return kFALSE;
      return ExactUnchecked(p, n, params, [&] { return sum(std::true_type()); }, value);
   }
   // The same for the N momenta of an array.
   template <Int_t N, typename Sum>
   static Bool_t ExactUnchecked(const hel::Momentum (&p)[N], std::initializer_list<Double_t> params, Sum &&sum,
                                Double_t &value)
   {
      return ExactUnchecked(p, N, params, sum, value);
   }
   template <Int_t N, typename Sum>
   static Bool_t ExactUnchecked(const hel::Momentum (&p)[N], std::initializer_list<Double_t> params, Bool_t general,
                                std::initializer_list<Double_t> couplings, Sum &&sum, Double_t &value)
   {
      return ExactUnchecked(p, N, params, general, couplings, sum, value);
   }
   static Bool_t AllFinite(const hel::Momentum *p, Int_t n, std::initializer_list<Double_t> params);

public:
   // Watches the flags of invalid operations, divisions by zero and
   // overflows over its lifetime: clears them on construction and gives the
   // caller's back, with what was raised meanwhile, on destruction. (Also
   // for the batch evaluation's packs of plain products, lcme::batch.)
   class FloatingPointWatch {
   public:
      FloatingPointWatch();
      ~FloatingPointWatch();
      FloatingPointWatch(const FloatingPointWatch &) = delete;
      FloatingPointWatch &operator=(const FloatingPointWatch &) = delete;
      Bool_t Raised() const; // whether one of them was raised since construction
   private:
      UInt_t fCaller; // the caller's flags
   };

private:
   void DeriveDueKinematics()
   {
      const Int_t setter = fDueSetter;
      fDueSetter = 0;
      DeriveKinematics(setter);
   }

   ULong64_t fEvent = 1; //! the current event, for EventCache
   Int_t fDueSetter = 0; //! the setter whose derived kinematics are due (0: none)
   std::vector<HelicityTerm> *fTerms = nullptr; //! where SumOverHelicities records its terms, if anywhere
   Int_t fChosen[8] = {}; //! the helicities of the term DescribedTerm evaluates
   Bool_t fVerbose = Announcements(); //! the object announces itself and its choices

protected:
   GENSMParameters fParameters; // the Standard Model inputs

   ClassDef(LCMEBase, 2) // Base Matrix Element for e+e- -> XX process
};

} // namespace lcme

#endif
