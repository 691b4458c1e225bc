#!/usr/bin/env bash
# The Windows builds: cross-compiled with mingw-w64 for i686 and x86_64 into build-win/<arch>, their
# tests run under Wine in one prefix made for this tree (build-win/wineprefix). Nothing is kept
# outside the checkout. Extra arguments go to cmake (tools/test.sh passes -DOVS_WERROR=ON in CI).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
win="${OVS_WIN_BUILD_DIR:-$top/build-win}"
prefix="$win/wineprefix"
jobs="$(nproc)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

"$top/tools/wine-prefix.sh" "$prefix"
# Built and run so far: the engine, its tests and the inspection tool.
targets=(jet_tests ovs-jet)
for arch in i686 x86_64; do
    build="$win/$arch"
    cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVS_WINEPREFIX="$prefix" "$@" >/dev/null
    cmake --build "$build" -j"$jobs" --target "${targets[@]}"
    echo "Windows ($arch) tests under Wine:"
    (cd "$build" && ctest --output-on-failure -j"$jobs" -R '^(jet_tests)$')
done
wineserver -k 2>/dev/null || true
