"""e+e- -> mu+ mu- b b~ from its final state, from Python.

lcme.LCMEProcess takes the process as a string: here NC24, the neutral-
current four-fermion process without the Higgs (24 diagrams: 8 conversion
diagrams and 16 with a boson radiated off a final pair). Its polarised
dsigma per unit of the invariant phase space is evaluated at points of the
four-body phase space made by ROOT's TGenPhaseSpace, and at each point the
helicity terms add up to it.

    python examples/any_final_state.py
"""

import array
import warnings

warnings.simplefilter("ignore")
import ROOT  # noqa: E402

ROOT.lcme.LCMEBase.SetAnnouncements(False)
process = ROOT.lcme.LCMEProcess("nc24", "NC24", "e+ e- > mu+ mu- b b~ / h", -0.8, 0.3)
diagrams = str(process.GetDiagrams())
print(diagrams.splitlines()[-1])  # 24 diagrams
assert diagrams.endswith("24 diagrams\n"), diagrams

# The final momenta in the order written, mu+ mu- b b~, at 500 GeV.
generator = ROOT.TGenPhaseSpace()
generator.SetDecay(ROOT.TLorentzVector(0, 0, 0, 500.0), 4, array.array("d", [0.10566, 0.10566, 4.7, 4.7]))
ROOT.gRandom.SetSeed(7)
for _ in range(5):
    generator.Generate()
    process.SetMomentumFinal([ROOT.TLorentzVector(generator.GetDecay(k)) for k in range(4)])
    terms = ROOT.std.vector(ROOT.lcme.LCMEBase.HelicityTerm)()
    dsigma = process.GetHelicityTerms(terms)
    total = sum(t.fValue * t.fWeight for t in terms)
    assert dsigma > 0.0 and abs(total / dsigma - 1.0) < 1e-12, (dsigma, total)
    print(f"dsigma/dPhi_4 = {dsigma:.6g} fb/GeV^4 from {terms.size()} helicity terms")
