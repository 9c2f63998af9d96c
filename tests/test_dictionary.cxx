// Registration of the library's classes with ROOT's type system. The test uses
// nothing of the library but class names: ROOT finds and loads it through
// its rootmap, as the interpreter does.

#include <string>

#include <gtest/gtest.h>

#include "TClass.h"
#include "TDictionary.h"

namespace {

// Checks the class descriptions that ROOT holds at run time against a table of expected values.
// Each entry's name is looked up with TClass::GetClass; one parameterised test then compares the
// dictionary flag, version and title, and another exercises the hooks by which ROOT creates and
// destroys objects. Further tests look at what the table can't express: a streamer function, base
// classes, merge hooks and declaring headers. No library header is included, so a class can be
// reached here only by its name as a string.
struct ClassEntry {
   const char *name;
   const char *title;
   bool defaultConstructible;
   int version = 1; // process classes: 2 (channel pointers rebuilt, not stored), 3 (and a choice of diagrams,
                    // or ZH, WW, ZHH, ZZH: undecayed bosons), 4 (NNH: and the neutrino flavours;
                    // ZZZ: and undecayed bosons);
                    // the base and the W and Z entries: 2 (with a parameter set);
                    // the parameter set: 2 (with alpha_s)
};

// The names, titles and versions must match what ROOT reports, so a change to a class's title or
// version needs the same change here. An entry without a fourth value keeps version 1: GENBranch
// expects 1, GENSMParameters 2.
const ClassEntry kClasses[] = {
   {"lcme::TAttLockable", "Base class for lockable objects", true},
   {"ANL4DVector", "Lockable Lorentz vector class", true},
   {"GENDecayMode", "Decay mode class", true},
   {"GENModePicker", "Decay mode picker class", true},
   {"GENPDTEntry", "PD table entry class", true},
   {"GENSMParameters", "Standard Model input parameters", true, 2},
   {"GENPDTWBoson", "W boson class", true, 2},
   {"GENPDTZBoson", "Z boson class", true, 2},
   {"GENPDTPhoton", "Photon class", true},
   {"GENPDTGluon", "Gluon class", true},
   {"GENBranch", "Branch class", true},
   {"GENFrame", "Reference frame class", true},
   {"GENPhase2", "2-body phase space class", true},
   {"TVectorC", "Complex vector class", true},
   {"HELFermion", "Incoming fermion class", true},
   {"HELVector", "Vector boson class", true},
   {"HELScalar", "Scalar boson class", false},
   {"HELVertex", "Vertex class", true},
   {"lcme::LCMEBase", "Base Matrix Element for e+e- -> XX process", false, 2},
   {"lcme::LCMEEEH", "Matrix Element for e+e- -> EEH process", true, 3},
   {"lcme::LCMEEEZ", "Matrix Element for e+e- -> EEZ process", true, 2},
   {"lcme::LCMEFF", "Matrix Element for e+e- -> f fbar process", true},
   {"lcme::LCMENNH", "Matrix Element for e+e- -> NNH process", true, 5},
   {"lcme::LCMENNHH", "Matrix Element for e+e- -> NNHH process", true, 4},
   {"lcme::LCMETT", "Matrix Element for e+e- -> t tbar process", true},
   {"lcme::LCMEWW", "Matrix Element for e+e- -> WW process", true, 4},
   {"lcme::LCMEZH", "Matrix Element for e+e- -> ZH process", true, 3},
   {"lcme::LCMEZHH", "Matrix Element for e+e- -> ZHH process", true, 3},
   {"lcme::LCMEZZ", "Matrix Element for e+e- -> ZZ process", true, 2},
   {"lcme::LCMEZZH", "Matrix Element for e+e- -> ZZH process", true, 3},
   {"lcme::LCMEZZZ", "Matrix Element for e+e- -> ZZZ process", true, 4},
};

class Dictionary : public testing::TestWithParam<ClassEntry> {};

} // namespace

TEST_P(Dictionary, ClassIsRegisteredWithVersionAndTitle)
{
   const ClassEntry &e = GetParam();
   TClass *cl = TClass::GetClass(e.name);
   ASSERT_NE(cl, nullptr) << e.name;
   // A TClass can exist without a compiled dictionary behind it, so a non-null pointer alone does
   // not prove registration.
   EXPECT_TRUE(cl->HasDictionary()) << e.name;
   EXPECT_EQ(cl->GetClassVersion(), e.version) << e.name;
   EXPECT_STREQ(cl->GetTitle(), e.title) << e.name;
}

