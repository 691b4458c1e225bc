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
    cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVS_WINEPREFIX="$prefix" "$@" >/dev/null
    cmake --build "$build" -j"$jobs"
    echo "Windows ($arch) tests under Wine:"
    (cd "$build" && ctest --output-on-failure -j"$jobs")
    # One CTest test per binary hides a test that skipped inside it: those say so on a line of their own.
    grep -h '^SKIPPED: ' "$build/Testing/Temporary/LastTest.log" 2>/dev/null | sed "s/^/  ($arch) /" || true
    # Screenshots are kept as the bitmaps the tests wrote, and as PNG where ImageMagick is installed.
    for bmp in "$build"/test-artifacts/*.bmp; do
        [ -f "$bmp" ] && command -v convert >/dev/null && convert "$bmp" "${bmp%.bmp}.png"
    done
done
# The programs end to end, against the Linux build (tools/test.sh makes it first).
linux="${OVS_BUILD_DIR:-$top/build}"
status=0
if [ -x "$linux/src/ovs-convert" ] && [ -x "$linux/src/ovs-jet" ]; then
    echo "Windows programs end to end under Wine:"
    "$top/tools/windows-e2e.sh" "$linux" "$win" || status=1
else
    echo "SKIPPED: the end-to-end checks need the Linux build in $linux (tools/test.sh builds it)"
fi
# The installers, from the i686 and the x86_64 build: install, create the class from a script,
# uninstall, each alone and side by side.
"$top/tools/test-msi.sh" "$win/i686" "$win/x86_64" || status=1
wineserver -k 2>/dev/null || true
exit "$status"
