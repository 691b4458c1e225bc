#!/usr/bin/env bash
# Builds everything and runs every test (unit, interop with mdbtools and mdb-reader, offscreen GUI).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DOVS_WERROR=ON); fi
"$top/tools/install-deps.sh"
"$top/tools/build.sh" "${extra[@]}"
"$top/tools/check_layers"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)"
