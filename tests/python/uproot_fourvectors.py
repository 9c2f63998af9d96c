"""Reads the four-vector file of the persistence test with uproot, an
independent implementation of the ROOT file format."""
import sys

import uproot

path = sys.argv[1]
f = uproot.open(path)
classes = f.classnames()
assert classes == {"unlocked;1": "ANL4DVector", "locked;1": "ANL4DVector"}, classes

streamers = f.file.streamers
assert "ANL4DVector" in streamers, list(streamers)
info = streamers["ANL4DVector"][1]
bases = [e.member("fName") for e in info.elements]
assert bases == ["TLorentzVector", "lcme::TAttLockable"], bases

u = f["unlocked"]
l = f["locked"]
assert u.member("fE") == 10.0 and u.member("fStatus") is False
p = u.member("fP")
assert (p.member("fX"), p.member("fY"), p.member("fZ")) == (1.0, 2.0, 3.0)
assert l.member("fE") == 91.188 and l.member("fStatus") is True
print("uproot reads", sorted(classes), "with bases", bases)
