#!/bin/bash
# Runs fuzz targets for a set time each, starting from their committed corpora.
#   run-fuzz.sh BUILD [SECONDS [NAME...]]
# Without names every target of BUILD runs. FUZZ_JOBS targets run at once
# (default 1), each on one core; FUZZ_FLAGS adds libFuzzer flags (say
# "-fork=1 -ignore_crashes=1 -ignore_timeouts=1" to go on past a known
# finding). New interesting inputs go to
# BUILD/corpus-new/NAME (merge them by hand), findings to BUILD/findings/NAME,
# each target's log to BUILD/fuzz-logs/NAME.log (its CPU time to NAME.cpu);
# the last status line of every log is printed at the end.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-60}
[ $# -ge 2 ] && shift 2 || shift $#
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${FUZZ_JOBS:-1}

names=$*
if [ -z "$names" ]; then
    for bin in "$build"/fuzz/fuzz_*; do
        [ -x "$bin" ] && names="$names ${bin##*/fuzz_}"
    done
fi

mkdir -p "$build/fuzz-logs"
run_one() {
    name=$1
    new="$build/corpus-new/$name"
    found="$build/findings/$name"
    mkdir -p "$new" "$found"
    dict=""
    [ -f "$top/fuzz/$name.dict" ] && dict="-dict=$top/fuzz/$name.dict"
    echo "== fuzz $name for ${seconds}s"
    # CPU seconds (user + system) of the run, where /usr/bin/time is there.
    timer=""
    [ -x /usr/bin/time ] && timer="/usr/bin/time -o $build/fuzz-logs/$name.cpu -f %U+%S"
    (cd "$build/fuzz" && $timer "./fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=30 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$found/" ${FUZZ_FLAGS:-} $dict \
        "$new" "$top/fuzz/corpus/$name" \
        >"$build/fuzz-logs/$name.log" 2>&1) || echo "== fuzz $name: FINDING (see $build/fuzz-logs/$name.log)"
}

running=0
for name in $names; do
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

for name in $names; do
    line=$(grep -E '^#[0-9]+' "$build/fuzz-logs/$name.log" | tail -1 || true)
    finds=$(ls "$build/findings/$name" | grep -vc "^slow-unit-" || true)
    cpu=$(tail -1 "$build/fuzz-logs/$name.cpu" 2>/dev/null | awk -F+ '{ print $1 + $2 }' || true)
    line="$line; findings: $finds; cpu s: ${cpu:-?}"
    echo "$name: $line"
done
