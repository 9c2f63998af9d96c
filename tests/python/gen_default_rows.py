"""mirelta-gen's events of the process strings of mirelta-xsec's default table.

At the table's energy (500 GeV) and polarisations, each row unweights at an
efficiency of 5 % or more, its events pass pylhe's checks (beams, momentum
balance, weights summing to sigma), and Pythia 8 showers and hadronises
every one of them, every rejected event counted.

    gen_default_rows.py <mirelta-gen> <mirelta-xsec> <work directory> [events]
"""

import os
import re
import sys

import gen_clients
from gen_clients import check_with_pylhe, run, shower_with_pythia

# The rows, with the cuts the table gives them.
ROWS = [
    ("e+ e- > mu- vm~ u d~", []),
    ("e+ e- > e- ve~ u d~", ["|cos(e-)| < 0.99"]),
    ("e+ e- > mu+ mu- b b~", []),
    ("e+ e- > mu+ mu- vm vm~", []),
]
EVENTS = int(sys.argv[4]) if len(sys.argv) > 4 else 100


def main():
    for k, (process, cuts) in enumerate(ROWS):
        path = os.path.join(gen_clients.WORK, f"row{k}.lhe")
        options = [arg for cut in cuts for arg in ("--cut", cut)]
        summary = run(gen_clients.GEN, "-p", process, *options, "-N", str(EVENTS), "-s", gen_clients.SEED, "-t", "2",
                      "-o", path)
        efficiency = float(re.search(r"efficiency\s+([0-9.]+)", summary).group(1))
        print(f"{process}: efficiency {efficiency:.4f}")
        assert efficiency >= 0.05, (process, efficiency)
        check_with_pylhe(path, EVENTS, resonances=False, sqrts=500.0)
        shower_with_pythia(path, EVENTS, sqrts=500.0)


if __name__ == "__main__":
    main()
