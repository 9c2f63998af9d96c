"""Mirelta from Python: the library's matrix elements on numpy arrays.

    import ROOT, numpy, mirelta
    zh = ROOT.lcme.LCMEZH("zh", "ZH", 125., -0.8, 0.3)
    zh.SetZDecayMode(5)
    me2 = mirelta.matrix_element2(zh, momenta)   # momenta: shape (N, 3, 4)

The classes themselves come from ROOT: importing this package loads the
library from where the package lies (the build tree's build/lib, or the
installed <prefix>/lib), so that ROOT.lcme is usable without
LD_LIBRARY_PATH; this package adds what numpy users need.

The library's announcements (the "Init" lines and decay tables) are
silenced for every object made afterwards by
ROOT.lcme.LCMEBase.SetAnnouncements(False).

A sample of mirelta-gen --eft-weights is reweighted to any point of its
anomalous couplings and any beam polarisation, and any sample to another
polarisation, by

    w = mirelta.reweight("ww.lhe", {"la": 0.1}, (-0.8, +0.3))
    w = mirelta.reweight("zh.lhe", None, (+0.8, -0.3))

and `python -m mirelta.shower` showers a Les Houches sample into HepMC3.

mirelta.processes() lists the hand-written processes from the library's
registry: name, class, final state, bosons and default channels, options,
default energy and fixed helicities, and make() builds one.

The programs run as functions, their long options as keyword arguments:

    xs = mirelta.cross_section("ZH", 250, channels=[5], precision=0.01)
    xs.sigma, xs.error, xs.converged                    # fb
    sample = mirelta.generate("ZH", 250, 1000, channels=[5], seed=7)
    sample.momenta, sample.pdg, sample.weights["eLpR"]  # (N, n, 4), (N, n), pb
    mirelta.generate("ZH", 250, 1000, "zh.lhe")         # as mirelta-gen -o zh.lhe
"""

import functools
import gzip
import os

import numpy as np
import ROOT

from . import _lhef
from ._calls import CrossSection, Sample, cross_section, generate

__all__ = ["matrix_element2", "processes", "reweight", "cross_section", "generate", "CrossSection", "Sample"]


def _load_library():
    here = os.path.dirname(os.path.abspath(__file__))
    for candidate in (os.path.join(here, "..", "..", "lib", "libMirelta.so"),  # build/python/mirelta
                      os.path.join(here, "..", "..", "libMirelta.so")):        # <prefix>/lib/python/mirelta
        if os.path.exists(candidate):
            status = ROOT.gSystem.Load(os.path.normpath(candidate))
            break
    else:
        status = ROOT.gSystem.Load("libMirelta")  # on LD_LIBRARY_PATH
    if status < 0:
        raise ImportError("mirelta: cannot load libMirelta (not beside the package, nor on LD_LIBRARY_PATH)")


_load_library()

from ._registry import processes  # noqa: E402  (needs the library loaded)


def matrix_element2(process, momenta):
    """The polarised |M|^2 of N events, as a float64 array of length N.

    process: an lcme process object (lcme.LCMEZH, ...), decay channels set.
    momenta: a float64 numpy array of shape (N, n_final, 4) with the
             final-state momenta (E, px, py, pz) in GeV, in the process's
             slot order (n_final = process.GetNumberOfFinalStates()).

    Value i is, bit for bit, what process.SetMomentumFinal(event i) followed
    by process.GetMatrixElement2() gives; afterwards the object holds the
    last event. A wrongly shaped or typed array raises TypeError or
    ValueError naming the expected shape.
    """
    nfinal = int(process.GetNumberOfFinalStates())
    expected = f"(N, {nfinal}, 4) float64 array of (E, px, py, pz) for {type(process).__name__}"
    if not isinstance(momenta, np.ndarray):
        raise TypeError(f"momenta must be a numpy {expected}, not {type(momenta).__name__}")
    if momenta.dtype != np.float64:
        raise TypeError(f"momenta must be a {expected}, not of dtype {momenta.dtype}")
    if momenta.ndim != 3 or momenta.shape[1:] != (nfinal, 4):
        raise ValueError(f"momenta must be a {expected}, not of shape {momenta.shape}")
    events = np.ascontiguousarray(momenta)
    out = np.zeros(events.shape[0], dtype=np.float64)
    if events.shape[0] > 0:
        process.GetMatrixElement2Batch(events.shape[0], events, events.size, out, out.size)
    return out


_BEAMS = {"eLpR": (-1, +1), "eRpL": (+1, -1), "eLpL": (-1, -1), "eRpR": (+1, +1)}


def _reweighting_weights(path):
    """The weights of an event file that reweight it: those of the beam
    combinations (eLpR, ...) and the coupling coefficients (eft_...), as
    (names, array of shape (N events, len(names))), in the file's order;
    read once for as long as the file is unchanged, so that scanning
    couplings is quick. A file cut short raises ValueError."""
    status = os.stat(path)
    return _read_weights(os.path.abspath(path), status.st_mtime_ns, status.st_size)


def _reweighting(name):
    return name in _BEAMS or name.startswith("eft_")


_HEPMC_END = b"HepMC::Asciiv3-END_EVENT_LISTING"


def _check_hepmc_complete(path):
    """A HepMC3 ASCII file ends with its end-of-listing line; one cut short
    (inside an event, or before that line) does not."""
    if path.endswith(".gz"):
        tail = b""
        with gzip.open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                tail = (tail + block)[-4096:]
        tail = tail.rstrip()
    else:
        with open(path, "rb") as f:
            f.seek(max(os.path.getsize(path) - 4096, 0))
            tail = f.read().rstrip()
    if not tail.endswith(_HEPMC_END):
        raise _lhef.DamagedFile(f"{path}: no closing {_HEPMC_END.decode()} (cut short?)")


