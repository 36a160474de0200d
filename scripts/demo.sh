#!/usr/bin/env bash
# Builds tesmur and runs the import and every output on a fresh copy of the
# bundled demo folder; prints where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 4)" --target tesmur
run=$(mktemp -d "${TMPDIR:-/tmp}/tesmur-demo.XXXXXX")
cp demo/data.txt demo/ti.dbf demo/ti.dbt demo/mh.dbf "$run"/
tesmur=$(pwd)/build/tesmur
# "n" answers the question (run the import), the blank is the key at its pause.
(cd "$run" && printf 'n ' | "$tesmur")
echo
echo "demo run finished in $run:"
ls "$run"
