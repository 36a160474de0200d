#!/usr/bin/env bash
# Builds with warnings as errors and runs every test, then does the same
# under AddressSanitizer and UBSan; builds once more as a user's Release
# build; then builds the fuzz targets with clang and runs each for a minute
# from its seed corpus, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
fuzz_seconds=${TESMUR_FUZZ_SECONDS:-60}

echo "== tests (warnings as errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMUR_TESTS=ON -DTESMUR_BENCH=ON -DTESMUR_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== tests under AddressSanitizer and UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESMUR_SANITIZE=ON -DTESMUR_TESTS=ON -DTESMUR_BENCH=OFF \
  -DTESMUR_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure

echo "== Release build, as a user makes it"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESMUR_WERROR=OFF >/dev/null
cmake --build build-release -j"$jobs"
ctest --test-dir build-release -j"$jobs" --output-on-failure

echo "== fuzz targets (clang), ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMUR_FUZZ=ON \
  -DTESMUR_TESTS=OFF -DTESMUR_BENCH=OFF -DTESMUR_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target table_fuzz import_fuzz
for target in table import; do
  # New inputs go to a scratch corpus; the seeds in the repository stay as
  # they are. A finding is kept in build-fuzz/findings/.
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus" build-fuzz/findings
  "build-fuzz/${target}_fuzz" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$(pwd)/build-fuzz/findings/${target}-" "$corpus" "fuzz/corpus/$target"
done
