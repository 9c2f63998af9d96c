"""mirelta.cross_section and mirelta.generate against the programs they run.

- cross_section: sigma, its error, the points and convergence have the bits
  of mirelta-xsec --format csv for the same options and seed, the options
  written here as command-line words by hand (a table of set-ups: channels,
  polarisations, ISR, energy spread, couplings, parameter sets, a cut,
  threads); a
  run short of its target says why as mirelta-xsec does.
- generate(output=...): the Les Houches and HepMC3 files hold what
  mirelta-gen writes for the same options, but for the command line in
  their headers.
- generate(): the events in memory are those of the Les Houches file of the
  same options, to the bit (momenta, flavours, weights); four-momentum is
  conserved; inclusive decays give per-event flavours; the nominal weight is
  the polarisation-weighted sum of the beam weights, and the coefficient
  weights sum to the beam weights at the generation point; two threads give
  the events of one.
- bad options raise ValueError naming the option and the value (a table);
  sigma 0 raises RuntimeError.

    calls.py <mirelta-gen> <mirelta-xsec> <work directory>
"""

import csv
import io
import os
import subprocess
import sys

import numpy as np

import mirelta

GEN, XSEC, WORK = sys.argv[1:4]
os.makedirs(WORK, exist_ok=True)


def run(*args, status=0):
    done = subprocess.run(args, capture_output=True, text=True)
    assert done.returncode == status, f"{' '.join(args)}: status {done.returncode}\n{done.stderr}"
    return done.stdout


# (process, sqrts, keyword arguments, the same as mirelta-xsec's words)
XSEC_CASES = [
    ("ZH", 250, dict(channels=[5], pol=(-0.8, 0.3), precision=0.02, seed=7),
     ["-c", "5", "--pol", "-0.8,0.3", "--precision", "0.02", "-s", "7"]),
    ("ZH", 250, dict(channels=[5], isr=True, energy_spread=0.002, parameters="pdg", points=20000, threads=2),
     ["-c", "5", "--isr", "--energy-spread", "0.002", "--parameters", "pdg", "-n", "20000", "-t", "2"]),
    ("ZH", 250, dict(channels=[5], coupling={"a2": 0.1, "a1": -0.05}, pol=(0.0, 0.0), precision=0.02),
     ["-c", "5", "--coupling", "a2=0.1", "--coupling", "a1=-0.05", "--pol", "0,0", "--precision", "0.02"]),
    ("FF", 250, dict(channels=[5], cos_cut=0.9, precision=0.03, seed=3),
     ["-c", "5", "--cos-cut", "0.9", "--precision", "0.03", "-s", "3"]),
]


def check_cross_sections():
    for process, sqrts, options, words in XSEC_CASES:
        xs = mirelta.cross_section(process, sqrts, **options)
        table = run(XSEC, "-p", process, "-e", str(sqrts), *words, "--format", "csv", "--no-time")
        row = next(csv.DictReader(io.StringIO(table)))
        what = f"{process} {options}"
        assert xs.sigma == float(row["sigma_fb"]) and xs.error == float(row["error_fb"]), \
            f"{what}: {xs.sigma!r} +- {xs.error!r}, mirelta-xsec {row['sigma_fb']} +- {row['error_fb']}"
        assert xs.points == int(row["points"]) and xs.converged == (row["converged"] == "1"), what
        assert (xs.channel, xs.cuts, xs.beams) == (row["channel"], row["cuts"], row["beams"]), what
        assert xs.converged and xs.consistent and not xs.doubts and 0 < xs.largest_share < 0.01, what
    # Short of its target: said as the program says it, which exits with 3.
    short = dict(channels=[5], precision=1e-4, max_points=20000)
    xs = mirelta.cross_section("ZH", 250, **short)
    table = run(XSEC, "-p", "ZH", "-e", "250", "-c", "5", "--precision", "1e-4", "--max-points", "20000",
                "--no-time", status=3)
    assert not xs.converged and not xs.precise, xs
    assert f"* ZH did not converge: {xs.not_converged}\n" in table, (xs.not_converged, table)
    assert xs.not_converged.startswith("short of the target precision of 0.01 % at the cap of 20000 points")
    print(f"cross_section: {len(XSEC_CASES)} set-ups with mirelta-xsec's bits; a short run: {xs.not_converged}")


