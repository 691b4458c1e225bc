#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in (once per build tree; quick when it exists).
# Usage: tools/wine-prefix.sh PREFIX_DIR
# Quiet: no debug channels, and the Mono and Gecko installers that a new prefix offers are skipped.
# A program that crashes must fail its test at once: Wine's crash dialog, which waits for a click on
# the tests' virtual display that never comes, is turned off, so the debugger prints the backtrace
# to standard error and ends the process.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
if ! grep -q '"ShowCrashDialog"=dword:00000000' "$prefix/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
fi
