"""Showering and hadronising a mirelta-gen sample with Pythia 8 into HepMC3.

    python -m mirelta.shower SAMPLE.lhe[.gz] -o OUT.hepmc[.gz] [options]

Pythia reads the settings mirelta-gen wrote beside the sample (SAMPLE.cmnd),
with the sample itself as the source of beams and events whatever directory
the command runs in and wherever the sample was moved with its settings.
Every event is showered and hadronised and written in HepMC3's ASCII format
(gzipped for .hepmc.gz), the format Key4hep's simulation reads, with

- the weights of the sample: `nominal` and the named weights of the Les
  Houches file (eLpR, eRpL, ...), in pb;
- in every event a GenCrossSection with each weight's own sigma and error
  in pb, and the accepted and attempted event counts;
- a GenRunInfo with the weight names, the tools (mirelta-gen with its run
  description, Pythia 8, this module with its command line) and the run
  attributes that reproduce the shower (sample, settings, seed).

If the sample's <mirelta> header gives a beam crossing angle
(`crossing_angle_mrad = VALUE`, the half-angle; absent means head-on), every
event is boosted after hadronisation from the head-on frame of the file to
the detector frame, in which both beams move towards +x: velocity sin(alpha)
along x, gamma = 1/cos(alpha), beams and vertices included.

An event Pythia fails on is counted and not written. Exit status: 0 every
event showered; 3 more events failed than --allow-failures (the others are
written all the same); 1 the input is damaged or not what it claims, Pythia
does not initialise, --max-consecutive-failures events fail in a row, or the
output cannot be written (nothing is left under the output's name); 2 a
usage error (nothing was done). The summary goes to standard output,
Pythia's own log to standard error.
"""

import argparse
import contextlib
import ctypes
import gzip
import math
import os
import re
import shlex
import shutil
import signal
import socket
import sys
import tempfile

from ._lhef import DamagedFile, LesHouchesFile

USAGE = 2
FAILED = 1
FAILED_EVENTS = 3
PYTHIA_DEFAULT_SEED = 19780503
PYTHIA_MAX_SEED = 900000000

# Pythia's listings of the first events and its counter lines, which a
# batch job does not want; its warnings and error statistics stay.
QUIET_SETTINGS = ("Next:numberShowLHA = 0", "Next:numberShowInfo = 0", "Next:numberShowProcess = 0",
                  "Next:numberShowEvent = 0", "Next:numberCount = 0", "Init:showProcesses = off",
                  "Init:showChangedParticleData = off")


class ShowerError(Exception):
    """A shower that cannot go on: Pythia does not start, reads other
    events than the file's, or fails too often in a row."""


class Sample(LesHouchesFile):
    """The sample, read whole before Pythia opens it: its event count,
    every weight's cross section and the crossing half-angle."""

    def __init__(self, path):
        super().__init__(path)
        if self.events == 0:
            raise DamagedFile(f"{path}: no events")
        self.crossing_angle_mrad = self._crossing_angle()

    def _crossing_angle(self):
        match = re.search(r"^\s*crossing_angle_mrad\s*=\s*(\S+)\s*$", self.header, re.MULTILINE)
        if not match:
            return 0.0
        value = self._number(match.group(1), "crossing_angle_mrad")
        if not abs(value) < 1e3 * math.pi / 2:
            raise DamagedFile(f"{self.path}: crossing_angle_mrad = {match.group(1)} is not a half-angle below pi/2")
        return value

    def cross_section(self, k):
        """(sigma, error) in pb of weight k: the init block's for the nominal
        weight; for a named one, the sum of its weights (scaled like the
        nominal ones to the init block's sigma), with the error of sigma
        scaled alike and, in quadrature, the sample's spread of that weight,
        sqrt(N var(w)), the statistical error of its sum."""
        if k == 0:
            return self.sigma, self.error
        nominal = self.weights[:, 0].sum()
        w = self.weights[:, k] * (self.sigma / nominal if nominal != 0 else 0.0)
        sigma = float(w.sum())
        relative = self.error / self.sigma if self.sigma != 0 else 0.0
        return sigma, math.hypot(sigma * relative, math.sqrt(self.events * float(w.var())))


class StdoutToStderr:
    """Sends what C++ writes to standard output (Pythia's log) to standard
    error while the block runs, so that standard output holds the summary."""

    def __enter__(self):
        sys.stdout.flush()
        self._saved = os.dup(1)
        os.dup2(2, 1)
        return self

    def __exit__(self, *exc):
        ctypes.CDLL(None).fflush(None)
        os.dup2(self._saved, 1)
        os.close(self._saved)
        return False


class UsageError(Exception):
    pass


