"""`import mirelta` makes ROOT.lcme usable without LD_LIBRARY_PATH, and the
library's announcements can be silenced from Python.

    import_mirelta.py <directory holding the package mirelta>

A fresh Python, with neither LD_LIBRARY_PATH nor ROOT_INCLUDE_PATH, imports
the package from the given directory (the build tree's or an installed
one), silences the announcements, and evaluates e+e- -> ZH -> mu mu H; it
must print nothing but its result.
"""

import os
import subprocess
import sys

PACKAGE_DIR = sys.argv[1]
CODE = """
import mirelta, ROOT
ROOT.lcme.LCMEBase.SetAnnouncements(False)
zh = ROOT.lcme.LCMEZH("zh", "", 125., -0.8, 0.3)
zh.SetZDecayMode(5)
nnh = ROOT.lcme.LCMENNH("nnh", "", 125., -0.8, 0.3)
print("final states", zh.GetNumberOfFinalStates(), nnh.GetNumberOfFinalStates())
"""
env = {k: v for k, v in os.environ.items() if k not in ("LD_LIBRARY_PATH", "ROOT_INCLUDE_PATH", "PYTHONPATH")}
env["PYTHONPATH"] = PACKAGE_DIR
env["PYTHONWARNINGS"] = "ignore"
done = subprocess.run([sys.executable, "-c", CODE], capture_output=True, text=True, env=env)
assert done.returncode == 0, done.stderr
assert done.stdout == "final states 3 3\n", done.stdout
assert done.stderr == "", done.stderr
print(f"import mirelta from {PACKAGE_DIR}: ROOT.lcme without LD_LIBRARY_PATH, silent with announcements off")
