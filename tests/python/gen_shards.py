"""mirelta-shards on a local Dask cluster: 4 shards of ZH -> mu mu H.

The combined sigma agrees with mirelta-xsec, the shards hold the requested
number of events together, no two shards share an event, and the weight
factors of the summary make the union sum to the combined sigma.

    gen_shards.py <mirelta-shards> <mirelta-gen> <mirelta-xsec> <work directory>
"""

import json
import math
import os
import subprocess
import sys

import pylhe

SHARDS, GEN, XSEC, WORK = sys.argv[1:5]
os.makedirs(WORK, exist_ok=True)
ARGS = ["-p", "ZH", "-e", "250", "-c", "5"]

subprocess.run([sys.executable, SHARDS, "--program", GEN, "-M", "4", "-N", "2002", "--workers", "2",
                "-o", os.path.join(WORK, "zh.lhe"), "--", *ARGS], check=True)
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

out = subprocess.run([XSEC, *ARGS, "--format", "csv", "--no-time", "--precision", "0.0005"],
                     check=True, capture_output=True, text=True).stdout.splitlines()
row = dict(zip(out[0].split(","), out[1].split(",")))
direct, direct_error = float(row["sigma_fb"]), float(row["error_fb"])
pull = (summary["sigma_fb"] - direct) / math.hypot(summary["error_fb"], direct_error)
print(f"4 shards: {events} events, sigma = {summary['sigma_fb']:.5f} +- {summary['error_fb']:.5f} fb; "
      f"mirelta-xsec {direct:.5f} +- {direct_error:.5f} fb (pull {pull:+.2f})")
assert abs(pull) < 4, pull
