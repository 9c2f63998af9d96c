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

namespace {
const char *kFourVectorFile = "persistence_anl4dvector.root";
}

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
