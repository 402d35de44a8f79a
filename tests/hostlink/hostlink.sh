#!/bin/sh
# hostlink: executes tb-vaze with tbxlink and the host file's name, or says
# "Scheduling error"; refuses to run without a name.
set -eu

dist="${TB_DIST:?TB_DIST names the directory of the built programs}"
link="$dist/hostlink"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
cd "$dir"
mkdir bin empty

fail() {
    echo "FAIL: $1"
    exit 1
}

# A fake tb-vaze on PATH records what it was given.
cat >bin/tb-vaze <<'SH'
#!/bin/sh
printf '%s|' "$0" "$@" >"$TB_TEST_DIR/calls"
SH
chmod +x bin/tb-vaze
export TB_TEST_DIR="$dir"

status=0
PATH="$dir/bin" "$link" demoplot >out 2>&1 || status=$?
[ "$status" = 0 ] || fail "exec: status $status"
[ "$(cat calls)" = "$dir/bin/tb-vaze|tbxlink|demoplot|" ] || fail "exec: $(cat calls)"
[ ! -s out ] || fail "exec printed: $(cat out)"

# Found in the current directory before PATH.
cp bin/tb-vaze ./tb-vaze
PATH="$dir/bin" "$link" "name with blanks.tbx" >out 2>&1
[ "$(cat calls)" = "./tb-vaze|tbxlink|name with blanks.tbx|" ] || fail "current directory: $(cat calls)"
rm tb-vaze calls

# Nowhere to be found.
status=0
PATH="$dir/empty" "$link" demoplot >out 2>&1 || status=$?
[ "$status" = 0 ] || fail "scheduling error: status $status"
[ "$(cat out)" = "Scheduling error" ] || fail "scheduling error: $(cat out)"

# Without a name tb-vaze is not started.
for args in "" "''"; do
    status=0
    eval "PATH=\"$dir/bin\" \"$link\" $args" >out 2>&1 || status=$?
    [ "$status" = 2 ] || fail "no name ($args): status $status"
    grep -qF "Usage : hostlink <filename>" out || fail "no name: $(cat out)"
    [ ! -e calls ] || fail "no name: tb-vaze was started"
done

# The real chain: hostlink, tb-vaze in link mode on demoplot.tbx.
printf 'SCA 2\nEND\nGLO  0 100 50\nPE  2\nEN\n' >demoplot.tbx
status=0
PATH="$dist" "$link" demoplot >out 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "chain: status $status: $(cat out)"
[ "$(head -n 2 demoplot.tbx)" = "$(printf 'COM  \nCOM')" ] || fail "chain: option block not taken"
[ -s demoplot.dad ] || fail "chain: no demoplot.dad: $(cat out)"
echo "hostlink: ok"
