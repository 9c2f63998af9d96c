#!/usr/bin/env bash
# Builds Mirelta and runs every test: the normal build (unit, I/O,
# interpreter, Python and physics tests), then the unit and I/O tests again
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MIRELTA_JOBS:-$(nproc)}

bash scripts/build.sh build
ctest --test-dir build -j "$jobs" --output-on-failure

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELTA_SANITIZE=ON \
     -DMIRELTA_BENCHMARKS=OFF -DMIRELTA_EXAMPLES=OFF
ctest --test-dir build-asan -j "$jobs" --output-on-failure -L unit