TEST_P(Dictionary, DefaultConstructionHooks)
{
   const ClassEntry &e = GetParam();
   TClass *cl = TClass::GetClass(e.name);
   ASSERT_NE(cl, nullptr);
   // Such a class must offer no way to create an object by name, yet still give ROOT the hooks to
   // destroy one it is handed. The return keeps New() from being called for it.
   if (!e.defaultConstructible) {
      EXPECT_EQ(cl->GetNew(), nullptr) << e.name << " must not be default-constructible by ROOT";
      EXPECT_NE(cl->GetDelete(), nullptr);
      EXPECT_NE(cl->GetDestructor(), nullptr);
      return;
   }
   ASSERT_NE(cl->GetNew(), nullptr) << e.name;
   EXPECT_NE(cl->GetNewArray(), nullptr);
   EXPECT_NE(cl->GetDeleteArray(), nullptr);
   void *obj = cl->New();
   ASSERT_NE(obj, nullptr) << e.name;
   // With its default arguments this runs the destructor and also frees the memory that New()
   // allocated; the array below needs its own matching DeleteArray().
   cl->Destructor(obj);
   void *arr = cl->NewArray(3);
   ASSERT_NE(arr, nullptr);
   cl->DeleteArray(arr);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, Dictionary, testing::ValuesIn(kClasses),
                         [](const testing::TestParamInfo<ClassEntry> &info) {
                            // GoogleTest accepts only letters, digits and underscores in a
                            // parameter's name, and the names must be unique. Each colon is
                            // replaced separately, so lcme::LCMEZH becomes lcme__LCMEZH.
                            std::string n = info.param.name;
                            for (char &c : n)
                               if (c == ':') c = '_';
                            return n;
                         });

TEST(DictionaryHooks, FourVectorHasExplicitStreamerFunction)
{
   TClass *cl = TClass::GetClass("ANL4DVector");
   ASSERT_NE(cl, nullptr);
   EXPECT_NE(cl->GetStreamerFunc(), nullptr);
   EXPECT_TRUE(cl->InheritsFrom("TLorentzVector"));
   EXPECT_NE(cl->GetBaseClass("lcme::TAttLockable"), nullptr);
}

TEST(DictionaryHooks, ObjArrayBasedClassesMergeThroughTheirCollection)
{
   for (const char *name : {"GENDecayMode", "GENModePicker", "GENPDTEntry", "GENPDTWBoson", "GENPDTZBoson",
                            "GENPDTPhoton", "GENPDTGluon"}) {
      TClass *cl = TClass::GetClass(name);
      ASSERT_NE(cl, nullptr) << name;
      // ROOT fills this hook for classes with a Merge(TCollection *) method, which TObjArray
      // inherits from TSeqCollection.
      EXPECT_NE(cl->GetMerge(), nullptr) << name;
      EXPECT_TRUE(cl->InheritsFrom("TObjArray")) << name;
   }
}

// Every class maps to the header of its own source unit, for the interpreter.
TEST(DictionaryHooks, ClassesKnowTheirHeaders)
{
   struct Entry { const char *name, *header; };
   for (Entry e : {Entry{"ANL4DVector", "anlib/ANL4DVector.h"}, Entry{"lcme::TAttLockable", "utils/TAttLockable.h"},
                   Entry{"GENPDTZBoson", "genlib/GENLib.h"}, Entry{"HELVertex", "hellib/HELLib.h"},
                   Entry{"lcme::LCMEZZZ", "LCME/LCMEZZZ.h"}, Entry{"lcme::LCMEBase", "LCME/LCMEBase.h"}}) {
      TClass *cl = TClass::GetClass(e.name);
      ASSERT_NE(cl, nullptr) << e.name;
      // A substring search, because the declared name may carry a leading directory:
      // include/LCME/LCMEZZZ.h would match LCME/LCMEZZZ.h.
      EXPECT_NE(std::string(cl->GetDeclFileName()).find(e.header), std::string::npos) << e.name << " " << cl->GetDeclFileName();
   }
}
