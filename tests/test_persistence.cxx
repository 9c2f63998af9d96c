// Round trips through ROOT files. The suites named Write* run in one process
// and leave their file behind; the suites named Read* run in a fresh process
// (a separate CTest entry) and check what the first one wrote.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEProcess.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "TFile.h"
#include "TList.h"
#include "TObjectTable.h"
#include "TStreamerElement.h"
#include "TStreamerInfo.h"
#include "TTree.h"
#include "anlib/ANL4DVector.h"
#include "genlib/GENLib.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {
// These names carry no directory, so the Write and Read runs must share a working directory, and
// each Read suite needs its Write suite to have run there first.
const char *kFourVectorFile = "persistence_anl4dvector.root";
const char *kBosonFile = "persistence_zboson.root";
const char *kPhaseSpaceFile = "persistence_phase_space.root";
const char *kProcessFile = "persistence_processes.root";
const char *kStringProcessFile = "persistence_string_process.root";
// The events themselves are not stored. Writer and reader each draw them from this count and seed,
// so after a change to either the files must be written again before the reader can agree.
const int kProcessEvents = 40;
const unsigned kProcessSeed = 23;
// Modes count from 1 here, as in GetMode. The Z table has 11 entries, so 11 is its last mode.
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
   // The reader compares with exact equality. 91.188 and 1e-12 have no exact binary form, so a
   // component stored in single precision would come back different and fail.
   ANL4DVector locked(91.188, -0.5, 1e-12, 45.25);
   locked.Lock();
   // Write without a directory argument goes to the current ROOT directory, which is the file just
   // opened with RECREATE. It returns the number of bytes written, so 0 means that nothing was
   // stored.
   ASSERT_GT(unlocked.Write("unlocked"), 0);
   ASSERT_GT(locked.Write("locked"), 0);
   f->Close();
}

TEST(ReadFourVectors, ComponentsAndLockFlags)
{
   std::unique_ptr<TFile> f(TFile::Open(kFourVectorFile));
   ASSERT_TRUE(f && !f->IsZombie());
   // Get hands over a heap object that belongs to the caller, hence the two deletes at the end.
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
   // Two elements, both base classes, mean that the class stores no data member of its own:
   // components and lock flag come from the bases. A persistent member added to it would show up
   // as a third element and break this count.
   ASSERT_EQ(info->GetElements()->GetEntries(), 2);
   auto *b0 = dynamic_cast<TStreamerBase *>(info->GetElements()->At(0));
   auto *b1 = dynamic_cast<TStreamerBase *>(info->GetElements()->At(1));
   ASSERT_NE(b0, nullptr);
   ASSERT_NE(b1, nullptr);
   EXPECT_STREQ(b0->GetName(), "TLorentzVector");
   EXPECT_STREQ(b1->GetName(), "lcme::TAttLockable");
   // As owner of its contents, the list takes the streamer infos with it when the unique_ptr
   // deletes it.
   infos->SetOwner();
}

