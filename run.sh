#!/usr/bin/env bash
# Sets up and builds the system, makes the sample patient disc and opens it in the viewer.
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
disc=build/sample-disc
rm -rf "$disc"
./build/tools/make_sample_disc "$disc"
echo
echo "Built the system (build/) and made a sample patient disc in $disc:"
if command -v dcmdump >/dev/null; then
  dcmdump -q "$disc/DICOMDIR" | grep -c "(0004,1430)" | sed 's/^/  directory records: /'
fi
viewer=build/windows/app/tarnwick
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available, so the viewer is not started. On a desktop, open the disc with:"
  echo "  $viewer $disc"
  echo "or, without a screen, under a virtual one: xvfb-run -a $viewer $disc"
  exit 0
fi
echo "Starting the viewer on the sample disc."
exec "$viewer" "$disc"
