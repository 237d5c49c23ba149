#!/usr/bin/env bash
# Installs what the fuzz build needs on top of scripts/setup.sh: Debian's clang with
# its sanitizer and libFuzzer runtimes, and llvm-symbolizer for readable stacks.
# Safe to run again: it skips whatever is already in place.
set -euo pipefail

packages=(clang libclang-rt-dev llvm)

source "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh"
install_missing_packages setup-fuzz "${packages[@]}"
