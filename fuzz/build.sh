#!/usr/bin/env bash
# Builds the libFuzzer target over the engine's file parser with ASan and UBSan (clang), outside the
# main build: fuzz/build.sh [OUT_DIR]  ->  OUT_DIR/fuzz_database_file (default build-fuzz/).
# Run from seeds:  build-fuzz/fuzz_database_file -max_len=320000 -timeout=10 CORPUS_DIR SEED_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$top/build-fuzz}"
mkdir -p "$out/obj"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$top/src")
objs=()
while IFS= read -r src; do
    obj="$out/obj/$(echo "${src#$top/src/}" | tr '/' '_').o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$top/src/jet" -name '*.h' -newer "$obj" -print -quit)" ]; then
        clang++ "${flags[@]}" -c "$src" -o "$obj" &
    fi
    objs+=("$obj")
done < <(find "$top/src/jet" -name '*.cpp' | sort)
wait
clang++ "${flags[@]}" -fsanitize=fuzzer "$top/fuzz/fuzz_database_file.cpp" "${objs[@]}" -o "$out/fuzz_database_file"
echo "$out/fuzz_database_file"