//_________________________________________________________________________
TEST(WriteBosons, ZWithLockedModes)
{
   std::unique_ptr<TFile> f(TFile::Open(kBosonFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   GENPDTZBoson z;
   LockModes(z);
   // The result is dropped on purpose: the entry is written in the state it has after its width
   // has been asked for, not as merely constructed and locked.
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
   // The reference gets the same locks through the same helper as the written entry. Its numbers
   // are computed in this process and compared with ==, so the stored ones must match to the last
   // bit.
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
      // Asserted rather than expected, because the loop below dereferences both daughters without
      // a null check.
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
      // Starting from -1, which is no valid index, shows whether PickMode has set the mode.
      int ma = -1, mb = -1;
      z->PickMode(x, wa, ma);
      ref.PickMode(x, wb, mb);
      EXPECT_EQ(ma, mb) << x;
      EXPECT_EQ(wa, wb) << x;
      // PickMode returns an index from 0, while GetMode counts from 1, so mode 5 is index 4. The
      // other locked modes, 2 and 11, are indices 1 and 10; they are covered by the comparison
      // with ref.
      EXPECT_NE(ma, 4) << "mode 5 is locked";
   }
   // The lock of an entry read from a file can still be changed, and picking must go on working
   // afterwards.
   z->GetMode(5)->Unlock();
   double w = 0;
   int m = -1;
   z->PickMode(0.5, w, m);
   EXPECT_GE(m, 0);
}

//_________________________________________________________________________
// The other pieces of the library that callers keep in files: a decay mode
// with its lock, the W, a branch with its daughter branches, a frame and a
// two-body decay.
namespace {
// All three momentum components are non-zero, so the frame is built along a direction that is no
// coordinate axis and mixed-up axes would show. Writer and reader both call this, which keeps
// their frames identical.
GENFrame TiltedFrame()
{
   ANL4DVector q(100., 10., -20., 30.);
   return GENFrame(q, GENFrame());
}
} // namespace

TEST(WritePhaseSpace, ModeWBranchFrameAndDecay)
{
   std::unique_ptr<TFile> f(TFile::Open(kPhaseSpaceFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   GENDecayMode mode(0.0843);
   mode.Lock();
   ASSERT_GT(f->WriteObject(&mode, "mode"), 0);
   GENPDTWBoson w;
   w.GetMode(2)->Lock();
   ASSERT_GT(f->WriteObject(&w, "w"), 0);
   GENBranch d1(80.4 * 80.4, 0.25, 1.5, 0., 0.);
   GENBranch d2(91.2 * 91.2, -0.5, 2.5, 0.011, 0.011);
   // The top branch refers to its daughters by pointer and does not free them: here they live on
   // the stack and must last until the write is done. WriteObject follows the pointers, so the
   // daughters go into the file with it.
   GENBranch top(500. * 500., 0.1, 0.2, &d1, &d2);
   ASSERT_GT(f->WriteObject(&top, "branch"), 0);
   GENFrame frame = TiltedFrame();
   ASSERT_GT(f->WriteObject(&frame, "frame"), 0);
   // The decay is open: the vector has mass squared 250^2 - 50^2 = 60000, a mass of about 244.9,
   // above the daughters' 91.2 + 125 = 216.2.
   GENPhase2 ph(ANL4DVector(250., 0., 0., 50.), 91.2 * 91.2, 125. * 125., frame, 0.3, 1.2, 1);
   ph.GetBetaBar();
   ASSERT_GT(f->WriteObject(&ph, "phase2"), 0);
   f->Close();
}

TEST(ReadPhaseSpace, ModeWBranchFrameAndDecay)
{
   std::unique_ptr<TFile> f(TFile::Open(kPhaseSpaceFile));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<GENDecayMode> mode(f->Get<GENDecayMode>("mode"));
   ASSERT_TRUE(mode);
   EXPECT_EQ(mode->GetGamma(), 0.0843);
   EXPECT_TRUE(mode->IsLocked());

   std::unique_ptr<GENPDTWBoson> w(f->Get<GENPDTWBoson>("w"));
   ASSERT_TRUE(w);
   GENPDTWBoson ref;
   ref.GetMode(2)->Lock();
   EXPECT_EQ(w->GetWidth(), ref.GetWidth());
   ASSERT_EQ(w->GetEntries(), ref.GetEntries());
   for (int m = 1; m <= ref.GetEntries(); ++m) {
      EXPECT_EQ(w->GetMode(m)->GetBR(), ref.GetMode(m)->GetBR()) << m;
      EXPECT_EQ(w->GetMode(m)->IsLocked(), ref.GetMode(m)->IsLocked()) << m;
   }

   std::unique_ptr<GENBranch> top(f->Get<GENBranch>("branch"));
   ASSERT_TRUE(top);
   // These branches repeat the writer's arguments, as do the W lock above and the decay below. A
   // change on one side must be made on the other.
   GENBranch r1(80.4 * 80.4, 0.25, 1.5, 0., 0.);
   GENBranch r2(91.2 * 91.2, -0.5, 2.5, 0.011, 0.011);
   GENBranch rtop(500. * 500., 0.1, 0.2, &r1, &r2);
   EXPECT_EQ(top->GetBetaBar(), rtop.GetBetaBar());
   EXPECT_EQ(top->GetM12(), rtop.GetM12());
   std::unique_ptr<GENBranch> d1(top->GetBranchPtr(0)), d2(top->GetBranchPtr(1)); // the caller's now
   ASSERT_TRUE(d1 && d2);
   EXPECT_EQ(d1->GetCosTheta(), 0.25);
   EXPECT_EQ(d2->GetBetaBar(), r2.GetBetaBar());

   std::unique_ptr<GENFrame> frame(f->Get<GENFrame>("frame"));
   ASSERT_TRUE(frame);
   GENFrame rframe = TiltedFrame();
   for (int i = 0; i < 3; ++i) EXPECT_EQ(frame->GetAxis(i), rframe.GetAxis(i)) << i;

   std::unique_ptr<GENPhase2> ph(f->Get<GENPhase2>("phase2"));
   ASSERT_TRUE(ph);
   GENPhase2 rph(ANL4DVector(250., 0., 0., 50.), 91.2 * 91.2, 125. * 125., rframe, 0.3, 1.2, 1);
   EXPECT_EQ(ph->GetBetaBar(), rph.GetBetaBar());
   // i runs over the two daughters and k over the components of a TLorentzVector: 0 to 2 are x, y,
   // z and 3 is the energy.
   for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(ph->GetFourMomentum(i)(k), rph.GetFourMomentum(i)(k)) << i << k;
}

//_________________________________________________________________________
// Every process, written with its channels chosen, evaluates in a fresh
// process exactly as before writing; a tree holds one ZH object per entry,
// each with its own channel and polarisations.
namespace {
struct TreeEntry {
   int mode;
   double polE, polP;
};
// No two entries share a mode or a pair of polarisations, so anything left over in a reused object
// from the entry before shows up as a wrong result. The values 1 and -1 are the ends of the
// accepted range.
const TreeEntry kTreeEntries[] = {{5, -0.8, 0.3}, {1, 0.8, -0.3}, {11, 0., 0.}, {4, -1., 1.}, {8, 1., -1.}};

// The i-th tree entry's ZH object, as its writer configured it.
void ConfigureTreeEntry(lcme::LCMEZH &zh, const TreeEntry &e)
{
   zh.SetBeamPol(e.polE, e.polP);
   // Choosing a channel may print, so both output streams are captured and the text is dropped.
   CaptureStdout([&] { CaptureStderr([&] { zh.SetZDecayMode(e.mode); }); });
}
} // namespace

namespace {
// A set in the G_mu scheme with other masses and given widths.
GENSMParameters OtherParameters()
{
   // The reader calls this function too and compares the sets with ==. The values must stay
   // different from the default set, or the check that the set changes the results loses its
   // meaning.
   GENSMParameters p = GENSMParameters::Gmu(1.1663787e-5, 91.1876, 80.379);
   p.SetMH(125.2);
   p.SetMB(4.8);
   p.SetMTau(1.77686);
   p.SetWidthZ(2.4952);
   p.SetWidthW(2.085);
   p.SetWidthH(0.0041);
   return p;
}

// The processes written with their default set and with OtherParameters,
// and with anomalous couplings.
struct WrittenProcess {
   // name selects the process to build and key is what it is stored under. Keys must be unique
   // within the file: WW, for instance, is stored as WW, WW_gmu and WW_couplings.
   std::string name, key;
   bool other;
   lcgen::CouplingPoint couplings = {};
};
// Writer and reader walk this same list, so a process added here is both written and checked.
std::vector<WrittenProcess> WrittenProcesses()
{
   std::vector<WrittenProcess> all;
   for (const std::string &name : lcgen::ProcessNames()) all.push_back({name, name, false});
   for (const char *name : {"ZH", "WW", "ZZZ"}) all.push_back({name, std::string(name) + "_gmu", true});
   all.push_back({"WW", "WW_couplings", false, {{"la", 0.1}, {"g5z", -0.2}, {"kta", 0.3}}});
   all.push_back({"NNH", "NNH_couplings", false, {{"a2", 0.3}}});
   return all;
}
std::unique_ptr<lcgen::Process> MakeWritten(const WrittenProcess &w)
{
   lcgen::Setup s;
   s.process = w.name;
   // The energy also goes into the random events through Sqrts(), so writer and reader must both
   // get it from here.
   s.sqrts = w.name == "NNHH" ? 1000. : 500.;
   if (w.other) s.parameters = OtherParameters();
   s.couplings = w.couplings;
   return QuietProcess(s);
}
} // namespace

TEST(WriteProcesses, EveryProcessAndATreeOfZH)
{
   std::unique_ptr<TFile> f(TFile::Open(kProcessFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   for (const WrittenProcess &w : WrittenProcesses()) {
      auto p = MakeWritten(w);
      const std::string &name = w.key;
      lcme::LCMEBase &me = p->MatrixElement();
      // Evaluated before the write, so that the file holds results of the original object next to
      // the object itself.
      std::vector<double> values = Evaluate(me, RandomEvents(p->Tree(), p->Sqrts(), kProcessEvents, kProcessSeed));
      // me is a reference to the base class. IsA gives the actual class, so the object is stored
      // as that class and not as a bare LCMEBase.
      ASSERT_GT(f->WriteObjectAny(&me, me.IsA(), name.c_str()), 0) << name;
      ASSERT_GT(f->WriteObject(&values, (name + "_values").c_str()), 0) << name;
   }
   auto zh = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("zh", "ZH", 125., 0., 0.); });
   TTree tree("zh", "one ZH object per entry");
   lcme::LCMEZH *branch = zh.get();
   // The tree keeps the address of this pointer and reads through it at each Fill, so the variable
   // and the object behind it must live until the last entry is filled.
   tree.Branch("me", &branch);
   // Each entry also holds an event, whose angles the object derives only
   // when it is written.
   std::vector<Event> kept = Events("ZH", std::size(kTreeEntries), 4);
   for (size_t i = 0; i < std::size(kTreeEntries); ++i) {
      ConfigureTreeEntry(*zh, kTreeEntries[i]);
      zh->SetMomentumFinal(kept[i].data());
      tree.Fill();
   }
   // Stores the tree's own record, without which the filled entries could not be found again; it
   // has to come before the file is closed.
   tree.Write();
   f->Close();
}

TEST(ReadProcesses, EveryProcessEvaluatesAsBeforeWriting)
{
   std::unique_ptr<TFile> f(TFile::Open(kProcessFile));
   ASSERT_TRUE(f && !f->IsZombie());
   for (const WrittenProcess &w : WrittenProcesses()) {
      const std::string &process = w.name, &name = w.key;
      const bool other = w.other;
      lcme::LCMEBase *me = nullptr;
      std::string out = CaptureStdout([&] {
         // GetObjectChecked returns null if the key is absent or its class does not derive from
         // LCMEBase. Otherwise the pointer already refers to the LCMEBase part, which is what
         // makes the cast from void pointer valid.
         me = static_cast<lcme::LCMEBase *>(f->GetObjectChecked(name.c_str(), "lcme::LCMEBase"));
      });
      ASSERT_NE(me, nullptr) << name;
      std::unique_ptr<lcme::LCMEBase> owned(me);
      EXPECT_EQ(out, "") << name << ": reading announces nothing";
      EXPECT_TRUE(me->GetParameters() == (other ? OtherParameters() : GENSMParameters())) << name;
      std::unique_ptr<std::vector<double>> values(f->Get<std::vector<double>>((name + "_values").c_str()));
      ASSERT_TRUE(values);
      // This process supplies only the phase-space tree and the energy; the matrix element
      // evaluated below is the one from the file.
      auto p = MakeWritten(w); // for the same events
      const std::vector<Event> events = RandomEvents(p->Tree(), p->Sqrts(), kProcessEvents, kProcessSeed);
      EXPECT_EQ(Evaluate(*me, events), *values) << name;
      if (other || !w.couplings.empty()) {
         // Counter-check: a process with the default set and no couplings must give other values.
         // Otherwise the equality above would hold even if the set or the couplings had been lost
         // in the file.
         EXPECT_NE(Evaluate(QuietProcess(process)->MatrixElement(), events), *values) << name;
      }
   }
}

// A process given by its final state, with another parameter set, reads
// back with its string and set and evaluates as before writing.
namespace {
const char *kStringProcess = "e+ e- > z h, z > mu- mu+";
}

TEST(WriteProcesses, AProcessGivenByItsFinalState)
{
   std::unique_ptr<TFile> f(TFile::Open(kStringProcessFile, "RECREATE"));
   ASSERT_TRUE(f && !f->IsZombie());
   auto me = Quiet<lcme::LCMEProcess>([] { return new lcme::LCMEProcess("zh", "ZH", kStringProcess, -0.8, 0.3); });
   // The set is replaced after construction and before evaluation, so the stored values belong to
   // it and not to the default set.
   me->SetParameters(OtherParameters());
   std::vector<double> values = Evaluate(*me, Events("ZH", kProcessEvents, kProcessSeed));
   ASSERT_GT(f->WriteObject(me.get(), "zh"), 0);
   ASSERT_GT(f->WriteObject(&values, "zh_values"), 0);
   f->Close();
}

TEST(ReadProcesses, AProcessGivenByItsFinalState)
{
   std::unique_ptr<TFile> f(TFile::Open(kStringProcessFile));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<lcme::LCMEProcess> me(f->Get<lcme::LCMEProcess>("zh"));
   ASSERT_TRUE(me);
   EXPECT_STREQ(me->GetProcess(), kStringProcess);
   EXPECT_TRUE(me->GetParameters() == OtherParameters());
   std::unique_ptr<std::vector<double>> values(f->Get<std::vector<double>>("zh_values"));
   ASSERT_TRUE(values);
   EXPECT_EQ(Evaluate(*me, Events("ZH", kProcessEvents, kProcessSeed)), *values);
}

// Files of the library before it had parameter sets (0.3, written by
// ZH, WW and a Z entry with all modes but 5 locked) read with the default
// set and evaluate as objects made now.
TEST(ReadProcesses, FilesWithoutParameterSetsReadWithTheDefaultSet)
{
   std::unique_ptr<TFile> f(TFile::Open(MIRELTA_TEST_DATA "/processes-0.3.root"));
   ASSERT_TRUE(f && !f->IsZombie());
   std::unique_ptr<lcme::LCMEZH> zh(f->Get<lcme::LCMEZH>("zh"));
   std::unique_ptr<lcme::LCMEWW> ww(f->Get<lcme::LCMEWW>("ww"));
   std::unique_ptr<GENPDTZBoson> z(f->Get<GENPDTZBoson>("z"));
   ASSERT_TRUE(zh && ww && z);
   EXPECT_TRUE(zh->GetParameters().IsDefault());
   EXPECT_TRUE(ww->GetParameters().IsDefault());
   EXPECT_TRUE(z->GetParameters().IsDefault());
   // The stored entry has locked modes and the fresh one has none, so this equality also relies on
   // GetWidth taking no notice of locks.
   EXPECT_EQ(z->GetWidth(), GENPDTZBoson().GetWidth());
   EXPECT_TRUE(z->GetMode(5)->IsLocked() == kFALSE && z->GetMode(4)->IsLocked());

   auto freshZH = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("ZH", "ZH", 125., -0.8, 0.3); });
   auto freshWW = Quiet<lcme::LCMEWW>([] { return new lcme::LCMEWW("WW", "WW", -0.8, 0.3, 0); });
   CaptureStdout([&] {
      freshZH->SetZDecayMode(5);
      freshWW->SetWDecayMode(2, 4);
   });
   // This file brings no stored values, so the comparison is with objects made now. Events and
   // fresh objects use the same channels: mode 5 for the Z, modes 2 and 4 for the two W.
   const std::vector<Event> zhEvents = Events("ZH", 20, 7, {5}), wwEvents = Events("WW", 20, 7, {2, 4});
   EXPECT_EQ(Evaluate(*zh, zhEvents), Evaluate(*freshZH, zhEvents));
   EXPECT_EQ(Evaluate(*ww, wwEvents), Evaluate(*freshWW, wwEvents));
}

TEST(ReadProcesses, TreeEntriesReadIntoOneObjectKeepTheirChannelsAndNoObjectLeaks)
{
   // Switches on ROOT's global table of live TObjects, which the tallies below read. It must be on
   // before the objects to be counted are created.
   TObject::SetObjectStat(kTRUE);
   std::unique_ptr<TFile> f(TFile::Open(kProcessFile));
   ASSERT_TRUE(f && !f->IsZombie());
   // Unlike the other objects read here, a tree belongs to its file, so it is neither deleted nor
   // put into a unique_ptr.
   auto *tree = f->Get<TTree>("zh");
   ASSERT_NE(tree, nullptr);
   ASSERT_EQ(tree->GetEntries(), Long64_t(std::size(kTreeEntries)));
   // Starting from null lets ROOT create the object at the first read. Later reads fill that same
   // object, which is the reuse this test is about.
   lcme::LCMEZH *me = nullptr;
   tree->SetBranchAddress("me", &me);
   // kept repeats the writer's draw, with the same count and seed 4, to rebuild the event stored
   // in each entry. events, from seed 3, are new points for comparing the matrix elements.
   std::vector<Event> events = Events("ZH", 5, 3), kept = Events("ZH", std::size(kTreeEntries), 4);
   auto ref = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("ref", "ZH", 125., 0., 0.); });
   std::vector<int> tallies;
   for (int pass = 0; pass < 4; ++pass) {
      for (Long64_t i = 0; i < tree->GetEntries(); ++i) {
         tree->GetEntry(i);
         ASSERT_NE(me, nullptr);
         auto fresh = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("ref", "ZH", 125., 0., 0.); });
         ConfigureTreeEntry(*fresh, kTreeEntries[i]);
         fresh->SetMomentumFinal(kept[i].data());
         EXPECT_EQ(me->GetBeamPolE(), kTreeEntries[i].polE);
         // The derived quantities are compared before Evaluate, which loads other events into the
         // object and would replace the stored one.
         EXPECT_EQ(me->GetQ2Z(), fresh->GetQ2Z()) << "entry " << i;
         EXPECT_EQ(me->GetCosTheta(), fresh->GetCosTheta()) << "entry " << i;
         EXPECT_EQ(me->GetPhiF(), fresh->GetPhiF()) << "entry " << i;
         EXPECT_EQ(Evaluate(*me, events), Evaluate(*fresh, events)) << "entry " << i;
      }
      ASSERT_NE(gObjectTable, nullptr);
      // Taken after the loop, when each fresh object is already gone, so only what outlives a pass
      // is counted.
      tallies.push_back(gObjectTable->Instances());
   }
   // The first pass also creates objects that stay, such as the one being read into, so the second
   // is the baseline. Two further passes over 5 entries make 10 reads, so a single object lost per
   // read would raise the count by 10.
   EXPECT_EQ(tallies[1], tallies[3]) << "objects are created and never released";
   // The tree must let go of the pointer before the object behind it is deleted.
   tree->ResetBranchAddresses();
   delete me;
   // The switch is global to the process, so it is turned off again for whatever runs next.
   TObject::SetObjectStat(kFALSE);
}
