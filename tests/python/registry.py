"""mirelta.processes(): the library's registry as plain Python records, the
same as the C++ lcme::Processes() and the programs' --list-processes, each
record's make() building its class in its default channels."""

import dataclasses
import subprocess
import sys

import ROOT

import mirelta

ROOT.gROOT.SetBatch(True)
ROOT.lcme.LCMEBase.SetAnnouncements(False)

processes = mirelta.processes()
entries = list(ROOT.lcme.Processes())
assert [p.name for p in processes] == [str(e.name) for e in entries]
assert len({p.name for p in processes}) == len(processes) == 12, [p.name for p in processes]

# Plain, frozen records whose fields are Python values.
zh = processes[0]
assert dataclasses.is_dataclass(zh)
try:
    zh.sqrts = 250.0
except dataclasses.FrozenInstanceError:
    pass
else:
    raise AssertionError("a record could be changed")
for p in processes:
    for field in dataclasses.fields(p):
        value = getattr(p, field.name)
        assert value is None or type(value) in (str, int, float, bool, tuple), (p.name, field.name, type(value))
    assert len(p.channels) == len(p.bosons), p
    assert len(p.final_state) == p.n_final, p
    assert p.fixed_helicities in ((), ) or len(p.fixed_helicities) == p.n_final, p
    assert p.undecayed in ("none", "trailing", "all"), p
    assert p.couplings in (None, "higgs-vertex", "triple-gauge"), p
    assert (p.couplings is None) == (p.coupling_vertex is None), p

# Worked facts of the table.
by_name = {p.name: p for p in processes}
assert by_name["ZH"].final_state == ("mu-", "mu+", "h") and by_name["ZH"].channels == (5,)
assert by_name["ZZZ"].channels == (4, 5, 11) and by_name["ZZZ"].complete == "Higgs exchange"
assert by_name["NNHH"].sqrts == 1000.0 and all(p.sqrts == 500.0 for p in processes if p.name != "NNHH")
assert [p.name for p in processes if p.angular_cut] == ["EEZ", "FF"]
assert [p.name for p in processes if p.couplings == "higgs-vertex"] == ["ZH", "NNH", "EEH", "NNHH"]
assert by_name["WW"].couplings == "triple-gauge"
# The W daughters: left-handed fermions (-1) and right-handed antifermions (+1).
tt = by_name["TT"]
assert tt.final_state == ("b", "u", "d~", "b~", "vm~", "mu-") and tt.fixed_helicities == (0, -1, 1, 0, 1, -1)
for p in processes:
    for particle, h in zip(p.final_state, p.fixed_helicities):
        if h:
            assert h == (1 if particle.endswith("~") or particle.endswith("+") else -1), (p.name, particle, h)
assert "0,0 leaves the tops undecayed" in tt.channel_help

# make(): the class, at the polarisations given, in the default channels.
for p in processes:
    me = p.make((0.5, -0.25))
    assert f"lcme::{type(me).__name__}" == p.class_name, (p.name, type(me))
    assert me.GetNumberOfFinalStates() == p.n_final
    assert (me.GetBeamPolE(), me.GetBeamPolP()) == (0.5, -0.25)
    del me
zz = by_name["ZZ"].make()
assert (zz.GetBeamPolE(), zz.GetBeamPolP()) == (-0.8, 0.3)
print(f"{len(processes)} processes, records and classes agree")

# The programs given list the same processes with the same energies, classes
# and final states.
for program in sys.argv[1:]:
    listed = subprocess.run([program, "--list-processes"], check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in listed.splitlines()]
    assert [(r[0], float(r[1]), r[2], tuple(r[3:])) for r in rows] == \
        [(p.name, p.sqrts, p.class_name, p.final_state) for p in processes], listed
    print(f"{program} --list-processes lists the same processes")
