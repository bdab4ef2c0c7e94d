#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), runs every one or those
# named, and prints one table: benchmark, measure, value, goal, verdict.
#
#   bash tools/bench.sh [NAME...] [--json]
#
# NAME is a benchmark with or without its "bench_" prefix. --json prints the
# results as one JSON array instead. Each benchmark prints its results as
# lines "result<TAB>measure<TAB>value<TAB>unit<TAB>goal<TAB>verdict" (see
# bench/BenchSupport.h); its other lines are shown with --verbose. A missed
# goal or a failing benchmark shows in the table: the exit status is always 0,
# this is for people, not for CI.
set -uo pipefail
cd "$(dirname "$0")/.."

json=0
verbose=0
names=()
for arg in "$@"; do
    case "$arg" in
        --json) json=1 ;;
        --verbose) verbose=1 ;;
        -h | --help)
            sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *) names+=("bench_${arg#bench_}") ;;
    esac
done

# The benchmarks are the programs bench/CMakeLists.txt declares.
mapfile -t known < <(sed -n 's/^velkor_add_bench(\(bench_[a-z_0-9]*\).*/\1/p' bench/CMakeLists.txt)
if [ ${#names[@]} -eq 0 ]; then names=("${known[@]}"); fi
for name in "${names[@]}"; do
    if ! printf '%s\n' "${known[@]}" | grep -qx "$name"; then
        echo "bench.sh: no benchmark $name (known: ${known[*]})" >&2
        exit 0
    fi
done

build=build-bench
if [ ! -f $build/build.ninja ]; then
    cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 0
fi
echo "building ${names[*]} (Release, $build/)" >&2
if ! ninja -C $build -j "${JOBS:-2}" "${names[@]}" >$build/bench-build.log 2>&1; then
    echo "bench.sh: the build failed, see $build/bench-build.log; running what was built" >&2
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for name in "${names[@]}"; do
    echo "running $name" >&2
    program=$build/bin/$name
    if [ ! -x "$program" ]; then
        printf '%s\tresult\t(not built)\t\t\t-\tfailed\n' "$name" >>"$results"
        continue
    fi
    output=$("$program" 2>&1)
    status=$?
    if [ $verbose = 1 ]; then grep -v $'^result\t' <<<"$output" | sed "s/^/  $name: /" >&2; fi
    if grep -q $'^result\t' <<<"$output"; then
        grep $'^result\t' <<<"$output" | sed "s/^/$name\t/" >>"$results"
    elif [ $status -eq 0 ]; then
        printf '%s\tresult\t(no result lines)\t\t\t-\t-\n' "$name" >>"$results"
    fi
    if [ $status -ne 0 ]; then
        printf '%s\tresult\t(exit status %d)\t\t\t-\tfailed\n' "$name" "$status" >>"$results"
    fi
done

python3 - "$json" "$results" <<'EOF'
import json, sys

as_json = sys.argv[1] == "1"
rows = []
with open(sys.argv[2], encoding="utf-8") as lines:
    for line in lines:
        fields = line.rstrip("\n").split("\t")
        if len(fields) != 7:
            continue
        bench, _, measure, value, unit, goal, verdict = fields
        rows.append({"benchmark": bench, "measure": measure, "value": value, "unit": unit,
                     "goal": goal, "verdict": verdict})

if as_json:
    for row in rows:
        try:
            row["value"] = float(row["value"])
        except ValueError:
            row["value"] = None
    print(json.dumps(rows, indent=1, ensure_ascii=False))
    sys.exit(0)

def cells(row):
    unit = " " + row["unit"] if row["unit"] else ""
    goal = row["goal"] + unit if row["goal"] != "-" else "-"
    return [row["benchmark"].removeprefix("bench_"), row["measure"], row["value"] + unit, goal,
            row["verdict"]]

table = [["benchmark", "measure", "value", "goal", "verdict"]] + [cells(r) for r in rows]
widths = [max(len(r[i]) for r in table) for i in range(5)]
for i, r in enumerate(table):
    print("  ".join(c.ljust(w) if k != 2 else c.rjust(w) for k, (c, w) in enumerate(zip(r, widths))).rstrip())
    if i == 0:
        print("  ".join("-" * w for w in widths))
missed = sum(r["verdict"] in ("missed", "failed") for r in rows)
goals = sum(r["goal"] != "-" for r in rows)
print(f"\n{goals - missed} of {goals} goals met" + (f", {missed} missed or failed" if missed else ""))
EOF
exit 0
