#!/usr/bin/env bash
# Installs what is needed, builds, and converts the bundled demo client/server pair headless.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
exec "$build/src/ovs-convert" demo "${1:-$top/demo-run}"
