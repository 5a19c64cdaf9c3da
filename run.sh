#!/usr/bin/env bash
# Sets up and builds the system. The viewers do not exist yet, so this builds
# every target there is and says so.
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
echo "Built the DICOM core library and its tests (build/)."
echo "No viewer program exists yet, so there is nothing to start; run ./test.sh to check the core."
