#!/usr/bin/env bash
# Runs the test suite through ctest. Each test program starts a virtual X display of
# its own (Xvfb, tests/support/PrivateDisplay), so no display needs to be set.
set -euo pipefail
build_dir="${1:-build}"
mkdir -p "$build_dir/test-output"

# Tests never touch the user's real preferences.
if [ -z "${TORVA_DATA_DIR:-}" ]; then
  TORVA_DATA_DIR="$(mktemp -d)"
  trap 'rm -rf "$TORVA_DATA_DIR"' EXIT
fi
export TORVA_DATA_DIR

ctest_command=(ctest --test-dir "$build_dir" --output-on-failure)

"${ctest_command[@]}"

# The engine's bit-exact tests again, built with the plain C++ lanes.
bash "$(dirname "${BASH_SOURCE[0]}")/run-plain-lane-tests.sh" "$build_dir"
