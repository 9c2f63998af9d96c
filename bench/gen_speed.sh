#!/usr/bin/env bash
# Event-generation speed of mirelta-gen: unweighted events written to a Les
# Houches file, on two cores (taskset) with two threads, for every process
# at its default energy and channels, and for ZH -> mu mu H at 250 GeV with
# ISR and beamstrahlung. Prints per run the wall-clock time (integration
# included), the rate, the unweighting efficiency and the maximum resident
# size.
#   bench/gen_speed.sh [<build dir> [<events> [<process> ...]]]
set -euo pipefail
build=${1:-build}
events=${2:-1000000}
shift $(( $# > 2 ? 2 : $# ))
processes=("$@")
export LD_LIBRARY_PATH="$build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# Every hand-written process with its default energy, as the program lists them.
all=()
declare -A sqrts
while read -r name energy _; do
  all+=("$name")
  sqrts[$name]=$energy
done < <("$build/bin/mirelta-gen" --list-processes)
[ ${#processes[@]} -gt 0 ] || processes=("${all[@]}" beams)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pin=""
command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ] && pin="taskset -c 0,1"

printf "%-34s %9s %9s %8s %10s %10s %8s %8s\n" "run" "events" "time [s]" "integ." "events/s" "efficiency" \
       "RSS [MB]" "LHEF [MB]"
run() {  # run <label> <mirelta-gen options...>
  local label=$1
  shift
  local start end
  start=$(date +%s.%N)
  $pin /usr/bin/time -f "%M" -o "$out/rss.txt" "$build/bin/mirelta-gen" -t 2 -N "$events" \
       -o "$out/events.lhe" "$@" > "$out/summary.txt"
  end=$(date +%s.%N)
  awk -v l="$label" -v n="$events" -v s="$start" -v e="$end" -v rss="$(cat "$out/rss.txt")" \
      -v mb="$(du -m "$out/events.lhe" | cut -f1)" \
      '/efficiency/ {eff=$2} /  time/ {integ=$2}
       END {printf "%-34s %9d %9.1f %8.1f %10.0f %10s %8.0f %8d\n", l, n, e - s, integ, n / (e - s), eff,
            rss / 1024, mb}' "$out/summary.txt"
}
for p in "${processes[@]}"; do
  case $p in
    beams) run "ZH, 250 GeV, ISR + ILC250" -p ZH -e 250 --isr --beamstrahlung ILC250 ;;
    *) run "$p, ${sqrts[$p]} GeV" -p "$p" ;;
  esac
done
