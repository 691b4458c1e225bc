#!/usr/bin/env bash
# Builds everything and runs every test (unit, interop with mdbtools and mdb-reader, offscreen GUI).
# In CI (CI=true) warnings are errors, and the engine's tests also run once under ASan and UBSan.
# Before building it checks the include layering (tools/check_layers) and the formatting
# (tools/format.sh --check: a file clang-format-14 would change fails the run).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DOVS_WERROR=ON); fi
"$top/tools/install-deps.sh"
"$top/tools/check_layers"
"$top/tools/format.sh" --check
export QT_QPA_PLATFORM=offscreen

if [ "${CI:-}" = "true" ] || [ "${OVS_SANITIZE_JOB:-0}" = "1" ]; then
    asan="$top/build-asan"
    cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DOVS_SANITIZE=ON -DOVS_GUI=OFF -DOVS_BENCH=OFF \
        "${extra[@]}" >/dev/null
    cmake --build "$asan" -j"$(nproc)" --target jet_tests ovs-jet
    echo "Engine tests under ASan and UBSan:"
    (cd "$asan/tests" && ./jet_tests --gtest_brief=1)
fi

OVS_BUILD_DIR="$build" "$top/tools/build.sh" "${extra[@]}"
log="$build/ctest.log"
set +e
(cd "$build" && ctest --output-on-failure -j"$(nproc)") 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest counts a skipped test as passed; say which were skipped, and why, so that "100% tests passed"
# is not read as "everything was checked".
skipped=$(grep -E -- '\*\*\*Skipped' "$log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/' | sort || true)
if [ -n "$skipped" ]; then
    echo
    echo "Skipped, $(wc -l <<<"$skipped") tests (each passes without checking anything when what it needs is missing):"
    sed 's/^/  /' <<<"$skipped"
    corpus="${OVS_JET_CORPUS:-$(dirname "$top")/shared/jet-corpus}"
    [ -d "$corpus" ] || echo "  cause: the Access-made corpus $corpus is not there (CI lays ../shared beside the checkout)"
    [ -d "$top/tools/interop/node_modules/mdb-reader" ] ||
        echo "  cause: mdb-reader is not installed in tools/interop (tools/install-deps.sh installs it with npm)"
fi

# The Windows builds under Wine: always in CI; elsewhere when the cross compilers and Wine are there
# (tools/install-deps.sh installs them), unless OVS_WINDOWS=0.
if [ "${CI:-}" = "true" ] || { [ "${OVS_WINDOWS:-1}" != "0" ] && command -v i686-w64-mingw32-g++-posix >/dev/null &&
                               command -v wine >/dev/null; }; then
    "$top/tools/test-windows.sh" "${extra[@]}" || status=1
fi
exit "$status"
