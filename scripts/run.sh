#!/usr/bin/env bash
# The main job: sets up, builds, and runs the example in ROOT's interpreter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >&2
ROOTSYS=$(bash scripts/setup.sh | tail -n 1)
export LD_LIBRARY_PATH="$PWD/build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cd build
"$ROOTSYS/bin/root.exe" -l -b -q ../examples/fourvectors.C 2>&1
