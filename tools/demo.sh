#!/usr/bin/env bash
# Installs what building and running on Linux need (not the Windows toolchain: tools/test.sh adds
# that), builds, converts the bundled demo client/server pair headless, and says what to look at next.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${OVS_BUILD_DIR:-$top/build}"
OVS_WINDOWS=0 "$top/tools/install-deps.sh"
"$top/tools/build.sh"
if [ ! -x "$build/src/ovs-convert" ]; then
    echo "demo.sh: the build finished but made no converter at $build/src/ovs-convert; see the build" >&2
    echo "output above." >&2
    exit 1
fi
dir="$(realpath -m "${1:-$top/demo-run}")"
"$build/src/ovs-convert" demo "$dir"
q() { printf '%q' "$1"; }
single="$dir/c/Projekte/Anlage_Single"
cat <<NEXT

Next steps (each a command to copy):
  the conversion report:
    more $(q "$single/Konvertierungsbericht.txt")
  the single project database checked, and what the merge changed against the server's:
    $(q "$build/src/ovs-jet") check $(q "$single/Anlage_Single.ovs")
    $(q "$build/src/ovs-jet") diff --summary $(q "$dir/c/Projekte/Anlage_Server/Anlage_Server.ovs") $(q "$single/Anlage_Single.ovs")
  the same pair in the wizard (on a desktop; it asks before it replaces the demo's single project):
    $(q "$build/src/ovs-convert") --registry $(q "$dir/registry.reg") --drive C:=$(q "$dir/c") Anlage_Client Anlage_Server
NEXT
