#!/usr/bin/env bash
# Installs what is needed, builds, and converts the bundled demo client/server pair headless.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
if [ ! -x "$build/src/ovs-convert" ]; then
    echo "demo.sh: everything that exists was built, but the converter (ovs-convert) is not part of this" >&2
    echo "checkout yet, so there is no demo to run. tools/test.sh runs the tests." >&2
    exit 1
fi
exec "$build/src/ovs-convert" demo "${1:-$top/demo-run}"
