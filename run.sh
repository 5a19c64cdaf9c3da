#!/usr/bin/env bash
# Sets up and builds the system, then makes the sample patient disc the viewers
# will open. No viewer program exists yet, so that is where it stops.
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
disc=build/sample-disc
rm -rf "$disc"
./build/tools/make_sample_disc "$disc"
echo
echo "Built the DICOM core, its tests and tools (build/), and made a sample patient disc in $disc:"
if command -v dcmdump >/dev/null; then
  dcmdump -q "$disc/DICOMDIR" | grep -c "(0004,1430)" | sed 's/^/  directory records: /'
fi
echo "No viewer program exists yet, so there is nothing to start; ./test.sh checks the core."
