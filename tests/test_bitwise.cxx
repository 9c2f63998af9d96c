// The library's evaluation against the reference evaluation (every wave
// function a HEL object, built anew for every helicity combination), bit for
// bit: every process in every mode, quark channels, the general couplings,
// the propagator options and four beam polarisations, over 1000 events of
// phase space and a set of hostile ones each.

#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "TBufferFile.h"

#include "LCME/LCMEEEH.h"
#include "LCME/LCMEEEZ.h"
#include "LCME/LCMENNH.h"
#include "LCME/LCMENNHH.h"
#include "LCME/LCMEWW.h"
#include "LCME/LCMEZH.h"
#include "LCME/LCMEZHH.h"
#include "LCME/LCMEZZ.h"
#include "LCME/LCMEZZH.h"
#include "LCME/LCMEZZZ.h"
#include "reference/LCMEEEH.h"
#include "reference/LCMEEEZ.h"
#include "reference/LCMENNH.h"
#include "reference/LCMENNHH.h"
#include "reference/LCMEWW.h"
#include "reference/LCMEZH.h"
#include "reference/LCMEZHH.h"
#include "reference/LCMEZZ.h"
#include "reference/LCMEZZH.h"
#include "reference/LCMEZZZ.h"
#include "support/ProcessTests.h"

using namespace mirelta_test;

