#!/usr/bin/env bash
# Starts the standalone program that the build produced.
set -euo pipefail
build_dir="${1:-build}"
app="$build_dir/TORVA_artefacts/Release/Standalone/T-ORVA"

if [ ! -x "$app" ]; then
  echo "run: $app was not built" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display. The program is built at $app;" >&2
  echo "     start it under a virtual display with: xvfb-run -a \"$app\"" >&2
  exit 1
fi
exec "$app"
