#!/usr/bin/env bash
# Usage: same-drawing-with-other-fonts.sh <build folder> <other machine's fonts folder>
#
# Runs the drawing tests twice: on this machine's fonts, and under the
# fontconfig configuration of a machine with more fonts and other rules
# (fetch-other-machine-fonts.sh). Both runs must pass and leave the very same
# pictures and layouts: the programs' own font configuration decides every
# face. Exit 77 (skipped) when the other machine's fonts were not fetched.
set -uo pipefail

build=$(realpath "$1")
other=$(realpath -m "$2")
if [ ! -f "$other/fonts.conf" ]; then
    echo "skipped: no other machine's fonts in $other (make test fetches them)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tests=(
    "test_ballot"
    "test_keys"
    "test_platform --gtest_filter=FontSubstitutionsTest.*"
    "test_tools --gtest_filter=BallotRender.*"
)

# run <name> [VARIABLE=value...]: every drawing test, its files left in $work/<name>.
run() {
    local name=$1
    shift
    mkdir -p "$work/$name/artifacts" "$work/$name/registry" "$work/$name/runtime"
    chmod 700 "$work/$name/runtime"
    for t in "${tests[@]}"; do
        # shellcheck disable=SC2086  # the test's arguments split on purpose
        if ! env "$@" QT_QPA_PLATFORM=offscreen MARVESSA_ARTIFACTS_DIR="$work/$name/artifacts" \
                MARVESSA_REGISTRY="$work/$name/registry" XDG_RUNTIME_DIR="$work/$name/runtime" \
                "$build"/tests/$t > "$work/$name.log" 2>&1; then
            cat "$work/$name.log"
            echo "FAILED with $name fonts: $t"
            return 1
        fi
    done
}

run this-machine || exit 1
run other-machine FONTCONFIG_FILE="$other/fonts.conf" || exit 1
if ! diff -r -q "$work/this-machine/artifacts" "$work/other-machine/artifacts"; then
    echo "FAILED: the drawings differ between this machine's fonts and the other machine's"
    exit 1
fi
echo "same drawings: $(find "$work/this-machine/artifacts" -type f | wc -l) files"
