#!/usr/bin/env bash
# Instructions per event of the one-event sum (GetMatrixElement2) and of the
# batch (GetMatrixElement2Batch, on the packs of the widest instruction set
# valgrind emulates, AVX2) for every process, counted by callgrind in the
# benchmark's Sum/ and Batch/ loops: the functions' inclusive counts over
# their calls, less the library's one check of the lane modulus.
#   bench/instructions.sh [<build dir> [<process> ...]]
set -euo pipefail
build=${1:-build}
shift $(( $# > 1 ? 1 : $# ))
processes=("$@")
export LD_LIBRARY_PATH="$build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# Every hand-written process, as the program lists them.
[ ${#processes[@]} -gt 0 ] || mapfile -t processes < <("$build/bin/mirelta-xsec" --list-processes | cut -d' ' -f1)
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Instructions per event of one run: the inclusive count of the function
# over its calls and the events each call takes, less what the library's
# check of the lane modulus took within the first call.
per_event() {  # per_event <kind> <process>
  local kind=$1 process=$2 function='GetMatrixElement2\(\)' events=1
  if [ "$kind" = Batch ]; then function='GetMatrixElement2Batch\('; events=1000; fi
  local file="$out/$kind.$process"
  valgrind --tool=callgrind --callgrind-out-file="$file.cg" --toggle-collect='*::GetMatrixElement2*' \
    "$build/bin/mirelta-bench" --benchmark_filter="^$kind/$process\$" --benchmark_min_time=0.05 \
    > "$file.txt" 2> "$file.log"
  callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$file.cg" > "$file.tree"
  python3 - "$file.tree" "$function" "$events" <<'PY'
import re, sys
tree, function, events = sys.argv[1], re.compile(sys.argv[2]), int(sys.argv[3])
number = lambda t: int(t.replace(",", ""))
block, calls, cost, check = [], 0, 0, 0
for line in open(tree).read().splitlines() + [""]:
    if line.strip():
        block.append(line)
        continue
    for i, b in enumerate(block):
        if "*  " not in b:
            continue
        inclusive = number(b.split()[0])
        if "LaneModulusMatchesLibm" in b:
            check = inclusive
        elif function.search(b) and "::GetMatrixElement2" in b:
            cost += inclusive
            calls += sum(number(m) for c in block[:i] for m in re.findall(r"\(([\d,]+)x\)", c))
    block = []
print(f"{(cost - check) / (calls * events):.0f}" if calls else "n/a")
PY
}
export -f per_event
export build out

for p in "${processes[@]}"; do
  for kind in Sum Batch; do echo "$kind $p"; done
done | xargs -P "$(nproc)" -L 1 bash -c 'per_event "$0" "$1" > "$out/$0.$1.count"'

printf "%-6s %10s %12s %8s\n" "process" "Sum" "Batch AVX2" "ratio"
for p in "${processes[@]}"; do
  s=$(cat "$out/Sum.$p.count")
  b=$(cat "$out/Batch.$p.count")
  ratio=$(awk -v s="$s" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", s / b; else printf "n/a" }')
  printf "%-6s %10s %12s %8s\n" "$p" "$s" "$b" "$ratio"
done
