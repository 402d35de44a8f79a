#!/bin/sh
# hostlink: executes tb-vaze with tbxlink and the host file's name, found in
# the current directory before PATH and given the environment, or says
# "Scheduling error"; refuses to run without a name.
set -eu
dist=${TB_DIST:?}
name=hostlink
. "${TB_SOURCE:?}/tests/support/checks.sh"
link="$dist/hostlink"
mkdir bin empty noexec

# A fake tb-vaze records its name, its arguments and one variable of the
# environment it was given.
cat >bin/tb-vaze <<'SH'
#!/bin/sh
printf '%s|' "$0" "$@" "$TB_HOST_MARK" >"$TB_TEST_DIR/calls"
SH
chmod +x bin/tb-vaze
: >demoplot.tbx
: >"name with blanks.tbx"
TB_TEST_DIR="$work"
TB_HOST_MARK=passed-on
export TB_TEST_DIR TB_HOST_MARK

status=0
PATH="$work/bin" "$link" demoplot >out 2>&1 || status=$?
check "exec: status 0" "$(cond [ $status -eq 0 ])"
check "exec: tb-vaze tbxlink NAME with the environment" \
    "$(cond [ "$(cat calls)" = "$work/bin/tb-vaze|tbxlink|demoplot|passed-on|" ])"
check "exec: nothing printed" "$(cond [ ! -s out ])"
rm -f calls

# Found in the current directory before PATH; the name is passed as one word.
cp bin/tb-vaze ./tb-vaze
PATH="$work/bin" "$link" "name with blanks.tbx" >out 2>&1
check "current directory first" \
    "$(cond [ "$(cat calls)" = "./tb-vaze|tbxlink|name with blanks.tbx|passed-on|" ])"
rm -f tb-vaze calls

# Started by its full path, with no tb-vaze here or on PATH: the one beside it.
mkdir side
cp "$link" bin/tb-vaze side/
PATH="$work/empty" side/hostlink demoplot >out 2>&1
check "beside: tb-vaze next to hostlink" "$(cond [ "$(cat calls)" = "$work/side/tb-vaze|tbxlink|demoplot|passed-on|" ])"
rm -f calls

# Nowhere to be found (a copy of hostlink that lies alone), or found but not
# executable: the message on standard output, the reason on standard error,
# status 1.
printf 'Scheduling error\n' >want
cp bin/tb-vaze noexec/tb-vaze
chmod -x noexec/tb-vaze
mkdir lone
cp "$link" lone/
for dir in empty noexec; do
    status=0
    PATH="$work/$dir" lone/hostlink demoplot >out 2>err || status=$?
    check "scheduling error ($dir): status 1" "$(cond [ $status -eq 1 ])"
    check "scheduling error ($dir): the message" "$(cond cmp -s out want)"
    check "scheduling error ($dir): the reason" "$(cond grep -q '^hostlink: cannot start tb-vaze: .' err)"
done

# Without a name (none, or an empty one), or with a file that is not there,
# tb-vaze is not started.
printf "Usage: hostlink FILE\nTry 'hostlink --help' for more information.\n" >want
for args in "" "''"; do
    status=0
    eval "PATH=\"$work/bin\" \"$link\" $args" >out 2>&1 || status=$?
    check "no name ($args): status 2" "$(cond [ $status -eq 2 ])"
    check "no name ($args): usage line" "$(cond cmp -s out want)"
    check "no name ($args): tb-vaze not started" "$(cond [ ! -e calls ])"
done
status=0
PATH="$work/bin" "$link" nothere >out 2>&1 || status=$?
check "missing file: status 2, tb-vaze not started" "$(cond [ $status -eq 2 -a ! -e calls ])"
check "missing file: said" "$(cond [ "$(cat out)" = "hostlink: nothere: No such file or directory" ])"

# The real chain: hostlink, tb-vaze in link mode on demoplot.tbx, its option
# block taken, the file converted and handed to a fake tb-plot.
mkdir plotbin
cat >plotbin/tb-plot <<'SH'
#!/bin/sh
printf '%s|' "$0" "$@" >"$TB_TEST_DIR/plot-calls"
SH
chmod +x plotbin/tb-plot
printf 'SCA 2\nEND\nGLO  0 100 50\nPE  2\nEN\n' >demoplot.tbx
status=0
PATH="$work/plotbin:$dist" "$link" demoplot >out 2>&1 </dev/null || status=$?
check "chain: status 0" "$(cond [ $status -eq 0 ])"
check "chain: option block rewritten" \
    "$(cond [ "$(head -n 2 demoplot.tbx)" = "$(printf 'COM  \nCOM')" ])"
check "chain: spool header with the scale" \
    "$(cond [ "$("$dist/dadtool" dump demoplot.dad | head -n 1)" = \
        "1000 23 0 0 0 0 0 200 0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ])"
check "chain: tb-plot given the DAD file" \
    "$(cond [ "$(cat plot-calls)" = "$work/plotbin/tb-plot|demoplot.dad|" ])"

[ $fails -eq 0 ]
