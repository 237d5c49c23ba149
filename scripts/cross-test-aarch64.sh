#!/usr/bin/env bash
# Cross-builds the project for 64-bit ARM (aarch64) on an x86-64 Debian machine and
# runs its tests under qemu-user, which runs the real aarch64 C library:
#   1. the host packages (scripts/setup.sh, then the cross compiler and qemu-user);
#   2. an arm64 sysroot, unpacked with dpkg-deb from Debian's arm64 packages fetched
#      through a private apt state, so the machine's own dpkg architectures and apt
#      lists stay as they are (in ${TORVA_CACHE_DIR:-.cache}/aarch64, made once);
#   3. the main build in build-aarch64 (plug-in, tests, host tests, benchmark) and its
#      ctest;
#   4. the plain-lane test project twice, in build-aarch64-plain with the plain C++
#      lanes and in build-aarch64-native with the NEON lanes, and its test program.
# Prints the counts of every suite at the end and fails when any suite failed.
#
# Usage: scripts/cross-test-aarch64.sh [--plain-only]
#   --plain-only (or TORVA_AARCH64_PLAIN_ONLY=1) leaves out the main build, the slow part.
#   JOBS sets the build's parallelism (default: the number of CPUs); JUCE_DIR a JUCE tree
#   other than the one scripts/setup.sh unpacks.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TORVA_CACHE_DIR:-$here/.cache}"
arm="$cache/aarch64"
jobs="${JOBS:-$(nproc)}"
plain_only="${TORVA_AARCH64_PLAIN_ONLY:-0}"

while [ $# -gt 0 ]; do
  case "$1" in
    --plain-only) plain_only=1 ;;
    -h|--help) sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "cross-test-aarch64: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# JUCE rebuilds its own build tool natively with a plain `cmake --build`, which takes
# its parallelism from here rather than from --parallel.
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"

stage_names=()
stage_seconds=()
note_time() { # note_time NAME START: notes the wall time of a stage begun at START
  stage_names+=("$1")
  stage_seconds+=($((SECONDS - $2)))
}

# ---------------------------------------------------------------------------------
# 1. Host packages

mkdir -p "$arm"
# Another install may hold dpkg's lock for a while; apt waits for it instead of failing.
# (apt reads this file in addition to its own configuration.)
echo 'DPkg::Lock::Timeout "900";' > "$arm/apt-wait-for-lock.conf"
export APT_CONFIG="$arm/apt-wait-for-lock.conf"

install_host_packages() {
  bash "$here/scripts/setup.sh"
  source "$here/scripts/install-packages.sh"
  install_missing_packages cross-test-aarch64 g++-aarch64-linux-gnu qemu-user
}

# ---------------------------------------------------------------------------------
# 2. The arm64 sysroot

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"

# The URI of the machine's own Debian source for SUITE, from its deb822 .sources files
# or its one-line .list files; empty when there is none.
apt_source_for_suite() {
  local suite="$1" f uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v suite="$suite" '
      BEGIN { RS = "" }
      {
        uri = ""; deb = 0; match_suite = 0; enabled = 1
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          m = split(lines[i], w, /[ \t]+/)
          if (w[1] == "Types:")   for (j = 2; j <= m; j++) if (w[j] == "deb") deb = 1
          if (w[1] == "URIs:")    uri = w[2]
          if (w[1] == "Suites:")  for (j = 2; j <= m; j++) if (w[j] == suite) match_suite = 1
          if (w[1] == "Enabled:" && w[2] == "no") enabled = 0
        }
        if (deb && match_suite && enabled && uri != "") { print uri; exit }
      }' "$f")
    if [ -n "$uri" ]; then echo "${uri%/}"; return; fi
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk -v suite="$suite" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit }
      }' "$f")
    if [ -n "$uri" ]; then echo "${uri%/}"; return; fi
  done
}

# The development packages the build links against, for arm64; apt adds their
# dependencies.
arm_packages=(
  libasound2-dev libjack-jackd2-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libxcomposite-dev libfreetype-dev libfontconfig-dev
  libpng-dev libjpeg-dev zlib1g-dev libgl-dev libexpat1-dev libgtest-dev libgmock-dev
  libbenchmark-dev libxml2-dev uuid-dev libbrotli-dev
)
# Left out of the sysroot: what the cross toolchain brings itself (its C library and
# C++ runtime and their headers, which these would shadow) and arm64 programs and
# drivers of no use here.
arm_excluded=(
  libc6 libc6-dev libc-dev-bin libgcc-s1 libstdc++6 gcc-12-base linux-libc-dev
  libcrypt-dev libnsl-dev libtirpc-dev rpcsvc-proto pkg-config pkgconf-bin pkgconf
  debconf libllvm15 libgl1-mesa-dri libz3-4
)

