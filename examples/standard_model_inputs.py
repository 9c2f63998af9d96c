"""e+e- -> ZH -> mu+ mu- H with other Standard Model inputs, from Python.

A process takes a parameter set (GENSMParameters) with SetParameters; its
couplings, Z propagators, decay table and Higgs line shape follow the set,
and the set is written and read with the object. Here the G_mu scheme with
the 2024 PDG masses and widths (as in data/parameters/pdg.txt) is compared
with the default fixed scheme (alpha = 1/128, sin^2 = 0.23) at one event.

    python examples/standard_model_inputs.py [<directory for the file>]
"""

import os
import sys
import tempfile
import warnings

warnings.simplefilter("ignore")
import ROOT  # noqa: E402


def pdg_set():
    p = ROOT.GENSMParameters.Gmu(1.1663788e-5, 91.1880, 80.3692)
    for setter, value in (("SetMH", 125.20), ("SetMT", 172.57), ("SetWidthZ", 2.4955), ("SetWidthW", 2.085),
                          ("SetWidthH", 0.0041)):
        assert getattr(p, setter)(value)
    return p


def zh_process(parameters=None):
    ROOT.lcme.LCMEBase.SetAnnouncements(False)
    zh = ROOT.lcme.LCMEZH("zh", "e+e- -> ZH", 125.0, -0.8, 0.3)
    if parameters is not None:
        zh.SetParameters(parameters)
    zh.SetZDecayMode(5)  # Z -> mu- mu+
    return zh


def event(sqrts, mh, mz):
    """A ZH event at sqrt(s) with the Z at mass mz decaying to a muon pair."""
    cms = ROOT.ANL4DVector(sqrts, 0.0, 0.0, 0.0)
    ph = ROOT.GENPhase2(cms, mz * mz, mh * mh, ROOT.GENFrame(), 0.3, 0.4, 1)
    z, h = ph.GetFourMomentum(0), ph.GetFourMomentum(1)
    decay = ROOT.GENPhase2(z, 0.10566**2, 0.10566**2, ROOT.GENFrame(), -0.2, 1.0, 1)
    p = ROOT.std.vector("TLorentzVector")()
    for v in (decay.GetFourMomentum(0), decay.GetFourMomentum(1), h):
        p.push_back(ROOT.TLorentzVector(v))
    return p


default, gmu = zh_process(), zh_process(pdg_set())
for name, zh in (("fixed", default), ("gmu", gmu)):
    p = zh.GetParameters()
    print(f"{name:5s}: alpha = 1/{1 / p.Alpha():.3f}, sin2w = {p.Sin2W():.5f}, mW = {p.MW():.4f} GeV, "
          f"Gamma_Z = {ROOT.GENPDTZBoson(p).GetWidth():.4f} GeV, mH = {p.MH()} GeV")

# The same Z mass (on its peak) in both, each with the set's own Higgs mass.
for name, zh in (("fixed", default), ("gmu", gmu)):
    zh.SetMomentumFinal(event(250.0, zh.GetParameters().MH(), 91.188))
    print(f"{name:5s}: dsigma/dX = {zh.GetMatrixElement2():.6g} fb at the Z peak")

# The set travels with the object.
directory = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp()
os.makedirs(directory, exist_ok=True)
path = os.path.join(directory, "zh_gmu.root")
f = ROOT.TFile.Open(path, "RECREATE")
f.WriteObject(gmu, "zh")
f.Close()
f = ROOT.TFile.Open(path)
back = f.Get("zh")
assert back.GetParameters() == gmu.GetParameters()
back.SetMomentumFinal(event(250.0, 125.20, 91.188))
gmu.SetMomentumFinal(event(250.0, 125.20, 91.188))
assert back.GetMatrixElement2() == gmu.GetMatrixElement2()
print(f"{path}: read back with its set, the same dsigma/dX to the bit")
