#ifndef MIRELTA_TEST_PROCESSTESTS_H
#define MIRELTA_TEST_PROCESSTESTS_H
// Helpers for the process tests: quiet construction, counting of
// single-helicity evaluations, and events of the calculator's trees.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Capture.h"
#include "support/Events.h"
#include "LCME/LCMEBase.h"

namespace mirelta_test {

// Constructs a matrix-element object (and chooses its channels) with its
// announcements and tables captured rather than printed.
template <typename ME>
std::unique_ptr<ME> Quiet(std::function<ME *()> make)
{
   std::unique_ptr<ME> me;
   CaptureStdout([&] { CaptureStderr([&] { me.reset(make()); }); });
   return me;
}

// Counts the single-helicity evaluations a helicity sum makes.
template <typename ME>
class Counting : public ME {
public:
   using ME::ME;
   Double_t GetMatrixElement2() override { return ME::GetMatrixElement2(); }
   Double_t GetMatrixElement2(Int_t *vHel) override
   {
      ++calls;
      return ME::GetMatrixElement2(vHel);
   }
   int calls = 0;
};

// The calculator's process of the set-up `s`, built without printing.
inline std::unique_ptr<lcgen::Process> QuietProcess(const lcgen::Setup &s)
{
   std::unique_ptr<lcgen::Process> p;
   CaptureStdout([&] { CaptureStderr([&] { p = lcgen::MakeProcess(s); }); });
   return p;
}

// Events of the calculator's tree for `process`; the channels only fix the
// daughters' masses.
inline std::vector<Event> Events(const std::string &process, int n, unsigned seed, std::vector<int> channels = {},
                                 double sqrts = 500.)
{
   lcgen::Setup s;
   s.process = process;
   s.sqrts = sqrts;
   s.channels = channels;
   return RandomEvents(QuietProcess(s)->Tree(), sqrts, n, seed);
}

// The calculator's set-up of `process` at its default energy (1 TeV for
// NNHH, 500 GeV otherwise), built without printing.
inline std::unique_ptr<lcgen::Process> QuietProcess(const std::string &name)
{
   lcgen::Setup s;
   s.process = name;
   s.sqrts = lcgen::DefaultSqrts(name);
   return QuietProcess(s);
}

// The polarised |M|^2 (or dsigma) of `me` at each event.
inline std::vector<double> Evaluate(lcme::LCMEBase &me, const std::vector<Event> &events)
{
   std::vector<double> out;
   for (Event e : events) {
      me.SetMomentumFinal(e.data());
      out.push_back(me.GetMatrixElement2());
   }
   return out;
}

// Massless copies of the final-state momenta.
inline Event Massless(Event e)
{
   for (TLorentzVector &p : e) p.SetE(p.P());
   return e;
}

inline int CountOf(const std::string &text, const std::string &what)
{
   int n = 0;
   for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
   return n;
}

// The events at which a process's own sum (one event at a time, and its
// batch on packs) does not have the bits of the term-by-term sum of
// `terms`, an object of a subclass set up alike (both NaN counts as equal).
inline int OwnSumDifferences(lcme::LCMEBase &own, lcme::LCMEBase &terms, std::vector<Event> events)
{
   const int nfinal = own.GetNumberOfFinalStates();
   std::vector<double> flat, batch(events.size());
   for (const Event &e : events)
      for (int k = 0; k < nfinal; ++k) flat.insert(flat.end(), {e[k].E(), e[k].Px(), e[k].Py(), e[k].Pz()});
   own.GetMatrixElement2Batch(events.size(), flat.data(), batch.data());
   auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); };
   int different = 0;
   for (size_t i = 0; i < events.size(); ++i) {
      own.SetMomentumFinal(events[i].data());
      terms.SetMomentumFinal(events[i].data());
      const double a = own.GetMatrixElement2(), b = terms.GetMatrixElement2();
      different += !same(a, b) || !same(a, batch[i]);
   }
   return different;
}

// GetMatrixElement2 of one helicity combination.
template <typename ME>
double Single(ME &me, std::initializer_list<int> hel)
{
   int h[8] = {0};
   int i = 0;
   for (int v : hel) h[i++] = v;
   return me.GetMatrixElement2(h);
}

} // namespace mirelta_test

#endif
