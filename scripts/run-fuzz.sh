#!/bin/sh
# Runs every fuzz target for a set time, starting from its committed corpus.
# New interesting inputs go to build-fuzz/corpus-new/NAME (merge them by hand).
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    name=${bin##*/fuzz_}
    new="$build/corpus-new/$name"
    mkdir -p "$new"
    dict=""
    [ -f "$top/fuzz/$name.dict" ] && dict="-dict=$top/fuzz/$name.dict"
    echo "== fuzz $name for ${seconds}s"
    (cd "$build/fuzz" && "$bin" -max_total_time="$seconds" -max_len=65536 $dict "$new" "$top/fuzz/corpus/$name")
done
