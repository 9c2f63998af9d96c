#ifndef MIRELTA_LCMEPROCESS_H
#define MIRELTA_LCMEPROCESS_H
//*************************************************************************
//* lcme::LCMEProcess
//*   Any Standard Model e+e- process at tree level from its final state,
//*   "e+ e- > mu+ mu- b b~", "e+ e- > z h, z > mu- mu+", ... (the syntax of
//*   lcme::model::ParseProcess): every electroweak diagram in unitary gauge,
//*   summed by recursion over off-shell currents (lcme::model::Amplitudes),
//*   with the parameter set's couplings, masses and widths.
//*
//*   Final-state slots: the particles in the order written, each decay's
//*   products in place of their boson. A string with labels (l+, j, ...)
//*   stands for several subprocesses; SetSubprocess chooses the one
//*   evaluated (the first by default).
//*
//*   GetMatrixElement2() is the polarised dsigma per unit of the Lorentz-
//*   invariant phase space dPhi_n = (2 pi)^4 delta^4(P - sum p) prod_i
//*   d^3p_i/((2 pi)^3 2E_i): flux x sum |M|^2 x 1/prod(n_k!) for n_k
//*   identical final particles of each kind, in fb GeV^-(2n-4), so that its
//*   integral over dPhi_n is the physical sigma of the final state.
//*   vHel[0] is the beams' lepton-pair index (-2, -1, 1, 2: (e-, e+) =
//*   (-,-), (-,+), (+,-), (+,+)), vHel[1 + k] the helicity of slot k: -1, +1
//*   for fermions and the photon, -1, 0, +1 for W and Z, 0 for the Higgs.
//*
//*   The polarised sum is the compiled recursion's (model::Amplitudes), on
//*   one event or on SIMD packs of events for the batches, with the same
//*   bits; it is the sum of the single-helicity terms in their order.
//*************************************************************************

#include <memory>
#include <string>
#include <vector>

#include "LCME/LCMEBase.h"
#include "TString.h"

namespace lcme {

namespace model {
class Amplitudes;
template <typename R>
struct Workspace;
} // namespace model

class LCMEProcess : public LCMEBase {
public:
   static const Int_t kMaxFinal = 7; // final particles of one subprocess at most

   LCMEProcess(const char *name, const char *title, const char *process, Double_t polE, Double_t polP);
   LCMEProcess(); // for ROOT I/O: no process, unpolarised, announces nothing
   LCMEProcess(const LCMEProcess &me);
   LCMEProcess &operator=(const LCMEProcess &me);
   virtual ~LCMEProcess();

   using LCMEBase::GetMatrixElement2;
   using LCMEBase::SetMomentumFinal;
   Int_t GetNumberOfFinalStates() const override;
   Int_t GetNumberOfHelicities() const override { return IsValid() ? 1 + GetNumberOfFinalStates() : 0; }

   Double_t GetMatrixElement2() override;
   Double_t GetMatrixElement2(Int_t *vHel) override;
   void     SetMomentumFinal(TLorentzVector *vLortz) override;

   // The process as given, and whether it is one: parsed, with a
   // subprocess that has diagrams, and at most kMaxFinal final particles.
   const char *GetProcess() const { return fProcess.Data(); }
   Bool_t      IsValid() const;
   // The couplings of every W-W-photon and W-W-Z vertex (hel::VertexWWV)
   // and of every Z-Z-H and W-W-H vertex (a1 gV mV, a2/v, a3/v, as
   // LCMEZH::SetAnomalous) of the diagrams; the Standard Model's keep its
   // vertices and their bits. Whether a subprocess has such a vertex.
   void   SetTripleGaugeCouplings(const hel::TripleGaugeCouplings &photon, const hel::TripleGaugeCouplings &z);
   void   SetAnomalous(Double_t a1, Double_t a2, Double_t a3);
   const hel::TripleGaugeCouplings &GetPhotonCouplings() const { return fPhotonCouplings; }
   const hel::TripleGaugeCouplings &GetZCouplings() const { return fZCouplings; }
   Bool_t HasTripleGaugeVertex() const;
   Bool_t HasHiggsVectorVertex() const;
   // The subprocesses of its labels, and the one evaluated.
   Int_t GetNumberOfSubprocesses() const;
   void  SetSubprocess(Int_t i);
   Int_t GetSubprocess() const { return fSubprocess; }
   // The PDG code of final-state slot k of the subprocess, 0 outside.
   Int_t GetFinalPDG(Int_t slot) const;
   // One line per diagram of the subprocess (its internal lines and
   // vertices), then "N diagrams".
   std::string GetDiagrams() const;
   // The colour flows of the subprocess: with electroweak diagrams alone,
   // each final quark and the final antiquark at the other end of its line
   // form a colour singlet; a flow pairs them all, as (quark slot,
   // antiquark slot). A final state without quarks has one empty flow.
   Int_t GetNumberOfColourFlows() const;
   std::vector<std::pair<Int_t, Int_t>> GetColourFlow(Int_t i) const;
   // |A_i|^2 of every colour flow i for the entries vHel (those of
   // GetMatrixElement2(vHel)) at the momenta set: the diagonal of the
   // colour sum, without the interference of the flows, the share of each
   // flow by which the event files pick an event's colour lines.
   std::vector<Double_t> GetColourFlowWeights(const Int_t *vHel);