def whole_number(option, low, high):
    def parse(text):
        if not re.fullmatch(r"0|[1-9][0-9]*", text) or not low <= int(text) <= high:
            raise argparse.ArgumentTypeError(f"{option} {text!r}: not a whole number in [{low}, {high}]")
        return int(text)
    return parse


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python -m mirelta.shower",
        description="Shower and hadronise a mirelta-gen Les Houches sample with Pythia 8 into HepMC3.",
        epilog="Exit status: 0 every event showered; 1 damaged input, Pythia did not initialise, too many "
               "failures in a row, or the output could not be written (nothing left under its name); 2 usage "
               "error; 3 more events failed than --allow-failures (the others are written).")
    parser.add_argument("sample", help="the sample, .lhe or .lhe.gz, with its Pythia settings SAMPLE.cmnd beside it")
    parser.add_argument("-o", "--output", required=True, help="the HepMC3 file to write, .hepmc or .hepmc.gz")
    parser.add_argument("--settings", help="the Pythia settings file (default: SAMPLE.cmnd); its Beams:LHEF is "
                                           "replaced by SAMPLE")
    parser.add_argument("--set", action="append", default=[], metavar="'KEY = VALUE'",
                        help="a Pythia setting read after the settings file (repeatable)")
    parser.add_argument("-n", "--events", type=whole_number("--events", 1, 10**12),
                        help="shower only the first N events of the sample (default: all)")
    parser.add_argument("-s", "--seed", type=whole_number("--seed", 1, PYTHIA_MAX_SEED), default=PYTHIA_DEFAULT_SEED,
                        help=f"Pythia's random seed (default {PYTHIA_DEFAULT_SEED}, Pythia's own)")
    parser.add_argument("--allow-failures", type=whole_number("--allow-failures", 0, 10**12), default=0,
                        help="failed events that still give exit status 0 (default 0)")
    parser.add_argument("--max-consecutive-failures", type=whole_number("--max-consecutive-failures", 1, 10**6),
                        default=10, help="stop after this many events fail in a row (default 10)")
    parser.add_argument("--verbose", action="store_true", help="Pythia's listings of the first events too")
    args = parser.parse_args(argv)
    check_paths(parser, args)
    return args


def check_paths(parser, args):
    """Every path is checked before Pythia starts."""
    if not (args.sample.endswith(".lhe") or args.sample.endswith(".lhe.gz")):
        parser.error(f"the sample {args.sample!r} is not a Les Houches file (.lhe or .lhe.gz)")
    if not os.path.isfile(args.sample):
        parser.error(f"the sample {args.sample!r} is not a readable file")
    args.settings = args.settings or args.sample + ".cmnd"
    if not os.path.isfile(args.settings):
        parser.error(f"--settings {args.settings!r}: no such file (mirelta-gen writes SAMPLE.cmnd beside the sample)")
    if not (args.output.endswith(".hepmc") or args.output.endswith(".hepmc.gz")):
        parser.error(f"--output {args.output!r}: not a HepMC3 file name (.hepmc or .hepmc.gz)")
    directory = os.path.dirname(os.path.abspath(args.output))
    if os.path.isdir(args.output) or not os.path.isdir(directory) or not os.access(directory, os.W_OK):
        parser.error(f"--output {args.output!r}: cannot be written (its directory must exist and be writable)")
    if os.path.exists(args.output) and os.path.samefile(args.output, args.sample):
        parser.error(f"--output {args.output!r} is the sample")


def own_settings(args, lhef):
    """The settings that follow the settings file: the sample and the seed."""
    return ["Beams:LHEF = " + lhef, "Random:setSeed = on", f"Random:seed = {args.seed}"]


def path_for_pythia(path, cleanup):
    """The sample's absolute path, or where it contains a blank (Pythia's
    settings end at the first) a link to it in a temporary directory."""
    path = os.path.abspath(path)
    if not re.search(r"\s", path):
        return path
    directory = tempfile.mkdtemp(prefix="mirelta-shower-")
    cleanup.callback(shutil.rmtree, directory, True)
    link = os.path.join(directory, "sample.lhe.gz" if path.endswith(".gz") else "sample.lhe")
    os.symlink(path, link)
    return link


def make_pythia(args, lhef):
    """Pythia set up from the settings file and the options; the sample is
    named by its absolute path, so that neither the working directory nor
    the path the settings file was written with matters."""
    import pythia8mc

    pythia = pythia8mc.Pythia("", False)
    if not pythia.readFile(args.settings):
        raise UsageError(f"--settings {args.settings!r}: Pythia refuses a line of it")
    for line in own_settings(args, lhef) + ([] if args.verbose else list(QUIET_SETTINGS)):
        pythia.readString(line)
    for line in args.set:
        if not pythia.readString(line, False):
            raise UsageError(f"--set {line!r}: not a Pythia setting")
    return pythia


