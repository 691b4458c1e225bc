#!/usr/bin/env bash
# The installers under Wine: one built from each Windows build given (i686: the 32-bit installer,
# x86_64: the 64-bit one), each installed per machine (msiexec /i), its registration held against
# the registration table (the Win32 test TheInstallerWritesExactlyTheTable, run by the test binary
# of its bitness), its Add/Remove Programs entry read, and the class Connect created from the script
# host of its bitness. With both: each removed in turn (msiexec /x) while the other one's class
# keeps working, and after both nothing of ours is left in either registry view. Prints the
# transcript, with the class's keys in both views after every step.
# Usage: tools/test-msi.sh BUILD_DIR [BUILD_DIR]   (with WINEPREFIX set, as tools/test-windows.sh does)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
fail() { echo "installer test: $*" >&2; exit 1; }
# 64-bit programs of system32 start with the 64-bit loader (Debian's `wine` would use the 32-bit one).
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64 || echo wine)"

builds=() kinds=()
for b in "$@"; do
    b="$(cd "$b" && pwd)"
    builds+=("$b")
    if grep -q 'toolchain-mingw-x86_64' "$b/CMakeCache.txt" 2>/dev/null; then kinds+=(x64); else kinds+=(x86); fi
done
[ "${#builds[@]}" -gt 0 ] || fail "no build given"

vbs="${builds[0]}/create-connect.vbs"
printf 'Set o = CreateObject("OVSClientServerToSingle.Connect")\r\nWScript.Echo "created " & TypeName(o)\r\n' >"$vbs"
script="$(winepath -w "$vbs")"
create() {  # x86|x64
    if [ "$1" = x64 ]; then "$wine64" 'C:\windows\system32\cscript.exe' //nologo "$script" 2>&1
    else wine 'C:\windows\syswow64\cscript.exe' //nologo "$script" 2>&1; fi | tr -d '\r' | grep -v '^$' || true
}
created() { [[ "$(create "$1")" == *"created "* ]]; }
dir_of() { if [ "$1" = x64 ]; then echo "$WINEPREFIX/drive_c/Program Files/OVSClientServerToSingle"
           else echo "$WINEPREFIX/drive_c/Program Files (x86)/OVSClientServerToSingle"; fi; }
clsid='{0280A929-6E08-48D9-B89B-A600D53C44D5}' libid='{F7C5C7FE-3D6A-4E8A-91CD-06168F3C40ED}'
value() {  # KEY VIEW: the key's default value, or "-"
    wine reg query "HKLM\\Software\\Classes\\$1" /ve /reg:"$2" 2>/dev/null | tr -d '\r' |
        awk -F 'REG_SZ' 'NF > 1 { sub(/^ +/, "", $2); print $2; found = 1 } END { if (!found) print "-" }'
}
# The class's keys as each view sees them (abridged: the server, the ProgID, the type library's files).
views() {
    for view in 32 64; do
        echo "  [$view-bit view] CLSID\\$clsid\\InprocServer32 = $(value "CLSID\\$clsid\\InprocServer32" $view)"
        echo "                 OVSClientServerToSingle.Connect\\CLSID = $(value 'OVSClientServerToSingle.Connect\CLSID' $view)"
        echo "                 TypeLib\\$libid\\1.0\\0: win32 = $(value "TypeLib\\$libid\\1.0\\0\\win32" $view), win64 = $(value "TypeLib\\$libid\\1.0\\0\\win64" $view)"
    done
}
nothing_left() {
    for view in 32 64; do
        for key in "CLSID\\$clsid" 'OVSClientServerToSingle.Connect' "TypeLib\\$libid" \
            'Interface\{8BE99620-7FE0-47B6-B521-C3EFF9F055FA}' 'Interface\{234AC561-564D-4225-BF19-A67B3BEE127A}'; do
            if wine reg query "HKLM\\Software\\Classes\\$key" /reg:$view >/dev/null 2>&1; then
                echo "left in the $view-bit view: $key"; return 1
            fi
        done
    done
}
msis=()
for i in "${!builds[@]}"; do
    msis+=("${builds[$i]}/OVSClientServerToSingle-${kinds[$i]}.msi")
    "$top/packaging/windows/build-msi.sh" "${builds[$i]}" "${msis[$i]}"