make_sysroot() {
  local sysroot="$arm/sysroot" stamp="$arm/sysroot.stamp"
  local want
  want="$codename | ${arm_packages[*]} | ${arm_excluded[*]}"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && [ -d "$sysroot/usr/include" ]; then
    echo "cross-test-aarch64: arm64 sysroot already in place"
    return 0
  fi

  local mirror security
  mirror="$(apt_source_for_suite "$codename")"
  if [ -z "$mirror" ]; then
    echo "cross-test-aarch64: no Debian mirror for $codename found in the apt configuration" >&2
    return 1
  fi
  security="$(apt_source_for_suite "$codename-security")"
  security="${security:-$mirror-security}"

  # A private apt state that knows only arm64 and believes nothing is installed, so it
  # downloads every package with all its dependencies.
  local a="$arm/apt"
  # The parts folders are empty ones of its own: apt reads nothing from the machine's,
  # and finds a folder where it looks for one.
  mkdir -p "$a/etc/sources.list.d" "$a/etc/preferences.d" "$a/state/lists/partial" "$a/cache/archives/partial"
  : > "$a/state/status"
  : > "$a/etc/preferences"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat > "$a/etc/sources.list" <<SRC
deb [arch=arm64 signed-by=$keyring] $mirror $codename main
deb [arch=arm64 signed-by=$keyring] $mirror $codename-updates main
deb [arch=arm64 signed-by=$keyring] $security $codename-security main
SRC
  cat > "$a/apt.conf" <<CONF
Dir::Etc::SourceList "$a/etc/sources.list";
Dir::Etc::SourceParts "$a/etc/sources.list.d";
Dir::Etc::Preferences "$a/etc/preferences";
Dir::Etc::PreferencesParts "$a/etc/preferences.d";
Dir::State "$a/state";
Dir::State::Lists "$a/state/lists";
Dir::State::status "$a/state/status";
Dir::Cache "$a/cache";
Dir::Cache::Archives "$a/cache/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Sandbox::User "root";
APT::Install-Recommends "false";
CONF
  echo "cross-test-aarch64: fetching the arm64 packages"
  APT_CONFIG="$a/apt.conf" apt-get update -qq
  APT_CONFIG="$a/apt.conf" apt-get install -y -qq --download-only "${arm_packages[@]}" >/dev/null

  echo "cross-test-aarch64: unpacking the arm64 sysroot"
  rm -rf "$sysroot" "$stamp"
  mkdir -p "$sysroot"
  local deb package unpacked=0
  for deb in "$a"/cache/archives/*.deb; do
    package="$(dpkg-deb -f "$deb" Package)"
    case " ${arm_excluded[*]} " in *" $package "*) continue ;; esac
    dpkg-deb -x "$deb" "$sysroot"
    unpacked=$((unpacked + 1))
  done

  # Absolute symlinks (libz.so -> /lib/aarch64-linux-gnu/...) would point into this
  # machine's own folders; made relative they stay inside the sysroot. Left absolute,
  # CMake's FindEXPAT, for one, silently takes the static libexpat.a instead.
  local link target
  while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    if [ -e "$sysroot$target" ]; then
      ln -sfn "$(realpath -s --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
    fi
  done < <(find "$sysroot" -type l -lname '/*' -print0)

  echo "$want" > "$stamp"
  echo "cross-test-aarch64: $unpacked packages unpacked into the sysroot"
}

# The wrappers the toolchain file names. Each finds the sysroot beside its own folder.
make_wrappers() {
  mkdir -p "$arm/bin"
  cat > "$arm/bin/aarch64-pkg-config" <<'WRAP'
#!/bin/sh
# pkg-config answering from the arm64 sysroot only.
root="$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)"
export PKG_CONFIG_SYSROOT_DIR="$root/sysroot"
export PKG_CONFIG_LIBDIR="$root/sysroot/usr/lib/aarch64-linux-gnu/pkgconfig:$root/sysroot/usr/lib/pkgconfig:$root/sysroot/usr/share/pkgconfig"
unset PKG_CONFIG_PATH
exec pkg-config "$@"
WRAP
  cat > "$arm/bin/qemu-arm64-run" <<'WRAP'
#!/bin/sh
# Runs an aarch64 program under qemu-user: the C library and C++ runtime of the cross
# toolchain, every other library from the arm64 sysroot. -E sets LD_LIBRARY_PATH for
# the program only, not for qemu itself.
root="$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)"
s="$root/sysroot"
exec qemu-aarch64 -L /usr/aarch64-linux-gnu \
  -E "LD_LIBRARY_PATH=$s/usr/lib/aarch64-linux-gnu:$s/lib/aarch64-linux-gnu" "$@"
WRAP
  chmod +x "$arm/bin/aarch64-pkg-config" "$arm/bin/qemu-arm64-run"
}

# ---------------------------------------------------------------------------------
# 3. and 4. Builds and tests

juce_dir="${JUCE_DIR:-$cache/juce}"
export TORVA_AARCH64_DIR="$arm"
cross_configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_TOOLCHAIN_FILE=$here/cmake/aarch64-toolchain.cmake"
  "-DTORVA_AARCH64_DIR=$arm" "-DJUCE_DIR=$juce_dir")

build_main() {
  cmake -S "$here" -B "$here/build-aarch64" "${cross_configure[@]}" \
    && cmake --build "$here/build-aarch64" --parallel "$jobs"
}

test_main() {
  mkdir -p "$here/build-aarch64/test-output"
  TORVA_DATA_DIR="$(mktemp -d -p "$logs")" \
    ctest --test-dir "$here/build-aarch64" --output-on-failure -j "$jobs"
}

build_plain_lanes() { # build_plain_lanes FOLDER [CMAKE OPTION...]
  local dir="$1"
  shift
  cmake -S "$here/tests/plain-lanes" -B "$dir" "${cross_configure[@]}" "$@" >/dev/null \
    && cmake --build "$dir" --parallel "$jobs"
}

test_plain_lanes() { # test_plain_lanes FOLDER
  TORVA_DATA_DIR="$(mktemp -d -p "$logs")" \
    "$arm/bin/qemu-arm64-run" "$1/torva_plain_lane_tests" --gtest_brief=1
}

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
suite_names=()
suite_results=()

# The counts of a finished suite from its log: ctest's or googletest's summary lines.
ctest_summary() { # ctest_summary LOG RC
  local line failed
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1 || true)"
  if [ -z "$line" ]; then echo "no ctest summary (exit status $2)"; return; fi
  local failed_count total
  failed_count="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")"
  failed="$(awk '/^The following tests FAILED:/ { f = 1; next }
                 f && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); print "    " $0 }' "$1")"
  echo "$((total - failed_count)) passed, $failed_count failed of $total"
  if [ -n "$failed" ]; then echo "$failed"; fi
}

gtest_summary() { # gtest_summary LOG RC
  local total passed skipped names failed
  total="$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$1" | tail -n 1)"
  passed="$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$1" | tail -n 1)"
  if [ -z "$total" ] || [ -z "$passed" ]; then echo "no test summary (exit status $2)"; return; fi
  skipped="$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?\..*/\1/p' "$1" | tail -n 1)"
  failed=$((total - passed - ${skipped:-0}))
  # --gtest_brief prints a line for each failed test as it ends, and no list at the end.
  names="$(sed -nE 's/^\[  FAILED  \] ([^ ]+.*) \([0-9]+ ms\)$/    \1/p' "$1")"
  echo "$passed passed, $failed failed of $total${skipped:+, $skipped skipped}"
  if [ -n "$names" ]; then echo "$names"; fi
  if [ "$2" -ne 0 ] && [ "$failed" -eq 0 ]; then echo "    (exit status $2)"; fi
}

