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
import pythia8mc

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

# Pythia 8, set up by the merged file's settings alone, showers every event
# and takes the combined sigma; the file ends after the last.
pythia = pythia8mc.Pythia("", False)
assert pythia.readFile(os.path.join(WORK, "zh.lhe.cmnd")) and pythia.readString("HadronLevel:all = off")
assert pythia.readString("Print:quiet = on")
assert pythia.init()
failed = sum(not pythia.next() for _ in range(2002))
assert failed == 0 and not pythia.next() and pythia.infoPython().atEndOfFile(), failed
assert math.isclose(pythia.infoPython().sigmaGen() * 1e12, summary["sigma_fb"], rel_tol=1e-9)
print("pythia8: the merged file's 2002 events showered by its settings alone, sigmaGen the combined sigma")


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
import gzip, os, subprocess, sys
gen, cases = {gen!r}, {cases!r}
args = sys.argv[1:]
k, m = args[args.index("--shard") + 1].split("/")
out = args[args.index("-o") + 1]
os.chdir({home!r})
def read():
    with (gzip.open if out.endswith(".gz") else open)(out, "rb") as f:
        return f.read()
def write(data):
    with (gzip.open if out.endswith(".gz") else open)(out, "wb") as f:
        f.write(data)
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
    and after the true mirelta-gen, in the directory `home`; read() and
    write(data) give and set what `out` holds."""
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

# Every file the shards would write is checked before a cluster starts.
NAMES = fresh("names")
os.mkfifo(os.path.join(NAMES, "fifo"))
for made, args, message in (
        ("zh.shard2.lhe/", [], "shard 2's file, {}/zh.shard2.lhe, is an existing directory"),
        ("zh.shard3.lhe.lock/", [], "shard 3's lock, {}/zh.shard3.lhe.lock, is an existing directory"),
        ("zh.shard1.lhe.cmnd/", [], "shard 1's settings, {}/zh.shard1.lhe.cmnd, is an existing directory"),
        ("zh.shard2.lhe", ["fifo"], "shard 2's file, {}/zh.shard2.lhe, is not a regular file"),
        ("zh.lhe.cmnd/", ["--merge"], "the merged file's settings, {}/zh.lhe.cmnd, is an existing directory"),
        ("zh.shards.lock/", [], "the driver's lock, {}/zh.shards.lock, is an existing directory")):
    path = os.path.join(NAMES, made.rstrip("/"))
    if made.endswith("/"):
        os.mkdir(path)
    else:
        os.symlink(os.path.join(NAMES, "fifo"), path)
    done = subprocess.run(shards("-M", "3", "-N", "30", *[a for a in args if a != "fifo"],
                                 "-o", os.path.join(NAMES, "zh.lhe"), "--", *ARGS), capture_output=True, text=True)
    assert done.returncode == 2 and message.format(NAMES) in done.stderr.splitlines()[0], (made, done.stderr)
    assert sorted(os.listdir(NAMES)) == sorted(["fifo", made.rstrip("/")]), os.listdir(NAMES)
    os.remove(path) if os.path.islink(path) else os.rmdir(path)
print("shard files that cannot be written: status 2 before any work")


def refused_merge(name, cases, faults, m, events, ext, extra=()):
    """Runs m shards with --merge, those of `cases` misbehaving; the driver
    must refuse with status 1, name exactly the shards of `faults`
    (K: message fragment), and leave the shards and nothing else."""
    home = fresh(name)
    for directory, mz in (("", "91.188"), ("other", "91.19")):
        os.makedirs(os.path.join(home, directory), exist_ok=True)
        with open(os.path.join(home, directory, "params.txt"), "w") as f:
            f.write(f"mz = {mz}\n")
    program = misbehaving(name, cases, home)
    done = subprocess.run(shards("-M", str(m), "-N", str(events), "--workers", "3", "--merge", "-o",
                                 os.path.join(home, "zh" + ext), "--", *ARGS, *extra, program=program),
                          capture_output=True, text=True, cwd=home)
    lines = [line for line in done.stderr.splitlines() if line.startswith("mirelta-shards: --merge: shard")]
    assert done.returncode == 1 and len(lines) == len(faults), (name, done.returncode, done.stderr)
    for k, fault in faults.items():
        line = next((line for line in lines if line.startswith(f"mirelta-shards: --merge: shard {k}/{m} (")), "")
        assert fault in line, (name, k, fault, done.stderr)
    assert "nothing merged and no summary written; the shards are kept" in done.stderr, done.stderr
    assert done.stdout == "", done.stdout
    shard_files = {f"zh.shard{k}{ext}{c}" for k in range(1, m + 1) for c in ("", ".cmnd")}
    assert set(os.listdir(home)) == shard_files | {"params.txt", "other"}, sorted(os.listdir(home))


# Shards that are not of the run, not in their place, cut or damaged, all
# named at once. Shard 1 is sound, each other shard misbehaves in its own way.
M = 20
ARG = 'args[args.index("{}") + 1] = "{}"'
REFUSED = (
    ("made at 260 GeV", ARG.format("-e", "260"), "", f"process: 'sqrt(s) = 260' where shard 1/{M} has 'sqrt(s) = 250'"),
    ("of another seed", 'args[:0] = ["--seed", "7"]', "", f"command: '{GEN} --seed 7' where shard 1/{M} has '{GEN}'"),
    ("of another channel", ARG.format("-c", "6"), "", f"process: '(Z -> tau- tau+)' where shard 1/{M} has '(Z -> mu- mu+)'"),
    ("of another polarisation", 'args[:0] = ["--pol", "0,0"]', "",
     f"'P(e-) = +0.000, P(e+) = +0.000' where shard 1/{M} has 'P(e-) = -0.800, P(e+) = +0.300'"),
    ("with ISR", 'args[:0] = ["--isr"]', "", f"beam effects: 'ISR with pT' where shard 1/{M} has 'none'"),
    ("with other couplings", 'args[:0] = ["--coupling", "a1=0.1"]', "",
     f"process: '-> mu- mu+ [a1=1.1 a2=0 a3=0])' where shard 1/{M} has '-> mu- mu+)'"),
    ("with other parameter values", 'os.chdir("other")', "", "Standard Model inputs: 'gf=1.178452040183877e-05 mz=91.19 "),
    ("a copy of shard 1", ARG.format("--shard", f"1/{M}"), "", f"holds the events of shard 1/{M}: it is a copy of that shard"),
    ("a copy of shard 1 with its header edited", ARG.format("--shard", f"1/{M}"),
     f'write(read().replace(b"--shard 1/{M}", b"--shard 10/{M}"))', f"holds the events of shard 1/{M}: it is a copy"),
    ("of more events", ARG.format("-N", "21"), "", "announces 21 events where the driver asked for 20"),
    ("of weighted events", "", 'data = read(); i = data.index(b"<init>\\n") + 7; j = data.index(b"\\n", i); '
     'write(data[:i] + b" ".join(data[i:j].split()[:8] + [b"-4", b"1"]) + data[j:])',
     "holds weighted events (IDWTUP -4); --merge merges unweighted ones"),
    ("with an option after its file", 'args += ["--seed", "7"]', "",
     f"was not made as a shard: its command ends in '-o {WORK}/refused/zh.shard13.lhe.gz --seed 7', not in --shard K/M"),
    ("cut in its last event", "", 'data = read(); write(data[:data.rindex(b"<event") + 300])',
     "is cut in its event 20: 19 whole events of the 20 its header announces"),
    ("short of an event", "", 'data = read(); i = data.index(b"<event", 999); '
     'write(data[:i] + data[data.index(b"</event>", i) + 9:])', "holds 19 events where its header announces 20"),
    ("without its end", "", 'data = read(); write(data[:data.rindex(b"</LesHouchesEvents>")])',
     "is cut after its event 20: it lacks the end of a Les Houches file"),
    ("with an open event", "", 'data = read(); i = data.index(b"</event>", 999); write(data[:i] + data[i + 9:])',
     "is damaged: one of its events 1 to 20 does not end before the next one"),
    ("with an event of another weight", "", 'data = read(); i = data.rindex(b"<event>") + 8; j = data.index(b"\\n", i); '
     'write(data[:i] + b" 6 1 1.5 250 0.0078125 0.1178" + data[j:])',
     "is damaged: one of its events 1 to 20 lacks the weight of its first event"),
    ("with a damaged named weight", "", 'data = read(); i = data.rindex(b"<wgt "); j = data.index(b"</wgt>", i); '
     'write(data[:i] + data[i:j].rsplit(b" ", 1)[0] + b" 0x1p" + data[j:])',
     "is damaged: could not convert string to float: b'0x1p'"),
    ("cut as a compressed file", "", 'data = open(out, "rb").read(); open(out, "wb").write(data[:len(data) * 3 // 4])',
     "is damaged: Compressed file ended"),
)
assert len(REFUSED) == M - 1
refused_merge("refused", {str(k): (before, after) for k, (_, before, after, _) in enumerate(REFUSED, 2)},
              {k: fault for k, (*_, fault) in enumerate(REFUSED, 2)}, M, 20 * M, ".lhe.gz",
              extra=["--parameters", "params.txt"])
print(f"--merge refuses, naming each, shards {', '.join(what for what, *_ in REFUSED)}")

# Two drivers on one output: the second refuses while the first runs, and
# writes nothing.
BUSY = fresh("busy")
first = subprocess.Popen(shards("-M", "2", "-N", "30000000", "--workers", "2", "-o", os.path.join(BUSY, "zh.lhe"), "--",
                                *ARGS), stderr=subprocess.PIPE, text=True)
try:
    deadline = time.monotonic() + 120
    while sum(".incomplete-" in f for f in os.listdir(BUSY)) < 2:
        assert time.monotonic() < deadline and first.poll() is None, "the shards did not start writing"
        time.sleep(0.1)
    for output, gen_args in (("zh.lhe", ["-p", "FF", "-c", "5"]), ("zh.lhe.gz", ARGS)):
        second = subprocess.run(shards("-M", "2", "-N", "1000", "--merge", "-o", os.path.join(BUSY, output), "--",
                                       *gen_args), capture_output=True, text=True, timeout=60)
        assert second.returncode == 2, (second.returncode, second.stderr)
        message = f"another mirelta-shards (process {first.pid}) is running on it"
        assert message in second.stderr.splitlines()[0], second.stderr
    assert first.poll() is None, first.returncode
    written = [f for f in os.listdir(BUSY) if f.startswith(("zh.lhe", "zh.shards.json")) or ".lhe.gz" in f]
    assert written == [], written
finally:
    first.send_signal(signal.SIGTERM)
    first.communicate(timeout=120)
assert first.returncode == -signal.SIGTERM, first.returncode
ended_cleanly(BUSY)
print("a second driver on the same output refuses with status 2 while the first runs")
