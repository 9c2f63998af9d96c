"""Mirelta from Python: the library's matrix elements on numpy arrays.

    import ROOT, numpy, mirelta
    zh = ROOT.lcme.LCMEZH("zh", "ZH", 125., -0.8, 0.3)
    zh.SetZDecayMode(5)
    me2 = mirelta.matrix_element2(zh, momenta)   # momenta: shape (N, 3, 4)

The classes themselves come from ROOT (PyROOT finds them by name once the
library is on LD_LIBRARY_PATH); this package adds what numpy users need.
"""

import numpy as np

__all__ = ["matrix_element2"]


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
