#!/usr/bin/env bash
# Builds the processor with the plain C++ lanes in place of the CPU's vector code and
# runs the bit-exact engine tests against it (tests/plain-lanes). The build goes
# beside the main one and takes its JUCE tree from the main build's cache.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
main_build="${1:-build}"
plain_build="${2:-$main_build-plain}"

configure=(cmake -S "$here/tests/plain-lanes" -B "$plain_build" -G Ninja -DCMAKE_BUILD_TYPE=Release)
juce_dir="$(sed -n 's/^JUCE_DIR:PATH=//p' "$main_build/CMakeCache.txt" 2>/dev/null || true)"
if [ -n "$juce_dir" ]; then configure+=("-DJUCE_DIR=$juce_dir"); fi

"${configure[@]}" >/dev/null
cmake --build "$plain_build" --parallel "${JOBS:-$(nproc)}"

if [ -z "${TORVA_DATA_DIR:-}" ]; then
  TORVA_DATA_DIR="$(mktemp -d)"
  trap 'rm -rf "$TORVA_DATA_DIR"' EXIT
fi
export TORVA_DATA_DIR
"$plain_build/torva_plain_lane_tests" --gtest_brief=1
