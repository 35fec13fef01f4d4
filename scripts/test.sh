#!/usr/bin/env bash
# Installs missing dependencies, builds everything and runs every test:
#   1. everything in build/, benchmarks included (not run), and the whole
#      suite there (unit, integration, Xvfb windows, Ardour's
#      scanner, the DAW render, the Debian package, and the main job and the
#      package in clean Debian roots);
#   2. the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer
#      in build-asan/, and the threading tests under ThreadSanitizer in
#      build-tsan/ (scripts/sanitize.sh);
#   3. the fuzzers for a bounded time each (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests
jobs=$(nproc)
echo "== Build and test in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELLISOR_BUILD_TESTS=ON -DTRELLISOR_BUILD_BENCH=ON
cmake --build build -j"$jobs"
# A build tree that finds no test is an error, not a pass.
ctest --test-dir build --output-on-failure -j"$jobs" --no-tests=error
./scripts/sanitize.sh
./scripts/fuzz.sh
echo "== Every step passed"
