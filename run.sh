#!/usr/bin/env bash
# Sets up and builds the system, makes the sample patient disc and opens it in the full viewer
# (pellucor), with the argument "ostrane" in the mac disc viewer (its bundle copied onto the disc beside
# the DICOMDIR, as a burnt disc has it), or with "tarnwick" in the disc viewer of the Windows design.
set -euo pipefail
cd "$(dirname "$0")"
# Only what building and running need; ./test.sh adds the test peers.
./tools/ensure-deps.sh run
# Every clone of the project on this machine shares one compiler cache: paths below the
# checkout are hashed relative to it, so a fresh clone builds from the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
disc=build/sample-disc
rm -rf "$disc"
./build/tools/make_sample_disc "$disc"
echo
echo "Built the system (build/) and made a sample patient disc in $disc:"
if command -v dcmdump >/dev/null; then
  dcmdump -q "$disc/DICOMDIR" | grep -c "(0004,1430)" | sed 's/^/  directory records: /'
fi
# The main job is the full viewer on the sample disc; "./run.sh ostrane" or "./run.sh tarnwick" opens a
# disc viewer instead.
pellucor=build/mac/viewer/app/pellucor
tarnwick=build/windows/app/tarnwick
ostrane="$disc/Ostrane.app/Contents/MacOS/ostrane"
# The disc viewer finds the DICOMDIR beside its bundle, as on a disc Pellucor burns, and carries its
# libraries as a disc does (the links followed).
rm -rf "$disc/Ostrane.app"
cp -rL build/mac/discviewer/Ostrane.app "$disc/"
case "${1:-pellucor}" in
  tarnwick) viewer=("$tarnwick" "$disc") ;;
  pellucor) viewer=("$pellucor" "$disc/DICOMDIR") ;;
  ostrane) viewer=("$ostrane") ;;
  *) echo "usage: $0 [pellucor|ostrane|tarnwick]" >&2; exit 2 ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available, so no viewer is started. On a desktop, open the disc with either viewer:"
  echo "  $pellucor $disc/DICOMDIR"
  echo "  $ostrane"
  echo "  $tarnwick $disc"
  echo "or, without a screen, under a virtual one: xvfb-run -a $pellucor $disc/DICOMDIR"
  exit 0
fi
echo "Starting ${viewer[0]##*/} on the sample disc."
exec "${viewer[@]}"
