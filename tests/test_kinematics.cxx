// The lock flag and the lockable four-vector.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "anlib/ANL4DVector.h"
#include "support/Capture.h"
#include "utils/TAttLockable.h"

using mirelta_test::CaptureStderr;

// Locking sets a state and does not count: the single Unlock undoes both Locks, and an Unlock on
// an unlocked object changes nothing.
TEST(TAttLockable, StartsUnlockedAndTogglesIdempotently)
{
   lcme::TAttLockable a;
   EXPECT_FALSE(a.IsLocked());
   a.Unlock();
   EXPECT_FALSE(a.IsLocked());
   a.Lock();
   a.Lock();
   EXPECT_TRUE(a.IsLocked());
   a.Unlock();
   EXPECT_FALSE(a.IsLocked());
}

TEST(TAttLockable, CopiesCarryTheFlag)
{
   lcme::TAttLockable locked;
   locked.Lock();
   lcme::TAttLockable copy(locked);
   EXPECT_TRUE(copy.IsLocked());
   lcme::TAttLockable assigned;
   // Binding the result of the assignment to a reference lets the next check prove that operator=
   // returns the left operand itself and not a copy.
   lcme::TAttLockable &ref = (assigned = locked);
   EXPECT_EQ(&ref, &assigned);
   EXPECT_TRUE(assigned.IsLocked());
   copy.Unlock();
   EXPECT_TRUE(locked.IsLocked()) << "the source must not change";
}

TEST(ANL4DVector, DefaultIsZeroAndUnlocked)
{
   ANL4DVector q;
   for (int i = 0; i < 4; ++i) EXPECT_EQ(q(i), 0.);
   EXPECT_FALSE(q.IsLocked());
}

TEST(ANL4DVector, ConstructorsTakeEnergyFirst)
{
   ANL4DVector q(10, 1, 2, 3);
   EXPECT_EQ(q.E(), 10.);
   EXPECT_EQ(q.Px(), 1.);
   EXPECT_EQ(q.Py(), 2.);
   EXPECT_EQ(q.Pz(), 3.);
   // The qualified calls go to the base class, so they show that the energy-first arguments were
   // stored in ROOT's own components, with energy as T and Px as X.
   EXPECT_EQ(q.TLorentzVector::E(), 10.);
   EXPECT_EQ(q.TLorentzVector::X(), 1.);

   ANL4DVector f(10.f, 1.f, 2.f, 3.f);
   EXPECT_EQ(f.E(), 10.);
   EXPECT_EQ(f.Pz(), 3.);
   EXPECT_FALSE(f.IsLocked());

   // ROOT's constructor takes the energy last, so (1, 2, 3, 10) here is the same vector as the
   // (10, 1, 2, 3) above.
   TLorentzVector l(1, 2, 3, 10);
   ANL4DVector fromRoot(l);
   EXPECT_EQ(fromRoot.E(), 10.);
   EXPECT_EQ(fromRoot.Px(), 1.);
}

TEST(ANL4DVector, CopyKeepsTheLockFlag)
{
   ANL4DVector q(10, 1, 2, 3);
   q.Lock();
   ANL4DVector c(q);
   EXPECT_TRUE(c.IsLocked());
   EXPECT_EQ(c(3), 3.);
   ANL4DVector a;
   a = q;
   EXPECT_TRUE(a.IsLocked());
   EXPECT_EQ(a(0), 10.);
}

TEST(ANL4DVector, IndexOperatorCountsEnergyAsZero)
{
   const ANL4DVector q(10, 1, 2, 3);
   struct Case { int index; double value; };
   // Indices 1 to 3 select Px to Pz. Index 0, index 4 and the negative ones tried all give the
   // energy, 10.
   for (Case c : {Case{0, 10}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 10}, Case{-1, 10}, Case{-7, 10}}) {
      EXPECT_EQ(q(c.index), c.value) << "index " << c.index;
   }
   ANL4DVector m(10, 1, 2, 3);
   // Equal addresses show that the mutable form returns a reference to the one stored energy, so a
   // write through any of these indices reaches it.
   EXPECT_EQ(&m(0), &m(4));
   EXPECT_EQ(&m(-3), &m(0));
}

TEST(ANL4DVector, IndexFiveOrMoreGivesRootsReportAndFallback)
{
   ANL4DVector m(10, 1, 2, 3);
   const ANL4DVector &c = m;
   // Starting from -1 makes sure that the 0 checked below came from the call.
   double value = -1;
   std::string err = CaptureStderr([&] { value = c(5); });
   EXPECT_EQ(value, 0.) << "const form falls back to 0";
   EXPECT_NE(err.find("bad index"), std::string::npos) << err;
   EXPECT_NE(err.find("(4)"), std::string::npos) << "ROOT names index i - 1: " << err;

   err = CaptureStderr([&] { m(9) = 42.; });
   EXPECT_EQ(m.E(), 42.) << "mutable form refers to the energy";
   EXPECT_NE(err.find("(8)"), std::string::npos) << err;
}

