"""ANL4DVector from Python: no explicit library load, the rootmap suffices."""
import sys
import warnings

warnings.simplefilter("ignore")
import ROOT  # noqa: E402

v = ROOT.ANL4DVector(10, 1, 2, 3)
assert v.E() == 10.0, v.E()
assert v(3) == 3.0 and v(4) == 10.0
w = ROOT.ANL4DVector(5.0, 0.0, 0.0, 3.0)
w.Lock()
assert w.IsLocked() and not v.IsLocked()
# Python resolves "+" to TLorentzVector's own member operator, so the sum is a
# plain TLorentzVector; its components are the same.
s = w + v
assert s.E() == 15.0 and s.Pz() == 6.0
assert w * w == 16.0
assert w.GetMass() == 4.0
print("python ANL4DVector ok:", v.E(), s.E(), w.GetMass())
sys.exit(0)
