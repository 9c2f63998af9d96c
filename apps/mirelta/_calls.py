"""mirelta.cross_section and mirelta.generate: the runs of mirelta-xsec and
mirelta-gen as functions.

The keyword arguments are the programs' long options, '_' for '-', and go to
the programs' own option checks as command-line words: a value that the
programs refuse raises ValueError with their message, which names the
option and the value. The runs are the programs' own (libMireltaApps), so
that the same options and seed give the same bits.
"""

import functools
import numbers
import os

import numpy as np
import ROOT

__all__ = ["cross_section", "generate", "CrossSection", "Sample"]

# Options of the programs that print instead of running.
_PRINTING = ("help", "list_diagrams")


@functools.lru_cache(maxsize=None)
def _calls():
    """The library of the calls and their declarations, loaded once."""
    here = os.path.dirname(os.path.abspath(__file__))
    for lib in (os.path.join(here, "..", "..", "lib"), os.path.join(here, "..", "..")):
        candidate = os.path.normpath(os.path.join(lib, "libMireltaApps.so"))
        if os.path.exists(candidate):
            break
    else:
        candidate = "libMireltaApps"  # on LD_LIBRARY_PATH
    if ROOT.gSystem.Load(candidate) < 0:
        raise ImportError("mirelta: cannot load libMireltaApps (not beside the package, nor on LD_LIBRARY_PATH)")
    # The headers it includes: where the library was built from, or installed.
    installed = os.path.normpath(os.path.join(here, "..", "..", "..", "include"))
    if os.path.isdir(installed):
        ROOT.gInterpreter.AddIncludePath(installed)
    if not ROOT.gInterpreter.Declare('#include "%s"' % os.path.join(here, "Calls.h")):
        raise ImportError("mirelta: cannot read the declarations of libMireltaApps (Calls.h)")
    return ROOT.lcgen


def _value(name, value):
    """The command-line text of an option's value."""
    if isinstance(value, (str, numbers.Integral)) and not isinstance(value, bool):
        return str(value)
    if isinstance(value, numbers.Real):
        return repr(float(value))  # the shortest text that reads back to the same double
    if isinstance(value, (tuple, list)) and value and all(not isinstance(v, (tuple, list, dict)) for v in value):
        return ",".join(_value(name, v) for v in value)
    raise ValueError(f"{name}={value!r}: not a value of an option (a number, a text, or a tuple or list of them)")


def _words(function, options):
    """The command-line words of keyword arguments: --name=value, a flag for
    True, nothing for False or None, --coupling=NAME=VALUE for each item of
    a dict."""
    words = []
    for name, value in options.items():
        option = "--" + name.replace("_", "-")
        if name in _PRINTING:
            raise ValueError(f"{name}: {option} prints and stops; it is for the programs, not for {function}")
        if value is None or value is False:
            continue
        if value is True:
            words.append(option)
        elif isinstance(value, dict):
            if not value:
                raise ValueError(f"{name}={{}}: no NAME=VALUE in the dict")
            words += [f"{option}={key}={_value(name, v)}" for key, v in value.items()]
        else:
            words.append(f"{option}={_value(name, value)}")
    return words


def _checked(function, call):
    """Raises what the call's status says: ValueError for refused options,
    OSError for a file not written, RuntimeError for nothing to generate."""
    message = f"{function}: {call.message}"
    if call.status == 2:
        raise ValueError(message)
    if call.status == 1:
        raise OSError(message)
    if call.status == 4:
        raise RuntimeError(message)
    return call


def _vector(words):
    v = ROOT.std.vector[ROOT.std.string]()
    for w in words:
        v.push_back(w)
    return v


class CrossSection:
    """sigma of one process as mirelta-xsec integrates it.

    sigma, error:  the cross section and its statistical error [fb];
    converged:     whether it reached the target precision (unless the
                   points were fixed) and its diagnostics agree;
    not_converged: why not, as mirelta-xsec says it ("" if it converged);
    the set-up:    process, channel, cuts, beams, sqrts [GeV];
    the diagnostics: points (estimating), seconds, precise, consistent,
    doubts (their words, "" if none), weighted_points, non_finite,
    chi2_per_dof, dof, chi2_probability, largest_share,
    largest_variance_share, weight_change, unstable_grid, overflow.
    """

    def __init__(self, call):
        r = call.result
        self.process, self.channel, self.cuts, self.beams = (str(call.process), str(call.channel), str(call.cuts),
                                                             str(call.beams))
        self.sqrts = float(call.sqrts)
        self.sigma, self.error, self.converged = float(r.value), float(r.error), bool(r.converged)
        self.not_converged = str(call.notConverged)
        self.points, self.seconds = int(r.points), float(r.seconds)
        self.precise, self.consistent, self.doubts = bool(r.precise), bool(r.consistent), str(call.doubts)
        self.weighted_points, self.non_finite = int(r.weighted), int(r.nonFinite)
        self.chi2_per_dof, self.dof, self.chi2_probability = float(r.chi2PerDof), int(r.dof), float(r.chi2Probability)
        self.largest_share, self.largest_variance_share = float(r.largestShare), float(r.largestVarianceShare)
        self.weight_change, self.unstable_grid, self.overflow = (float(r.weightChange), bool(r.unstableGrid),
                                                                 bool(r.overflow))

    def __repr__(self):
        state = "converged" if self.converged else "not converged: " + self.not_converged
        return (f"<CrossSection {self.process} ({self.channel}) at {self.sqrts:g} GeV: "
                f"{self.sigma:.6g} +- {self.error:.2g} fb, {self.points} points, {state}>")


