#!/usr/bin/env bash
# Checks the bash completion of velkor: what it offers at each place, and that
# it knows exactly the options each verb's --help names (so the two cannot
# drift apart). bash-completion's helpers are stood in for, so the test needs
# only bash.  Usage: completion_test.sh VELKOR
set -euo pipefail
velkor=$1
here=$(dirname "$0")
failures=0

# Stand-ins: the words as bash-completion splits them; _filedir records its
# argument instead of listing files.
_init_completion() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${words[cword]}
    prev=${words[cword - 1]}
}
_filedir() { filedir="files ${1:-any}"; }
complete() { :; }
# shellcheck source=velkor.bash-completion
source "$here/velkor.bash-completion"

# Completes the line (its last word is being typed) and prints the offer.
offer() {
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    filedir=""
    _velkor
    if [[ -n $filedir ]]; then echo "$filedir"; else printf '%s\n' "${COMPREPLY[@]}" | sort | xargs; fi
}

expect() {
    local got
    got=$(offer "$1")
    if [[ $got != "$2" ]]; then
        echo "FAILED '$1': got '$got', expected '$2'"
        failures=$((failures + 1))
    fi
}

expect "velkor " "--help --version flash ping project records valves workbook"
expect "velkor rec" "records"
expect "velkor records " "--help export list pull report show"
expect "velkor workbook " "--help export import"
expect "velkor records show --" "--flow-unit --help --json --pressure-unit"
expect "velkor records show " "files r780"
expect "velkor project push --yes " "files proj"
expect "velkor workbook import " "files @(xlsx|xlsm|xls)"
expect "velkor workbook import calc.xlsx " "files proj"
expect "velkor workbook export --cache dir a.proj " "files @(xlsx|xlsm|xls)"
expect "velkor records export r.r780 --csv " "files any"
expect "velkor valves --cache " "files -d"
expect "velkor project report a.proj --pdf " "files pdf"
expect "velkor project handover a.proj --record " "files r780"
expect "velkor project handover --band -5,5 " "files proj"
expect "velkor records list --language " ""

# Every verb's options, as its --help names them.
verbs=("ping" "flash" "valves" "records list" "records pull" "records show" "records export"
    "records report" "project show" "project check" "project handover" "project pull" "project push" "project report"
    "project set" "project add-branch" "project delete-branch" "workbook import" "workbook export")
for verb in "${verbs[@]}"; do
    # shellcheck disable=SC2086
    named=$("$velkor" $verb --help | { grep -o -- '--[a-z-]*' || true; } | sort -u | xargs)
    offered=$(_velkor_options "$verb" | tr ' ' '\n' | sed '/^$/d' | sort -u | xargs)
    if [[ $named != "$offered" ]]; then
        echo "FAILED $verb: --help names '$named', the completion offers '$offered'"
        failures=$((failures + 1))
    fi
done
# Every verb of the usage is known, and every known verb is in the usage.
listed=$("$velkor" --help | sed -n 's/^  \([a-z]\+\( [a-z-]\+\)\?\) .*/\1/p' | sed 's/ [A-Z].*//' | sort -u)
for verb in "${verbs[@]}"; do
    grep -qx "$verb" <<<"$listed" || { echo "FAILED: '$verb' is not in velkor --help"; failures=$((failures + 1)); }
done
while read -r verb; do
    printf '%s\n' "${verbs[@]}" | grep -qx "$verb" ||
        { echo "FAILED: '$verb' of velkor --help is not completed"; failures=$((failures + 1)); }
done <<<"$listed"
exit $((failures != 0))
