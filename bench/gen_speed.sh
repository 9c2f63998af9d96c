#!/usr/bin/env bash
# Event-generation speed of mirelta-gen: unweighted events written to a Les
# Houches file, on two cores (taskset) with two threads, for ZH -> mu mu H at
# 250 GeV, ZZ -> e e mu mu and ZZZ -> e e mu mu b b at 500 GeV.
#   bench/gen_speed.sh [<build dir> [<events>]]
set -euo pipefail
build=${1:-build}
events=${2:-1000000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pin=""
command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ] && pin="taskset -c 0,1"
run() {  # run <label> <events> <mirelta-gen options...>
  local label=$1 n=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  $pin "$build/bin/mirelta-gen" -t 2 -N "$n" -o "$out/events.lhe" "$@" > "$out/summary.txt"
  end=$(date +%s.%N)
  local size
  size=$(du -m "$out/events.lhe" | cut -f1)
  awk -v l="$label" -v n="$n" -v s="$start" -v e="$end" -v mb="$size" \
      '/efficiency/ {eff=$2} /time/ {integ=$2; gen=$5}
       END {printf "%-28s %9d events %7.1f s in all (%5.1f s integration) %9.0f events/s  efficiency %s  %6d MB\n",
            l, n, e - s, integ, n / (e - s), eff, mb}' "$out/summary.txt"
}
run "ZH -> mu mu H, 250 GeV" "$events" -p ZH -e 250 -c 5
run "ZZ -> e e mu mu, 500 GeV" "$events" -p ZZ
run "ZZZ -> e e mu mu b b, 500 GeV" "$((events / 10))" -p ZZZ
