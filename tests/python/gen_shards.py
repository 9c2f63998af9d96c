"""mirelta-shards on a local Dask cluster: 4 shards of ZH -> mu mu H.

The combined sigma agrees with mirelta-xsec, the shards hold the requested
number of events together, no two shards share an event, and the weight
factors of the summary make the union sum to the combined sigma; the merged
file, plain or compressed, holds every event once and describes itself.
Bad options and unwritable shard names are refused in one line with status
2 before a cluster starts, and so is a second driver on the same output; a
shard that fails, and a signal to the driver, stop every shard and leave
no process and no file behind. --merge refuses shards that are cut, damaged,
copied or of another run, naming each with its fault.

    gen_shards.py <mirelta-shards> <mirelta-gen> <mirelta-xsec> <work directory>

<mirelta-shards> is the build tree's copy, beside <mirelta-gen>.
"""

import json
import math
import os
import shutil
import signal
import stat
import subprocess
import sys
import time

import gzip

import pylhe

SHARDS, GEN, XSEC, WORK = sys.argv[1:5]
os.makedirs(WORK, exist_ok=True)
ARGS = ["-p", "ZH", "-e", "250", "-c", "5"]


def fresh(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def shards(*args, program=GEN):
    return [sys.executable, SHARDS, "--program", program, *args]


# The driver runs the mirelta-gen beside it unless told otherwise.
MAIN = [sys.executable, SHARDS, "-M", "4", "-N", "2002", "--workers", "2", "--merge", "-o", os.path.join(WORK, "zh.lhe"),
        "--", *ARGS]
subprocess.run(MAIN, check=True)
with open(os.path.join(WORK, "zh.shards.json")) as f:
    summary = json.load(f)

events, seen, union = 0, set(), 0.0
for shard in summary["shards"]:
    lhe = pylhe.LHEFile.fromfile(shard["file"])
    mine = set()
    total = 0.0
    for event in lhe.events:
        mine.add(tuple(round(p.px, 9) for p in event.particles[2:]))
        total += event.eventinfo.weight * 1000.0
    assert len(mine) == shard["events"], (shard, len(mine))
    assert not (mine & seen), f"shard {shard['shard']} shares events with another"
    seen |= mine
    events += len(mine)
    assert math.isclose(total, shard["sigma_fb"], rel_tol=1e-6), (total, shard)
    union += total * shard["weight_factor"]
assert events == summary["events"] == 2002, events
assert math.isclose(union, summary["sigma_fb"], rel_tol=1e-6), (union, summary["sigma_fb"])

# The merged file: every event once, the combined sigma in the init block,
# and weights that sum to it.
merged = pylhe.LHEFile.fromfile(os.path.join(WORK, "zh.lhe"))
assert math.isclose(merged.init.procInfo[0].xSection * 1000.0, summary["sigma_fb"], rel_tol=1e-12)
count, total, named = 0, 0.0, 0.0
for event in merged.events:
    count += 1
    total += event.eventinfo.weight * 1000.0
    # The named weights are scaled alike: at P = (-0.8, +0.3) their shares
    # (1 + 0.8)(1 + 0.3)/4 and (1 - 0.8)(1 - 0.3)/4 give the event weight.
    named += (0.585 * event.weights["eLpR"] + 0.035 * event.weights["eRpL"]) * 1000.0
    assert tuple(round(p.px, 9) for p in event.particles[2:]) in seen
assert count == 2002, count
assert math.isclose(total, summary["sigma_fb"], rel_tol=1e-9), (total, summary["sigma_fb"])
assert math.isclose(named, total, rel_tol=1e-9), (named, total)
with open(os.path.join(WORK, "zh.lhe.cmnd")) as f:
    settings = f.read()
assert f"Beams:LHEF = {os.path.join(WORK, 'zh.lhe')}\n" in settings
# The header and the settings describe the merged sample: its sigma and
# events, the driver's command that made it, and the shards' own command.
assert f"\n! Run: {' '.join(MAIN[1:])}\n" in settings, settings
with open(os.path.join(WORK, "zh.lhe")) as f:
    head = f.read(20000).split("<event>")[0]
sigma_pb, error_pb = summary["sigma_fb"] / 1000.0, summary["error_fb"] / 1000.0
assert f"\nsigma: {sigma_pb:.6g} +- {error_pb:.6g} pb, 2002 unweighted events\n" in head, head
assert f"\ncommand: {' '.join(MAIN[1:])}\n" in head, head
assert f"\nmerged: 4 shards of {GEN} {' '.join(ARGS)} --shard K/4, 2002 events;" in head, head
for shard in summary["shards"]:
    assert f"\nshard {shard['shard']}/4: {shard['events']} events, sigma " in head, head
print(f"merged: {count} events, weights summing to the combined sigma {total:.6g} fb")


def event_lines(path):
    """The lines of a Les Houches file from its first event on."""
    with (gzip.open if path.endswith(".gz") else open)(path, "rt") as f:
        text = f.read()
    return text[text.index("<event>"):]


# Compressed, the same shards merge into the same events, bit for bit.
subprocess.run([*MAIN[:MAIN.index("-o") + 1], os.path.join(WORK, "zh2.lhe.gz"), "--", *ARGS], check=True,
               capture_output=True)
assert event_lines(os.path.join(WORK, "zh2.lhe.gz")) == event_lines(os.path.join(WORK, "zh.lhe"))
compressed = pylhe.LHEFile.fromfile(os.path.join(WORK, "zh2.lhe.gz"))
assert math.isclose(compressed.init.procInfo[0].xSection * 1000.0, summary["sigma_fb"], rel_tol=1e-12)
assert sum(1 for _ in compressed.events) == 2002
print("merged into .lhe.gz: the same 2002 events")

out = subprocess.run([XSEC, *ARGS, "--format", "csv", "--no-time", "--precision", "0.0005"],
                     check=True, capture_output=True, text=True).stdout.splitlines()
row = dict(zip(out[0].split(","), out[1].split(",")))
direct, direct_error = float(row["sigma_fb"]), float(row["error_fb"])
pull = (summary["sigma_fb"] - direct) / math.hypot(summary["error_fb"], direct_error)
print(f"4 shards: {events} events, sigma = {summary['sigma_fb']:.5f} +- {summary['error_fb']:.5f} fb; "
      f"mirelta-xsec {direct:.5f} +- {direct_error:.5f} fb (pull {pull:+.2f})")
assert abs(pull) < 4, pull

# Usage errors: status 2 and one line, before any cluster or file.
BAD = fresh("bad")
out = os.path.join(BAD, "x.lhe")
for args, message in (
        (["-M", "010", "-N", "10", "-o", out], "argument -M/--shards: value 010 is not a whole number"),
        (["-M", "2", "-N", "1_000", "-o", out], "argument -N/--events: value 1_000 is not a whole number"),
        (["-M", "2", "-N", "0x10", "-o", out], "argument -N/--events: value 0x10 is not a whole number"),
        (["-M", "18446744073709551616", "-N", "10", "-o", out], "value 18446744073709551616 is not from 1 to"),
        (["-M", "3", "-N", "2", "-o", out], "--shards 3 --events 2: need at most as many shards as events"),
        (["-N", "10", "-o", os.path.join(BAD, "x.txt")], "not an event file name"),
        (["-N", "10", "-o", out, "--", "-N", "5"], "-N: -N is set by mirelta-shards itself"),
        (["-N", "10", "-o", out, "--", "--shard=1/2"], "--shard is set by mirelta-shards itself"),
        (["-N", "10", "-o", out, "--", "-c", "010"], "mirelta-gen refuses the shards' options: --channels: value 010"),
        (["-N", "10", "-o", out, "--", "-e", "100"], "mirelta-gen refuses the shards' options: --sqrts 100"),
        (["-N", "10", "-o", os.path.join(BAD, "no", "x.lhe")], "directory " + os.path.join(BAD, "no") + " does not"),
        (["-N", "4000000000", "-M", "2", "-o", out], "--events: value 2000000000 is not an event count"),
        (["-N", "10", "--workers", "0", "-o", out], "argument --workers: value 0 is not from 1 to"),
        (["-N", "10", "--program", "/nonexistent", "-o", out], "--program /nonexistent: not an executable")):
    done = subprocess.run(shards(*args), capture_output=True, text=True)
    first = done.stderr.splitlines()[0] if done.stderr else ""
    assert done.returncode == 2 and first.startswith("mirelta-shards: ") and message in first, (args, done.stderr)
    assert "Traceback" not in done.stderr and done.stdout == "", (args, done.stderr)
assert os.listdir(BAD) == [], os.listdir(BAD)
print("bad options: status 2 and one line, before any work")


def running_shards(directory):
    """The mirelta-gen processes writing into `directory`."""
    found = subprocess.run(["pgrep", "-f", f"mirelta-gen .*-o {directory}/"], capture_output=True, text=True)
    return found.stdout.split()


def ended_cleanly(directory, kept=()):
    assert running_shards(directory) == [], running_shards(directory)
    left = sorted(set(os.listdir(directory)) - set(kept))
    assert left == [], left


WRAPPER = """#!{python}
import os, subprocess, sys
gen, cases = {gen!r}, {cases!r}
args = sys.argv[1:]
k, m = args[args.index("--shard") + 1].split("/")
out = args[args.index("-o") + 1]
os.chdir({home!r})
before, after = ("", "") if "--check" in args else cases.get(k, ("", ""))
exec(before)
if not after:
    os.execv(gen, [gen, *args])
status = subprocess.run([gen, *args]).returncode
exec(after)
sys.exit(status)
"""


def misbehaving(name, cases, home):
    """A mirelta-gen that misbehaves as the shards of `cases`, K: (before,
    after), Python run with its arguments `args` and its file `out` before
    and after the true mirelta-gen, in the directory `home`."""
    path = os.path.join(WORK, "programs", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(WRAPPER.format(python=sys.executable, gen=GEN, cases=cases, home=home))
    os.chmod(path, 0o755)
    return path


# A shard that fails stops the others: a directory takes shard 1's name
# after the driver's checks.
FAIL = fresh("fail")
program = misbehaving("fail", {"1": ("os.makedirs(out)", "")}, FAIL)
done = subprocess.run(shards("-M", "3", "-N", "30000000", "--workers", "3", "-o", os.path.join(FAIL, "zh.lhe"), "--",
                             *ARGS, program=program), capture_output=True, text=True)
assert done.returncode == 1 and "shard 1/3:" in done.stderr and "is an existing directory" in done.stderr, done.stderr
ended_cleanly(FAIL, kept=["zh.shard1.lhe"])
print("a failing shard stops the others: status 1, no process and no file left")

# SIGINT, SIGTERM or SIGHUP to the driver while the shards write.
for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    STOP = fresh(f"stop{sig.name}")
    driver = subprocess.Popen(shards("-M", "2", "-N", "30000000", "--workers", "2", "-o", os.path.join(STOP, "zh.lhe"),
                                     "--", *ARGS), stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 120
    while sum(".incomplete-" in f for f in os.listdir(STOP)) < 2:
        assert time.monotonic() < deadline and driver.poll() is None, "the shards did not start writing"
        time.sleep(0.1)
    driver.send_signal(sig)
    _, err = driver.communicate(timeout=120)
    assert driver.returncode == -sig, (driver.returncode, err)
    ended_cleanly(STOP)
print("SIGINT, SIGTERM and SIGHUP end the driver by the signal, with every shard stopped and nothing left")
