#!/usr/bin/env bash
# Builds Mirelta and runs every test:
#  1. the normal build: unit, I/O, interpreter, Python and physics tests;
#  2. the unit and I/O tests again with AddressSanitizer and
#     UndefinedBehaviorSanitizer;
#  3. the threaded test with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MIRELTA_JOBS:-$(nproc)}

bash scripts/build.sh build
ctest --test-dir build -j "$jobs" --output-on-failure

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRELTA_SANITIZE=ON \
     -DMIRELTA_BENCHMARKS=OFF -DMIRELTA_PROGRAMS=OFF
ctest --test-dir build-asan -j "$jobs" --output-on-failure -L unit

for target in test_robustness test_events test_batch; do
  MIRELTA_TARGET=$target bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DMIRELTA_TSAN=ON -DMIRELTA_BENCHMARKS=OFF -DMIRELTA_PROGRAMS=OFF
done
ctest --test-dir build-tsan --output-on-failure -L tsan
