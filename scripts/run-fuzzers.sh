#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on its seed corpus; any crash,
# leak or hang fails the run.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
status=0
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  corpus=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
  fi
  echo "== fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 60 "$build/fuzz-$name.log"; status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$build/fuzz-$name.log" || true
  fi
  rm -rf "$corpus"
done
exit $status