@functools.lru_cache(maxsize=8)
def _read_weights(path, mtime, size):
    if path.endswith(".root"):
        import uproot

        with uproot.open(path) as f:
            tree = f["events"]
            branches = [b for b in tree.keys() if b.startswith("weight_") and _reweighting(b[len("weight_"):])]
            arrays = tree.arrays(branches, library="np")
            names = [b[len("weight_"):] for b in branches]
            return names, np.column_stack([arrays[b] for b in branches]) if branches else np.zeros((0, 0))
    if path.endswith((".hepmc", ".hepmc.gz")):
        import pyhepmc

        _check_hepmc_complete(path)
        names, rows = [], []
        with pyhepmc.open(path) as f:
            for event in f:
                all_names = list(event.run_info.weight_names)
                keep = [i for i, n in enumerate(all_names) if _reweighting(n)]
                names = [all_names[i] for i in keep]
                rows.append([event.weights[i] for i in keep])
        return names, np.array(rows, dtype=np.float64).reshape(len(rows), len(names))
    if path.endswith(".lhe") or path.endswith(".lhe.gz"):
        sample = _lhef.LesHouchesFile(path)
        keep = [k for k, n in enumerate(sample.weight_names) if _reweighting(n)]
        coefficients = sample.weights[:, keep]
        # Weighted events (IDWTUP = 4) have weights whose mean is sigma: an
        # event's share of sigma is its weight over their number.
        if abs(sample.weighting_strategy) == 4 and len(coefficients):
            coefficients = coefficients / len(coefficients)
        return [sample.weight_names[k] for k in keep], coefficients
    raise ValueError(f"{path}: not an event file of mirelta-gen (.lhe, .lhe.gz, .root, .hepmc or .hepmc.gz)")


def _share(beams, pe, pp):
    """The share (1 -+ Pe)/2 (1 +- Pp)/2 of a beam combination in beams of
    polarisations (Pe, Pp)."""
    electron, positron = _BEAMS[beams]
    return (1 + electron * pe) / 2 * ((1 + positron * pp) / 2)


def reweight(path, couplings, polarisation):
    """The weights of the events of a mirelta-gen sample at another beam
    polarisation and, for a sample of mirelta-gen --eft-weights, another
    point of its anomalous couplings.

    path:         the event file (.lhe, .lhe.gz, .root, .hepmc or .hepmc.gz).
    couplings:    a dict of couplings by their --coupling names, each its
                  deviation from the Standard Model, e.g. {"la": 0.1}; those
                  left out are at the Standard Model. Every name must be one
                  of the sample's --eft-weights. None or {} for the
                  polarisation alone: then a sample without coupling weights
                  is reweighted through its weights of the beam combinations
                  (eLpR, eRpL, ...), at the couplings it was generated with.
    polarisation: the beam polarisations (Pe, Pp), each in [-1, 1].

    Returns a float64 numpy array, one weight per event, in the file's units
    (pb), whose sum is sigma at that point and polarisation: for each beam
    combination b, (1 -+ Pe)/2 (1 +- Pp)/2 times
    w0_b + sum_i c_i w_i,b + sum_{i <= j} c_i c_j w_ij,b, or times w_b for
    the polarisation alone. Only the phase space the sample covers is
    reweighted: a point or a polarisation whose events fall where the sample
    has none (a beam combination absent from fully polarised beams, say) is
    not recovered. A file cut short raises ValueError, as does a file
    without the weights asked for.
    """
    couplings = couplings or {}
    pe, pp = (float(x) for x in polarisation)
    for what, value in (("electron", pe), ("positron", pp)):
        if not -1.0 <= value <= 1.0:
            raise ValueError(f"reweight: the {what} polarisation {value} is not in [-1, 1]")
    names, weights = _reweighting_weights(path)
    eft = [k for k, name in enumerate(names) if name.startswith("eft_")]
    if eft:
        return weights[:, eft] @ _coupling_factors([names[k] for k in eft], couplings, pe, pp)
    if couplings:
        raise ValueError(f"{path}: the sample has no coupling weights (generate it with mirelta-gen --eft-weights)")
    beams = [k for k, name in enumerate(names) if name in _BEAMS]
    if not beams:
        raise ValueError(f"{path}: the sample has no weights of the beam combinations (eLpR, eRpL, ...)")
    return weights[:, beams] @ np.array([_share(names[k], pe, pp) for k in beams])


def _coupling_factors(names, couplings, pe, pp):
    """The factor of each coefficient weight eft_<beams>_<monomial> at the
    couplings and polarisations."""
    terms = [name.split("_", 2) for name in names]  # "eft", beams, monomial
    own = sorted({c for _, _, m in terms if m != "sm" for c in m.split("_")})
    for name, value in couplings.items():
        if name not in own:
            raise ValueError(f"reweight: the sample has no weights for coupling {name!r} (it has {', '.join(own)})")
        if not np.isfinite(value):
            raise ValueError(f"reweight: coupling {name} = {value} is not a finite number")
    factors = np.empty(len(names))
    for k, (_, beams, monomial) in enumerate(terms):
        value = 1.0
        if monomial != "sm":
            for c in monomial.split("_"):
                value *= float(couplings.get(c, 0.0))
        factors[k] = _share(beams, pe, pp) * value
    return factors