namespace {

const int kEvents = 1000;

// Sends a stream to nowhere while it lives: the propagator options report
// every evaluation.
class Mute {
public:
   explicit Mute(std::ostream &s) : fStream(s), fSaved(s.rdbuf(&fNull)) {}
   ~Mute() { fStream.rdbuf(fSaved); }

private:
   struct : std::streambuf {
      int overflow(int c) override { return c; }
   } fNull;
   std::ostream &fStream;
   std::streambuf *fSaved;
};

bool SameBits(double a, double b)
{
   return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Final states with the momenta of bosons that do not decay: consecutive
// pairs of the first `merged` slots of e are added up.
Event MergePairs(const Event &e, int merged)
{
   Event out;
   int k = 0;
   for (int i = 0; i < 6; ++i) {
      if (i < merged)
         out[k++] = e[i] + e[i + 1], ++i;
      else
         out[k++] = e[i];
   }
   return out;
}

const std::pair<double, double> kPolarisations[] = {{0., 0.}, {-0.8, 0.3}, {1., -1.}, {-1., 1.}};

// The object as its streamer writes it: every persistent member, the
// kinematics derived from the momenta included.
template <typename T>
std::string Record(T &me)
{
   TBufferFile b(TBuffer::kWrite);
   me.Streamer(b);
   return std::string(b.Buffer(), b.Length());
}

// A process class as a subclass of it: the same evaluation, with the
// event's kinematics derived as soon as the momenta are set.
template <typename Lib>
struct Eager : Lib {
   using Lib::Lib;
};

// One configuration of a process: how to build and set up an object of
// either implementation (a generic lambda), how to hand it an event, and
// where its events come from.
struct Case {
   std::string label;
   std::string process;           // the calculator's tree the events come from
   std::vector<int> channels;     // ... and its channels (daughter masses)
   double sqrts;
   std::function<Event(const Event &)> shape = [](const Event &e) { return e; };
};

// Evaluates the polarised sum and one helicity combination per event with
// the library object and the reference object, and compares the bits.
template <typename Lib, typename Ref, typename Make, typename Set>
void Compare(const Case &c, Make make, Set set, std::vector<int> helicities)
{
   std::vector<Event> events = Events(c.process, kEvents, 31, c.channels, c.sqrts);
   for (Event e : HostileEvents(6, 5)) events.push_back(e);
   Mute out(std::cout), err(std::cerr);
   for (const auto &pol : kPolarisations) {
      std::unique_ptr<Lib> lib(make(static_cast<Lib *>(nullptr), pol.first, pol.second));
      std::unique_ptr<Ref> ref(make(static_cast<Ref *>(nullptr), pol.first, pol.second));
      // Objects that are only given the events: the library's, which derives
      // the angles when they are first read (here: by writing the object),
      // and one of a subclass, which derives them at once.
      std::unique_ptr<Lib> deferred(make(static_cast<Lib *>(nullptr), pol.first, pol.second));
      std::unique_ptr<Eager<Lib>> eager(make(static_cast<Eager<Lib> *>(nullptr), pol.first, pol.second));
      int mismatches = 0, nonzero = 0;
      for (size_t i = 0; i < events.size() && mismatches < 5; ++i) {
         Event e = c.shape(events[i]);
         set(*lib, e);
         set(*ref, e);
         if (i % 10 == 0) {
            set(*deferred, e);
            set(*eager, e);
            if (Record(*deferred) != Record(*eager)) {
               ++mismatches;
               ADD_FAILURE() << c.label << " event " << i << ": the derived kinematics differ";
            }
         }
         double a = lib->GetMatrixElement2(), b = ref->GetMatrixElement2();
         nonzero += a > 0.;
         double sa = lib->GetMatrixElement2(helicities.data()), sb = ref->GetMatrixElement2(helicities.data());
         if (!SameBits(a, b) || !SameBits(sa, sb)) {
            ++mismatches;
            ADD_FAILURE() << c.label << " P = (" << pol.first << ", " << pol.second << ") event " << i << ": sum "
                          << a << " vs " << b << ", single " << sa << " vs " << sb;
         }
      }
      EXPECT_GT(nonzero, kEvents / 2) << c.label << ": the comparison must see real values";
   }
}

// The library's and the reference's objects are set up by the same generic
// code (the `make` lambdas below): the type is told by the null pointer's.
auto SetFinal = [](auto &me, Event &e) { me.SetMomentumFinal(e.data()); };

} // namespace

TEST(Bitwise, ZH)
{
   for (int mode : {5, 11, 7}) {
      for (int prop : {0, 1, 2}) {
         Case c{"ZH mode " + std::to_string(mode) + " propagator " + std::to_string(prop), "ZH", {mode}, 500.};
         auto make = [&](auto *tag, double pe, double pp) {
            using T = std::remove_pointer_t<decltype(tag)>;
            auto *me = new T("zh", "ZH", 125., pe, pp);
            me->SetZDecayMode(mode);
            me->SetPropagator(prop > 0);
            if (prop > 0) me->SetPropagatorType(prop);
            if (prop == 2) me->SetAnomalous(0.9, 0.3, -0.2);
            return me;
         };
         Compare<lcme::LCMEZH, mirelta_reference::LCMEZH>(c, make, SetFinal, {-1, 1});
      }
   }
}

TEST(Bitwise, ZZInEveryMode)
{
   for (auto modes : {std::pair<int, int>{4, 5}, {11, 7}, {5, 5}}) {
      for (int prop : {0, 1}) {
         Case c{"ZZ " + std::to_string(modes.first) + "," + std::to_string(modes.second), "ZZ",
                {modes.first, modes.second}, 500.};
         auto make = [&](auto *tag, double pe, double pp) {
            using T = std::remove_pointer_t<decltype(tag)>;
            auto *me = new T("zz", "ZZ", pe, pp, 0);
            me->SetZDecayMode(modes.first, modes.second);
            me->SetPropagator(prop > 0);
            return me;
         };
         Compare<lcme::LCMEZZ, mirelta_reference::LCMEZZ>(c, make, SetFinal, {-1, -1, 1});
      }
   }
   for (int prop : {0, 1}) {
      Case one{"ZZ, Z2 undecayed", "ZZ", {5, 4}, 500., [](const Event &e) {
                  Event o = e;
                  o[2] = e[2] + e[3];
                  return o;
               }};
      auto make1 = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("zz", "ZZ", pe, pp, 1);
         me->SetZDecayMode(5);
         me->SetPropagator(prop > 0);
         return me;
      };
      Compare<lcme::LCMEZZ, mirelta_reference::LCMEZZ>(
         one, make1, [](auto &me, Event &e) { me.SetMomentumFinalNoDecay(e.data()); }, {-1, 1, 0});
      Case two{"ZZ, neither decays", "ZZ", {5, 4}, 500., [](const Event &e) { return MergePairs(e, 4); }};
      auto make2 = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("zz", "ZZ", pe, pp, 2);
         me->SetPropagator(prop > 0);
         return me;
      };
      Compare<lcme::LCMEZZ, mirelta_reference::LCMEZZ>(
         two, make2, [](auto &me, Event &e) { me.SetMomentumFinalNoDecay2(e.data()); }, {1, 0, -1});
   }
}