def detector_boost(sample):
    """The boost from the file's head-on frame to the detector frame of a
    crossing half-angle alpha, or None: velocity sin(alpha) along +x, so
    that each beam of energy E gets p_x = E tan(alpha) and the total
    momentum points along +x."""
    if sample.crossing_angle_mrad == 0:
        return None
    import pythia8mc

    alpha = sample.crossing_angle_mrad * 1e-3
    boost = pythia8mc.RotBstMatrix()
    boost.bst(math.sin(alpha), 0.0, 0.0, 1.0 / math.cos(alpha))
    return boost


def run_info(args, sample, pythia, argv):
    import pyhepmc

    info = pyhepmc.GenRunInfo()
    info.weight_names = sample.weight_names
    info.tools = [
        pyhepmc.GenRunInfo.ToolInfo(*sample.generator, sample.header),
        pyhepmc.GenRunInfo.ToolInfo("Pythia8", f"{pythia.parm('Pythia:versionNumber'):.3f}", "shower and hadronisation"),
        pyhepmc.GenRunInfo.ToolInfo("mirelta.shower", "0.3", shlex.join(["python", "-m", "mirelta.shower"] + argv)),
    ]
    with open(args.settings, encoding="utf-8", errors="replace") as f:
        settings = f.read()
    info.attributes = {
        "sample": os.path.abspath(sample.path),
        "pythia_settings": settings + "".join(line + "\n" for line in
                                              own_settings(args, os.path.abspath(sample.path)) + args.set),
        "pythia_seed": str(args.seed),
        "crossing_angle_mrad": repr(sample.crossing_angle_mrad),
    }
    return info


def to_hepmc(event, number, run, weights, cross_sections, counts):
    """The Pythia event record as a GenEvent: one vertex per set of mothers,
    the beams as its incoming particles (status 4)."""
    import pyhepmc

    out = pyhepmc.GenEvent(pyhepmc.Units.GEV, pyhepmc.Units.MM)
    out.run_info = run
    out.event_number = number
    particles = [None]
    for i in range(1, event.size()):
        p = event[i]
        particles.append(pyhepmc.GenParticle((p.px(), p.py(), p.pz(), p.e()), p.id(), p.statusHepMC()))
        particles[-1].generated_mass = p.m()
    end = {}
    for i in range(1, event.size()):
        mothers = [m for m in event[i].motherList() if m > 0]
        if not mothers:
            continue
        vertex = next((end[m] for m in mothers if m in end), None)
        if vertex is None:
            v = event[i].vProd()
            vertex = pyhepmc.GenVertex((v.px(), v.py(), v.pz(), v.e()))
            out.add_vertex(vertex)
        for m in mothers:
            if m not in end:
                vertex.add_particle_in(particles[m])
                end[m] = vertex
        vertex.add_particle_out(particles[i])
    out.weights = weights
    xs = pyhepmc.GenCrossSection()
    out.cross_section = xs
    xs.set_cross_section(cross_sections[0][0], cross_sections[0][1], *counts)
    for k, (sigma, error) in enumerate(cross_sections):
        xs.set_xsec(k, sigma)
        xs.set_xsec_err(k, error)
    return out


class Output:
    """The HepMC3 file, written under a temporary name beside the target and
    renamed when complete."""

    def __init__(self, path):
        import pyhepmc

        self.path = path
        self.temporary = f"{path}.incomplete-{socket.gethostname()}-{os.getpid()}"
        self._raw = self._file = open(self.temporary, "wb")
        try:
            if path.endswith(".gz"):
                self._file = gzip.GzipFile(fileobj=self._raw, mode="wb")
            self.writer = pyhepmc.open(self._file, "w")
        except BaseException:
            self.discard()
            raise

    def flush(self):
        """Hands what is written to the file system, where a full disk shows."""
        self._raw.flush()

    def commit(self):
        self.writer.close()
        self._file.close()
        self._raw.close()
        os.replace(self.temporary, self.path)

    def discard(self):
        for f in (self._file, self._raw):
            try:
                f.close()
            except OSError:
                pass
        if os.path.exists(self.temporary):
            os.remove(self.temporary)