done
# Add/Remove Programs: what a user sees beside the name.
arp() {  # DisplayName
    local entry
    entry="$(for view in 32 64; do wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:$view 2>/dev/null; done |
        tr -d '\r' | awk -v name="$1" '/^HKEY/ { if (hit) exit; block = "" } { block = block $0 "\n" }
            $1 == "DisplayName" { v = $0; sub(/^ *DisplayName +REG_SZ +/, "", v); if (v == name) hit = 1 }
            END { if (hit) printf "%s", block }')"
    for field in Publisher DisplayVersion InstallLocation HelpLink Size; do
        local v
        v="$(awk -v f="$field" '$1 == f { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; exit }' <<<"$entry")"
        echo "  $field: $v"
        [ -n "$v" ] || fail "Add/Remove Programs shows no $field for $1"
    done
}

install() {  # index
    local kind="${kinds[$1]}" msi="${msis[$1]}" dir
    dir="$(dir_of "$kind")"
    echo "> msiexec /i $(basename "$msi") /qn"
    wine msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i failed ($?)"
    for f in OVSClientServerToSingle.dll ovs-convert.exe ovs-jet.exe README.md; do
        [ -f "$dir/$f" ] || fail "$f was not installed in $dir"
    done
    echo "installed: $(cd "$dir" && ls | tr '\n' ' ')"
    views
    # What the installer wrote is the registration table, held by the test binary of its bitness.
    local tests="${builds[$1]}/tests/win32_gui_tests.exe"
    if [ -f "$tests" ]; then
        OVS_INSTALLED_DLL="$(winepath -w "$dir/OVSClientServerToSingle.dll")" wine "$tests" --gtest_brief=1 \
            --gtest_filter=Win32RegistrationTest.TheInstallerWritesExactlyTheTable >"$dir.table.log" 2>&1 ||
            { tr -d '\r' <"$dir.table.log" >&2; fail "the installed registration is not the table's ($kind)"; }
        echo "the registration is the table's ($kind): $(tr -d '\r' <"$dir.table.log" | grep -o 'PASSED.*')"
        rm -f "$dir.table.log"
    else
        echo "SKIPPED: the table check ($tests is not built)"
    fi
    echo "> cscript create-connect.vbs ($kind host)"
    create "$kind"
    created "$kind" || fail "CreateObject ($kind) failed after the install"
    echo "Add/Remove Programs:"
    arp "$( [ "$kind" = x64 ] && echo 'OVSClientServerToSingle Converter (64-bit)' || echo 'OVSClientServerToSingle Converter')"
}
uninstall() {  # index
    echo "> msiexec /x $(basename "${msis[$1]}") /qn"
    wine msiexec /x "$(winepath -w "${msis[$1]}")" /qn || fail "msiexec /x failed ($?)"
    local dir
    dir="$(dir_of "${kinds[$1]}")"
    [ ! -e "$dir" ] || fail "left after the uninstall: $(ls -A "$dir" | tr '\n' ' ')"
    views
    ! created "${kinds[$1]}" || fail "CreateObject (${kinds[$1]}) still works after the uninstall"
}
install 0
if [ "${#builds[@]}" -eq 1 ]; then
    uninstall 0
else
    install 1
    echo "both installed: CreateObject works for both bitnesses"
    uninstall 0
    created "${kinds[1]}" || fail "removing the ${kinds[0]} installer broke the ${kinds[1]} class"
    echo "the ${kinds[1]} class still works: $(create "${kinds[1]}")"
    install 0
    uninstall 1
    created "${kinds[0]}" || fail "removing the ${kinds[1]} installer broke the ${kinds[0]} class"
    echo "the ${kinds[0]} class still works: $(create "${kinds[0]}")"
    uninstall 0
fi
nothing_left || fail "the class's registration was not removed"
echo "removed: the folders and the class's registration in both views"
echo "installer test: install, registration, CreateObject and uninstall passed (${kinds[*]})"
