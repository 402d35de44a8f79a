#!/bin/sh
# Runs every benchmark program of the build in a scratch directory.
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PATH="$build/dist:$PATH"; export PATH
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== ${b##*/}"
    (cd "$work" && "$b")
done
