#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then checks the sources:
# clang-format on every tracked source, clang-tidy (when installed) on the
# sources changed since the last commit, or on those of the last commit when
# nothing changed.
#
#   --sanitize   instead: every test built with AddressSanitizer and
#                UndefinedBehaviorSanitizer in build-san/, and run there
#   --tidy-all   clang-tidy on every source (CI tidies the changed ones)
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
tidy_all=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=1 ;;
        --tidy-all) tidy_all=1 ;;
        *)
            echo "usage: bash tools/test.sh [--sanitize] [--tidy-all]" >&2
            exit 2
            ;;
    esac
done
jobs=${JOBS:-2}
export QT_QPA_PLATFORM=offscreen

run_sanitized_tests() {
    local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    flags+=" -fno-omit-frame-pointer"
    if [ ! -f build-san/build.ninja ]; then
        cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS="$flags" \
            -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
            -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
    fi
    cmake --build build-san --parallel "$jobs"
    # AddressSanitizer reports go to files, so that those of the programs the
    # tests start (velkor, velkor-sim) count as well: any report fails the
    # run. UndefinedBehaviorSanitizer ends the program at its first report.
    local reports=$PWD/build-san/sanitizer-reports status=0
    rm -rf "$reports" && mkdir -p "$reports"
    export ASAN_OPTIONS=detect_leaks=1:log_path=$reports/asan
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The emulated USB bed preloads umockdev's library, which cannot share a
    # process with the AddressSanitizer runtime; the plain run covers it.
    (cd build-san && ctest --output-on-failure -j"$jobs" --timeout 900 \
        -E '^usb_emulated_instrument$') || status=$?
    if compgen -G "$reports/*" >/dev/null; then
        cat "$reports"/*
        echo "sanitizers reported $(ls "$reports" | wc -l) findings (above)" >&2
        status=1
    fi
    return "$status"
}

check_format() {
    echo "clang-format: checking the tracked sources"
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}

# Sources to tidy: .cpp files in the compilation database, either all of them
# or those changed (a changed header brings the .cpp of the same name).
tidy_sources() {
    local changed
    if ((tidy_all)); then
        changed=$(git ls-files -- '*.cpp' '*.h')
    else
        changed=$({ git diff --name-only HEAD; git ls-files --others --exclude-standard; } |
            grep -E '\.(cpp|h)$' || true)
        [ -n "$changed" ] || changed=$(git diff --name-only HEAD~1 HEAD 2>/dev/null || true)
    fi
    printf '%s\n' "$changed" | python3 -c '
import json, os, sys
database = {os.path.realpath(e["file"]) for e in json.load(open("build/compile_commands.json"))}
for line in sys.stdin:
    path = os.path.realpath(line.strip())
    for candidate in (path, os.path.splitext(path)[0] + ".cpp"):
        if candidate in database:
            print(candidate)
            break
' | sort -u
}

check_tidy() {
    if ! command -v clang-tidy >/dev/null; then
        echo "clang-tidy is not installed: skipped"
        return
    fi
    local sources
    sources=$(tidy_sources)
    if [ -z "$sources" ]; then
        echo "clang-tidy: no changed sources"
        return
    fi
    echo "clang-tidy: $(printf '%s\n' "$sources" | wc -l) sources"
    printf '%s\n' "$sources" | xargs -P "$jobs" -n 4 clang-tidy -p build --quiet 2>/dev/null
}

bash tools/setup.sh
if ((sanitize)); then
    run_sanitized_tests
    exit 0
fi

(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)
check_format
check_tidy