# ZH -> mu mu H at 250 GeV, and its words.
ZH = dict(channels=[5], precision=0.05, seed=5)
ZH_WORDS = ["-p", "ZH", "-e", "250", "-c", "5", "--precision", "0.05", "-s", "5"]


def body(path, header_lines=()):
    """A file's lines, but for those that carry the command line."""
    with open(path) as f:
        lines = f.read().splitlines()
    if path.endswith(".lhe"):
        return lines[lines.index("</header>"):]
    return [line for line in lines if not line.startswith(header_lines)]


def check_files():
    for name, extra, words in (("zh.lhe", {}, []), ("zh_isr.hepmc", dict(isr=True), ["--isr"])):
        mine, theirs = os.path.join(WORK, "call_" + name), os.path.join(WORK, "program_" + name)
        sample = mirelta.generate("ZH", 250, 200, mine, **ZH, **extra)
        run(GEN, *ZH_WORDS, *words, "-N", "200", "-o", theirs)
        assert sample.output == mine and sample.events == 200 and sample.momenta is None
        assert body(mine, ("T ",)) == body(theirs, ("T ",)), f"{mine} and {theirs} differ"
    print("generate(output=...): the Les Houches and HepMC3 files of mirelta-gen")


def lhe_events(path):
    """(momenta (N, n, 4), pdg (N, n), nominal (N,), {beams: (N,)}) of the final
    state of a Les Houches file, read as text to keep every digit."""
    momenta, pdg, nominal, beams = [], [], [], {}
    with open(path) as f:
        text = f.read()
    for block in text.split("<event>")[1:]:
        lines = block.split("</event>")[0].strip().splitlines()
        count, weight = int(lines[0].split()[0]), float(lines[0].split()[2])
        particles = [line.split() for line in lines[1:1 + count]]
        final = [p for p in particles if p[1] == "1"]
        pdg.append([int(p[0]) for p in final])
        momenta.append([[float(p[9]), float(p[6]), float(p[7]), float(p[8])] for p in final])
        nominal.append(weight)
        for line in lines[1 + count:]:
            if line.startswith("<wgt id="):
                name = line.split('"')[1]
                beams.setdefault(name, []).append(float(line.split(">")[1].split("<")[0]))
    return np.array(momenta), np.array(pdg), np.array(nominal), {k: np.array(v) for k, v in beams.items()}


def check_memory():
    path = os.path.join(WORK, "memory.lhe")
    run(GEN, *ZH_WORDS, "-N", "300", "--pol", "-0.3,0.6", "-o", path)
    sample = mirelta.generate("ZH", 250, 300, **ZH, pol=(-0.3, 0.6))
    momenta, pdg, nominal, beams = lhe_events(path)
    assert sample.momenta.shape == (300, 3, 4) and sample.pdg.shape == (300, 3)
    assert np.array_equal(sample.momenta, momenta) and np.array_equal(sample.pdg, pdg)
    assert sorted(sample.weights) == ["eLpR", "eRpL", "nominal"]
    assert np.array_equal(sample.weights["nominal"], nominal)
    assert all(np.array_equal(sample.weights[b], beams[b]) for b in ("eLpR", "eRpL"))
    total = sample.momenta.sum(axis=1)
    assert np.allclose(total, [250.0, 0.0, 0.0, 0.0], rtol=0, atol=1e-9), "four-momentum of the beams"
    masses2 = sample.momenta[:, :, 0] ** 2 - (sample.momenta[:, :, 1:] ** 2).sum(axis=2)
    assert np.allclose(np.sqrt(masses2[:, 2]), 125.0, rtol=1e-12), "the Higgs boson on its mass shell"
    # The beam weights give the beams' polarisations: (1 -+ Pe)/2 (1 +- Pp)/2.
    pe, pp = -0.3, 0.6
    polarised = ((1 - pe) / 2 * (1 + pp) / 2 * sample.weights["eLpR"]
                 + (1 + pe) / 2 * (1 - pp) / 2 * sample.weights["eRpL"])
    assert np.allclose(polarised, sample.weights["nominal"], rtol=1e-12, atol=0)

    # Inclusive Z decays with coefficient weights of a1, generated at a1 = 0.1.
    inclusive = mirelta.generate("ZH", 250, 200, channels=["all"], eft_weights=["a1"], coupling={"a1": 0.1},
                                 precision=0.05)
    pairs = {tuple(sorted(row[:2])) for row in inclusive.pdg.tolist()}
    assert len(pairs) > 3 and all(a == -b for a, b in pairs) and (inclusive.pdg[:, 2] == 25).all(), pairs
    w = inclusive.weights
    for beams in ("eLpR", "eRpL"):
        at_generation = w[f"eft_{beams}_sm"] + 0.1 * w[f"eft_{beams}_a1"] + 0.01 * w[f"eft_{beams}_a1_a1"]
        assert np.allclose(at_generation, w[beams], rtol=1e-10, atol=0), beams

    # Two threads: the same events, bit for bit.
    two = mirelta.generate("ZH", 250, 300, **ZH, pol=(-0.3, 0.6), threads=2)
    assert np.array_equal(two.momenta, sample.momenta) and np.array_equal(two.weights["eLpR"], sample.weights["eLpR"])
    print(f"generate(): {len(sample.pdg)} events as in the Les Houches file; {len(pairs)} Z channels inclusive")


