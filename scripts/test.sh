#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the normal build, then the
# file readers again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

build=${KV_BUILD_DIR:-$root/build}
werror=OFF
lines=OFF
unity=OFF
ci=()
# CI: warnings are errors, line tables are all the debug information it needs, the libraries
# compile in batches, and the tests that the sanitizer build runs are not built twice.
if [ "${CI:-}" = true ]; then
  werror=ON
  lines=ON
  unity=ON
  ci=(-DKV_SANITIZED_TESTS_ELSEWHERE=ON)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=$werror -DKV_LINE_TABLES=$lines -DKV_UNITY=$unity "${ci[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

asan=${KV_ASAN_DIR:-$root/build-asan}
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF -DKV_WERROR=$werror -DKV_LINE_TABLES=$lines -DKV_UNITY=$unity >/dev/null
cmake --build "$asan" -j "$jobs" --target sanitize_tests
ctest --test-dir "$asan" -j "$jobs" -L sanitize --output-on-failure
