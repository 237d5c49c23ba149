#!/usr/bin/env bash
# Builds the product, the framework, the tests and the hosted VST3 with gcc's
# address and undefined-behaviour sanitizers in their own build folder, then runs
# the whole test suite there. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${1:-build-sanitize}"
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTORVA_SANITIZE=ON -DTORVA_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs"

# Leaks are checked too: the framework shuts down without any. Undefined behaviour
# stops the test program with its stack, like a memory error does.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
bash scripts/run-tests.sh "$build_dir"
