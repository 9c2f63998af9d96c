#!/usr/bin/env bash
# The main job: sets up, builds, and prints the cross-section table of the
# twelve processes and the process strings of the default table with
# mirelta-xsec (one thread per core). Arguments are passed
# on to mirelta-xsec (see mirelta-xsec --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >&2
ROOTSYS=$(bash scripts/setup.sh | tail -n 1)
export LD_LIBRARY_PATH="$PWD/build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
if [ $# -eq 0 ]; then set -- -t "$(nproc)"; fi
exec build/bin/mirelta-xsec "$@"
