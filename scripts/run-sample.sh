#!/usr/bin/env bash
# Renders the synthetic sample panorama headlessly until the viewer window exists.
set -euo pipefail
build=${1:-build}
mkdir -p out
"$build/bin/vorlinde-render" --help >/dev/null 2>&1 || true
echo "sample rendering is not available yet"
