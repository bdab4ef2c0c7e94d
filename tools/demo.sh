#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument simulator with a
# demo state folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

demo="$PWD/demo"
mkdir -p "$demo/state"
socket="$demo/velkor.sock"
echo "Simulator socket: $socket"
echo "Reach it with:  VELKOR_DEVICE=sim:$socket build/bin/velkor ping"
echo "Stop it with Ctrl+C."
exec build/bin/velkor-sim --socket "$socket" --state "$demo/state" --log "$demo/sim.log"