class Sample:
    """The events of mirelta.generate.

    cross_section: the CrossSection of the estimate they come from;
    events, points_tried, efficiency, seconds (of the generation);
    overweight, overweight_share (points above the largest weight, and the
    share of sigma they carried above it), repeated (events that repeat the
    point of the one before, as often as its weight over the maximum says),
    truncated_share (of sigma, above the largest number of copies);
    max_weight [fb]; weighted;
    output (the file, or None).
    Without an output: momenta, a float64 array (N, n, 4) of (E, px, py, pz)
    [GeV] of the final-state particles in the process's slot order, in the
    frame where the beams collide head-on; pdg, an int array (N, n) of their
    flavours, event by event (with inclusive decays they differ); weights, a
    dict of float64 arrays (N,) [pb]: "nominal", each fully polarised beam
    combination ("eLpR", ...) and, with eft_weights, the coefficients
    ("eft_eLpR_sm", ...), as the event files carry them.
    """

    def __init__(self, call):
        self.cross_section = CrossSection(call.sigma)
        self.output = str(call.output) or None
        self.events, self.points_tried = int(call.events), int(call.pointsTried)
        self.efficiency = float(call.efficiency)
        self.seconds = float(call.generationSeconds)
        self.overweight, self.overweight_share = int(call.overweight), float(call.overweightShare)
        self.repeated, self.truncated_share = int(call.repeated), float(call.truncatedShare)
        self.max_weight, self.weighted = float(call.maxWeight), bool(call.weighted)
        self.momenta = self.pdg = self.weights = None
        if self.output is None:
            n = int(call.particles)
            self.momenta = _array(call.momenta, np.float64).reshape(self.events, n, 4)
            self.pdg = _array(call.pdg, np.int32).reshape(self.events, n)
            names = [str(name) for name in call.weightNames]
            table = _array(call.weights, np.float64).reshape(self.events, len(names))
            self.weights = {name: table[:, k].copy() for k, name in enumerate(names)}

    def __repr__(self):
        where = self.output or "memory"
        return f"<Sample of {self.events} {self.cross_section.process} events in {where}, {self.cross_section!r}>"


def _array(vector, dtype):
    """A numpy copy of a std::vector."""
    if vector.size() == 0:
        return np.zeros(0, dtype=dtype)
    return np.frombuffer(vector.data(), dtype=dtype, count=int(vector.size())).copy()


def _set_up(process, sqrts):
    """The words of the process and the energy (None: the process's default)."""
    return [f"--process={process}"] + ([] if sqrts is None else [f"--sqrts={_value('sqrts', sqrts)}"])


def cross_section(process, sqrts, **options):
    """sigma of `process` at sqrt(s) = `sqrts` GeV, as mirelta-xsec integrates
    it: mirelta-xsec -p process -e sqrts with the options, e.g.

        xs = mirelta.cross_section("ZH", 250, channels=[5], pol=(-0.8, 0.3), precision=0.01, seed=7)
        xs.sigma, xs.error, xs.converged

    Options: the long options of mirelta-xsec, '_' for '-': precision,
    max_points, points, seed, threads, pol=(Pe, Pp), channels=[...], isr=True,
    beamstrahlung="ILC250", energy_spread, collider, crossing_angle,
    parameters="pdg", coupling={"a1": 0.1}, complete, inclusive, cos_cut,
    verbose. Returns a CrossSection: sigma and error [fb], converged and the
    diagnostics; for the same options and seed, sigma has the bits that
    mirelta-xsec prints (--format csv). A refused option raises ValueError
    naming it and its value.
    """
    words = _set_up(process, sqrts) + _words("cross_section", options)
    return CrossSection(_checked("cross_section", _calls().CallCrossSection(_vector(words))))


def generate(process, sqrts, events, output=None, **options):
    """`events` events of `process` at sqrt(s) = `sqrts` GeV, as mirelta-gen
    makes them: mirelta-gen -p process -e sqrts -N events [-o output] with
    the options (those of cross_section, and margin, truncation, shard,
    eft_weights=["la"], weighted, isr_collinear, check).

    With `output`, the events go to that file, in the format of its name
    (.lhe, .lhe.gz, .root, .hepmc, .hepmc.gz) as mirelta-gen writes it, the
    same events for the same options and seed. Without, they come back in
    the Sample: momenta (N, n, 4), pdg (N, n) and the weights by name.
    Returns a Sample; sigma that missed its target is said by
    sample.cross_section.converged. A refused option raises ValueError
    naming it and its value, a file that could not be written OSError, and
    a process with nothing to generate (sigma 0) RuntimeError.
    """
    words = _set_up(process, sqrts) + [f"--events={_value('events', events)}"]
    if output is not None:
        words.append(f"--output={os.fspath(output)}")
    words += _words("generate", options)
    return Sample(_checked("generate", _calls().CallGenerate(_vector(words))))
