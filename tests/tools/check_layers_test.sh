#!/usr/bin/env bash
# tools/check_layers against a copy of the tree: the copy as it is passes, and one planted include
# per rule of docs/architecture.md makes the check fail with that rule's line.
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

copy() {
    rm -rf "$work/src" "$work/tests"
    cp -r "$top/src" "$work/src"
    mkdir -p "$work/tests/gui"
}
run() { "$top/tools/check_layers" "$work/src" "$work/tests" 2>&1; }

copy
if ! out="$(run)"; then
    echo "FAILED: the tree as it is fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi

# file to plant in | the line planted | text the check must print
cases=(
    "src/jet/storage/page_file.cpp|#include \"platform/error.h\"|jet/ includes only jet/"
    "src/platform/fs/file_system.cpp|#include \"wizard/FCentral.h\"|platform/ includes no product module"
    "src/platform/ui/form.cpp|#include \"app/common/utf8_path.h\"|platform/ includes no product module and nothing of app/"
    "src/database/merge_texts.cpp|#include \"jet/engine/database_file.h\"|the product includes of the engine jet/dao/ only"
    "src/wizard/FCentral.cpp|#include \"app/ovs_convert/run.h\"|the product includes nothing of app/"
    "src/platform/ui/form.cpp|#include <QWidget>|only platform/ui/qt and app/ include Qt"
    "src/platform/ui/win32/form_window.h|#include <QtWidgets/QDialog>|only platform/ui/qt and app/ include Qt"
    "src/support/run_log.cpp|#  include  <QString>|only platform/ui/qt and app/ include Qt"
    "src/platform/fs/file_system.cpp|#include <windows.h>|only *_win32 files include Windows headers"
    "tests/gui/form_test.cpp|# include <shellapi.h>|only *_win32 files include Windows headers"
    "src/jet/storage/page_file.cpp|#include \"jet/rows/row_reader.h\"|jet/storage (rank 0) includes jet/rows"
    "src/jet/rows/row_reader.cpp|#include \"jet/index/key_encoder.h\"|jet/rows (rank 2) includes jet/index (rank 2)"
    "src/support/run_log.cpp|#include \"database/module_state.h\"|support (rank 0) includes database (rank 1)"
    "src/database/merge_texts.cpp|#include  \"designer/MGlobalFuntions.h\"|database (rank 1) includes designer (rank 1)"
    "src/wizard/FCentral.cpp|#include\"entry/Connect.h\"|wizard (rank 2) includes entry (rank 3)"
    "src/app/ovs_jet/cmd_check.cpp|#include \"platform/error.h\"|app/ovs_jet/ includes only jet/, app/common/ and app/ovs_jet/"
    "src/app/ovs_jet/main.cpp|#  include \"support/run_log.h\"|app/ovs_jet/ includes only jet/, app/common/ and app/ovs_jet/"
    "src/app/ovs_jet/command_line.cpp|#include <QString>|app/ovs_jet/ includes only jet/, app/common/ and app/ovs_jet/, and no Qt"
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line expect <<<"$c"
    target="$work/$file"
    [ -f "$target" ] || [[ "$file" == tests/* ]] || { echo "FAILED: $file is not in the tree (the case is out of date)"; failures=$((failures + 1)); continue; }
    saved="$(cat "$target" 2>/dev/null)"
    printf '%s\n' "$line" >>"$target"
    out="$(run)"
    status=$?
    printf '%s\n' "$saved" >"$target"
    if [ "$status" -ne 1 ] || ! grep -qF -- "$expect" <<<"$out"; then
        echo "FAILED: '$line' in $file: status $status, expected a line with '$expect'; the check printed:"
        echo "$out" | sed 's/^/  /'
        failures=$((failures + 1))
    else
        echo "ok: '$line' in $file: $(grep -F -- "$expect" <<<"$out" | head -1)"
    fi
done

# A folder of jet/ and a product module without a rank.
copy
mkdir -p "$work/src/jet/journal"
out="$(run)"
grep -qF "jet/journal has no rank" <<<"$out" && echo "ok: an unranked jet/ folder fails" ||
    { echo "FAILED: an unranked jet/ folder passes"; failures=$((failures + 1)); }
# The Windows header rule does not fire on a *_win32 file.
copy
printf '#include <windows.h>\n' >>"$work/src/platform/fs/file_system_win32.cpp"
run >/dev/null && echo "ok: a _win32 file includes windows.h" ||
    { echo "FAILED: a _win32 file may include windows.h"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