// The lock is only a flag to the accessors: writes through E(), the index operator, Px() and Z()
// all take effect and leave it set.
TEST(ANL4DVector, LockedVectorsCanStillBeModified)
{
   ANL4DVector q(10, 1, 2, 3);
   q.Lock();
   q.E() = 11;
   q(2) = 5;
   q.Px() = 7;
   q.Z() = 8;
   EXPECT_EQ(q.E(), 11.);
   EXPECT_EQ(q.Py(), 5.);
   EXPECT_EQ(q.Px(), 7.);
   EXPECT_EQ(q.Pz(), 8.);
   EXPECT_TRUE(q.IsLocked());
}

TEST(ANL4DVector, GetterSignConventions)
{
   const ANL4DVector timelike(5, 0, 0, 3);
   // GetMag is the length of the three-momentum, 3, while GetMass2 is E^2 - p^2 = 25 - 9 = 16.
   EXPECT_EQ(timelike.GetMag(), 3.);
   EXPECT_EQ(timelike.GetMag2(), 9.);
   EXPECT_EQ(timelike.GetMass2(), 16.);
   EXPECT_EQ(timelike.GetMass(), 4.);
   EXPECT_EQ(timelike.GetPt(), 0.);

   // Here E^2 - p^2 = 9 - 25 = -16. GetMass takes the root of the absolute value and keeps the
   // sign, giving -4 instead of NaN.
   const ANL4DVector spacelike(3, 0, 0, 5);
   EXPECT_EQ(spacelike.GetMass2(), -16.);
   EXPECT_EQ(spacelike.GetMass(), -4.);

   // pt^2 = 9 + 16 = 25 and p^2 = 25 + 144 = 169, so p equals E and the mass is 0.
   const ANL4DVector transverse(13, 3, 4, 12);
   EXPECT_EQ(transverse.GetPt2(), 25.);
   EXPECT_EQ(transverse.GetPt(), 5.);
   EXPECT_EQ(transverse.GetMag(), 13.);
   EXPECT_EQ(transverse.GetMass(), 0.);
}

// The product is E1*E2 minus the dot product of the three-momenta, so a vector times itself gives
// its mass squared: 25 - 9 = 16.
TEST(ANL4DVector, MinkowskiProduct)
{
   EXPECT_EQ(ANL4DVector(5, 0, 0, 3) * ANL4DVector(5, 0, 0, 3), 16.);
   EXPECT_EQ(ANL4DVector(1, 1, 0, 0) * ANL4DVector(1, 1, 0, 0), 0.);
   EXPECT_EQ(ANL4DVector(2, 1, 1, 1) * ANL4DVector(3, 1, 2, 3), 6. - 1. - 2. - 3.);
}

TEST(ANL4DVector, SumAndDifferenceKeepTheFirstOperandsLock)
{
   ANL4DVector q1(10, 1, 2, 3), q2(5, 1, 1, 1);
   q1.Lock();
   ANL4DVector s = q1 + q2;
   EXPECT_TRUE(s.IsLocked());
   EXPECT_EQ(s.E(), 15.);
   EXPECT_EQ(s.Pz(), 4.);
   // Swapping the operands gives the same components but the flag of q2, which is unlocked.
   EXPECT_FALSE((q2 + q1).IsLocked());
   ANL4DVector d = q1 - q2;
   EXPECT_TRUE(d.IsLocked());
   EXPECT_EQ(d.E(), 5.);
   EXPECT_EQ(d.Px(), 0.);
   EXPECT_FALSE((q2 - q1).IsLocked());
   EXPECT_EQ((q2 - q1).Py(), -1.);
}

TEST(ANL4DVector, DebugPrintWritesOneOrFourLines)
{
   const ANL4DVector q(5, 0, 0, 3);
   EXPECT_EQ(CaptureStderr([&] { q.DebugPrint(""); }), "p    = 5 0 0 3\n");
   EXPECT_EQ(CaptureStderr([&] { q.DebugPrint("Detailed"); }),
             "p    = 5 0 0 3\npt   = 0\nap   = 3\nmass = 4\n");
   EXPECT_EQ(CaptureStderr([&] { q.DebugPrint("detailed"); }), "p    = 5 0 0 3\n")
      << "the option test is case-sensitive";
}

TEST(ANL4DVector, AngularGetters)
{
   const ANL4DVector a(1, 0, 0, 1), b(1, 1, 0, 0), c(1, -1, 0, 0);
   EXPECT_DOUBLE_EQ(a.GetTheta(), 0.);
   EXPECT_DOUBLE_EQ(b.GetTheta(), M_PI / 2);
   EXPECT_DOUBLE_EQ(b.CosTheta(), b.Vect().CosTheta());
   EXPECT_DOUBLE_EQ(a.GetTheta(b), M_PI / 2);
   EXPECT_NEAR(a.CosTheta(b), 0., 1e-15);
   // Acol and Acop measure the departure from back to back. Acop uses the transverse directions: x
   // and y are pi/2 apart, which leaves pi - pi/2 = pi/2.
   EXPECT_NEAR(b.Acol(c), 0., 1e-15) << "back to back: no acollinearity";
   EXPECT_NEAR(b.Acop(c), 0., 1e-15);
   EXPECT_NEAR(b.Acop(ANL4DVector(1, 0, 1, 0)), M_PI / 2, 1e-15);
}
