#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need, then
# fetches and unpacks the JUCE 8 source tree into an ignored cache folder.
# Safe to run again: it skips whatever is already in place.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TORVA_CACHE_DIR:-$here/.cache}"
juce_version="8.0.6+ds"

packages=(
  build-essential g++ cmake ninja-build pkg-config dpkg-dev
  libasound2-dev libjack-jackd2-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libxcomposite-dev libfreetype-dev libfontconfig-dev
  libpng-dev libjpeg-dev zlib1g-dev libgl-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
  xvfb xauth fonts-dejavu-core
  python3 python3-numpy python3-pil
)

source "$here/scripts/install-packages.sh"
install_missing_packages setup "${packages[@]}"

# A JUCE tree given from outside wins over the cached one.
if [ -n "${JUCE_DIR:-}" ]; then
  echo "setup: using JUCE from JUCE_DIR"
  exit 0
fi

juce_dir="$cache/juce"
if [ -f "$juce_dir/CMakeLists.txt" ] && [ -f "$juce_dir/.torva-version" ] \
   && [ "$(cat "$juce_dir/.torva-version")" = "$juce_version" ]; then
  exit 0
fi

# The mirror is whatever this machine's apt already uses for Debian itself.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  if grep -qE '^Suites:.*\b(bookworm|trixie|stable)\b' "$f"; then
    mirror=$(awk '/^URIs:/ {print $2; exit}' "$f")
    [ -n "$mirror" ] && break
  fi
done
if [ -z "$mirror" ]; then
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    mirror=$(awk '$1=="deb" && $0 !~ /security/ {for (i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' "$f")
    [ -n "$mirror" ] && break
  done
fi
if [ -z "$mirror" ]; then
  echo "setup: no Debian mirror found in the apt configuration" >&2
  exit 1
fi

# A private apt configuration, so the machine's own lists and sources stay as they are.
apt_root="$cache/apt"
# Its parts folders are empty ones of its own: apt reads nothing from the machine's.
mkdir -p "$apt_root/lists/partial" "$apt_root/archives/partial" "$apt_root/etc/sources.list.d" "$apt_root/etc/preferences.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt_root/etc/sources.list" <<SRC
deb-src [signed-by=$keyring] $mirror trixie main
SRC
: > "$apt_root/etc/preferences"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_root/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_root/etc/sources.list.d"
  -o "Dir::Etc::Preferences=$apt_root/etc/preferences"
  -o "Dir::Etc::PreferencesParts=$apt_root/etc/preferences.d"
  -o "Dir::State::Lists=$apt_root/lists"
  -o "Dir::Cache::Archives=$apt_root/archives"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)
echo "setup: fetching the JUCE $juce_version sources"
apt-get "${apt_opts[@]}" update -qq
work="$cache/juce-src"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_opts[@]}" source --download-only "juce=${juce_version}-2" >/dev/null \
   || apt-get "${apt_opts[@]}" source --download-only juce >/dev/null)
dsc=$(ls "$work"/juce_*.dsc | head -n 1)
rm -rf "$juce_dir"
dpkg-source --no-check -x "$dsc" "$juce_dir" >/dev/null
echo "$juce_version" > "$juce_dir/.torva-version"
# dpkg-source leaves a copy of the upstream tarball beside the unpacked tree.
rm -rf "$work" "$cache"/juce_*.orig.tar.*
echo "setup: JUCE unpacked"
