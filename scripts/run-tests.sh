#!/usr/bin/env bash
# Runs the test suite through ctest, inside a virtual X display when none is set.
set -euo pipefail
build_dir="${1:-build}"
mkdir -p "$build_dir/test-output"

# Tests never touch the user's real preferences.
export TORVA_DATA_DIR="${TORVA_DATA_DIR:-$(mktemp -d)}"

run() { ctest --test-dir "$build_dir" --output-on-failure; }

if [ -n "${DISPLAY:-}" ]; then
  run
else
  export -f run
  export build_dir
  xvfb-run -a -s "-screen 0 1920x1200x24" bash -c run
fi
