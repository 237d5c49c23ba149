#!/usr/bin/env bash
# Runs the test suite through ctest, inside a virtual X display when none is set.
set -euo pipefail
build_dir="${1:-build}"
mkdir -p "$build_dir/test-output"

# Tests never touch the user's real preferences.
export TORVA_DATA_DIR="${TORVA_DATA_DIR:-$(mktemp -d)}"

ctest_command=(ctest --test-dir "$build_dir" --output-on-failure)

if [ -n "${DISPLAY:-}" ]; then
  "${ctest_command[@]}"
else
  xvfb-run -a -s "-screen 0 1920x1200x24" "${ctest_command[@]}"
fi

# The engine's bit-exact tests again, built with the plain C++ lanes.
bash "$(dirname "${BASH_SOURCE[0]}")/run-plain-lane-tests.sh" "$build_dir"
