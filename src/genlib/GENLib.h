#ifndef MIRELTA_GENLIB_H
#define MIRELTA_GENLIB_H
//*************************************************************************
//* GENLib: particle data and two-body phase space for event generation
//*
//*   GENDecayMode   one decay mode: its daughters and partial width
//*   GENModePicker  a decay table: total width, branching ratios, picking
//*   GENPDTEntry    a particle: its properties, decay table and
//*                  Breit-Wigner sampling of its virtual mass
//*   GENPDTWBoson, GENPDTZBoson, GENPDTPhoton, GENPDTGluon
//*                  ready-made gauge bosons with tree-level decay tables
//*   GENBranch      the kinematic choices of one two-body decay
//*   GENFrame       the axes in which a decay's angles are measured
//*   GENPhase2      two-body decay kinematics in chained frames
//*************************************************************************

#include <iosfwd>

#include "TObjArray.h"
#include "TString.h"
#include "TVector3.h"
#include "anlib/ANL4DVector.h"
#include "genlib/GENKernels.h"
#include "genlib/GENNumCon.h"
#include "genlib/GENSMParameters.h"
#include "utils/TAttLockable.h"

class GENPDTEntry;

//_________________________________________________________________________
// GENDecayMode: the daughters (GENPDTEntry objects, not owned) of one decay
// mode, in the order they were added, with the mode's partial width. The
// branching ratio and the running sum used for picking are filled in by the
// GENModePicker that holds the mode.
class GENDecayMode : public TObjArray, public lcme::TAttLockable {
   friend class GENModePicker;

public:
   GENDecayMode(Double_t gm = 0.);
   virtual ~GENDecayMode() {}

   Double_t GetGamma() const { return fGamma; }
   Double_t GetBR() const { return fBR; }
   void SetGamma(Double_t gm) { fGamma = gm; }
   void SetBR(Double_t br) { fBR = br; }

   // One line on standard error: width, branching ratio, on/off, daughters
   // (a missing daughter prints as "(none)"). The caller's stream format is
   // restored afterwards.
   void DebugPrint(Option_t *opt = "") const;

private:
   Double_t fGamma; // partial width [GeV]
   Double_t fBR;    // branching ratio: fGamma over the total width
   Double_t fCumBR; // sum of the branching ratios of the unlocked modes up to this one

   ClassDef(GENDecayMode, 1) // Decay mode class
};

//_________________________________________________________________________
// GENModePicker: a decay table. Locked modes count in the total width but
// are never picked. The sums are recomputed lazily: Add() and the mutable
// GetMode() mark the table stale, so a mode locked through the mutable
// GetMode() is taken into account at the next GetWidth() or PickMode().
class GENModePicker : public TObjArray {
public:
   GENModePicker();
   virtual ~GENModePicker() {}

   virtual void Add(GENDecayMode *mp);

   // Mode number m counts from 1; null if there is no such mode.
   const GENDecayMode *GetMode(Int_t m) const;
   GENDecayMode *GetMode(Int_t m); // also marks the table stale

   Double_t GetWidth()
   {
      if (!fDone) Update();
      return fGamma;
   }

   // Picks an unlocked mode with probability BR/BRsum from a uniform x in
   // [0, 1]. weight = BRsum/BR (the inverse of that probability); mode = the
   // 0-based position of the picked mode. Null if no mode is pickable.
   GENDecayMode *PickMode(Double_t x, Double_t &weight, Int_t &mode);

protected:
   virtual void Update();

   Double_t fGamma; // total width: all modes, locked or not [GeV]
   Double_t fBRsum; // sum of the branching ratios of the unlocked modes
   Bool_t   fDone;  // sums up to date

   ClassDef(GENModePicker, 1) // Decay mode picker class
};

//_________________________________________________________________________
// GENBreitWigner: the Breit-Wigner of mass m and width Gamma flattened by
// q^2 = m^2 + m Gamma tan(theta), theta uniform between the images of the
// mass limits qmin and qmax [GeV].
struct GENBreitWigner {
   Double_t m, m2, mgam, mgam2, thmin, thmax;

   GENBreitWigner(Double_t m, Double_t gam, Double_t qmin, Double_t qmax);
   GENBreitWigner() : m(0.), m2(0.), mgam(0.), mgam2(0.), thmin(0.), thmax(0.) {} // none yet
   // New mass limits, the line shape kept.
   void SetLowerLimit(Double_t qmin);
   void SetUpperLimit(Double_t qmax);
   // q^2 of the uniform x in [0, 1].
   Double_t Q2(Double_t x) const;
   // dq^2/dx at q^2.
   Double_t Jacobian(Double_t q2) const;
   // The x of q^2: the inverse of Q2(); XOfAngle(Angle(q2)).
   Double_t X(Double_t q2) const;
   // The angle theta of q^2, which depends on the line shape alone, and the
   // x of an angle between the limits.
   Double_t Angle(Double_t q2) const;
   Double_t XOfAngle(Double_t theta) const;
};

