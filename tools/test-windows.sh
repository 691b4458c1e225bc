#!/usr/bin/env bash
# The Windows builds: cross-compiled with mingw-w64 for i686 and x86_64 into build-win/<arch>, their
# tests run under Wine in one prefix made for this tree (build-win/wineprefix). Nothing is kept
# outside the checkout. Extra arguments go to cmake (tools/test.sh passes -DOVS_WERROR=ON in CI).
# Every suite runs whatever an earlier one did; the exit status is the number of suites that failed.
# Results go to $OVS_TEST_RESULTS (tools/test.sh sets it and prints the summary of the whole run);
# run alone, this script keeps them in build-win/test-results and ends with their summary.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=tools/utf8-locale.sh
source "$top/tools/utf8-locale.sh"
win="${OVS_WIN_BUILD_DIR:-$top/build-win}"
prefix="$win/wineprefix"
jobs="$(nproc)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
results="${OVS_TEST_RESULTS:-}"
alone=0
if [ -z "$results" ]; then
    results="$win/test-results"
    rm -rf "$results"
    alone=1
fi
mkdir -p "$results"
failed=0
suite() { printf '%s\n' "$(IFS=$'\t'; echo "$*")" >>"$results/suites"; }

"$top/tools/wine-prefix.sh" "$prefix"
# The GUI tests draw on a virtual X display of their own, inside a Wine desktop window (no window
# manager runs there, so Wine draws the window frames itself, as Windows does).
if ! grep -q '"Default"="1024x768"' "$prefix/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
fi
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$displayfile")"
for arch in i686 x86_64; do
    build="$win/$arch"
    if ! cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-$arch.cmake" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVS_WINEPREFIX="$prefix" "$@" >/dev/null ||
       ! cmake --build "$build" -j"$jobs"; then
        suite missing "windows-$arch" "the $arch build failed (see above)"
        failed=$((failed + 1))
        continue
    fi
    echo "Windows ($arch) tests under Wine:"
    rm -f "$build"/tests/*.xml
    (cd "$build" && ctest --output-on-failure -j"$jobs" --output-junit "$results/windows-$arch.junit.xml") ||
        failed=$((failed + 1))
    suite ctest "windows-$arch" "$results/windows-$arch.junit.xml" "$build/tests"
    # Screenshots are kept as the bitmaps the tests wrote, and as PNG where ImageMagick is installed.
    for bmp in "$build"/test-artifacts/*.bmp; do
        if [ -f "$bmp" ] && command -v convert >/dev/null; then
            convert "$bmp" "${bmp%.bmp}.png" 2>/dev/null || { echo "(no PNG copies: convert cannot write them)"; break; }
        fi
    done
done
# The programs end to end, against the Linux build (tools/test.sh makes it first).
linux="${OVS_BUILD_DIR:-$top/build}"
if [ -x "$linux/src/ovs-convert" ] && [ -x "$linux/src/ovs-jet" ] && [ -f "$win/i686/src/ovs-jet.exe" ]; then
    echo "Windows programs end to end under Wine:"
    "$top/tools/windows-e2e.sh" "$linux" "$win" 2>&1 | tee "$results/windows-e2e.log" ||
        failed=$((failed + 1))
    suite lines windows-e2e "$results/windows-e2e.log"
else
    echo "SKIPPED: the end-to-end checks need the Linux build in $linux (tools/test.sh builds it)" |
        tee "$results/windows-e2e.log"
    suite lines windows-e2e "$results/windows-e2e.log"
fi
# The installers, from the i686 and the x86_64 build: install, create the class from a script,
# uninstall, each alone and side by side.
if [ -f "$win/i686/src/OVSClientServerToSingle.dll" ] && [ -f "$win/x86_64/src/OVSClientServerToSingle.dll" ] &&
    "$top/tools/test-msi.sh" "$win/i686" "$win/x86_64"; then
    echo "ok: install, CreateObject and uninstall of both installers, alone and side by side" >"$results/windows-msi.log"
else
    echo "FAILED: the installer test (see its output above)" >"$results/windows-msi.log"
    failed=$((failed + 1))
fi
suite lines windows-msi "$results/windows-msi.log"
wineserver -k 2>/dev/null || true
if [ "$alone" = 1 ]; then python3 "$top/tools/test-summary.py" "$results" || true; fi
exit "$failed"
