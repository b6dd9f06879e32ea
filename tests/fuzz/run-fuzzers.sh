#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, all at once, each
# on its committed seeds and on the seeds the tests left behind. A seed folder
# is named after its target without the "fuzz_" prefix (seeds/download/ feeds
# fuzz_download). Fails when any target finds a crash or a sanitizer report,
# and when a seed folder names no target, whose seeds would otherwise never
# be run.
set -u
build=$(cd "$1" && pwd)
artifact_seeds=$(mkdir -p "$2" && cd "$2" && pwd)
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
targets=("$build"/tests/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi

stray=0
for folder in "$here"/seeds/*/ "$artifact_seeds"/*/; do
  short=$(basename "$folder")
  if [ ! -x "$build/tests/fuzz/fuzz_$short" ]; then
    echo "seed folder $folder names no fuzz target (expected $build/tests/fuzz/fuzz_$short)"
    stray=1
  fi
done
[ $stray -eq 0 ] || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for target in "${targets[@]}"; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  short=${name#fuzz_}
  corpus="$work/$short"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/seeds/$short" ] && seeds+=("$here/seeds/$short")
  [ -d "$artifact_seeds/$short" ] && seeds+=("$artifact_seeds/$short")
  ( cd "$work" && QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=20 -print_final_stats=1 "$corpus" "${seeds[@]}" >"$work/$short.log" 2>&1 ) &
  pids+=($!)
  names+=("$short")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: no crash ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz ${names[$i]}: FAILED"
    tail -n 60 "$work/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