# run_suite NAME KIND BUILD-COMMAND... -- TEST-COMMAND...: builds, then tests, both
# timed; a failed build skips the tests. Notes the suite's result either way.
failures=0
run_suite() {
  local name="$1" kind="$2" build=() test=() rc=0 start
  shift 2
  while [ "$1" != "--" ]; do build+=("$1"); shift; done
  shift
  test=("$@")
  start=$SECONDS
  "${build[@]}" || rc=$?
  note_time "$name: build" "$start"
  if [ "$rc" -ne 0 ]; then
    suite_names+=("$name"); suite_results+=("BUILD FAILED (exit status $rc)"); failures=$((failures + 1))
    return 0
  fi
  local log="$logs/$name.log"
  start=$SECONDS
  "${test[@]}" 2>&1 | tee "$log" || rc=$?
  note_time "$name: test run" "$start"
  suite_names+=("$name")
  suite_results+=("$("${kind}_summary" "$log" "$rc")")
  if [ "$rc" -ne 0 ]; then failures=$((failures + 1)); fi
}

start=$SECONDS
install_host_packages
note_time "host packages" "$start"
start=$SECONDS
make_sysroot
note_time "arm64 sysroot" "$start"
make_wrappers
if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
  echo "cross-test-aarch64: no JUCE tree at $juce_dir" >&2
  exit 1
fi

if [ "$plain_only" = 1 ]; then
  echo "cross-test-aarch64: leaving out the main build"
else
  run_suite main ctest build_main -- test_main
fi
run_suite plain-lanes gtest build_plain_lanes "$here/build-aarch64-plain" \
  -- test_plain_lanes "$here/build-aarch64-plain"
run_suite native-lanes gtest build_plain_lanes "$here/build-aarch64-native" -DTORVA_NATIVE_LANES=ON \
  -- test_plain_lanes "$here/build-aarch64-native"

echo
echo "== aarch64 summary =="
for i in "${!stage_names[@]}"; do
  printf '  %-26s %3d min %02d s\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
done
for i in "${!suite_names[@]}"; do
  printf '  %-14s %s\n' "${suite_names[$i]}" "${suite_results[$i]}"
done
if [ "$failures" -ne 0 ]; then
  echo "cross-test-aarch64: $failures suite(s) failed"
  exit 1
fi
echo "cross-test-aarch64: all suites passed"
