#!/usr/bin/env bash
# Sourced by the setup scripts: install_missing_packages LABEL PACKAGE... installs,
# from the machine's own Debian sources, those of the packages that are not installed
# yet (with sudo when not run as root), and does nothing when all of them are.

install_missing_packages() {
  local label="$1"
  shift
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "$label: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
