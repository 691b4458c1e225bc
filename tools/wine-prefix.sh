#!/usr/bin/env bash
# Makes the Wine prefix the Windows tests run in (once per build tree; quick when it exists).
# Usage: tools/wine-prefix.sh PREFIX_DIR
# Quiet: no debug channels, and the Mono and Gecko installers that a new prefix offers are skipped.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
