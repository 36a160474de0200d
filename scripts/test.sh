#!/usr/bin/env bash
# Builds with warnings as errors and runs every test, then does the same
# under AddressSanitizer and UBSan; builds as a user's Release build and runs
# the tests there too, then builds the program alone without GoogleTest,
# installs it into a scratch prefix and runs the demo with it; then builds the
# fuzz targets with clang and runs each for a minute from its seed corpus,
# failing on any finding. Ends with a summary of what ran; stops at the first
# stage that fails, names it and exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
fuzz_seconds=${TESMUR_FUZZ_SECONDS:-60}

stage=""
summary=()

finish() {
  local status=$?
  echo
  echo "== summary"
  if [ ${#summary[@]} -gt 0 ]; then printf '  %s\n' "${summary[@]}"; fi
  if [ "$status" -ne 0 ]; then
    echo "FAILED in stage \"$stage\" (exit code $status); see its output above"
  else
    echo "all stages passed"
  fi
}
trap finish EXIT

begin() {
  stage=$1
  echo
  echo "== $stage"
}

# Configures a build folder, showing only the line that says what it builds.
configure() {
  cmake "$@" | { grep '^-- tesmur' || true; }
}

# Runs a build's tests (any arguments before the folder are environment
# settings) and notes how many passed and how many were skipped.
run_tests() {
  local label=$1 dir=$2
  shift 2
  local log=$dir/ctest.log
  env "$@" ctest --test-dir "$dir" -j"$jobs" --output-on-failure --no-tests=error | tee "$log"
  local total skipped names
  total=$(sed -n 's/.*tests failed out of \([0-9]*\)$/\1/p' "$log")
  skipped=$(grep -c '(Skipped)$' "$log" || true)
  summary+=("$label: $((total - skipped)) tests passed, $skipped skipped")
  if [ "$skipped" -gt 0 ]; then
    names=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | paste -sd ',' | sed 's/,/, /g')
    summary+=("  skipped: $names")
  fi
}

begin "tests (warnings as errors)"
configure -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMUR_TESTS=ON -DTESMUR_BENCH=ON -DTESMUR_WERROR=ON
cmake --build build -j"$jobs"
run_tests "RelWithDebInfo build" build

begin "tests under AddressSanitizer and UBSan"
configure -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTESMUR_SANITIZE=ON -DTESMUR_TESTS=ON -DTESMUR_BENCH=OFF \
  -DTESMUR_WERROR=ON
cmake --build build-asan -j"$jobs"
run_tests "AddressSanitizer and UBSan build" build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# A user's Release build shows no warning either, so they are errors here.
# Then the program and the benchmarks build where GoogleTest is absent, and
# the installed program runs the demo folder through to the end.
begin "Release build, as a user makes it; the program alone installed and run on the demo"
configure -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTESMUR_WERROR=ON
cmake --build build-release -j"$jobs"
run_tests "Release build" build-release
configure -S . -B build-program -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
cmake --build build-program -j"$jobs"
prefix=$(pwd)/build-program/installed
run=$(pwd)/build-program/demo-run
rm -rf "$prefix" "$run"
cmake --install build-program --prefix "$prefix"
mkdir -p "$run"
cp demo/data.txt demo/ti.dbf demo/ti.dbt demo/mh.dbf "$run"/
# "n" answers the question (run the import), the blank is the key at its pause.
if ! (cd "$run" && printf 'n ' | "$prefix/bin/tesmur" >"$run.log" 2>&1); then
  cat "$run.log"
  echo "the installed program's demo run failed in $run"
  false
fi
summary+=("program alone without GoogleTest: built, installed, demo run ended with exit code 0")

begin "fuzz targets (clang), ${fuzz_seconds} s each"
configure -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMUR_FUZZ=ON \
  -DTESMUR_TESTS=OFF -DTESMUR_BENCH=OFF -DTESMUR_WERROR=ON
cmake --build build-fuzz -j"$jobs" --target table_fuzz import_fuzz
for target in table import; do
  # New inputs go to a scratch corpus; the seeds in the repository stay as
  # they are. A finding is kept in build-fuzz/findings/. The fuzzer's own
  # output goes to its log, shown only when it fails.
  corpus=build-fuzz/corpus/$target
  log=build-fuzz/${target}_fuzz.log
  mkdir -p "$corpus" build-fuzz/findings
  echo "${target}_fuzz: running for ${fuzz_seconds} s (output in $log)"
  if ! "build-fuzz/${target}_fuzz" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$(pwd)/build-fuzz/findings/${target}-" "$corpus" "fuzz/corpus/$target" \
      >"$log" 2>&1; then
    cat "$log"
    echo "${target}_fuzz failed; its output is in $log, the input that failed in build-fuzz/findings/"
    false
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  summary+=("${target}_fuzz: ${executions:-?} executions in ${fuzz_seconds} s")
done
