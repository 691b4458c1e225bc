#!/usr/bin/env bash
# Line and branch coverage of a parser reached by a fuzzing corpus:
#   fuzz/coverage.sh TARGET CORPUS_DIR [OUT_DIR]
# Runs every input once through the coverage build of TARGET (build.sh --coverage) and prints
# llvm-cov's report for the files of the parser it fuzzes.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"
corpus="$2"
out="${3:-$top/build-fuzz-cov}"
case "$target" in
    fuzz_database_file)
        files=("$top/src/jet/storage" "$top/src/jet/schema" "$top/src/jet/rows" "$top/src/jet/engine"
               "$top/src/jet/index") ;;
    fuzz_reg_file) files=("$top/src/platform/registry/reg_file.cpp" "$top/src/platform/text/lines.cpp") ;;
    fuzz_designer_copy)
        files=("$top/src/designer/save_designer_file.cpp" "$top/src/designer/source_file_description.cpp"
               "$top/src/designer/replace_in_file.cpp" "$top/src/designer/designer_text.cpp"
               "$top/src/designer/schreibschutz_aufheben.cpp") ;;
    fuzz_dump_json)
        files=("$top/src/app/ovs_jet/json_reader.cpp" "$top/src/app/ovs_jet/write_support.cpp"
               "$top/src/app/ovs_jet/cmd_create.cpp" "$top/src/app/ovs_jet/cmd_import.cpp") ;;
    fuzz_query_text)
        files=("$top/src/jet/query/lexer.cpp" "$top/src/jet/query/criteria.cpp"
               "$top/src/jet/query/select_statement.cpp" "$top/src/jet/query/text_collation.cpp") ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
esac
binary="$("$top/fuzz/build.sh" --coverage --out "$out" "$target" | tail -1)"
rm -f "$out"/"$target"-*.profraw
LLVM_PROFILE_FILE="$out/$target-%p.profraw" "$binary" -runs=0 "$corpus" > "$out/$target-run.log" 2>&1 || true
llvm-profdata merge -sparse "$out"/"$target"-*.profraw -o "$out/$target.profdata"
llvm-cov report "$binary" -instr-profile="$out/$target.profdata" "${files[@]}"
