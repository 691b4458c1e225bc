#!/usr/bin/env bash
# Builds the Windows installer from an i686 build (the development environment is a 32-bit host, so
# the installer holds the 32-bit DLL and programs):
#   packaging/windows/build-msi.sh BUILD_DIR OUT.msi
# The version is the project's (CMakeLists.txt), the COM identifiers are the type library's (its IDL).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
idl="$top/src/app/com_server/OVSClientServerToSingle.idl"

# The uuid of the attribute block that stands before the line opening `library`, `interface` or
# `coclass`.
uuid_of() {
    awk -v kw="$1" '/uuid\(/ { match($0, /uuid\([0-9a-fA-F-]+\)/); u = substr($0, RSTART + 5, RLENGTH - 6) }
                    $1 == kw { print toupper(u); exit }' "$idl"
}
lib_version() {
    awk '/uuid\(/ && /version\(/ { match($0, /version\([0-9.]+\)/); v = substr($0, RSTART + 8, RLENGTH - 9) }
         $1 == "library" { print v; exit }' "$idl"
}
version="$(sed -n 's/^project([^)]*VERSION \([0-9][0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
IFS=. read -r major minor patch _ <<<"$version"
msi_version="${major:-0}.${minor:-0}.${patch:-0}"  # an installer's version has three fields

# wixl takes the files by names relative to the folder it runs in: gather them in one.
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
for f in OVSClientServerToSingle.dll ovs-convert.exe ovs-jet.exe; do
    [ -f "$build/src/$f" ] || { echo "build-msi: $build/src/$f is missing" >&2; exit 1; }
    cp "$build/src/$f" "$stage/"
    # The build keeps its debug information; the installed files do without it.
    i686-w64-mingw32-strip --strip-debug "$stage/$f"
done
cp "$top/README.md" "$top/packaging/windows/OVSClientServerToSingle.wxs" "$stage/"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
(cd "$stage" && wixl -a x86 -o "$out" \
    -D Version="$msi_version" \
    -D ClassId="$(uuid_of coclass)" -D InterfaceId="$(uuid_of interface)" -D LibId="$(uuid_of library)" \
    -D LibVersion="$(lib_version)" OVSClientServerToSingle.wxs)
echo "build-msi: $out (version $msi_version)"
