// Who owns what: deep copies and clones of particle entries and process
// objects, checked sizes of the callers' arrays, refused polarisations and
// debug prints that leave the caller's stream format alone.

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LCME/LCMEZH.h"
#include "LCME/LCMEZZZ.h"
#include "genlib/GENLib.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

//_________________________________________________________________________
// A copy of a boson entry owns modes and daughters of its own: it outlives
// the original and changes to one leave the other alone.
TEST(EntryCopies, CopyAssignmentAndCloneAreDeepAndIndependent)
{
   auto original = std::make_unique<GENPDTZBoson>();
   original->GetMode(3)->Lock();
   const double width = original->GetWidth();
   const double br5 = original->GetMode(5)->GetBR();

   GENPDTZBoson copy(*original);
   GENPDTZBoson assigned;
   assigned.GetMode(1)->Lock();
   assigned = *original;
   std::unique_ptr<GENPDTZBoson> cloned(static_cast<GENPDTZBoson *>(original->Clone()));
   ASSERT_TRUE(cloned);
   const GENDecayMode *om = original->GetMode(5);
   const TObject *od = om->At(0);
   original.reset(); // every copy must survive the original

   for (GENPDTZBoson *e : {&copy, &assigned, cloned.get()}) {
      EXPECT_STREQ(e->GetName(), "Z");
      EXPECT_EQ(e->GetWidth(), width);
      EXPECT_EQ(e->GetMode(5)->GetBR(), br5);
      EXPECT_TRUE(e->GetMode(3)->IsLocked());
      EXPECT_FALSE(e->GetMode(1)->IsLocked());
      EXPECT_NE(e->GetMode(5), om);
      EXPECT_NE(e->GetMode(5)->At(0), od);
      EXPECT_EQ(static_cast<GENPDTEntry *>(e->GetMode(5)->At(0))->GetPID(), 13);
   }
   copy.GetMode(5)->SetGamma(1.);
   EXPECT_NE(assigned.GetMode(5)->GetGamma(), 1.);
   assigned = assigned; // self-assignment keeps the table
   EXPECT_EQ(assigned.GetEntries(), 11);
}

//_________________________________________________________________________
// A copy of a process object is what a file round trip gives: the same
// channels, polarisations and results, with boson entries of its own.
TEST(ProcessCopies, CopiesEvaluateLikeTheOriginalAndOutliveIt)
{
   std::vector<Event> events = Events("ZZZ", 20, 9);
   auto zzz = Quiet<lcme::LCMEZZZ>([] {
      auto *me = new lcme::LCMEZZZ("zzz", "ZZZ", -0.8, 0.3);
      me->SetZDecayMode(5, 11, 2);
      return me;
   });
   const std::vector<double> expected = Evaluate(*zzz, events);
   lcme::LCMEZZZ copy(*zzz);
   auto assigned = Quiet<lcme::LCMEZZZ>([] { return new lcme::LCMEZZZ("other", "ZZZ", 0., 0.); });
   std::string out = CaptureStdout([&] {
      *assigned = *zzz;
      *assigned = *zzz; // twice into the same object
   });
   EXPECT_EQ(out, "") << "copies announce nothing";
   zzz.reset();
   EXPECT_EQ(Evaluate(copy, events), expected);
   EXPECT_EQ(Evaluate(*assigned, events), expected);
   EXPECT_EQ(assigned->GetBeamPolE(), -0.8);
}

//_________________________________________________________________________
// Arrays of the wrong size or none at all are reported, naming the class and
// the expected count, and change nothing.
TEST(CheckedArrays, WrongSizesAndNullPointersAreReportedAndChangeNothing)
{
   auto zh = Quiet<lcme::LCMEZH>([] {
      auto *me = new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3);
      me->SetZDecayMode(5);
      return me;
   });
   Event e = Events("ZH", 1, 4)[0];
   const std::vector<TLorentzVector> good(e.begin(), e.begin() + 3);
   zh->SetMomentumFinal(good);
   const double value = zh->GetMatrixElement2();
   ASSERT_GT(value, 0.);
   EXPECT_EQ(zh->GetMatrixElement2(std::vector<Int_t>{-1, -1}), Single(*zh, {-1, -1}));

   struct Case {
      std::vector<TLorentzVector> momenta;
      const char *message;
   };
   const Case cases[] = {
      {{}, "lcme::LCMEZH::SetMomentumFinal: expected 3 final-state momenta, got 0; nothing changed\n"},
      {{e[0], e[1]}, "lcme::LCMEZH::SetMomentumFinal: expected 3 final-state momenta, got 2; nothing changed\n"},
      {{e[0], e[1], e[2], e[3]},
       "lcme::LCMEZH::SetMomentumFinal: expected 3 final-state momenta, got 4; nothing changed\n"},
   };
   for (const Case &c : cases) {
      EXPECT_EQ(CaptureStderr([&] { zh->SetMomentumFinal(c.momenta); }), c.message);
      EXPECT_EQ(zh->GetMatrixElement2(), value);
   }
   EXPECT_EQ(CaptureStderr([&] { zh->SetMomentumFinal(static_cast<TLorentzVector *>(nullptr)); }),
             "lcme::LCMEZH::SetMomentumFinal: expected an array of 3 final-state momenta, got a null pointer; "
             "nothing changed\n");
   EXPECT_EQ(zh->GetMatrixElement2(), value);

   double r = -1.;
   EXPECT_EQ(CaptureStderr([&] { r = zh->GetMatrixElement2(std::vector<Int_t>{-1}); }),
             "lcme::LCMEZH::GetMatrixElement2: expected 2 helicities, got 1. Returning 0.\n");
   EXPECT_EQ(r, 0.);
   EXPECT_EQ(CaptureStderr([&] { r = zh->GetMatrixElement2(static_cast<Int_t *>(nullptr)); }),
             "lcme::LCMEZH::GetMatrixElement2: expected an array of 2 helicities, got a null pointer; nothing "
             "changed\n");
   EXPECT_EQ(r, 0.);
}

