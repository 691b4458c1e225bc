#!/usr/bin/env bash
# The slowest inputs of a corpus: runs every file once through a fuzz target and prints the three
# that took longest, in milliseconds (the time of the target's own call, without the start-up).
#   fuzz/slowest.sh BINARY CORPUS_DIR
set -euo pipefail
binary="$1"
corpus="$2"
find "$corpus" -type f -print0 | xargs -0 -n 200 "$binary" -timeout=10 2>&1 |
    sed -n 's/^Executed \(.*\) in \([0-9]*\) ms$/\2 \1/p' | sort -n | tail -3
