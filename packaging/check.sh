#!/usr/bin/env bash
# Validates the desktop integration files: desktop entries, the file types
# (well-formed, and known by their glob and magic once compiled), the
# AppStream data and the man pages. Run by CTest and in CI.
set -euo pipefail
cd "$(dirname "$0")"

desktop-file-validate org.velkor.Velkordesk.desktop org.velkor.Velkorflash.desktop
xmllint --noout velkor-mime.xml icons/*.svg
appstreamcli validate --no-net org.velkor.Velkordesk.metainfo.xml \
    org.velkor.Velkorflash.metainfo.xml >/dev/null

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mime=$data/mime
mkdir -p "$mime/packages"
cp velkor-mime.xml "$mime/packages/velkor.xml"
XDG_DATA_HOME=$data update-mime-database "$mime" 2>"$data/errors"
if [ -s "$data/errors" ]; then
    cat "$data/errors" >&2
    exit 1
fi
for type in application/x-velkor-project application/x-velkor-record; do
    grep -q "$type" "$mime/globs2" || { echo "no glob for $type" >&2; exit 1; }
    grep -aq "$type" "$mime/magic" || { echo "no magic for $type" >&2; exit 1; }
done

for page in man/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings" >&2
        exit 1
    fi
done
echo "packaging files valid"
