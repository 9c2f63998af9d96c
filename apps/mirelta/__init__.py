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
"""

import os

import numpy as np
import ROOT

__all__ = ["matrix_element2"]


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