TEST(Bitwise, WWLeptonicAndHadronic)
{
   // The same with what a single combination returns: |amplitude|^2 (2).
   for (int type : {1, 2}) {
      for (auto modes : {std::pair<int, int>{2, 1}, {2, 4}, {5, 9}}) {
         Case c{"WW " + std::to_string(modes.first) + "," + std::to_string(modes.second) + " type " +
                   std::to_string(type),
                "WW", {modes.first, modes.second}, 500.};
         auto make = [&](auto *tag, double pe, double pp) {
            using T = std::remove_pointer_t<decltype(tag)>;
            auto *me = new T("ww", "WW", pe, pp, 0);
            me->SetWDecayMode(modes.first, modes.second);
            me->SetMEType(type);
            return me;
         };
         Compare<lcme::LCMEWW, mirelta_reference::LCMEWW>(c, make, SetFinal, {-1});
      }
   }
}

TEST(Bitwise, NNHAndNNHH)
{
   for (int prop : {0, 1}) {
      auto nnh = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("nnh", "NNH", 125., pe, pp);
         me->SetPropagator(prop > 0);
         return me;
      };
      Compare<lcme::LCMENNH, mirelta_reference::LCMENNH>(Case{"NNH", "NNH", {}, 500.}, nnh, SetFinal, {-1, -1});
      Compare<lcme::LCMENNHH, mirelta_reference::LCMENNHH>(Case{"NNHH", "NNHH", {}, 1000.}, nnh, SetFinal, {1, -1});
   }
}

TEST(Bitwise, EEHWithStandardAndGeneralCouplings)
{
   for (int coupling = 0; coupling < 3; ++coupling) {
      auto make = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("eeh", "EEH", 125., pe, pp);
         if (coupling == 1) me->SetAnomalous(1., 0., 0.);
         if (coupling == 2) me->SetAnomalous(0.9, 0.3, -0.2);
         me->SetPropagator(coupling == 2);
         return me;
      };
      Compare<lcme::LCMEEEH, mirelta_reference::LCMEEEH>(Case{"EEH coupling " + std::to_string(coupling), "EEH", {}, 500.},
                                                        make, SetFinal, {-1, 1});
   }
}

TEST(Bitwise, EEZWithAndWithoutTheZDecay)
{
   for (int mode : {5, 11}) {
      auto make = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("eez", "EEZ", pe, pp, kFALSE);
         me->SetZDecayMode(mode);
         return me;
      };
      Compare<lcme::LCMEEEZ, mirelta_reference::LCMEEEZ>(Case{"EEZ mode " + std::to_string(mode), "EEZ", {mode}, 500.},
                                                        make, SetFinal, {-1, -1, 1});
   }
   auto make = [](auto *tag, double pe, double pp) {
      using T = std::remove_pointer_t<decltype(tag)>;
      return new T("eez", "EEZ", pe, pp, kTRUE);
   };
   Case c{"EEZ, Z undecayed", "EEZ", {5}, 500., [](const Event &e) {
             Event o = e;
             o[2] = e[2] + e[3];
             return o;
          }};
   Compare<lcme::LCMEEEZ, mirelta_reference::LCMEEEZ>(
      c, make, [](auto &me, Event &e) { me.SetMomentumFinalNoDecay(e.data()); }, {1, -1, 0});
}

TEST(Bitwise, ZHHZZHAndZZZ)
{
   for (int prop : {0, 1}) {
      auto zhh = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("zhh", "ZHH", 125., pe, pp);
         me->SetZDecayMode(5);
         me->SetPropagator(prop > 0);
         return me;
      };
      Compare<lcme::LCMEZHH, mirelta_reference::LCMEZHH>(Case{"ZHH", "ZHH", {5}, 500.}, zhh, SetFinal, {-1, 1});
      auto zzh = [&](auto *tag, double pe, double pp) {
         using T = std::remove_pointer_t<decltype(tag)>;
         auto *me = new T("zzh", "ZZH", 125., pe, pp);
         me->SetZDecayMode(5, 11);
         me->SetPropagator(prop > 0);
         return me;
      };
      Compare<lcme::LCMEZZH, mirelta_reference::LCMEZZH>(Case{"ZZH", "ZZH", {5, 11}, 500.}, zzh, SetFinal, {1, -1, 1});
   }
   auto zzz = [](auto *tag, double pe, double pp) {
      using T = std::remove_pointer_t<decltype(tag)>;
      auto *me = new T("zzz", "ZZZ", pe, pp);
      me->SetZDecayMode(4, 5, 11);
      return me;
   };
   Compare<lcme::LCMEZZZ, mirelta_reference::LCMEZZZ>(Case{"ZZZ", "ZZZ", {4, 5, 11}, 500.}, zzz, SetFinal,
                                                      {-1, 1, -1, 1});
}

