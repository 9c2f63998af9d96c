"""The README's quick start, examples/quick_start.sh, run as a reader runs it:
in a directory of its own with the build tree as `build`, and the
environment of scripts/setup.sh. Its sigma must be that of the sample, and
the sigma it reweights to (+0.8, -0.3) the fully polarised ones weighed by
that polarisation's shares, (1 -+ Pe)/2 (1 +- Pp)/2.

    quick_start.py <build directory> <work directory>
"""

import os
import re
import shutil
import subprocess
import sys

BUILD, WORK = (os.path.abspath(a) for a in sys.argv[1:3])
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "quick_start.sh")

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
os.symlink(BUILD, os.path.join(WORK, "build"))
env = dict(os.environ, MIRELTA_VENV=os.path.dirname(os.path.dirname(sys.executable)))
done = subprocess.run(["bash", SCRIPT], cwd=WORK, env=env, capture_output=True, text=True, timeout=600)
print(done.stdout)
assert done.returncode == 0, done.stderr[-3000:]
assert "1000 events showered into zh.hepmc, 0 failed in Pythia" in done.stdout, done.stdout
sigma = {m[0]: float(m[1]) for m in re.findall(r"sigma\((\w+)\) = ([0-9.]+) \+- [0-9.]+ fb", done.stdout)}
assert set(sigma) == {"nominal", "eLpR", "eRpL"}, sigma
assert abs(sigma["nominal"] - 9.926) < 0.05, sigma  # the sample's sigma at its default seed, 9.926 +- 0.012 fb
other = float(re.search(r"sigma at P = \(\+0.8, -0.3\): ([0-9.]+) fb", done.stdout).group(1))
combined = 0.1 * 0.35 * sigma["eLpR"] + 0.9 * 0.65 * sigma["eRpL"]  # shares at (+0.8, -0.3)
assert abs(other - combined) < 2e-3 * other, (other, combined)  # within the 4 digits printed
for name in ("zh.lhe", "zh.lhe.cmnd", "zh.hepmc"):
    assert os.path.getsize(os.path.join(WORK, name)) > 0, name
print("quick_start: all checks passed")