//_________________________________________________________________________
// GENPDTEntry: one particle with its decay table. It owns its decay modes
// and, through them, the daughter entries of every mode. A copy is deep: it
// gets modes and daughters of its own, with the same widths and locks.
class GENPDTEntry : public GENModePicker {
public:
   GENPDTEntry();
   GENPDTEntry(const Char_t *name, Int_t pid, Double_t charge, Double_t spin, Double_t mass,
               Int_t gen = 0, Double_t ispin = 0., Double_t color = 1.);
   GENPDTEntry(const GENPDTEntry &e);
   GENPDTEntry &operator=(const GENPDTEntry &e);
   virtual ~GENPDTEntry();

   TString    &GetName() { return fName; }
   const char *GetName() const override { return fName.Data(); }
   Int_t    GetPID() const { return fPID; }
   Double_t GetCharge() const { return fCharge; }
   Double_t GetSpin() const { return fSpin; }
   Double_t GetMass() const { return fMass; }
   Int_t    GetGenNo() const { return fGen; }
   Double_t GetISpin() const { return fIsoSpin; }
   Double_t GetColor() const { return fColor; }

   // Breit-Wigner mapping of a uniform x to q^2 between qmin^2 and qmax^2
   // (qmin, qmax are masses in GeV); weight = dq^2/dx, the Jacobian.
   Double_t GetQ2BW(Double_t qmin, Double_t qmax, Double_t x, Double_t &weight);
   // The same Jacobian for a given q^2.
   void SetQ2BW(Double_t qmin, Double_t qmax, Double_t q2, Double_t &weight);

   // The entry and its decay table on standard error; the caller's stream
   // format is restored afterwards.
   void DebugPrint(Option_t *opt = "");

protected:
   TString  fName;    // particle name
   Int_t    fPID;     // PDG code; negative for antiparticles
   Double_t fCharge;  // electric charge [e]
   Double_t fSpin;    // spin
   Double_t fMass;    // mass [GeV]
   Int_t    fGen;     // generation, 1 to 3 for fermions
   Double_t fIsoSpin; // third component of weak isospin
   Double_t fColor;   // colour factor, QCD correction included for decay daughters

private:
   void DeleteModes();
   void CopyModes(const GENPDTEntry &e);
   void CheckAfterReading();

   ClassDefOverride(GENPDTEntry, 1) // PD table entry class
};

//_________________________________________________________________________
// The positively charged W with its decays into a neutrino or up-type quark
// and a charged antilepton or anti-down-type quark. Its mass, couplings,
// daughter masses and total width are those of its parameter set: the width
// is the set's W width if given, else the sum of the partial widths (the
// branching ratios are the partial widths' shares in either case).
class GENPDTWBoson : public GENPDTEntry {
public:
   GENPDTWBoson();
   explicit GENPDTWBoson(const GENSMParameters &parameters);
   virtual ~GENPDTWBoson() {}

   const GENSMParameters &GetParameters() const { return fParameters; }

protected:
   void Update() override;

private:
   void Initialize();
   Double_t GamToFF(Double_t m1, Double_t m2, Double_t vff, Double_t color);

   GENSMParameters fParameters; // the inputs the table is built from

   ClassDefOverride(GENPDTWBoson, 2) // W boson class
};

//_________________________________________________________________________
// The Z with its decays into fermion-antifermion pairs, built from its
// parameter set as the W is.
class GENPDTZBoson : public GENPDTEntry {
public:
   GENPDTZBoson();
   explicit GENPDTZBoson(const GENSMParameters &parameters);
   virtual ~GENPDTZBoson() {}

   const GENSMParameters &GetParameters() const { return fParameters; }

protected:
   void Update() override;

private:
   void Initialize();
   Double_t GamToFF(Double_t t3, Double_t qf, Double_t cf, Double_t m);

   GENSMParameters fParameters; // the inputs the table is built from

   ClassDefOverride(GENPDTZBoson, 2) // Z boson class
};

//_________________________________________________________________________
class GENPDTPhoton : public GENPDTEntry {
public:
   GENPDTPhoton();
   virtual ~GENPDTPhoton() {}

private:
   void Initialize();

   ClassDef(GENPDTPhoton, 1) // Photon class
};

//_________________________________________________________________________
class GENPDTGluon : public GENPDTEntry {
public:
   GENPDTGluon();
   virtual ~GENPDTGluon() {}

private:
   void Initialize();

   ClassDef(GENPDTGluon, 1) // Gluon class
};

//_________________________________________________________________________
// GENBranch: one node of a decay tree, the system of mass squared fQ2
// decaying into two daughters whose masses squared are given directly or
// taken from their own branches (not owned). fBetaBar is the two-body
// velocity factor; below threshold it is not a number. Written to a file, a
// branch takes its daughter branches along; read back, it points at new
// daughter branches that belong to the caller (reading into an existing
// branch never deletes the branches it pointed at before).
class GENBranch {
public:
   GENBranch();
   GENBranch(Double_t q2, Double_t costh, Double_t phi, Double_t m12, Double_t m22);
   GENBranch(Double_t q2, Double_t costh, Double_t phi, GENBranch *br1p, GENBranch *br2p);
   GENBranch(Double_t q2, Double_t costh, Double_t phi, GENBranch *br1p, Double_t m22);
   GENBranch(Double_t q2, Double_t costh, Double_t phi, Double_t m12, GENBranch *br2p);
   virtual ~GENBranch() {}