// Setters that write different sets of members, one after the other with
// nothing read in between: what each leaves behind is what deriving at once
// leaves (the second Z's decay angles of a full event stay when an event
// without its decay follows). The getters derive when read first.
TEST(Bitwise, KinematicsOfSettersInTurn)
{
   Mute out(std::cout), err(std::cerr);
   std::vector<Event> events = Events("ZZ", 6, 32, {4, 5}, 500.);
   lcme::LCMEZZ lib("zz", "ZZ", 0., 0., 0);
   Eager<lcme::LCMEZZ> ref("zz", "ZZ", 0., 0., 0);
   auto set = [&](int setter, Event e) {
      Event undecayed = e, neither = MergePairs(e, 4);
      undecayed[2] = e[2] + e[3];
      for (lcme::LCMEZZ *me : {static_cast<lcme::LCMEZZ *>(&lib), static_cast<lcme::LCMEZZ *>(&ref)}) {
         if (setter == 1) me->SetMomentumFinal(e.data());
         if (setter == 2) me->SetMomentumFinalNoDecay(undecayed.data());
         if (setter == 3) me->SetMomentumFinalNoDecay2(neither.data());
      }
   };
   const int order[][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {3, 1, 1}, {2, 2, 1}};
   for (const auto &setters : order) {
      for (int k = 0; k < 3; ++k) set(setters[k], events[k]);
      EXPECT_TRUE(SameBits(lib.GetCosThetaZ2F(), ref.GetCosThetaZ2F()));
      EXPECT_TRUE(SameBits(lib.GetQ2ZZ(), ref.GetQ2ZZ()));
      EXPECT_EQ(Record(lib), Record(ref)) << "setters " << setters[0] << setters[1] << setters[2];
   }
   lcme::LCMEEEZ eez("eez", "EEZ", 0., 0., kFALSE);
   Eager<lcme::LCMEEEZ> eezRef("eez", "EEZ", 0., 0., kFALSE);
   std::vector<Event> ee = Events("EEZ", 2, 33, {5}, 500.);
   for (lcme::LCMEEEZ *me : {static_cast<lcme::LCMEEEZ *>(&eez), static_cast<lcme::LCMEEEZ *>(&eezRef)}) {
      me->SetMomentumFinal(ee[0].data());
      Event undecayed = ee[1];
      undecayed[2] = ee[1][2] + ee[1][3];
      me->SetMomentumFinalNoDecay(undecayed.data());
   }
   EXPECT_TRUE(SameBits(eez.GetPhiF(), eezRef.GetPhiF()));
   EXPECT_EQ(Record(eez), Record(eezRef));
}

// The polarised sums take their plain complex products only where no
// invalid operation, division by zero or overflow raises its flag. Events of
// phase space raise none (else every event would take the slower recovering
// sum, with the same bits), and the flags a caller had raised before are
// still raised after.
TEST(Bitwise, FloatingPointFlags)
{
   const int watched = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
   for (const char *name : {"ZH", "ZZ", "WW", "NNH", "EEH", "EEZ", "ZHH", "ZZH", "ZZZ", "NNHH"}) {
      std::unique_ptr<lcgen::Process> p = QuietProcess(name);
      lcme::LCMEBase &me = p->MatrixElement();
      const std::vector<Event> events = RandomEvents(p->Tree(), std::string(name) == "NNHH" ? 1000. : 500., 100, 41);
      int raised = 0;
      for (Event e : events) {
         me.SetMomentumFinal(e.data());
         std::feclearexcept(watched);
         me.GetMatrixElement2();
         raised |= std::fetestexcept(watched);
      }
      EXPECT_EQ(raised, 0) << name << ": flags raised by events of phase space";
      for (int flag : {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW}) {
         std::feclearexcept(watched);
         std::feraiseexcept(flag);
         me.GetMatrixElement2();
         EXPECT_EQ(std::fetestexcept(watched), flag) << name << ": the caller's flag " << flag;
      }
   }
   std::feclearexcept(watched);
}
