/*
 * Turns a process name into a ready reference object with its decay channels chosen, handed back
 * as an owning pointer to the common base class. Names must match exactly, including case, and an
 * unknown one yields a null pointer that the caller has to test for.
 */
#include "reference/ReferenceProcesses.h"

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

namespace mirelta_reference {

std::unique_ptr<lcme::LCMEBase> MakeReference(const std::string &p, double pe, double pp)
{
   const double mh = 125.;
   if (p == "ZH") {
      // The pointer keeps its concrete type until the channel is set; ownership then passes to the
      // returned base-class pointer.
      auto *me = new LCMEZH("ZH", "ZH", mh, pe, pp);
      me->SetZDecayMode(5);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "ZZ") {
      auto *me = new LCMEZZ("ZZ", "ZZ", pe, pp, 0);
      // One channel number for each Z, here two different ones; the ZZZ branch passes three.
      me->SetZDecayMode(4, 5);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "WW") {
      auto *me = new LCMEWW("WW", "WW", pe, pp, 0);
      me->SetWDecayMode(2, 4);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   // No channel is chosen for this process, so the new object converts straight to the base-class
   // pointer.
   if (p == "NNH") return std::make_unique<LCMENNH>("NNH", "NNH", mh, pe, pp);
   if (p == "EEH") return std::make_unique<LCMEEEH>("EEH", "EEH", mh, pe, pp);
   if (p == "EEZ") {
      auto *me = new LCMEEEZ("EEZ", "EEZ", pe, pp, kFALSE);
      me->SetZDecayMode(5);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "ZHH") {
      auto *me = new LCMEZHH("ZHH", "ZHH", mh, pe, pp);
      me->SetZDecayMode(5);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "ZZH") {
      auto *me = new LCMEZZH("ZZH", "ZZH", mh, pe, pp);
      me->SetZDecayMode(5, 11);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "ZZZ") {
      auto *me = new LCMEZZZ("ZZZ", "ZZZ", pe, pp);
      me->SetZDecayMode(4, 5, 11);
      return std::unique_ptr<lcme::LCMEBase>(me);
   }
   if (p == "NNHH") return std::make_unique<LCMENNHH>("NNHH", "NNHH", mh, pe, pp);
   return nullptr;
}

} // namespace mirelta_reference
