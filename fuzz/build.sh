#!/usr/bin/env bash
# Builds the libFuzzer targets over the parsers of outside input, outside the main build:
#   fuzz/build.sh [--coverage] [--out OUT_DIR] [TARGET...]
# By default with ASan and UBSan into OUT_DIR/<target> (OUT_DIR default build-fuzz/); with
# --coverage, with clang's source-based coverage and no sanitizers (default build-fuzz-cov/).
# Without TARGET names every target is built. The targets:
#   fuzz_database_file   a whole database file (the engine's file reader)
#   fuzz_reg_file        the settings store text (.reg syntax)
#   fuzz_designer_copy   a designer project file and its forms, copied under a new name
#   fuzz_dump_json       the JSON that `ovs-jet create` and `import` read
#   fuzz_query_text      criteria and SQL texts
# Each source file is compiled once per mode into OUT_DIR/obj and grouped into a static library
# per layer, so a target links only what it reaches.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mode=sanitize
out=
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --coverage) mode=coverage ;;
        --out) out="$2"; shift ;;
        *) targets+=("$1") ;;
    esac
    shift
done
if [ $mode = coverage ]; then
    out="${out:-$top/build-fuzz-cov}"
    flags=(-std=c++20 -O1 -g -fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link -I"$top/src")
else
    out="${out:-$top/build-fuzz}"
    flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
           -fno-sanitize-recover=undefined -I"$top/src")
fi
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_database_file fuzz_reg_file fuzz_designer_copy fuzz_dump_json fuzz_query_text)
fi
flags+=(-DOVS_HAVE_ICU=1 $(pkg-config --cflags icu-uc icu-i18n))
icu_libs=($(pkg-config --libs icu-uc icu-i18n))
mkdir -p "$out/obj"

# Compiles the given sources (paths below src/) and prints their object files.
compile() {
    local src obj
    for src in "$@"; do
        obj="$out/obj/$(echo "${src#$top/src/}" | tr '/' '_').o"
        if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ] ||
            [ -n "$(find "$top/src" -name '*.h' -newer "$obj" -print -quit)" ]; then
            clang++ "${flags[@]}" -c "$src" -o "$obj" >&2 &
            if [ "$(jobs -rp | wc -l)" -ge 4 ]; then wait -n; fi  # the machine is shared: 4 at a time
        fi
        echo "$obj"
    done
    wait
}

# A static library of the sources found below the given folders of src/ (files named *_win32.cpp
# and the Qt interface are for other builds).
library() {
    local name="$1"
    shift
    local dirs=()
    for d in "$@"; do dirs+=("$top/src/$d"); done
    mapfile -t srcs < <(find "${dirs[@]}" -name '*.cpp' ! -name '*_win32.cpp' ! -path '*/ui/qt/*' | sort)
    mapfile -t objs < <(compile "${srcs[@]}")
    rm -f "$out/lib$name.a"
    ar rcs "$out/lib$name.a" "${objs[@]}"
}

needs() {
    local t
    for t in "${targets[@]}"; do
        for want in "$@"; do [ "$t" = "$want" ] && return 0; done
    done
    return 1
}

library jet jet
if needs fuzz_reg_file fuzz_designer_copy; then
    library platform platform
fi
if needs fuzz_designer_copy; then library product support designer; fi
ovs_jet_objs=()
if needs fuzz_dump_json; then
    # The commands register themselves from static objects, so they are linked as objects.
    mapfile -t ovs_jet_objs < <(compile $(find "$top/src/app/ovs_jet" -name '*.cpp' ! -name main.cpp | sort))
fi

link() {
    local target="$1"
    shift
    clang++ "${flags[@]}" -fsanitize=fuzzer "$top/fuzz/$target.cpp" "$@" -o "$out/$target"
    echo "$out/$target"
}

for t in "${targets[@]}"; do
    case "$t" in
        fuzz_database_file | fuzz_query_text) link "$t" "$out/libjet.a" ;;
        fuzz_reg_file) link "$t" "$out/libplatform.a" "$out/libjet.a" "${icu_libs[@]}" ;;
        fuzz_designer_copy)
            link "$t" "$out/libproduct.a" "$out/libplatform.a" "$out/libjet.a" "${icu_libs[@]}" ;;
        fuzz_dump_json) link "$t" "${ovs_jet_objs[@]}" "$out/libjet.a" ;;
        *) echo "unknown target $t" >&2; exit 2 ;;
    esac
done
