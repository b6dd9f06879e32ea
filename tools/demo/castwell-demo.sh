#!/usr/bin/env bash
# Runs the voting terminal's demonstration build, castwell-demo (the
# terminal with a script driver; castwell itself carries none), on a sample
# election with a simulated card reader.
#
#   tools/demo/castwell-demo.sh BUILD_DIR
#
# Everything lives under BUILD_DIR/demo (made afresh): the election medium
# (a plain folder holding the minimal sample's download file and a label
# file), the terminal's main folder, its working folder and a fresh settings
# root. With a display, the terminal opens on it and this console drives the
# card reader; without one, it runs offscreen at kiosk size with a script
# that ends by itself and leaves a PNG of each screen and dialog in
# BUILD_DIR/artifacts/demo.
set -euo pipefail

build=$(realpath "${1:-build}")
source_dir=$(realpath "$(dirname "$0")/../..")
demo=$build/demo
shots=$build/artifacts/demo

rm -rf "$demo" "$shots"
mkdir -p "$demo/media" "$demo/main" "$demo/work" "$demo/registry" "$shots"

# The election medium: the minimal sample's download file and a label file
# (its precinct 101 is the one the reader simulator's voters' cards carry).
# The audio ballot's prompts go into the terminal's main folder, spoken where
# espeak-ng is installed.
"$build/tools/electiongen/electiongen" --output "$demo/media/election.dld" \
    --speech --prompts "$demo/main/" "$source_dir/tools/elections/minimal.json"
printf 'MINIMAL SAMPLE ELECTION\nDEMO VOTE CENTRE\n' > "$demo/media/label.txt"
cp "$build/castwell/hand.bmp" "$demo/work/"

# The reader simulator, its console fed through a pipe that stays open.
console=$demo/reader-console
mkfifo "$console"
"$build/tools/readersim/marvessa_readersim" binary-motor < "$console" > "$demo/reader.out" 2> "$demo/reader.err" &
reader_pid=$!
exec 3> "$console"
cleanup() {
    exec 3>&- || true
    kill "$reader_pid" 2>/dev/null || true
    wait "$reader_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -s "$demo/reader.out" ] && break
    sleep 0.1
done
pty=$(head -n 1 "$demo/reader.out")
[ -n "$pty" ] || { echo "the reader simulator did not start" >&2; exit 1; }

# A fresh settings root.
export MARVESSA_REGISTRY=$demo/registry
python3 "$source_dir/tools/demo/write-settings.py" "$MARVESSA_REGISTRY" \
    SysDir="$build/system/" MainDir="$demo/main/" DefDir="$demo/media/" \
    CardComPort=COM1 COM1="$pty" MediaIsPlainFolder=dword:1 Shutdown=dword:0 \
    "Vurododazu Castwell\\ProtCounter=dword:0"

cd "$demo/work"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "castwell-demo is starting. Commands: a = administrator's card (PIN 1234), v = voter's card,"
    echo "c = challenged voter's card, i = the last card again, r = remove the card, q = quit."
    "$build/tools/demo/castwell-demo" &
    castwell_pid=$!
    while kill -0 "$castwell_pid" 2>/dev/null; do
        read -r -t 1 key || continue
        case "$key" in
            a) echo "insert 2 admin" >&3 ;;
            v) echo "insert 2 voter" >&3 ;;
            c) echo "insert 2 challenged" >&3 ;;
            i) echo "reinsert" >&3 ;;
            r) echo "remove" >&3 ;;
            q) kill "$castwell_pid"; break ;;
        esac
    done
    wait "$castwell_pid" || true
else
    QT_QPA_PLATFORM="offscreen:configfile=$source_dir/tools/demo/kiosk-screen.json" \
    XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)} \
        timeout 180 "$build/tools/demo/castwell-demo" \
            --script "$source_dir/tools/demo/castwell-offscreen.script" \
            --shots "$shots" --reader-console "$console"
    echo "Screens saved in $shots:"
    ls "$shots"
fi
if [ -s "$demo/work/ZTK.err" ]; then
    echo "Error log (ZTK.err):"
    cat "$demo/work/ZTK.err"
fi
