#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the core's tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz
# targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
./tools/ensure-deps.sh test
# Every clone of the project on this machine shares one compiler cache: paths below the
# checkout are hashed relative to it, so a fresh clone builds from the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

JOBS=${QM_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1

# Builds one tree; a compiler warning in the project's own files fails the run as an error does. The
# compiler cache replays the warnings of what it hands back, so a build from the cache is judged as a
# fresh one; third-party headers (outside the checkout) are left out.
build() {
  local log status
  log=$(mktemp)
  set +e
  cmake --build "$1" -j "$JOBS" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  local warnings
  warnings=$(grep -E "^(\.\./|$PWD/)[^: ]+:[0-9]+(:[0-9]+)?: warning:" "$log" | sort -u || true)
  rm -f "$log"
  [ "$status" -eq 0 ] || exit "$status"
  if [ -n "$warnings" ]; then
    echo "== the build of $1 printed warnings in the project's own files:" >&2
    echo "$warnings" >&2
    exit 1
  fi
}

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=ON >/dev/null
build build
echo "== tests"
ctest --test-dir build -j "$JOBS" --timeout 600

echo "== core tests under ASan/UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_CORE_ONLY=ON >/dev/null
build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$JOBS" -L core --timeout 900

if [ -d fuzz ]; then
  echo "== fuzz targets (bounded)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  build build-fuzz
  ./fuzz/run-all.sh build-fuzz
fi
echo "== all tests passed"
