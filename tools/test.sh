#!/usr/bin/env bash
# Builds everything and runs every test (unit, interop with mdbtools and mdb-reader, offscreen GUI,
# and the Windows builds under Wine). In CI (CI=true) warnings are errors, the engine's and ovs-jet's
# tests also run once under ASan and UBSan, and the Windows suites run with no locale in their
# environment, as on a fresh machine. Before building it checks the include layering (tools/check_layers) and the
# formatting (tools/format.sh --check: a file clang-format-14 would change fails the run).
# Every suite runs whatever an earlier one did. The closing lines are the summary of all of them
# (tools/test-summary.py); the exit status is the number of suites that failed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tools/utf8-locale.sh
source "$top/tools/utf8-locale.sh"
build="${OVS_BUILD_DIR:-$top/build}"
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DOVS_WERROR=ON); fi
"$top/tools/install-deps.sh"
"$top/tools/check_layers"
"$top/tools/format.sh" --check
export QT_QPA_PLATFORM=offscreen

results="$build/test-results"
rm -rf "$results"
mkdir -p "$results"
failed=0
suite() { printf '%s\n' "$(IFS=$'\t'; echo "$*")" >>"$results/suites"; }

if [ "${CI:-}" = "true" ] || [ "${OVS_SANITIZE_JOB:-0}" = "1" ]; then
    asan="$top/build-asan"
    if cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DOVS_SANITIZE=ON -DOVS_GUI=OFF -DOVS_BENCH=OFF \
            "${extra[@]}" >/dev/null &&
        cmake --build "$asan" -j"$(nproc)" --target jet_tests ovs_jet_tests ovs-jet; then
        echo "Engine and inspection tool tests under ASan and UBSan:"
        for t in jet_tests ovs_jet_tests; do
            (cd "$asan/tests" && ./$t --gtest_brief=1 --gtest_output="xml:$results/asan-$t.xml") ||
                failed=$((failed + 1))
        done
        suite gtest "engine under ASan+UBSan" "$results/asan-jet_tests.xml"
        suite gtest "ovs-jet under ASan+UBSan" "$results/asan-ovs_jet_tests.xml"
    else
        suite missing "engine and ovs-jet under ASan+UBSan" "its build failed (see above)"
        failed=$((failed + 1))
    fi
fi

if OVS_BUILD_DIR="$build" "$top/tools/build.sh" "${extra[@]}"; then
    (cd "$build" && ctest --output-on-failure -j"$(nproc)" --output-junit "$results/linux.junit.xml") ||
        failed=$((failed + 1))
    suite ctest linux "$results/linux.junit.xml"
else
    suite missing linux "the build failed (see above)"
    failed=$((failed + 1))
fi

# The Windows builds under Wine: always in CI; elsewhere when the cross compilers and Wine are there
# (tools/install-deps.sh installs them), unless OVS_WINDOWS=0.
if [ "${CI:-}" = "true" ] || { [ "${OVS_WINDOWS:-1}" != "0" ] && command -v i686-w64-mingw32-g++-posix >/dev/null &&
                               command -v wine >/dev/null; }; then
    windows=(env)
    if [ "${CI:-}" = "true" ]; then
        # As a fresh machine has it: no locale at all. The script must give Wine one itself.
        for var in LANG LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do windows+=(-u "$var"); done
    fi
    windows+=(OVS_TEST_RESULTS="$results" OVS_BUILD_DIR="$build")
    wfailed=0
    "${windows[@]}" "$top/tools/test-windows.sh" "${extra[@]}" || wfailed=$?
    failed=$((failed + wfailed))
else
    echo "The Windows suites were left out (OVS_WINDOWS=0, or no mingw-w64 and Wine: tools/install-deps.sh)."
fi

python3 "$top/tools/test-summary.py" "$results" || true
exit "$failed"
