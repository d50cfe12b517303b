#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each (default 30), JOBS at a time
# (default 2; 1 gives each target a core of its own on a two-core machine), on a
# copy of its seed corpus with its dictionary. Fails when any target reports a crash, a leak,
# a timeout, running out of memory or a sanitizer report; the inputs that did it are kept in
# BUILD_DIR/tests/fuzz/artifacts/<target>/ and the target's output is printed.
#
#   tests/fuzz/run_all.sh [BUILD_DIR] [SECONDS] [JOBS]      (default: build/fuzz 30 2)
set -euo pipefail

build=$(cd "${1:-build/fuzz}" && pwd)
seconds=${2:-30}
dictionaries=$(cd "$(dirname "$0")" && pwd)/dict
fuzz_dir=$build/tests/fuzz
jobs=${3:-2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=()
for program in "$fuzz_dir"/*_fuzz; do
  [ -x "$program" ] && targets+=("$(basename "$program")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_all: no fuzz targets in $fuzz_dir (build the fuzz preset first)" >&2
  exit 1
fi

# One target in a working directory of its own (the engine writes debug.log there and the
# settings reader reads config.cfg from it). Exit status 0 when it ran clean.
run_target() {
  local target=$1
  local dir=$work/$target
  local artifacts=$fuzz_dir/artifacts/$target
  mkdir -p "$dir/corpus" "$artifacts"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3
                 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "$dictionaries/$target.dict" ] && options+=(-dict="$dictionaries/$target.dict")
  local seeds=()
  [ -d "$fuzz_dir/corpus/$target" ] && seeds+=("$fuzz_dir/corpus/$target")
  local status=0
  (cd "$dir" && "$fuzz_dir/$target" "${options[@]}" corpus "${seeds[@]}") >"$dir/log" 2>&1 ||
    status=$?
  # A report that did not stop the run still counts.
  if [ "$status" -eq 0 ] &&
    grep -qE "runtime error:|ERROR: [A-Za-z]*Sanitizer|ERROR: libFuzzer" "$dir/log"; then
    status=1
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  if [ "$status" -eq 0 ]; then
    echo "run_all: $target: clean, ${runs:-?} runs in ${seconds} s"
  else
    echo "run_all: $target: FAILED (status $status); inputs in $artifacts" >&2
    cat "$dir/log" >&2
  fi
  return "$status"
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

if [ "$failed" -ne 0 ]; then
  echo "run_all: some fuzz targets failed" >&2
  exit 1
fi
echo "run_all: ${#targets[@]} targets ran clean"
