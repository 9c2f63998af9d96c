// Round trips through ROOT files. The suites named Write* run in one process
// and leave their file behind; the suites named Read* run in a fresh process
// (a separate CTest entry) and check what the first one wrote.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TFile.h"
#include "TList.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"
#include "anlib/ANL4DVector.h"
#include "genlib/GENLib.h"

namespace {
const char *kFourVectorFile = "persistence_anl4dvector.root";
const char *kBosonFile = "persistence_zboson.root";
const int kLockedZModes[] = {2, 5, 11};

void LockModes(GENPDTEntry &e)
{
   for (int m : kLockedZModes) e.GetMode(m)->Lock();
}
} // namespace

TEST(WriteFourVectors, LockedAndUnlocked)
{
   std::unique_ptr<TFile> f(TFile::Open(kFourVectorFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   ANL4DVector unlocked(10, 1, 2, 3);
   ANL4DVector locked(91.188, -0.5, 1e-12, 45.25);
   locked.Lock();
   ASSERT_GT(unlocked.Write("unlocked"), 0);
   ASSERT_GT(locked.Write("locked"), 0);
   f->Close();
}

TEST(ReadFourVectors, ComponentsAndLockFlags)
{
   std::unique_ptr<TFile> f(TFile::Open(kFourVectorFile));
   ASSERT_TRUE(f && !f->IsZombie());
   auto *u = f->Get<ANL4DVector>("unlocked");
   auto *l = f->Get<ANL4DVector>("locked");
   ASSERT_NE(u, nullptr);
   ASSERT_NE(l, nullptr);
   EXPECT_EQ(u->E(), 10.);
   EXPECT_EQ(u->Px(), 1.);
   EXPECT_EQ(u->Py(), 2.);
   EXPECT_EQ(u->Pz(), 3.);
   EXPECT_FALSE(u->IsLocked());
   EXPECT_EQ(l->E(), 91.188);
   EXPECT_EQ(l->Px(), -0.5);
   EXPECT_EQ(l->Py(), 1e-12);
   EXPECT_EQ(l->Pz(), 45.25);
   EXPECT_TRUE(l->IsLocked());
   delete u;
   delete l;
}

TEST(ReadFourVectors, StreamerInfoRecordsVersionAndBases)
{
   std::unique_ptr<TFile> f(TFile::Open(kFourVectorFile));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<TList> infos(f->GetStreamerInfoList());
   ASSERT_TRUE(infos);
   auto *info = dynamic_cast<TStreamerInfo *>(infos->FindObject("ANL4DVector"));
   ASSERT_NE(info, nullptr);
   EXPECT_EQ(info->GetClassVersion(), 1);
   ASSERT_NE(info->GetElements(), nullptr);
   ASSERT_EQ(info->GetElements()->GetEntries(), 2);
   auto *b0 = dynamic_cast<TStreamerBase *>(info->GetElements()->At(0));
   auto *b1 = dynamic_cast<TStreamerBase *>(info->GetElements()->At(1));
   ASSERT_NE(b0, nullptr);
   ASSERT_NE(b1, nullptr);
   EXPECT_STREQ(b0->GetName(), "TLorentzVector");
   EXPECT_STREQ(b1->GetName(), "lcme::TAttLockable");
   infos->SetOwner();
}

//_________________________________________________________________________
TEST(WriteBosons, ZWithLockedModes)
{
   std::unique_ptr<TFile> f(TFile::Open(kBosonFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   GENPDTZBoson z;
   LockModes(z);
   z.GetWidth();
   ASSERT_GT(f->WriteObject(&z, "z"), 0);
   f->Close();
}

TEST(ReadBosons, ZWithLockedModes)
{
   std::unique_ptr<TFile> f(TFile::Open(kBosonFile));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<GENPDTZBoson> z(f->Get<GENPDTZBoson>("z"));
   ASSERT_TRUE(z);
   GENPDTZBoson ref; // built afresh in this process
   LockModes(ref);
   EXPECT_EQ(z->GetName(), "Z");
   EXPECT_EQ(z->GetPID(), 23);
   EXPECT_EQ(z->GetMass(), ref.GetMass());
   EXPECT_EQ(z->GetWidth(), ref.GetWidth());
   ASSERT_EQ(z->GetEntries(), ref.GetEntries());
   for (int m = 1; m <= ref.GetEntries(); ++m) {
      const GENDecayMode *a = z->GetMode(m);
      const GENDecayMode *b = ref.GetMode(m);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->GetGamma(), b->GetGamma()) << m;
      EXPECT_EQ(a->GetBR(), b->GetBR()) << m;
      EXPECT_EQ(a->IsLocked(), b->IsLocked()) << m;
      ASSERT_EQ(a->GetEntries(), 2);
      for (int d = 0; d < 2; ++d) {
         auto *da = static_cast<GENPDTEntry *>(a->At(d));
         auto *db = static_cast<GENPDTEntry *>(b->At(d));
         EXPECT_EQ(da->GetName(), db->GetName());
         EXPECT_EQ(da->GetPID(), db->GetPID());
         EXPECT_EQ(da->GetColor(), db->GetColor());
         EXPECT_EQ(da->GetCharge(), db->GetCharge());
         EXPECT_EQ(da->GetISpin(), db->GetISpin());
         EXPECT_EQ(da->GetMass(), db->GetMass());
      }
   }
   EXPECT_TRUE(z->GetMode(5)->IsLocked());
   EXPECT_FALSE(z->GetMode(4)->IsLocked());
   // It can still pick: locked modes are skipped, weights follow BRsum/BR.
   for (double x : {0., 0.1, 0.35, 0.5, 0.8, 1.}) {
      double wa = 0, wb = 0;
      int ma = -1, mb = -1;
      z->PickMode(x, wa, ma);
      ref.PickMode(x, wb, mb);
      EXPECT_EQ(ma, mb) << x;
      EXPECT_EQ(wa, wb) << x;
      EXPECT_NE(ma, 4) << "mode 5 is locked";
   }
   z->GetMode(5)->Unlock();
   double w = 0;
   int m = -1;
   z->PickMode(0.5, w, m);
   EXPECT_GE(m, 0);
}
