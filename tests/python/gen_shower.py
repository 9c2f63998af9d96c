"""python -m mirelta.shower: a sample of mirelta-gen showered by Pythia 8
into HepMC3 and read back by pyhepmc in this (another) process.

A ZH -> mu mu H sample at 250 GeV with ISR and ILC250 beamstrahlung is
showered from a directory other than the sample's, then moved with its
settings file (to a path with a blank) and showered again from a third
directory: the same seed must give the same events. The HepMC3 file must hold every event with the
sample's weights, each weight's sigma and error, and the event counts;
sigma of the polarised beams must be the sum of the fully polarised ones
with the shares (1 -+ Pe)/2 (1 +- Pp)/2. A crossing half-angle in the
<mirelta> header boosts every event, beams included, by sin(alpha) along x.
Events that Pythia cannot use are counted (status 3), a run of them stops
the shower (status 1), and damaged input and bad options are refused with
a message, nothing left behind, within a timeout.

    gen_shower.py <mirelta-gen> <work directory>
"""

import gzip
import math
import os
import shutil
import signal
import subprocess
import sys
import time

import numpy as np
import pyhepmc
import pylhe

GEN, WORK = sys.argv[1], os.path.abspath(sys.argv[2])
POL = (-0.8, 0.3)
EVENTS = 300
XS_DIGITS = 1e-8  # HepMC3's GenCrossSection has 9 significant digits
TIMEOUT = 300  # seconds: a shower that hangs fails the test instead of the CI job


def directory(*parts):
    path = os.path.join(WORK, *parts)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def shower(cwd, *args, expect=0):
    done = subprocess.run([sys.executable, "-m", "mirelta.shower", *args], cwd=cwd, capture_output=True,
                          text=True, timeout=TIMEOUT)
    assert done.returncode == expect, (args, done.returncode, done.stdout, done.stderr[-3000:])
    return done


def generate(path, *extra):
    subprocess.run([GEN, "-p", "ZH", "-e", "250", "-c", "5", f"--pol={POL[0]},{POL[1]}", "--isr",
                    "--beamstrahlung", "ILC250", "-s", "7", "-N", str(EVENTS), "-o", os.path.basename(path), *extra],
                   cwd=os.path.dirname(path), check=True, capture_output=True, timeout=TIMEOUT)


def read_hepmc(path):
    with pyhepmc.open(path) as f:
        return [event for event in f]


def final_momentum(event):
    return np.sum([[p.momentum.e, p.momentum.px, p.momentum.py, p.momentum.pz]
                   for p in event.particles if p.status == 1], axis=0)


def momenta(event):
    return np.array([[p.momentum.e, p.momentum.px, p.momentum.py, p.momentum.pz] for p in event.particles])


