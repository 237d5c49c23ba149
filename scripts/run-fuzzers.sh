#!/usr/bin/env bash
# Configures and builds the two libFuzzer targets with clang, ASan and UBSan in their
# own build folder, then fuzzes each for a while, seeded with the committed corpus.
# New inputs go to a scratch corpus and crashes, hangs and leaks to an artefacts
# folder, both inside the build folder; the committed corpus is only read.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir="${1:-build-fuzz}"
seconds="${2:-180}"
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTORVA_BUILD_FUZZERS=ON -DTORVA_BUILD_TESTS=OFF -DTORVA_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target torva_fuzz_state torva_fuzz_settings

# The processors the fuzzers make never touch the user's real preferences.
export TORVA_DATA_DIR="$build_dir/fuzz-data"
mkdir -p "$TORVA_DATA_DIR"

status=0
for target in state settings; do
  scratch="$build_dir/fuzz-corpus/$target"
  artefacts="$build_dir/fuzz-artefacts/$target"
  mkdir -p "$scratch" "$artefacts"
  echo "fuzz: $target for $seconds s"
  if ! "$build_dir/fuzz/torva_fuzz_$target" "$scratch" "fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -dict=fuzz/xml.dict \
       -artifact_prefix="$artefacts/"; then
    echo "fuzz: $target found a fault; the input is in $artefacts" >&2
    status=1
  fi
done
exit "$status"
