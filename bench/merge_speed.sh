#!/usr/bin/env bash
# The merge of mirelta-shards against its floor. M shards of ZH -> mu mu H at
# 250 GeV, N events together in .lhe.gz files, are merged into one file by
# --merge (the driver's own timing of the merge, after the shards have ended);
# the floor reads the same shards once and writes one compressed file of them
# at the writer's level, zcat piped into gzip -3. Both are pinned to two cores
# (taskset) and run in interleaved rounds; prints each round and the medians.
#   bench/merge_speed.sh [<build dir> [<events> [<shards> [<rounds>]]]]
set -euo pipefail
build=${1:-build}
events=${2:-1000000}
shards=${3:-4}
rounds=${4:-3}
python=${MIRELTA_VENV:-$HOME/.cache/mirelta/venv}/bin/python
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pin=""
command -v taskset >/dev/null && [ "$(nproc)" -ge 2 ] && pin="taskset -c 0,1"
export LD_LIBRARY_PATH="$build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

seconds() { date +%s.%N; }
printf "%5s %10s %10s %7s %12s %11s\n" "round" "merge [s]" "floor [s]" "ratio" "merged [MB]" "floor [MB]"
work=$out/shards
for round in $(seq "$rounds"); do
  rm -rf "$work"
  mkdir "$work"
  $pin "$python" "$build/bin/mirelta-shards" -M "$shards" --workers 2 -N "$events" --merge \
       -o "$work/zh.lhe.gz" -- -p ZH -e 250 -c 5 > /dev/null 2> "$work/driver.txt"
  merge=$(sed -n 's/^mirelta-shards: merged [0-9]* events in \([0-9.]*\) s$/\1/p' "$work/driver.txt")
  start=$(seconds)
  $pin bash -c 'zcat "$@" | gzip -3 > "$0"' "$work/floor.gz" "$work"/zh.shard*.lhe.gz
  end=$(seconds)
  awk -v r="$round" -v m="$merge" -v s="$start" -v e="$end" -v mb="$(du -m "$work/zh.lhe.gz" | cut -f1)" \
      -v fb="$(du -m "$work/floor.gz" | cut -f1)" \
      'BEGIN {printf "%5d %10.1f %10.1f %7.2f %12d %11d\n", r, m, e - s, m / (e - s), mb, fb}'
done | tee "$out/rounds.txt"
awk '{m[NR] = $2; f[NR] = $3; q[NR] = $4}
     function median(a, n,   i, j, t) {
       for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) {t = a[i]; a[i] = a[j]; a[j] = t}
       return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
     }
     END {printf "%5s %10.1f %10.1f %7.2f\n", "median", median(m, NR), median(f, NR), median(q, NR)}' \
    "$out/rounds.txt"
