#!/usr/bin/env bash
# Builds the libFuzzer targets over the parsers of outside input, from the project's own libraries
# (the CMake option OVS_FUZZ, with clang):
#   fuzz/build.sh [--coverage] [--out OUT_DIR] [TARGET...]
# By default with ASan and UBSan into OUT_DIR/<target> (OUT_DIR default build-fuzz/); with
# --coverage, with clang's source-based coverage and no sanitizers (default build-fuzz-cov/).
# Without TARGET names every target is built (those of fuzz/CMakeLists.txt, one per fuzz_*.cpp).
# CMake's output goes to stderr; stdout gets the path of each target built, one a line.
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
    options=(-DOVS_COVERAGE=ON -DOVS_SANITIZE=OFF)
else
    out="${out:-$top/build-fuzz}"
    options=(-DOVS_COVERAGE=OFF -DOVS_SANITIZE=ON)
fi
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(cd "$top/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
# -O1 with assertions (no NDEBUG): a broken REQUIRES stops the run and keeps the input.
cmake -S "$top" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DOVS_FUZZ=ON "${options[@]}" -DOVS_GUI=OFF -DOVS_BENCH=OFF >&2
# The machine is shared: 3 compilers at a time.
cmake --build "$out" -j3 --target "${targets[@]}" >&2
for t in "${targets[@]}"; do echo "$out/$t"; done