def check_sample_carried(events, sample):
    """Every event with the sample's weights and cross sections."""
    lhe_file = pylhe.LHEFile.fromfile(sample)
    sigma, error = lhe_file.init.procInfo[0].xSection, lhe_file.init.procInfo[0].error
    lhe = list(lhe_file.events)
    names = ["nominal"] + list(lhe[0].weights)
    assert len(events) == EVENTS, len(events)
    assert list(events[0].run_info.weight_names) == names, list(events[0].run_info.weight_names)
    sums = {n: sum(e.weights[n] for e in lhe) for n in names[1:]}
    for k, (event, original) in enumerate(zip(events, lhe)):
        expected = [original.eventinfo.weight] + [original.weights[n] for n in names[1:]]
        assert np.allclose(event.weights, expected, rtol=1e-15, atol=0), (k, list(event.weights), expected)
        xs = event.cross_section  # HepMC3 writes it in 9 significant digits
        assert math.isclose(xs.xsec(0), sigma, rel_tol=XS_DIGITS) and math.isclose(xs.xsec_err(0), error,
                                                                                    rel_tol=XS_DIGITS)
        for n in names[1:]:
            assert math.isclose(xs.xsec(n), sums[n], rel_tol=XS_DIGITS), (n, xs.xsec(n), sums[n])
            assert xs.xsec_err(n) >= sums[n] * error / sigma, n
        assert (xs.accepted_events, xs.attempted_events) == (k + 1, k + 1)
        beams = [p for p in event.particles if p.status == 4]
        assert sorted(p.pid for p in beams) == [-11, 11]
        incoming = np.sum([[p.momentum.e, p.momentum.px, p.momentum.py, p.momentum.pz] for p in beams], axis=0)
        assert np.allclose(final_momentum(event), incoming, rtol=0, atol=1e-6 * 250), k
        final = [p.pid for p in event.particles if p.status == 1]
        assert 13 in final and -13 in final, k
    # The polarised sigma is the fully polarised ones weighed by the beams' shares.
    shares = {"eLpR": (1 - POL[0]) / 2 * (1 + POL[1]) / 2, "eRpL": (1 + POL[0]) / 2 * (1 - POL[1]) / 2}
    xs = events[-1].cross_section
    combined = sum(shares[n] * xs.xsec(n) for n in names[1:])
    assert math.isclose(combined, sigma, rel_tol=2 * XS_DIGITS), (combined, sigma)
    hadrons = np.mean([sum(1 for p in e.particles if p.status == 1 and abs(p.pid) > 100) for e in events])
    assert hadrons > 10, f"{hadrons} final hadrons per event: not hadronised"
    print(f"{len(events)} events, weights {names}, sigma = {sigma * 1e3:.5g} +- {error * 1e3:.2g} fb, "
          f"eLpR {xs.xsec('eLpR') * 1e3:.5g} +- {xs.xsec_err('eLpR') * 1e3:.2g} fb, "
          f"eRpL {xs.xsec('eRpL') * 1e3:.5g} +- {xs.xsec_err('eRpL') * 1e3:.2g} fb; {hadrons:.1f} hadrons per event")


def check_same_events(a, b, what):
    assert len(a) == len(b), what
    for x, y in zip(a, b):
        assert np.array_equal(momenta(x), momenta(y)), what


def check_boosted(boosted, head_on, alpha):
    """Each event is the head-on one boosted by beta = sin(alpha) along x."""
    beta, gamma = math.sin(alpha), 1 / math.cos(alpha)
    for x, y in zip(boosted, head_on):
        p, q = momenta(x), momenta(y)
        assert np.allclose(p[:, 0], gamma * (q[:, 0] + beta * q[:, 1]), rtol=1e-12, atol=1e-9)
        assert np.allclose(p[:, 1], gamma * (q[:, 1] + beta * q[:, 0]), rtol=1e-12, atol=1e-9)
        assert np.allclose(p[:, 2:], q[:, 2:], rtol=1e-12, atol=1e-9)
        for b in (p for p in x.particles if p.status == 4):  # each beam at alpha to the z axis, towards +x
            assert math.isclose(b.momentum.px / abs(b.momentum.pz), math.tan(alpha), rel_tol=1e-9)
    print(f"crossing half-angle {alpha * 1e3:g} mrad: every event boosted by sin(alpha) along x")


def with_crossing_angle(sample, mrad, where):
    os.makedirs(where, exist_ok=True)
    target = os.path.join(where, os.path.basename(sample))
    with open(sample) as f:
        text = f.read()
    with open(target, "w") as f:
        f.write(text.replace("</mirelta>", f"crossing_angle_mrad = {mrad}\n</mirelta>", 1))
    shutil.copy(sample + ".cmnd", target + ".cmnd")
    return target