   Double_t GetQ2() const { return fQ2; }
   Double_t GetCosTheta() const { return fCosTheta; }
   Double_t GetPhi() const { return fPhi; }
   Double_t GetM12() const { return fM12; }
   Double_t GetM22() const { return fM22; }
   Double_t GetBetaBar() const { return fBetaBar; }
   // 0: the first daughter's branch; any other value: the second's.
   GENBranch *GetBranchPtr(Int_t i) const { return i == 0 ? fBR1Ptr : fBR2Ptr; }

   // A new mass also gives a new velocity factor.
   void SetQ2(Double_t q2)
   {
      fQ2 = q2;
      UpdateBetaBar();
   }
   void SetCosTheta(Double_t c) { fCosTheta = c; }
   void SetPhi(Double_t phi) { fPhi = phi; }

private:
   void UpdateBetaBar();

   Double_t   fQ2;       // invariant mass squared of the system [GeV^2]
   Double_t   fCosTheta; // cos(theta) of the first daughter in the system's rest frame
   Double_t   fPhi;      // phi of the first daughter
   Double_t   fM12;      // mass squared of the first daughter [GeV^2]
   Double_t   fM22;      // mass squared of the second daughter [GeV^2]
   GENBranch *fBR1Ptr;   // branch of the first daughter, or null for a final particle
   GENBranch *fBR2Ptr;   // branch of the second daughter, or null
   Double_t   fBetaBar;  // two-body velocity factor

   ClassDef(GENBranch, 1) // Branch class
};

//_________________________________________________________________________
// GENFrame: three orthonormal axes, given in laboratory coordinates, in
// which a decay's angles are measured. The frame of a system built from its
// parent's frame is its helicity frame: z along the system's momentum, y
// normal to the plane of that momentum and the parent's z axis.
class GENFrame {
public:
   GENFrame();
   GENFrame(const ANL4DVector &q, const GENFrame &eb);
   explicit GENFrame(const gen::Axes &a);
   GENFrame(const GENFrame &) = default;
   GENFrame &operator=(const GENFrame &) = default;
   virtual ~GENFrame() {}

   // A four-vector given by its components in this frame, in laboratory
   // coordinates.
   ANL4DVector Transform(const ANL4DVector &pb) const;
   // Axis 0, 1 or 2 (x, y, z).
   const TVector3 &GetAxis(Int_t i) const;
   // The axes as plain values (GENKernels.h).
   gen::Axes GetAxes() const;

private:
   TVector3 fEV[3]; // unit x, y, z axes in laboratory coordinates

   ClassDef(GENFrame, 1) // Reference frame class
};

//_________________________________________________________________________
// GENPhase2: one two-body decay. Given the parent's four-momentum and frame,
// the daughters' masses squared and the first daughter's decay angles, it
// returns the daughters' four-momenta, the frame for the daughters' own
// decays and the velocity factor. Computed once, on the first request.
//   mode 0: the daughters stay in the parent rest frame, along the parent
//           frame's axes;
//   mode 1 (any non-zero value): they are rotated into the parent's helicity
//           frame and boosted to the frame in which the parent is given.
class GENPhase2 {
public:
   GENPhase2();
   GENPhase2(const ANL4DVector &q, Double_t m12, Double_t m22, const GENFrame &eb, Double_t costh,
             Double_t phi, Int_t mode);
   virtual ~GENPhase2() {}

   ANL4DVector GetFourMomentum(Int_t i); // 0: first daughter; any other value: second
   GENFrame    GetFrame(Int_t i = 1);     // 0: the parent's frame; any other value: this decay's
   Double_t    GetBetaBar();

private:
   void     Update();

   ANL4DVector fQ;        // parent four-momentum
   Double_t    fM12;      // mass squared of daughter 1 [GeV^2]
   Double_t    fM22;      // mass squared of daughter 2 [GeV^2]
   GENFrame    fEb;       // parent's frame
   GENFrame    fEa;       // frame of this decay
   Double_t    fCosTheta; // cos(theta) of daughter 1 in the parent rest frame
   Double_t    fPhi;      // phi of daughter 1 in the parent rest frame
   ANL4DVector fP1;       // daughter 1
   ANL4DVector fP2;       // daughter 2
   Double_t    fBetaBar;  // two-body velocity factor
   Int_t       fMode;     // 0: parent rest frame; otherwise helicity frame and boost
   Bool_t      fDone;     // results computed

   ClassDef(GENPhase2, 1) // 2-body phase space class
};

#endif