BAD = [
    ("cross_section", dict(pol=(1.5, 0)), "--pol: value 1.5 is not a polarisation in [-1, 1]"),
    ("cross_section", dict(pol=(0.1, 0.2, 0.3)), "--pol"),
    ("cross_section", dict(channels=[12]), "--channels 12: Z channel 12 of process ZH is not in 0 (undecayed) to 11"),
    ("cross_section", dict(channels=[[5]]), "channels=[[5]]"),
    ("cross_section", dict(colour=1), "--colour=1"),
    ("cross_section", dict(coupling={"zz": 1}), "--coupling zz=1: unknown coupling zz"),
    ("cross_section", dict(coupling={"la": 0.1}), "--coupling la=0.1: process ZH has no W-W-V vertex couplings"),
    ("cross_section", dict(seed=-1), "--seed"),
    ("cross_section", dict(precision=0), "--precision: value 0 is not a relative error in (0, 1)"),
    ("cross_section", dict(beamstrahlung="nothing"), "--beamstrahlung nothing:"),
    ("cross_section", dict(beamstrahlung=("ILC250", "a", "b")), "--beamstrahlung"),
    ("cross_section", dict(parameters="nothing"), "--parameters nothing"),
    ("cross_section", dict(energy_spread=0.5), "--energy-spread: value 0.5 is not a relative width in [0, 0.1]"),
    ("cross_section", dict(output="h.root"), "--output h.root"),
    ("cross_section", dict(help=True), "help"),
    ("cross_section", dict(process="ZH,WW", channels=None), "--process: one process, not 2"),
    ("cross_section", dict(sqrts=100), "--sqrts 100: at or below the threshold of ZH"),
    ("generate", dict(margin=0.5), "--margin: value 0.5 is not a margin from 1 to 100"),
    ("generate", dict(eft_weights=["la"]), "--eft-weights la: process ZH has no coupling la"),
    ("generate", dict(events=0), "--events: value 0 is not an event count"),
    ("generate", dict(output="zh.txt"), "--output: value zh.txt does not end in .lhe"),
    ("generate", dict(output="/nonexistent/zh.lhe"), "--output /nonexistent/zh.lhe"),
    ("generate", dict(isr_pt=True), "--isr-pt: turns the photons of --isr; add --isr"),
    ("generate", dict(weighted=True, events=10), "--events 10: the points of a weighted sample come in whole chunks"),
    ("generate", dict(list_diagrams=True), "list_diagrams"),
]


def check_refusals():
    for function, options, fragment in BAD:
        arguments = dict(process="ZH", sqrts=250, channels=[5])
        if function == "generate":
            arguments["events"] = 10
        arguments.update(options)
        try:
            getattr(mirelta, function)(**arguments)
        except ValueError as e:
            assert fragment in str(e), f"{function}({options}): {e}"
        else:
            raise AssertionError(f"{function}({options}) was not refused")
    try:
        mirelta.generate("ZH", 250, 10, pol=(1, 1))
    except RuntimeError as e:
        assert "no events of ZH to generate" in str(e), e
    else:
        raise AssertionError("ZH at P = (1, 1) has no sigma")
    print(f"{len(BAD)} bad options refused naming them; sigma 0 raises RuntimeError")


if __name__ == "__main__":
    check_cross_sections()
    check_files()
    check_memory()
    check_refusals()
