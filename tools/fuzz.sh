#!/usr/bin/env bash
# Builds the fuzz harnesses of tests/fuzz (clang, ASan + UBSan, in build-fuzz)
# and runs each for a while on its seeds from tests/fuzz/corpus.
#
#   bash tools/fuzz.sh [SECONDS]   each harness SECONDS long (default 60)
#   bash tools/fuzz.sh --ci        each harness 20 s (what .ci/run uses)
#   bash tools/fuzz.sh --seeds     rewrite the generated seeds in tests/fuzz/corpus
#
# Prints one line per harness and exits non-zero when any harness found a
# crash, a leak or a timeout; the reproducer stays in build-fuzz/fuzz-findings.
# What a run adds to the corpus stays in build-fuzz/fuzz-corpus, never in the
# source tree. Reproduce with: build-fuzz/bin/fuzz_NAME REPRODUCER; once the
# fault is mended, keep the reproducer as tests/fuzz/corpus/NAME/regress-WHAT
# so that every later run tries it first ("ctest -R fuzz_" in build-fuzz runs
# all seeds once).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"

seconds=60
seeds=0
case "${1:-}" in
    "") ;;
    --ci) seconds=20 ;;
    --seeds) seeds=1 ;;
    *[!0-9]* | 0) echo "usage: $0 [SECONDS | --ci | --seeds]" >&2; exit 2 ;;
    *) seconds=$1 ;;
esac

harnesses=(project_file xml_load languages ini upgrade_script device_text valve_cache device_session
    records workbook table_export reports workbook_export xls_read commissioning)
compiler=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compiler" ]; then
    echo "fuzz: clang++ is not installed (tools/setup.sh installs it)" >&2
    exit 1
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$compiler" -DVELKOR_FUZZ=ON >/dev/null
fi
if ((seeds)); then
    ninja -C "$build" -j2 fuzz_make_seeds
    "$build/bin/fuzz_make_seeds" "$root/tests/fuzz/corpus"
    exit 0
fi
ninja -C "$build" -j2 "${harnesses[@]/#/fuzz_}"

# Scratch files of the harnesses go to a folder removed at the end, even
# after a crash; in memory where possible, as every save syncs its file.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=$(mktemp -d -p /dev/shm); else scratch=$(mktemp -d); fi
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export ASAN_OPTIONS="detect_leaks=1:symbolize=1"
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [ -n "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH="$symbolizer"; fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

failed=0
for name in "${harnesses[@]}"; do
    corpus="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    status=0
    "$build/bin/fuzz_$name" "$corpus" "$root/tests/fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ "$status" -eq 0 ]; then
        printf '%-16s ok     %10s runs in %s s, corpus %s inputs\n' "$name" "${runs:-?}" \
            "$seconds" "$(find "$corpus" -type f | wc -l)"
    else
        failed=1
        artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
        printf '%-16s FAILED after %s runs (exit %s): reproducer %s, log %s\n' "$name" \
            "${runs:-?}" "$status" "${artifact:-none}" "$log"
    fi
done
exit "$failed"