// Every process states the sizes its arrays must have.
TEST(CheckedArrays, EveryProcessStatesItsSizes)
{
   const std::pair<const char *, std::pair<int, int>> sizes[] = {
      {"ZH", {3, 2}},  {"ZZ", {4, 3}},  {"WW", {4, 1}},  {"NNH", {3, 2}},  {"EEH", {3, 2}},
      {"EEZ", {4, 3}}, {"ZHH", {4, 2}}, {"ZZH", {5, 3}}, {"ZZZ", {6, 4}}, {"NNHH", {4, 2}}};
   for (const auto &s : sizes) {
      auto p = QuietProcess(s.first);
      EXPECT_EQ(p->MatrixElement().GetNumberOfFinalStates(), s.second.first) << s.first;
      EXPECT_EQ(p->MatrixElement().GetNumberOfHelicities(), s.second.second) << s.first;
   }
}

//_________________________________________________________________________
TEST(BeamPolarisations, OutsideTheUnitIntervalOrNaNAreRefused)
{
   const double nan = std::numeric_limits<double>::quiet_NaN();
   auto zh = Quiet<lcme::LCMEZH>([] { return new lcme::LCMEZH("zh", "ZH", 125., -0.8, 0.3); });
   for (auto pols : {std::pair<double, double>{1.5, 0.}, {0., -1.0000001}, {nan, 0.}, {0., nan}}) {
      std::string err = CaptureStderr([&] { zh->SetBeamPol(pols.first, pols.second); });
      EXPECT_NE(err.find("lcme::LCMEZH::SetBeamPol: beam polarisations ("), std::string::npos) << err;
      EXPECT_NE(err.find("keeping (-0.8, 0.3)"), std::string::npos) << err;
      EXPECT_EQ(zh->GetBeamPolE(), -0.8);
      EXPECT_EQ(zh->GetBeamPolP(), 0.3);
   }
   zh->SetBeamPol(1., -1.);
   EXPECT_EQ(zh->GetBeamPolE(), 1.);

   std::unique_ptr<lcme::LCMEZH> refused;
   std::string err = CaptureStderr(
      [&] { CaptureStdout([&] { refused.reset(new lcme::LCMEZH("zh", "ZH", 125., -2., 0.3)); }); });
   EXPECT_NE(err.find("not both in [-1, 1]; keeping (0, 0)"), std::string::npos) << err;
   EXPECT_EQ(refused->GetBeamPolE(), 0.);
   EXPECT_EQ(refused->GetBeamPolP(), 0.);
}

//_________________________________________________________________________
// A caller who left the stream in scientific notation gets the table in its
// decimal format, and the stream back as it was.
TEST(DebugPrintFormat, ScientificCallerStreamGetsDecimalTableAndItsStateBack)
{
   StreamStateGuard guard(std::cerr);
   std::cerr << std::scientific << std::setprecision(3);
   GENPDTZBoson z;
   std::string table = CaptureStderr([&] { z.DebugPrint(""); });
   EXPECT_NE(table.find(" Gamma = 0.084340962 BR = 0.033609321 : on  : --> e ebar"), std::string::npos) << table;
   EXPECT_EQ(table.find("0x"), std::string::npos) << table;
   EXPECT_NE(table.find(" Gamma_tot = 2.509451513 [GeV]"), std::string::npos) << table;
   EXPECT_TRUE(std::cerr.flags() & std::ios::scientific);
   EXPECT_FALSE(std::cerr.flags() & std::ios::fixed);
   EXPECT_EQ(std::cerr.precision(), 3);
}

TEST(DebugPrintFormat, MissingDaughtersPrintAsNone)
{
   GENDecayMode m(1.);
   m.TObjArray::Add(nullptr);
   m.AddAtAndExpand(nullptr, 1);
   EXPECT_EQ(CaptureStderr([&] { m.DebugPrint(""); }),
             " Gamma = 1.000000000 BR = 0.000000000 : on  : --> (none) (none) \n");
}
