"""mirelta-shards' check of mirelta-gen's options never hangs.

A FIFO given as the parameter file is refused by mirelta-gen's check at once,
and the driver reports it in one line with status 2. A program whose check
gives no answer is ended after MIRELTA_SHARDS_CHECK_TIMEOUT seconds, again
with status 2. Each run has a guard far above what it needs, so that a hang
fails the test instead of stalling it.

    shards_check_probe.py <mirelta-shards> <mirelta-gen> <work directory>
"""

import os
import shutil
import stat
import subprocess
import sys

SHARDS, GEN, WORK = sys.argv[1:4]
shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
GUARD = 120  # seconds; the runs take a fraction of one


def driver(program, *gen_args, env=None):
    return subprocess.run([sys.executable, SHARDS, "--program", program, "-M", "2", "-N", "10",
                           "-o", os.path.join(WORK, "zh.lhe"), "--", "-p", "ZH", *gen_args],
                          capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=GUARD, env=env)


fifo = os.path.join(WORK, "parameters.fifo")
os.mkfifo(fifo)
r = driver(GEN, "--parameters", fifo)
assert r.returncode == 2, (r.returncode, r.stderr)
assert f"--parameters {fifo}: not a regular file; only regular files and /dev/null are read" in r.stderr, r.stderr
assert len(r.stderr.strip().splitlines()) <= 2, r.stderr

silent = os.path.join(WORK, "silent-gen")
with open(silent, "w") as f:
    f.write("#!/bin/sh\nexec sleep 1000\n")
os.chmod(silent, os.stat(silent).st_mode | stat.S_IXUSR)
r = driver(silent, env=dict(os.environ, MIRELTA_SHARDS_CHECK_TIMEOUT="1"))
assert r.returncode == 2, (r.returncode, r.stderr)
assert "mirelta-gen --check gave no answer in 1 s" in r.stderr, r.stderr
assert not [n for n in os.listdir(WORK) if n.startswith("zh")], os.listdir(WORK)
print("shards_check_probe: 2 passed, 0 failed")
