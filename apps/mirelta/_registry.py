"""The library's registry of hand-written processes as plain Python records."""

import dataclasses

import ROOT

_UNDECAYED = {"kNoneUndecayed": "none", "kTrailing": "trailing", "kAll": "all"}
_COUPLINGS = {"kNoCouplings": None, "kHiggsVertex": "higgs-vertex", "kTripleGauge": "triple-gauge"}


def _text(value):
    return None if value is None or value == "" else str(value)


def _named(value, names):
    """The name in `names` of the value of a ProcessEntry enumeration."""
    for key, name in names.items():
        if int(getattr(ROOT.lcme.ProcessEntry, key)) == int(value):
            return name
    raise ValueError(f"mirelta: an unknown value {int(value)} in the registry")


@dataclasses.dataclass(frozen=True)
class Process:
    """A hand-written process of the library, as lcme::Processes() holds it.

    name             the programs' -p, "ZH"
    class_name       its class, "lcme::LCMEZH"
    final_state      the final-state slots in the default channels, as
                     process-string names: ("mu-", "mu+", "h")
    bosons           the bosons whose channels -c gives, "ZZ" ("f": the
                     fermion of FF by its Z channel)
    channels         their default channels, (4, 5)
    n_final          final-state momenta with every boson decaying
    angular_cut      whether --cos-cut applies
    complete         what --complete adds ("Higgs-strahlung"), or None
    undecayed        which bosons channel 0 leaves undecayed: "none",
                     "trailing" (the last ones) or "all"
    couplings        what --coupling sets: "higgs-vertex", "triple-gauge"
                     or None
    coupling_vertex  the vertex of those couplings ("Z-Z-H"), or None
    sqrts            the default centre-of-mass energy [GeV]
    fixed_helicities the helicity of every slot that the helicity sum does
                     not run over (0 where it does), with every boson
                     decaying; () if it runs over all
    channel_help     what -c gives where "channels of" the bosons does not
                     say it, or None
    """

    name: str
    class_name: str
    final_state: tuple
    bosons: str
    channels: tuple
    n_final: int
    angular_cut: bool
    complete: object
    undecayed: str
    couplings: object
    coupling_vertex: object
    sqrts: float
    fixed_helicities: tuple
    channel_help: object

    def make(self, pol=(-0.8, 0.3)):
        """The process's object (ROOT.lcme.<class>) in its default channels,
        at the beam polarisations pol = (P(e-), P(e+)); owned by Python."""
        entry = ROOT.lcme.FindProcess(self.name)
        process = entry.Make(float(pol[0]), float(pol[1]))
        ROOT.SetOwnership(process, True)
        return process


def _record(entry):
    return Process(
        name=str(entry.name),
        class_name=str(entry.className),
        final_state=tuple(str(entry.finalState).split()),
        bosons=str(entry.bosons),
        channels=tuple(int(c) for c in entry.channels),
        n_final=int(entry.numFinal),
        angular_cut=bool(entry.hasAngularCut),
        complete=_text(entry.complete),
        undecayed=_named(entry.undecayed, _UNDECAYED),
        couplings=_named(entry.couplings, _COUPLINGS),
        coupling_vertex=_text(entry.couplingVertex),
        sqrts=float(entry.sqrts),
        fixed_helicities=tuple(int(h) for h in entry.fixedHelicities),
        channel_help=_text(entry.channelHelp),
    )


def processes():
    """The library's hand-written processes, in the order of the programs'
    tables: a list of Process records, read from lcme::Processes()."""
    return [_record(e) for e in ROOT.lcme.Processes()]