   // What the terms of the polarised sum share: the factor of identical
   // particles and the beam-polarisation weights of the lepton pairs, in
   // the order of kLeptonPairAxis.
   struct SumFactors {
      Double_t symmetry;
      Double_t weight[4];
   };
   SumFactors Factors() const;
   // The whole polarised sum of the event of final-state momenta p (one
   // event, or a pack of them), with the wave functions in w; and that of
   // n events of the batch layout on packs of B (LCMEProcessLanes.h).
   template <typename R>
   R SumOnLanes(const hel::MomentumT<R> *p, model::Workspace<R> &w, const SumFactors &factors) const;
   template <typename B>
   void SumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out) const;
   template <typename B>
   void SumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out, model::Workspace<B> &w) const;
   // The same with plain complex products, each group of packs that needs
   // it evaluated again by `recovering`.
   template <typename B, typename Entry>
   void PlainSumsOnPacks(Long64_t n, const Double_t *momenta, Double_t *out, Entry recovering) const;

protected:
   void      Initialize() override;
   void      AfterReading() override;
   void      ApplyParameters() override;
   Double_t  DSigmaDX() override;
   Complex_t FullAmplitude() override;
   void      SetHelicities(Int_t *vHel) override;
   Bool_t    BatchOnLanes(Long64_t n, const Double_t *momenta, Double_t *out) override;
   Bool_t    HasOwnSum() const; // GetMatrixElement2() is SumOnLanes

private:
   struct Compiled; // the parsed process, its subprocesses and amplitudes

   TString        fProcess;              // the process string
   Int_t          fSubprocess;           // the subprocess evaluated
   hel::TripleGaugeCouplings fPhotonCouplings; // of the W-W-photon vertices
   hel::TripleGaugeCouplings fZCouplings;      // of the W-W-Z vertices
   Double_t       fA1 = 1., fA2 = 0., fA3 = 0.; // of the Z-Z-H and W-W-H vertices
   Int_t          fNFinal;               // final particles of the event
   TLorentzVector fMomenta[kMaxFinal];   // the event's final momenta
   Int_t          fHel[1 + kMaxFinal];   //! helicities of the single-helicity evaluation
   std::unique_ptr<Compiled> fCompiled;  //! what the string makes
   EventCache<Bool_t, 1> fConfigurations; //! whether the event's amp2 of every configuration is made

   void   Compile(Bool_t report);
   void   ApplyVertexCouplings(); // the members' couplings to every subprocess's amplitudes
   const model::Amplitudes &Evaluated() const; // the amplitudes of the subprocess evaluated
   // s of the final momenta p[0..n).
   template <typename R>
   static R TotalMass2(const hel::MomentumT<R> *p, Int_t n)
   {
      hel::MomentumT<R> total = p[0];
      for (Int_t j = 1; j < n; ++j) total = total + p[j];
      return total.Mag2();
   }
   void   FinalMomenta(hel::Momentum *p) const; // the event's, as plain momenta
   void   Legs(const Int_t *vHel, hel::Momentum *k, hel::Momentum *p, int *h);
   void   ClampHelicities(const Int_t *vHel, Int_t *hel) const;
   double Amplitude2(const Int_t *vHel);
   double SymmetryFactor() const; // 1/prod(n_k!) for the n_k identical final particles of each kind

   ClassDefOverride(LCMEProcess, 2) // Matrix Element of an e+e- process given by its final state
};

} // namespace lcme

#endif
