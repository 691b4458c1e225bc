#!/usr/bin/env bash
# The Windows programs end to end under Wine, against the Linux build of the same tree:
#  1. every file of the Access-made corpus exported by ovs-jet.exe (i686 and x86_64) is byte for byte
#     the Linux export;
#  2. ovs-convert.exe --batch converts the demo pair laid out on the prefix's real C:\ and registered
#     in its real registry (32-bit view), and the single project equals the Linux demo run's;
#  3. the COM server: regsvr32 of the 32-bit DLL, a VBScript in the 32-bit cscript that creates
#     OVSClientServerToSingle.Connect and converts (the single name comes back) or names an unknown
#     client (message 513 and ""), then regsvr32 /u, after which CreateObject fails;
#  4. the same conversion through the 64-bit DLL in the 64-bit cscript.
# Usage: tools/windows-e2e.sh LINUX_BUILD WIN_BUILD_ROOT   (the prefix is WIN_BUILD_ROOT/wineprefix)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
linux="$1"
win="$2"
export WINEPREFIX="$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work="$win/e2e"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
passed=0
pass() {
    echo "ok: $*"
    passed=$((passed + 1))
}

# 1. The corpus.
corpus="${OVS_JET_CORPUS:-$(dirname "$top")/shared/jet-corpus}"
if [ -d "$corpus" ]; then
    for arch in i686 x86_64; do
        same=0 differ=0
        for mdb in "$corpus"/*.mdb; do
            name="$(basename "$mdb" .mdb)"
            "$linux/src/ovs-jet" export "$mdb" >"$work/$name.linux.json"
            wine "$win/$arch/src/ovs-jet.exe" export "$mdb" >"$work/$name.$arch.json" 2>"$work/$name.$arch.err" || true
            if cmp -s "$work/$name.linux.json" "$work/$name.$arch.json"; then
                same=$((same + 1))
            else
                differ=$((differ + 1))
                echo "  $name: the $arch export differs from the Linux export"
            fi
        done
        if [ "$differ" -eq 0 ]; then pass "corpus: $same exports of ovs-jet.exe ($arch) equal the Linux ones byte for byte"
        else fail "corpus: $differ of $((same + differ)) exports of ovs-jet.exe ($arch) differ"; fi
    done
else
    echo "SKIPPED: corpus comparison (no corpus at $corpus)"
fi

# 2. The demo pair on the prefix's C:\ and in its registry.
"$linux/src/ovs-convert" demo "$work/linux-demo" >"$work/linux-demo.out" 2>"$work/linux-demo.err"
drive_c="$WINEPREFIX/drive_c"
rm -rf "$drive_c/Projekte" "$drive_c/Orvella"
mkdir -p "$drive_c/Projekte"
demo_c="$work/pair/c"
# The pair as the demo builds it (its conversion into the demo's own folder is not used).
"$linux/src/ovs-convert" demo "$work/pair" >/dev/null 2>&1
cp -r "$demo_c/Orvella" "$drive_c/"
for p in Anlage_Client Anlage_Server Gemeinsam; do cp -r "$demo_c/Projekte/$p" "$drive_c/Projekte/"; done
base='HKLM\Software\TEMBRAX GmbH\Orvella\4.0'
register() {
    wine reg add "$1" /v "$2" /d "$3" /f /reg:32 >/dev/null
}
wine reg delete "$base" /f /reg:32 >/dev/null 2>&1 || true
register "$base" Path 'C:\Orvella'
register "$base" LCID 1031
register "$base\\Projects\\Anlage_Client" Path 'C:\Projekte\Anlage_Client'
register "$base\\Projects\\Anlage_Server" Path 'C:\Projekte\Anlage_Server'
wine reg add 'HKCU\Software\TEMBRAX GmbH\Orvella\4.0' /v DefaultProjectsPath /d 'C:\Projekte' /f >/dev/null
set +e
wine "$win/i686/src/ovs-convert.exe" --batch --single-name Anlage_Single --single-path 'C:\Projekte\Anlage_Single' \
    --keep client --yes Anlage_Client Anlage_Server >"$work/win-batch.out" 2>"$work/win-batch.err"
status=$?
set -e
echo "ovs-convert.exe --batch (exit status $status):"
sed 's/^/  /' "$work/win-batch.err" "$work/win-batch.out"
single_win="$drive_c/Projekte/Anlage_Single"
single_linux="$work/linux-demo/c/Projekte/Anlage_Single"
if [ "$status" -eq 0 ] && [ "$(tail -n 1 "$work/win-batch.out" | tr -d '\r')" = "Anlage_Single" ]; then
    pass "ovs-convert.exe --batch converted the pair on C:\\ and printed the single name"
else
    fail "ovs-convert.exe --batch: status $status"
fi
# The designer files byte for byte; the database by its export (its file holds the dates it was made);
# the conversion report names its own start time and store, so it is only looked for, and the undo
# record holds the sizes and hashes of the files written, the database's among them.
if diff -r -q -x '*.ovs' -x 'Konvertierungsbericht.txt' -x 'Konvertierungsbericht.undo' "$single_linux" "$single_win" >"$work/tree.diff" &&
    [ -f "$single_win/Konvertierungsbericht.txt" ]; then
    pass "the single project's designer files equal the Linux run's byte for byte"
else
    fail "the single project's files differ from the Linux run's:"; sed 's/^/  /' "$work/tree.diff"
fi
"$linux/src/ovs-jet" export "$single_linux/Anlage_Single.ovs" >"$work/single.linux.json"
"$linux/src/ovs-jet" export "$single_win/Anlage_Single.ovs" >"$work/single.win.json"
if cmp -s "$work/single.linux.json" "$work/single.win.json"; then
    pass "the single project database holds what the Linux run's holds (exports equal)"
else
    fail "the single project databases differ"; diff "$work/single.linux.json" "$work/single.win.json" | head -20
fi
registered="$(wine reg query "$base\\Projects\\Anlage_Single" /v ProjectType /reg:32 2>/dev/null | tr -d '\r' | awk '/ProjectType/ {print $3}')"
if [ "$registered" = "Single" ]; then pass "the new project is registered in the registry's 32-bit view"
else fail "the new project is not registered (ProjectType '$registered')"; fi

# 3. The COM server, 32-bit, in the 32-bit script host.
dll="$win/i686/src/OVSClientServerToSingle.dll"
cat >"$work/call.vbs" <<'EOF'
On Error Resume Next
Dim connect
Set connect = CreateObject("OVSClientServerToSingle.Connect")
If Err.Number <> 0 Then
    WScript.Echo "CreateObject failed: " & Err.Number
    WScript.Quit 1
End If
On Error GoTo 0
Dim i
For i = 0 To WScript.Arguments.Count - 2 Step 2
    WScript.Echo "result=[" & connect.ConvertClientServerToSingle(WScript.Arguments(i), WScript.Arguments(i + 1)) & "]"
Next
EOF
regsvr32='C:\windows\syswow64\regsvr32.exe'
script="$(winepath -w "$work/call.vbs")"
dll="$(winepath -w "$dll")"
cscript='C:\windows\syswow64\cscript.exe'
wine reg delete "$base\\Projects\\Anlage_Single" /f /reg:32 >/dev/null 2>&1 || true
rm -rf "$single_win"
if wine "$regsvr32" /s "$dll"; then pass "regsvr32 registered the DLL"; else fail "regsvr32 failed"; fi
# No OVS_KEEP: a host without a user keeps the client's data, as the wizard presets it (the Linux
# demo run it is compared with keeps the client's).
run_script() {
    (export OVS_SINGLE_NAME=Anlage_Single OVS_SINGLE_PATH='C:\Projekte\Anlage_Single'
     unset OVS_KEEP
     wine "$cscript" //nologo "$script" "$@")
}
set +e
run_script Anlage_Client Anlage_Server >"$work/com-ok.out" 2>"$work/com-ok.err"
run_script Unbekannt Anlage_Server >"$work/com-unknown.out" 2>"$work/com-unknown.err"
# Two calls in one host process: the second starts afresh (the first one's state is reset).
run_script Unbekannt Anlage_Server Anlage_Client Anlage_Server >"$work/com-twice.out" 2>"$work/com-twice.err"
set -e
echo "VBScript, completed conversion:"; sed 's/^/  /' "$work/com-ok.out"
echo "VBScript, unknown client:"; sed 's/^/  /' "$work/com-unknown.err" "$work/com-unknown.out"
grep -q 'result=\[Anlage_Single\]' "$work/com-ok.out" && pass "ConvertClientServerToSingle returned the single name" ||
    fail "the COM call did not return the single name"
diff -r -q -x '*.ovs' -x 'Konvertierungsbericht.txt' -x 'Konvertierungsbericht.undo' "$single_linux" "$single_win" >/dev/null 2>&1 && pass "the COM call's single project equals the Linux run's" ||
    fail "the COM call's single project differs"
"$linux/src/ovs-jet" export "$single_win/Anlage_Single.ovs" >"$work/single.com.json" 2>/dev/null || true
cmp -s "$work/single.linux.json" "$work/single.com.json" &&
    pass "the COM call without OVS_KEEP kept the client's data (its database's export equals the Linux run's)" ||
    fail "the COM call without OVS_KEEP did not keep the client's data"
grep -q 'result=\[\]' "$work/com-unknown.out" && grep -q 'Die angegebene Client Projekt ist nicht vorhanden.' "$work/com-unknown.err" &&
    pass "an unknown client gives message 513 and \"\"" || fail "the unknown client was not reported as 513 with \"\""
if [ "$(tr -d '\r' <"$work/com-twice.out")" = "$(printf 'result=[]\nresult=[Anlage_Single]')" ]; then
    pass "two calls in one host process: \"\" for the unknown client, then the single name"
else
    fail "two calls in one host process:"; sed 's/^/  /' "$work/com-twice.out" "$work/com-twice.err"
fi
wine "$regsvr32" /s /u "$dll" || fail "regsvr32 /u failed"
set +e
wine "$cscript" //nologo "$script" A B >"$work/com-gone.out" 2>&1
gone=$?
set -e
if [ "$gone" -ne 0 ] && grep -q "CreateObject failed" "$work/com-gone.out"; then pass "after regsvr32 /u CreateObject fails"
else fail "CreateObject still worked after regsvr32 /u"; fi

# 4. The 64-bit DLL for a 64-bit host: the 64-bit regsvr32 and cscript, started with the 64-bit loader
# (Debian's `wine` starts a program of system32 with the 32-bit loader, to which system32 is syswow64,
# so the 64-bit class would not be found: 429).
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64="$(command -v wine64 || echo wine)"
dll64="$(winepath -w "$win/x86_64/src/OVSClientServerToSingle.dll")"
if "$wine64" 'C:\windows\system32\regsvr32.exe' /s "$dll64"; then
    pass "regsvr32 (64-bit) registered the 64-bit DLL"
    wine reg delete "$base\\Projects\\Anlage_Single" /f /reg:32 >/dev/null 2>&1 || true
    rm -rf "$single_win"
    set +e
    (export OVS_SINGLE_NAME=Anlage_Single OVS_SINGLE_PATH='C:\Projekte\Anlage_Single' OVS_KEEP=client
     "$wine64" 'C:\windows\system32\cscript.exe' //nologo "$script" Anlage_Client Anlage_Server) >"$work/com64.out" 2>"$work/com64.err"
    set -e
    echo "VBScript in the 64-bit cscript:"; sed 's/^/  /' "$work/com64.out" "$work/com64.err"
    grep -q 'result=\[Anlage_Single\]' "$work/com64.out" && pass "the 64-bit host's call returned the single name" ||
        fail "the 64-bit host's call did not return the single name"
    diff -r -q -x '*.ovs' -x 'Konvertierungsbericht.txt' -x 'Konvertierungsbericht.undo' "$single_linux" "$single_win" >/dev/null 2>&1 &&
        pass "the 64-bit host's single project equals the Linux run's" || fail "the 64-bit host's single project differs"
    "$wine64" 'C:\windows\system32\regsvr32.exe' /s /u "$dll64" && pass "regsvr32 /u (64-bit)" || fail "regsvr32 /u of the 64-bit DLL failed"
    set +e
    "$wine64" 'C:\windows\system32\cscript.exe' //nologo "$script" A B >"$work/com64-gone.out" 2>&1
    gone=$?
    set -e
    if [ "$gone" -ne 0 ] && grep -q "CreateObject failed" "$work/com64-gone.out"; then pass "after the 64-bit regsvr32 /u CreateObject fails"
    else fail "CreateObject (64-bit) still worked after regsvr32 /u"; fi
else
    fail "regsvr32 of the 64-bit DLL failed"
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
