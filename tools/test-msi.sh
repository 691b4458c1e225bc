#!/usr/bin/env bash
# The installer under Wine: built from the i686 build, installed per machine (msiexec /i), the class
# Connect created from a script by the 32-bit script host, then removed (msiexec /x) with the files
# and the registration it made. Prints the transcript.
# Usage: tools/test-msi.sh I686_BUILD_DIR   (with WINEPREFIX set, as tools/test-windows.sh does)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
msi="$build/OVSClientServerToSingle.msi"
"$top/packaging/windows/build-msi.sh" "$build" "$msi"
dir="$WINEPREFIX/drive_c/Program Files (x86)/OVSClientServerToSingle"
vbs="$build/create-connect.vbs"
printf 'Set o = CreateObject("OVSClientServerToSingle.Connect")\r\nWScript.Echo "created " & TypeName(o)\r\n' >"$vbs"
# The 32-bit script host: a 64-bit process cannot load the 32-bit server in-process.
cscript32='C:\windows\syswow64\cscript.exe'
fail() { echo "installer test: $*" >&2; exit 1; }
create() { wine "$cscript32" "$(winepath -w "$vbs")" 2>&1 | tr -d '\r' | grep -v '^$' || true; }
# The class's registration in the 32-bit view, where a 32-bit host looks.
registered() { wine reg query 'HKLM\Software\Classes\OVSClientServerToSingle.Connect\CLSID' /reg:32 >/dev/null 2>&1; }

echo "> msiexec /i $(basename "$msi") /qn"
wine msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i failed ($?)"
for f in OVSClientServerToSingle.dll ovs-convert.exe ovs-jet.exe README.md; do
    [ -f "$dir/$f" ] || fail "$f was not installed in $dir"
done
echo "installed: $(cd "$dir" && ls | tr '\n' ' ')"
registered || fail "the class is not registered after the install"
echo "> cscript create-connect.vbs"
out="$(create)"
echo "$out"
[[ "$out" == *"created "* ]] || fail "CreateObject failed after the install"

echo "> msiexec /x $(basename "$msi") /qn"
wine msiexec /x "$(winepath -w "$msi")" /qn || fail "msiexec /x failed ($?)"
[ ! -e "$dir" ] || fail "left after the uninstall: $(ls -A "$dir" | tr '\n' ' ')"
! registered || fail "the class is still registered after the uninstall"
echo "removed: the folder and the class's registration"
echo "> cscript create-connect.vbs"
out="$(create)"
echo "$out"
[[ "$out" != *"created "* ]] || fail "CreateObject still works after the uninstall"
echo "installer test: install, CreateObject and uninstall passed"
