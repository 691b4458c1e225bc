#!/usr/bin/env bash
# Line coverage of the file parser reached by a fuzzing corpus:
#   fuzz/coverage.sh CORPUS_DIR [OUT_DIR]
# Runs every input once through the coverage build (build.sh --coverage) and prints llvm-cov's
# report for the engine's storage, schema, rows, engine and index code.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$1"
out="${2:-$top/build-fuzz-cov}"
binary="$("$top/fuzz/build.sh" --coverage "$out" | tail -1)"
rm -f "$out"/*.profraw
LLVM_PROFILE_FILE="$out/run-%p.profraw" "$binary" -runs=0 "$corpus" > "$out/run.log" 2>&1 || true
llvm-profdata merge -sparse "$out"/*.profraw -o "$out/merged.profdata"
llvm-cov report "$binary" -instr-profile="$out/merged.profdata" \
    "$top/src/jet/storage" "$top/src/jet/schema" "$top/src/jet/rows" "$top/src/jet/engine" "$top/src/jet/index"
