"""mirelta.matrix_element2 on numpy arrays: the one-event values bit for bit
for every process, and clear exceptions for wrong arrays."""

import numpy as np
import ROOT

import mirelta

ROOT.gROOT.SetBatch(True)


# Channels harder than the defaults: Bhabha scattering for f fbar.
HARDER = {"FF": lambda p: p.SetFermion(11)}
PROCESSES = {p.name: p for p in mirelta.processes()}


def make(name):
    """The registry's process in its default channels (or HARDER's)."""
    entry = PROCESSES[name]
    p = entry.make((-0.8, 0.3))
    if name in HARDER:
        HARDER[name](p)
    assert p.GetNumberOfFinalStates() == entry.n_final
    return p, entry.n_final


def random_events(n, nfinal, rng, sqrts=500.0):
    """Momenta that conserve energy and momentum (massless, isotropic)."""
    q = rng.normal(size=(n, nfinal, 3)) * 60.0
    q -= q.mean(axis=1, keepdims=True)
    e = np.linalg.norm(q, axis=2) + 1e-3
    scale = sqrts / e.sum(axis=1)
    q *= scale[:, None, None]
    e *= scale[:, None]
    return np.concatenate([e[..., None], q], axis=2)


rng = np.random.default_rng(5)
ROOT.lcme.LCMEBase.SetAnnouncements(False)
for name in PROCESSES:
    process, nfinal = make(name)
    momenta = random_events(300, nfinal, rng)
    batch = mirelta.matrix_element2(process, momenta)
    one = make(name)[0]
    for i, event in enumerate(momenta):
        one.SetMomentumFinal([ROOT.TLorentzVector(px, py, pz, e) for e, px, py, pz in event])
        single = one.GetMatrixElement2()
        assert batch[i].tobytes() == np.float64(single).tobytes() or (np.isnan(batch[i]) and np.isnan(single)), \
            (name, i, batch[i], single)
    assert len(mirelta.matrix_element2(process, momenta[:0])) == 0
    print(f"{name}: {len(batch)} events, batch = one event at a time, bit for bit")

zh, _ = make("ZH")
for bad, error, words in ((np.zeros((5, 4, 4)), ValueError, "(N, 3, 4)"),
                          (np.zeros((5, 3)), ValueError, "(N, 3, 4)"),
                          (np.zeros((5, 3, 4), dtype=np.float32), TypeError, "float64"),
                          ([[[0.0] * 4] * 3], TypeError, "numpy")):
    try:
        mirelta.matrix_element2(zh, bad)
    except error as e:
        assert words in str(e) and "LCMEZH" in str(e), str(e)
    else:
        raise AssertionError(f"{bad!r} was accepted")
# A non-contiguous view is evaluated like its copy.
wide = random_events(20, 6, rng)[:, ::2, :]
assert np.array_equal(mirelta.matrix_element2(zh, wide), mirelta.matrix_element2(zh, wide.copy()))
print("wrong arrays raise exceptions that name the expected shape")

# The sized entry point from Python: an output array one short is refused,
# zeroed, and the heap is left whole (a later allocation-heavy call works).
events = random_events(4, 3, rng)
short = np.full(3, -1.0)
zh.GetMatrixElement2Batch(4, events, events.size, short, short.size)
assert np.array_equal(short, np.zeros(3)), short
assert np.array_equal(mirelta.matrix_element2(zh, random_events(1000, 3, rng)).shape, (1000,))
print("the sized entry point refuses an output array of the wrong length")