class Shower:
    """The loop over the sample. Pythia reads the file's events in order and
    may pass over one it cannot use inside a single next(), so an event
    lost is one that Pythia has read (Info's nTried) and not returned
    showered. The end of the file shows in the Info that Pythia holds now:
    pythia.infoPython() is a copy, taken afresh after every next() (one
    taken before the loop never sees the end). Pythia is asked at most once
    per event of the file, plus once per failure in a run of them, plus
    once to see the end: the loop cannot run for ever."""

    def __init__(self, args, sample, pythia, output, run):
        self.args, self.sample, self.pythia, self.output, self.run = args, sample, pythia, output, run
        self.wanted = min(args.events or sample.events, sample.events)
        self.showered = self.read = 0
        self.boost = detector_boost(sample)
        self.cross_sections = [sample.cross_section(k) for k in range(len(sample.weight_names))]
        self.progress = sys.stderr.isatty()  # a progress line on a terminal only

    @property
    def failed(self):
        return self.read - self.showered

    def loop(self):
        in_a_row = 0
        for _ in range(self.wanted + self.args.max_consecutive_failures):
            stop_if_interrupted()
            if self.read >= self.wanted:
                break
            showered = self.pythia.next()
            info = self.pythia.infoPython()
            self.read = info.nTried()
            if showered:
                in_a_row = 0
                self._write(info)
            elif info.atEndOfFile():
                raise ShowerError(f"{self.sample.path}: Pythia reached the end of the file after {self.read} of its "
                              f"{self.sample.events} events")
            else:
                in_a_row += 1
                if in_a_row >= self.args.max_consecutive_failures:
                    raise ShowerError(f"{in_a_row} times in a row Pythia failed (--max-consecutive-failures); stopped "
                                  f"after {self.read} events, {self.failed} of them failed")
        else:
            raise ShowerError(f"Pythia did not read the {self.wanted} events of {self.sample.path}")
        if self.wanted == self.sample.events and (self.pythia.next() or not self.pythia.infoPython().atEndOfFile()):
            raise ShowerError(f"{self.sample.path}: Pythia finds more than the {self.sample.events} events of the file")

    def _write(self, info):
        if self.boost is not None:
            self.pythia.event.rotbst(self.boost, True)
        weights = [info.eventWeightLHEF] + [info.getWeightsDetailedValue(n) for n in self.sample.weight_names[1:]]
        self.showered += 1
        self.output.writer.write(to_hepmc(self.pythia.event, self.showered, self.run, weights,
                                          self.cross_sections, (self.showered, self.read)))
        if self.showered % 100 == 0:
            self.output.flush()
        if self.progress and self.showered % 1000 == 0:
            print(f"\r{self.showered} of {self.wanted} events showered", end="", file=sys.stderr, flush=True)


def events(n):
    return f"{n} event" + ("" if n == 1 else "s")


def fail(message, status):
    print(f"mirelta.shower: {message}", file=sys.stderr)
    return status


class Interrupted(BaseException):
    """SIGINT, SIGTERM or SIGHUP during the shower."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


# The signals received, raised as Interrupted where Python code runs: a
# handler that raised at once could raise inside Python code that C++ calls
# (a file object's write under pyhepmc's writer), where the C++ stream
# swallows the exception and the shower would go on.
_received = []


def _interrupt(signum, _frame):
    _received.append(signum)


def stop_if_interrupted():
    if _received:
        raise Interrupted(_received[0])


def end_by_signal(signum):
    """Ends the process by the signal that interrupted it, as a shell expects."""
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)
    return 128 + signum


def shower_sample(args, sample, argv):
    """Showers the sample into the output; returns the finished Shower."""
    output = None
    try:
        with StdoutToStderr(), contextlib.ExitStack() as cleanup:
            pythia = make_pythia(args, path_for_pythia(sample.path, cleanup))
            if not pythia.init():
                raise ShowerError(f"Pythia did not initialise from {args.settings} (its log is above)")
            stop_if_interrupted()
            output = Output(args.output)
            shower = Shower(args, sample, pythia, output, run_info(args, sample, pythia, argv))
            shower.loop()
            stop_if_interrupted()
            output.commit()
            output = None
            pythia.stat()
            return shower
    finally:
        if output is not None:
            output.discard()


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    args = parse_arguments(argv)
    signals = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
    previous = {s: signal.signal(s, _interrupt) for s in signals}
    try:
        sample = Sample(args.sample)
        shower = shower_sample(args, sample, argv)
    except DamagedFile as e:
        return fail(str(e), FAILED)
    except Interrupted as e:
        return end_by_signal(e.signum)
    except UsageError as e:
        return fail(str(e), USAGE)
    except ShowerError as e:
        return fail(str(e), FAILED)
    except OSError as e:
        return fail(f"cannot write {args.output}: {e}", FAILED)
    finally:
        for s, handler in previous.items():
            signal.signal(s, handler)
    sigma, error = sample.cross_section(0)
    print(f"{events(shower.showered)} showered into {args.output}, {shower.failed} failed in Pythia "
          f"(of {shower.read} read from {args.sample})")
    print(f"sigma = {sigma * 1e3:.6g} +- {error * 1e3:.3g} fb"
          + (f"; boosted to a crossing half-angle of {sample.crossing_angle_mrad:g} mrad" if shower.boost else ""))
    if shower.failed > args.allow_failures:
        return fail(f"{events(shower.failed)} failed in Pythia (more than --allow-failures {args.allow_failures}); "
                    "the others are written", FAILED_EVENTS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
