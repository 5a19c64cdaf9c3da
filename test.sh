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

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=ON >/dev/null
cmake --build build -j "$JOBS"
echo "== tests"
ctest --test-dir build -j "$JOBS" --timeout 600

echo "== core tests under ASan/UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$JOBS" -L core --timeout 900

if [ -d fuzz ]; then
  echo "== fuzz targets (bounded)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$JOBS"
  ./fuzz/run-all.sh build-fuzz
fi
echo "== all tests passed"