def damaged_samples(sample, where):
    """Copies of the sample cut short and with unusable events, each with its
    settings file: name -> path."""
    with open(sample) as f:
        text = f.read()
    cut = text.index("</event>", len(text) // 2) - 40
    events = text.split("<event>")

    def broken(k):  # event k's mu- given 30 GeV more pz than the rest of it balances
        lines = events[k].split("\n")
        i = next(j for j, line in enumerate(lines) if line.split()[:2] == ["13", "1"])
        fields = lines[i].split()
        fields[8] = repr(float(fields[8]) + 30.0)
        lines[i] = " ".join(fields)
        return "\n".join(lines)

    variants = {
        "cut_in_event.lhe": text[:cut],
        "no_closing_tag.lhe": text[:text.rindex("</LesHouchesEvents>")],
        "one_unusable.lhe": "<event>".join(events[:5] + [broken(5)] + events[6:]),
        "many_unusable.lhe": "<event>".join(events[:20] + [broken(k) for k in range(20, len(events))]),
        "bad_angle.lhe": text.replace("</mirelta>", "crossing_angle_mrad = wide\n</mirelta>", 1),
    }
    paths = {}
    for name, content in variants.items():
        paths[name] = os.path.join(where, name)
        with open(paths[name], "w") as f:
            f.write(content)
        shutil.copy(sample + ".cmnd", paths[name] + ".cmnd")
    with gzip.open(os.path.join(where, "cut.lhe.gz"), "wt") as f:
        f.write(text)
    with open(os.path.join(where, "cut.lhe.gz"), "rb") as f:
        data = f.read()
    paths["cut.lhe.gz"] = os.path.join(where, "cut.lhe.gz")
    with open(paths["cut.lhe.gz"], "wb") as f:
        f.write(data[:len(data) // 2])
    shutil.copy(sample + ".cmnd", paths["cut.lhe.gz"] + ".cmnd")
    return paths


def check_refusals(sample, cwd):
    bad = damaged_samples(sample, directory("damaged"))
    os.makedirs(os.path.join(cwd, "a_directory.hepmc"), exist_ok=True)
    out = os.path.join(cwd, "refused.hepmc")
    cases = [  # arguments, exit status, message fragment
        ([bad["cut_in_event.lhe"], "-o", out], 1, "ends inside an event"),
        ([bad["no_closing_tag.lhe"], "-o", out], 1, "no closing </LesHouchesEvents>"),
        ([bad["cut.lhe.gz"], "-o", out], 1, "cannot be read"),
        ([bad["bad_angle.lhe"], "-o", out], 1, "crossing_angle_mrad 'wide' is not a finite number"),
        ([bad["many_unusable.lhe"], "-o", out, "--max-consecutive-failures", "5"], 1,
         "5 times in a row Pythia failed (--max-consecutive-failures)"),
        ([sample, "-o", out, "--set", "Beams:frameType = 1"], 1, "Pythia did not initialise"),
        ([sample + ".cmnd", "-o", out], 2, "is not a Les Houches file"),
        ([os.path.join(cwd, "none.lhe"), "-o", out], 2, "is not a readable file"),
        ([sample, "-o", out, "--settings", "none.cmnd"], 2, "--settings 'none.cmnd': no such file"),
        ([sample, "-o", os.path.join(cwd, "out.root")], 2, "--output"),
        ([sample, "-o", os.path.join(cwd, "none", "out.hepmc")], 2, "--output"),
        ([sample, "-o", os.path.join(cwd, "a_directory.hepmc")], 2, "--output"),
        ([sample, "-o", out, "--seed", "0"], 2, "--seed '0'"),
        ([sample, "-o", out, "--seed", "1e3"], 2, "--seed '1e3'"),
        ([sample, "-o", out, "--events", "010"], 2, "--events '010'"),
        ([sample, "-o", out, "--max-consecutive-failures", "0"], 2, "--max-consecutive-failures '0'"),
        ([sample, "-o", out, "--allow-failures", "-1"], 2, "--allow-failures"),
        ([sample, "-o", out, "--set", "NoSuch:setting = 1"], 2, "--set 'NoSuch:setting = 1'"),
        ([sample], 2, "-o/--output"),
    ]
    for args, status, message in cases:
        done = shower(cwd, *args, expect=status)
        assert message in done.stderr, (args, message, done.stderr[-2000:])
        assert not os.path.exists(out) and not any(".incomplete-" in n for n in os.listdir(cwd)), args
        assert "Traceback" not in done.stderr, (args, done.stderr[-2000:])
    print(f"{len(cases)} refusals, each with its message and status, nothing left behind")

    done = shower(cwd, bad["one_unusable.lhe"], "-o", out, expect=3)
    assert "1 failed in Pythia" in done.stdout and "1 event failed" in done.stderr, done.stdout + done.stderr
    events = read_hepmc(out)
    last = events[-1].cross_section
    assert len(events) == EVENTS - 1 and (last.accepted_events, last.attempted_events) == (EVENTS - 1, EVENTS)
    kept = [e for k, e in enumerate(pylhe.LHEFile.fromfile(sample).events) if k != 4]  # the 5th is the bad one
    assert all(np.allclose(e.weights[1:], [o.weights["eLpR"], o.weights["eRpL"]], rtol=1e-15, atol=0)
               for e, o in zip(events, kept)), "the weights of the events after the failed one are not their own"
    shower(cwd, bad["one_unusable.lhe"], "-o", out, "--allow-failures", "1")
    print("an event Pythia cannot use: counted, the others written, status 3 (0 with --allow-failures 1)")


def check_interrupted(sample, cwd):
    """SIGTERM while the events are written ends the shower by that signal,
    with no file under the output's name and no temporary left."""
    run = subprocess.Popen([sys.executable, "-m", "mirelta.shower", sample, "-o", "stopped.hepmc"], cwd=cwd,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while run.poll() is None and not any(n.startswith("stopped.hepmc.incomplete-") for n in os.listdir(cwd)):
        time.sleep(0.005)
    run.send_signal(signal.SIGTERM)
    assert run.wait(timeout=TIMEOUT) == -signal.SIGTERM, run.returncode
    assert not any(n.startswith("stopped.hepmc") for n in os.listdir(cwd)), os.listdir(cwd)
    print("SIGTERM during the shower: ended by it, nothing left behind")


def main():
    sample = os.path.join(directory("sample"), "zh.lhe")
    generate(sample)
    elsewhere = directory("elsewhere")
    done = shower(elsewhere, os.path.relpath(sample, elsewhere), "-o", "zh.hepmc")
    assert f"{EVENTS} events showered into zh.hepmc, 0 failed in Pythia" in done.stdout, done.stdout
    head_on = read_hepmc(os.path.join(elsewhere, "zh.hepmc"))
    check_sample_carried(head_on, sample)

    # Moved with its settings file, whose Beams:LHEF names the old place, to
    # a directory whose name has a blank (which ends a Pythia setting).
    moved = os.path.join(directory("moved here"), "renamed.lhe")
    shutil.move(sample, moved)
    shutil.move(sample + ".cmnd", moved + ".cmnd")
    third = directory("third")
    shower(third, moved, "-o", "zh.hepmc")
    check_same_events(read_hepmc(os.path.join(third, "zh.hepmc")), head_on, "the moved sample")
    print("the moved sample, showered from a third directory, gives the same events")

    # Gzipped in and out: the first events of a .lhe.gz into a .hepmc.gz.
    zipped = os.path.join(directory("zipped"), "zh.lhe.gz")
    generate(zipped)
    shower(third, zipped, "-o", "zh.hepmc.gz", "-n", "40")
    with open(os.path.join(third, "zh.hepmc.gz"), "rb") as f:
        assert f.read(2) == b"\x1f\x8b", "not gzipped"
    check_same_events(read_hepmc(os.path.join(third, "zh.hepmc.gz")), head_on[:40], ".lhe.gz to .hepmc.gz")
    print("a .lhe.gz sample, 40 of its events, into .hepmc.gz: the same events")

    alpha_mrad = 7.0
    crossing = with_crossing_angle(moved, alpha_mrad, directory("crossing"))
    shower(third, crossing, "-o", "crossing.hepmc")
    boosted = read_hepmc(os.path.join(third, "crossing.hepmc"))
    assert len(boosted) == EVENTS
    check_boosted(boosted, head_on, alpha_mrad * 1e-3)
    assert float(str(boosted[0].run_info.attributes["crossing_angle_mrad"])) == alpha_mrad

    check_refusals(moved, third)
    check_interrupted(moved, third)
    print("gen_shower: all checks passed")


if __name__ == "__main__":
    main()
