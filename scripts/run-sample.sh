#!/usr/bin/env bash
# Paints the synthetic sample panorama and renders the view the viewer shows
# first, headlessly, into out/sample-view.png.
set -euo pipefail
build=${1:-build}
mkdir -p out
"$build/bin/vorlinde-samplegen" cylinder out/sample-pano.jpg
"$build/bin/vorlinde-render" out/sample-pano.jpg -o out/sample-view.png --size 960x540 --smooth
echo "rendered out/sample-view.png from out/sample-pano.jpg"
