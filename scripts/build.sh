#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh) and builds Mirelta.
#   scripts/build.sh [<build dir> [<extra cmake arguments>...]]
# Default build dir: build. MIRELTA_JOBS sets the parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
ROOTSYS=$(bash scripts/setup.sh | tail -n 1)
VENV=${MIRELTA_VENV:-$HOME/.cache/mirelta/venv}
jobs=${MIRELTA_JOBS:-$(nproc)}
cmake -S . -B "$dir" -DROOT_DIR="$ROOTSYS/cmake" -DPython3_EXECUTABLE="$VENV/bin/python" "$@" >/dev/null
# MIRELTA_TARGET builds one target only (default: everything).
cmake --build "$dir" -j "$jobs" ${MIRELTA_TARGET:+--target "$MIRELTA_TARGET"}
