#!/usr/bin/env bash
# Shows the sample tour: in the viewer when it is built and a display is
# there (or xvfb-run can provide one), else rendered headlessly to a PNG.
set -euo pipefail
build=${1:-build}
tour="$build/samples/tour.vtw"
if [ -x "$build/bin/vorlinde" ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/bin/vorlinde" "$tour"
  elif command -v xvfb-run >/dev/null 2>&1 && [ -z "${CI:-}" ]; then
    echo "no display: starting the viewer under xvfb-run (close it with Ctrl-C)"
    exec xvfb-run -a "$build/bin/vorlinde" "$tour"
  fi
fi
mkdir -p out
"$build/bin/vorlinde-render" "$tour" -o out/sample-view.png --size 960x540 --smooth
echo "rendered the first scene of $tour to out/sample-view.png"
