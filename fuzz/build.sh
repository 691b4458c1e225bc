#!/usr/bin/env bash
# Builds the libFuzzer target over the engine's file parser, outside the main build:
#   fuzz/build.sh [--coverage] [OUT_DIR]
# By default with ASan and UBSan into OUT_DIR/fuzz_database_file (OUT_DIR default build-fuzz/);
# with --coverage, with clang's source-based coverage and no sanitizers (default build-fuzz-cov/).
# Run from seeds:  build-fuzz/fuzz_database_file -max_len=320000 -timeout=10 CORPUS_DIR SEED_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mode=sanitize
if [ "${1:-}" = "--coverage" ]; then mode=coverage; shift; fi
if [ $mode = coverage ]; then
    out="${1:-$top/build-fuzz-cov}"
    flags=(-std=c++20 -O1 -g -fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link -I"$top/src")
else
    out="${1:-$top/build-fuzz}"
    flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
           -fno-sanitize-recover=undefined -I"$top/src")
fi
mkdir -p "$out/obj"
objs=()
while IFS= read -r src; do
    obj="$out/obj/$(echo "${src#$top/src/}" | tr '/' '_').o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$top/src/jet" -name '*.h' -newer "$obj" -print -quit)" ]; then
        clang++ "${flags[@]}" -c "$src" -o "$obj" &
        if [ "$(jobs -rp | wc -l)" -ge 4 ]; then wait -n; fi  # the machine is shared: 4 at a time
    fi
    objs+=("$obj")
done < <(find "$top/src/jet" -name '*.cpp' | sort)
wait
clang++ "${flags[@]}" -fsanitize=fuzzer "$top/fuzz/fuzz_database_file.cpp" "${objs[@]}" -o "$out/fuzz_database_file"
echo "$out/fuzz_database_file"
