#!/usr/bin/env bash
# Runs every fuzz target: first over its kept regression inputs, then for a
# bounded time from its seed corpus. Usage: fuzz/run-all.sh <build-dir> [seconds]
set -euo pipefail
build=$1
seconds=${2:-${QM_FUZZ_SECONDS:-20}}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  # One folder a target, removed when the target is done (an interrupted run removes the current one);
  # only a failed fuzzing run keeps its folder, for the inputs that failed it.
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if [ -d "$here/regressions/$name" ] && [ -n "$(ls -A "$here/regressions/$name")" ]; then
    if ! "$bin" "$here/regressions/$name"/* >/dev/null 2>"$work/regress.log"; then
      cat "$work/regress.log"
      rm -rf "$work"
      status=1
      continue
    fi
  fi
  mkdir -p "$work/corpus"
  [ -d "$here/seeds/$name" ] && cp -r "$here/seeds/$name/." "$work/corpus/" 2>/dev/null || true
  if [ -x "$here/seeds/$name.sh" ]; then "$here/seeds/$name.sh" "$work/corpus"; fi
  echo "fuzzing $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/" \
      "$work/corpus" >"$work/fuzz.log" 2>&1; then
    tail -40 "$work/fuzz.log"
    echo "fuzz target $name failed; inputs kept in $work"
    trap - EXIT
    status=1
  else
    rm -rf "$work"
  fi
done
exit $status
