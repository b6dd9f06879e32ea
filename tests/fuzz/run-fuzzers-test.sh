#!/usr/bin/env bash
# Checks run-fuzzers.sh on a stand-in fuzz build: a target that stops at once
# runs on its seeds, and a seed folder that names no target fails the run
# instead of being left out unseen.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stand-in target for every committed seed folder, and one more, alpha.
mkdir -p "$work/build/tests/fuzz" "$work/seeds/alpha"
for name in alpha $(cd "$here/seeds" && ls); do
  printf '#!/bin/sh\necho "stat::number_of_executed_units: 1"\n' > "$work/build/tests/fuzz/fuzz_$name"
  chmod +x "$work/build/tests/fuzz/fuzz_$name"
done
echo seed > "$work/seeds/alpha/one"

if ! "$here/run-fuzzers.sh" "$work/build" "$work/seeds" 1 > "$work/out" 2>&1; then
  echo "FAIL: the runner failed with every seed folder naming a target"; cat "$work/out"; exit 1
fi

mkdir -p "$work/seeds/fuzz_alpha"
echo seed > "$work/seeds/fuzz_alpha/one"
if "$here/run-fuzzers.sh" "$work/build" "$work/seeds" 1 > "$work/out" 2>&1; then
  echo "FAIL: the runner passed with a seed folder that names no target"; cat "$work/out"; exit 1
fi
if ! grep -q "fuzz_alpha" "$work/out"; then
  echo "FAIL: the runner did not name the stray seed folder"; cat "$work/out"; exit 1
fi
echo "run-fuzzers.sh: ok"
