#include "LCME/LCMEProcess.h"

#include <iostream>
#include <map>

#include "LCME/LCMEBatch.h"
#include "model/SMModel.h"
#if defined(__x86_64__)
#include "hellib/HELLanes.h"
#endif
#include "LCME/LCMEProcessLanes.h"

ClassImp(lcme::LCMEProcess)

#if defined(__x86_64__)
// SSE2 is part of every x86-64: its entry is built with this unit; those of
// AVX2 and AVX-512 with units of their own, recovering and with plain
// products.
MIRELTA_PROCESS_PACKS_ENTRY(sse2, sse2)
namespace lcme {
namespace process_packs {
namespace avx2 {
namespace plain {
void Sums(const LCMEProcess &, Long64_t, const Double_t *, Double_t *);
}
} // namespace avx2
namespace avx512 {
namespace plain {
void Sums(const LCMEProcess &, Long64_t, const Double_t *, Double_t *);
}
} // namespace avx512
} // namespace process_packs
} // namespace lcme
#endif

namespace lcme {

struct LCMEProcess::Compiled {
   model::ProcessDefinition                        definition;
   std::vector<model::Subprocess>                  subprocesses; // those with diagrams
   std::vector<std::unique_ptr<model::Amplitudes>> amplitudes;   // one per subprocess
   std::string                                     error;        // why there is none
   std::vector<double>                             symmetry;     // 1/prod(n_k!) of each subprocess
   std::vector<double>                             amp2;         // |M|^2 of every helicity configuration of the event
   model::Workspace<Double_t>                      work;         // of the one-event sums
};

namespace {
// 1/prod(n_k!) for the n_k identical final particles of each kind.
double IdenticalParticlesFactor(const model::Subprocess &s)
{
   std::map<int, int> count;
   double factor = 1.;
   for (const int pdg : s.finals) factor /= ++count[pdg];
   return factor;
}
} // namespace

LCMEProcess::LCMEProcess() : LCMEBase(), fProcess(), fSubprocess(0), fNFinal(0), fHel{} {}

LCMEProcess::LCMEProcess(const char *, const char *, const char *process, Double_t polE, Double_t polP)
   : LCMEProcess()
{
   fProcess = process ? process : "";
   SetBeamPol(polE, polP);
   if (IsVerbose()) std::cout << "Init LCMEProcess " << fProcess << std::endl;
   Compile(kTRUE);
}

LCMEProcess::~LCMEProcess() {}

MIRELTA_LCME_COPY_AND_STREAMER(LCMEProcess)

// Parses the string and builds the amplitudes of every subprocess with
// diagrams, with the object's parameter set; a string that is no process
// is reported (if `report`) and leaves the object without one.
void LCMEProcess::Compile(Bool_t report)
{
   NewEvent();
   fCompiled = std::make_unique<Compiled>();
   Compiled &c = *fCompiled;
   if (model::ParseProcess(fProcess.Data(), c.definition, c.error)) {
      for (const model::Subprocess &s : model::Subprocesses(c.definition, c.error)) {
         if (model::Diagrams(s, c.definition.excluded).Count() == 0) continue;
         if (s.finals.size() > std::size_t(kMaxFinal)) {
            c.error = "more than " + std::to_string(kMaxFinal) + " final particles";
            continue;
         }
         auto amplitudes = std::make_unique<model::Amplitudes>(s, c.definition.excluded, fParameters);
         if (!amplitudes->IsSupported()) {
            c.error = "a diagram has a vertex of four Higgs bosons, which is not evaluated";
            continue;
         }
         c.subprocesses.push_back(s);
         c.symmetry.push_back(IdenticalParticlesFactor(s));
         c.amplitudes.push_back(std::move(amplitudes));
      }
      if (c.subprocesses.empty() && c.error.empty()) c.error = "no tree-level diagram";
   }
   if (!c.subprocesses.empty()) c.error.clear();
   ApplyVertexCouplings();
   if (report && !c.error.empty())
      std::cerr << "lcme::LCMEProcess: \"" << fProcess << "\": " << c.error << std::endl;
}

void LCMEProcess::ApplyVertexCouplings()
{
   model::VertexCouplings couplings;
   couplings.photon = fPhotonCouplings;
   couplings.z = fZCouplings;
   couplings.a1 = fA1;
   couplings.a2 = fA2;
   couplings.a3 = fA3;
   for (const std::unique_ptr<model::Amplitudes> &a : fCompiled->amplitudes) a->SetVertexCouplings(couplings);
}

void LCMEProcess::SetTripleGaugeCouplings(const hel::TripleGaugeCouplings &photon, const hel::TripleGaugeCouplings &z)
{
   fPhotonCouplings = photon;
   fZCouplings = z;
   ApplyVertexCouplings();
   NewEvent();
}

void LCMEProcess::SetAnomalous(Double_t a1, Double_t a2, Double_t a3)
{
   fA1 = a1;
   fA2 = a2;
   fA3 = a3;
   ApplyVertexCouplings();
   NewEvent();
}

Bool_t LCMEProcess::HasTripleGaugeVertex() const
{
   for (const std::unique_ptr<model::Amplitudes> &a : fCompiled->amplitudes)
      if (a->HasTripleGaugeVertex()) return kTRUE;
   return kFALSE;
}

Bool_t LCMEProcess::HasHiggsVectorVertex() const
{
   for (const std::unique_ptr<model::Amplitudes> &a : fCompiled->amplitudes)
      if (a->HasHiggsVectorVertex()) return kTRUE;
   return kFALSE;
}

Bool_t LCMEProcess::IsValid() const
{
   return fCompiled && !fCompiled->subprocesses.empty();
}

Int_t LCMEProcess::GetNumberOfSubprocesses() const
{
   return IsValid() ? Int_t(fCompiled->subprocesses.size()) : 0;
}

void LCMEProcess::SetSubprocess(Int_t i)
{
   if (i < 0 || i >= GetNumberOfSubprocesses()) {
      std::cerr << "lcme::LCMEProcess::SetSubprocess: no subprocess " << i << " (the process has "
                << GetNumberOfSubprocesses() << ")" << std::endl;
      return;
   }
   fSubprocess = i;
   NewEvent();
}

Int_t LCMEProcess::GetNumberOfFinalStates() const
{
   return IsValid() ? Int_t(fCompiled->subprocesses[fSubprocess].finals.size()) : 0;
}

Int_t LCMEProcess::GetFinalPDG(Int_t slot) const
{
   if (slot < 0 || slot >= GetNumberOfFinalStates()) return 0;
   return fCompiled->subprocesses[fSubprocess].finals[slot];
}

std::string LCMEProcess::GetDiagrams() const
{
   if (!IsValid()) return "0 diagrams\n";
   return model::Diagrams(fCompiled->subprocesses[fSubprocess], fCompiled->definition.excluded).Describe();
}

Int_t LCMEProcess::GetNumberOfColourFlows() const
{
   return IsValid() ? fCompiled->amplitudes[fSubprocess]->NumPairings() : 0;
}

std::vector<std::pair<Int_t, Int_t>> LCMEProcess::GetColourFlow(Int_t i) const
{
   if (i < 0 || i >= GetNumberOfColourFlows()) {
      std::cerr << "lcme::LCMEProcess::GetColourFlow: no colour flow " << i << " (the process has "
                << GetNumberOfColourFlows() << ")" << std::endl;
      return {};
   }
   std::vector<std::pair<Int_t, Int_t>> slots; // legs 2, 3, ... are the slots 0, 1, ...
   for (const auto &[quark, antiquark] : fCompiled->amplitudes[fSubprocess]->Pairing(i))
      slots.push_back({quark - 2, antiquark - 2});
   return slots;
}

std::vector<Double_t> LCMEProcess::GetColourFlowWeights(const Int_t *vHel)
{
   if (!IsGivenHelicities(vHel) || !IsValid()) return {};
   Int_t entries[1 + kMaxFinal];
   ClampHelicities(vHel, entries);
   hel::Momentum k[2], p[kMaxFinal];
   int h[2 + kMaxFinal];
   Legs(entries, k, p, h);
   std::vector<Double_t> weights;
   for (const Complex_t &a : fCompiled->amplitudes[fSubprocess]->ColourAmplitudes(k, p, h))
      weights.push_back(std::norm(a));
   return weights;
}

void LCMEProcess::Initialize()
{
   Compile(kTRUE);
}

void LCMEProcess::AfterReading()
{
   Compile(kFALSE);
   if (!fProcess.IsNull() && !IsValid()) ReportDamage("the process string");
   RestoreMode(fSubprocess, 0, std::max(0, GetNumberOfSubprocesses() - 1), "the subprocess");
   fNFinal = GetNumberOfFinalStates();
}

void LCMEProcess::ApplyParameters()
{
   Compile(kFALSE);
}

void LCMEProcess::SetMomentumFinal(TLorentzVector *vLortz)
{
   if (!IsGivenMomenta(vLortz)) return;
   const Int_t n = GetNumberOfFinalStates();
   KeepEvent(1, IsExactly(*this), [&] {
      for (Int_t k = 0; k < n; ++k) Keep(fMomenta[k], vLortz[k]);
      fNFinal = n;
   });
}

double LCMEProcess::SymmetryFactor() const
{
   return fCompiled->symmetry[fSubprocess];
}

LCMEProcess::SumFactors LCMEProcess::Factors() const
{
   SumFactors f;
   f.symmetry = SymmetryFactor();
   for (Int_t pair = 0; pair < 4; ++pair) {
      Int_t hel[2];
      LeptonPairHelicities(kLeptonPairAxis.fValue[pair], hel);
      f.weight[pair] = ElectronWeight(hel[0]) * PositronWeight(hel[1]);
   }
   return f;
}

Double_t LCMEProcess::GetMatrixElement2()
{
   if (!IsValid()) {
      std::cerr << "lcme::LCMEProcess::GetMatrixElement2: no process (\"" << fProcess << "\")" << std::endl;
      return 0.;
   }
   if (HasOwnSum()) {
      hel::Momentum p[kMaxFinal];
      FinalMomenta(p);
      return SumOnLanes(p, fCompiled->work, Factors());
   }
   const model::Amplitudes &a = Evaluated();
   HelicityAxis axes[kMaxFinal];
   for (Int_t k = 0; k < GetNumberOfFinalStates(); ++k) {
      const std::vector<int> &h = a.Helicities(k + 2);
      axes[k].fN = Int_t(h.size());
      for (std::size_t j = 0; j < h.size(); ++j) axes[k].fValue[j] = h[j];
   }
   return SumOverHelicities(kAllBeamPairs, kPerCombination, axes, GetNumberOfFinalStates());
}

Double_t LCMEProcess::GetMatrixElement2(Int_t *vHel)
{
   if (!IsGivenHelicities(vHel)) return 0.;
   if (!IsValid()) return 0.;
   SetHelicities(vHel);
   if (fMEType == 1) return DSigmaDX();
   if (fMEType == 2) return Amplitude2(fHel);
   return 0.;
}

void LCMEProcess::SetHelicities(Int_t *vHel)
{
   ClampHelicities(vHel, fHel);
}

// vHel[0] the beams' lepton-pair index, vHel[1 + k] slot k; a helicity the
// slot does not take is taken as its first (-1, or 0 for the Higgs).
void LCMEProcess::ClampHelicities(const Int_t *vHel, Int_t *hel) const
{
   hel[0] = vHel[0];
   const model::Amplitudes &a = Evaluated();
   for (Int_t k = 0; k < GetNumberOfFinalStates(); ++k) {
      const std::vector<int> &h = a.Helicities(k + 2);
      hel[k + 1] = std::find(h.begin(), h.end(), vHel[k + 1]) != h.end() ? vHel[k + 1] : h[0];
   }
}

// The beams k, the final momenta p and the helicities h of every leg (the
// beams first) of the event for the entries vHel.
void LCMEProcess::Legs(const Int_t *vHel, hel::Momentum *k, hel::Momentum *p, int *h)
{
   const Int_t n = GetNumberOfFinalStates();
   FinalMomenta(p);
   BeamMomenta(TotalMass2(p, n), k);
   LeptonPairHelicities(vHel[0], h);
   for (Int_t j = 0; j < n; ++j) h[2 + j] = vHel[1 + j];
}

void LCMEProcess::FinalMomenta(hel::Momentum *p) const
{
   UpdateKinematics();
   for (Int_t j = 0; j < GetNumberOfFinalStates(); ++j) p[j] = Plain(fMomenta[j]);
}

const model::Amplitudes &LCMEProcess::Evaluated() const
{
   return *fCompiled->amplitudes[fSubprocess];
}

// |M|^2 of the configuration vHel. The terms of a helicity sum ask for
// every configuration of an event in turn: the plan evaluates them all at
// the first, each with the bits of its own evaluation.
double LCMEProcess::Amplitude2(const Int_t *vHel)
{
   hel::Momentum k[2], p[kMaxFinal];
   int h[2 + kMaxFinal];
   Legs(vHel, k, p, h);
   const model::Amplitudes &a = Evaluated();
   Reuse(fConfigurations, 0, [&] {
      std::vector<double> &amp2 = fCompiled->amp2;
      amp2.resize(a.NumConfigurations());
      int next = 0;
      a.ForEachConfiguration(k, p, fCompiled->work, [&](int, Double_t x) { amp2[next++] = x; });
      return kTRUE;
   });
   return fCompiled->amp2[a.ConfigurationOf(h)];
}

Double_t LCMEProcess::DSigmaDX()
{
   hel::Momentum p[kMaxFinal];
   FinalMomenta(p);
   const Double_t s = TotalMass2(p, GetNumberOfFinalStates());
   return CrossSection(FluxFactor(1., s, BeamVelocity(s)), Amplitude2(fHel), SymmetryFactor());
}

// The amplitude of the first colour pairing, for the helicities last set.
Complex_t LCMEProcess::FullAmplitude()
{
   if (!IsValid()) return 0.;
   hel::Momentum k[2], p[kMaxFinal];
   int h[2 + kMaxFinal];
   Legs(fHel, k, p, h);
   const std::vector<Complex_t> a = fCompiled->amplitudes[fSubprocess]->ColourAmplitudes(k, p, h);
   return a.empty() ? Complex_t(0.) : a[0];
}

// The whole polarised sum in one function (SumOnLanes), for one event or a
// pack of them, where it is this class's own sum: a subclass or a caller
// collecting the helicity terms take the sum term by term.
Bool_t LCMEProcess::HasOwnSum() const
{
   return IsValid() && IsExactly(*this) && !IsRecordingTerms();
}

Bool_t LCMEProcess::BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out)
{
   if (!HasOwnSum()) return kFALSE;
#if defined(__x86_64__)
   switch (batch::Chosen()) {
   case batch::kAVX512: process_packs::avx512::plain::Sums(*this, n, momenta, out); return kTRUE;
   case batch::kAVX2: process_packs::avx2::plain::Sums(*this, n, momenta, out); return kTRUE;
   case batch::kSSE2: process_packs::sse2::Sums(*this, n, momenta, out); return kTRUE;
   default: return kFALSE;
   }
#else
   (void)n, (void)momenta, (void)out;
   return kFALSE;
#endif
}

} // namespace lcme
