#!/usr/bin/env bash
# Installs what is needed, builds, and converts the bundled demo client/server pair headless.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
if [ ! -x "$build/src/ovs-convert" ]; then
    echo "demo.sh: the build finished but made no converter at $build/src/ovs-convert; see the build" >&2
    echo "output above." >&2
    exit 1
fi
exec "$build/src/ovs-convert" demo "${1:-$top/demo-run}"
