#!/usr/bin/env bash
# Installs what is missing, builds, and shows Velkordesk against a simulated
# instrument: the bundled upgrade script applied (its valve database), a demo
# project and measurement records. Velkordesk runs in a fresh working folder,
# so its first start asks to connect and reads the valve database from the
# instrument. Quitting Velkordesk stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

root="$PWD"
demo="$root/demo"
rm -rf "$demo"
mkdir -p "$demo/state" "$demo/work"
# The simulator answers at the pace of full-speed USB, so the valve database
# read shows its progress as with a real instrument.
# Socket paths are short-lived and limited to 107 bytes: keep it under /tmp.
sockdir="$(mktemp -d /tmp/velkor-demo.XXXXXX)"
socket="$sockdir/velkor.sock"

"$root/build/bin/velkor-sim" --socket "$socket" --state "$demo/state" \
    --apply-script bundled --seed-demo --usb-pacing --log "$demo/sim.log" &
sim=$!
stop_sim() {
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
    rm -rf "$sockdir"
}
trap stop_sim EXIT

for _ in $(seq 100); do
    [ -S "$socket" ] && break
    sleep 0.1
done
[ -S "$socket" ] || { echo "The simulator did not start; see $demo/sim.log" >&2; exit 1; }

echo "Simulator: $socket (log: $demo/sim.log)"
echo "Velkordesk works in $demo/work; try File > Open project from Velkor10..., and"
echo "File > Open record from Velkor10... for the records window with its table and charts."

# The demo's flows are a few hundred litres per hour: unless the user chose
# units already, show them in l/h rather than as 0.0 m3/min.
settings="$root/build/bin/velkordesk.ini"
if [ ! -f "$settings" ]; then
    printf '[Units]\nFlow=5\nPressure=2\n' > "$settings"
fi

run=("$root/build/bin/velkordesk")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: running on a virtual X server (xvfb-run)." >&2
    run=(xvfb-run -a -s "-screen 0 1280x900x24" "${run[@]}")
fi
cd "$demo/work"
status=0
VELKOR_DEVICE="sim:$socket" "${run[@]}" || status=$?
exit "$status"
