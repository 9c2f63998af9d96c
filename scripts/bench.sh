#!/usr/bin/env bash
# Builds Mirelta and runs the benchmarks (Google Benchmark). Arguments go to
# the benchmark program, e.g. --benchmark_filter=Sum/ZH.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >&2
export LD_LIBRARY_PATH="$PWD/build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
exec build/bin/mirelta-bench "$@"
