"""Every process from Python: no explicit library load."""
import sys
import warnings

warnings.simplefilter("ignore")
import ROOT  # noqa: E402


def decay(q, m1, m2, c, phi):
    ph = ROOT.GENPhase2(q, m1 * m1, m2 * m2, ROOT.GENFrame(), c, phi, 1)
    return ph.GetFourMomentum(0), ph.GetFourMomentum(1)


def momenta(*vectors):
    arr = ROOT.std.vector("TLorentzVector")()
    for v in vectors:
        arr.push_back(ROOT.TLorentzVector(v))
    return arr


cms = ROOT.ANL4DVector(500.0, 0.0, 0.0, 0.0)
mz, mh = 91.2, 125.0
z, h = decay(cms, mz, mh, 0.3, 0.4)
f1, f2 = decay(z, 0.0, 0.0, -0.2, 1.0)
fh = momenta(f1, f2, h)
z1, z2 = decay(cms, mz, mz, 0.3, 0.4)
a1, a2 = decay(z1, 0.0, 0.0, -0.2, 1.0)
a3, a4 = decay(z2, 0.0, 0.0, 0.7, -2.0)
ffff = momenta(a1, a2, a3, a4)
z, hh = decay(cms, mz, 300.0, 0.3, 0.4)
f1, f2 = decay(z, 0.0, 0.0, -0.2, 1.0)
h1, h2 = decay(hh, mh, mh, 0.5, 0.2)
ffhh = momenta(f1, f2, h1, h2)
zzs, hz = decay(cms, 300.0, mh, 0.3, 0.4)
za, zb = decay(zzs, mz, mz, 0.1, 0.3)
b1, b2 = decay(za, 0.0, 0.0, 0.2, 0.1)
b3, b4 = decay(zb, 0.0, 0.0, -0.6, 2.1)
ffffh = momenta(b1, b2, b3, b4, hz)
zz12, z3 = decay(cms, 300.0, mz, 0.3, 0.4)
c5, c6 = decay(z3, 4.7, 4.7, 0.5, 0.5)
za, zb = decay(zz12, mz, mz, 0.1, 0.3)
c1, c2 = decay(za, 0.0, 0.0, 0.2, 0.1)
c3, c4 = decay(zb, 0.0, 0.0, -0.6, 2.1)
six = momenta(c1, c2, c3, c4, c5, c6)
m1, m2 = decay(cms, 0.10566, 0.10566, 0.3, 0.4)
ff = momenta(m1, m2)
t1, t2 = decay(cms, 175.0, 175.0, 0.3, 0.4)
d0, w1 = decay(t1, 4.7, 80.0, 0.1, 0.2)
d3, w2 = decay(t2, 4.7, 80.0, -0.4, 1.2)
d1, d2 = decay(w1, 0.0, 0.0, 0.5, 0.6)
d4, d5 = decay(w2, 0.0, 0.0, -0.2, 2.6)
bwbw = momenta(d0, d1, d2, d3, d4, d5)

lcme = ROOT.lcme
cases = []
zh = lcme.LCMEZH("zh", "ZH", 125.0, -0.8, 0.3); zh.SetZDecayMode(5); cases.append(("ZH", zh, fh))
zz = lcme.LCMEZZ("zz", "ZZ", -0.8, 0.3, 0); zz.SetZDecayMode(4, 5); cases.append(("ZZ", zz, ffff))
ww = lcme.LCMEWW("ww", "WW", -0.8, 0.3, 0); ww.SetWDecayMode(2, 1); cases.append(("WW", ww, ffff))
cases.append(("NNH", lcme.LCMENNH("nnh", "NNH", 125.0, -0.8, 0.3), fh))
cases.append(("EEH", lcme.LCMEEEH("eeh", "EEH", 125.0, -0.8, 0.3), fh))
eez = lcme.LCMEEEZ("eez", "EEZ", -0.8, 0.3, False); eez.SetZDecayMode(5); cases.append(("EEZ", eez, ffff))
zhh = lcme.LCMEZHH("zhh", "ZHH", 125.0, -0.8, 0.3); zhh.SetZDecayMode(5); cases.append(("ZHH", zhh, ffhh))
zzh = lcme.LCMEZZH("zzh", "ZZH", 125.0, -0.8, 0.3); zzh.SetZDecayMode(5, 4); cases.append(("ZZH", zzh, ffffh))
zzz = lcme.LCMEZZZ("zzz", "ZZZ", -0.8, 0.3); zzz.SetZDecayMode(4, 5, 11); cases.append(("ZZZ", zzz, six))
cases.append(("NNHH", lcme.LCMENNHH("nnhh", "NNHH", 125.0, -0.8, 0.3), ffhh))
mumu = lcme.LCMEFF("ff", "FF", -0.8, 0.3); mumu.SetFermion(5); cases.append(("FF", mumu, ff))
tt = lcme.LCMETT("tt", "TT", -0.8, 0.3); tt.SetWDecayMode(4, 2); cases.append(("TT", tt, bwbw))

failures = 0
for name, me, p in cases:
    me.SetMomentumFinal(p.data())
    value = me.GetMatrixElement2()
    print(name, value)
    if not value > 0.0:
        failures += 1
    # The checked forms: a Python list of the right length is taken, a short
    # one or a null pointer is refused and changes nothing.
    me.SetMomentumFinal(list(p))
    short = list(p)[:-1]
    me.SetMomentumFinal(short)
    me.SetMomentumFinal(ROOT.nullptr)
    if me.GetMatrixElement2() != value:
        print(name, "changed by a refused array")
        failures += 1
    if me.GetMatrixElement2([-1]) != 0.0 and me.GetNumberOfHelicities() != 1:
        print(name, "took a too short helicity list")
        failures += 1
# The processes checked are the registry's, in its order, each of its class.
registered = [(str(e.name), str(e.className)) for e in lcme.Processes()]
if [(name, "lcme::" + type(me).__name__) for name, me, _ in cases] != registered:
    print("the processes checked are not the registry's:", registered)
    failures += 1
sys.exit(failures)
