#!/bin/sh
# The manners every program shares, and the man pages: --help (and -h) and
# --version on standard output with status 0, the version the project's; an
# unknown option and a named file that is not there refused on standard
# error with status 2; every program has a page in section 1, and every page
# formats without a warning.
set -eu
dist=${TB_DIST:?}
name=program-docs
. "${TB_SOURCE:?}/tests/support/checks.sh"

version=$(sed -n 's/^project(tbplot VERSION \([0-9.]*\).*/\1/p' "$TB_SOURCE/CMakeLists.txt")
check "the project version is found" "$(cond [ -n "$version" ])"
programs=$(cat "$(dirname "$dist")/programs.txt")

for p in $programs; do
    status=0
    "$dist/$p" --help </dev/null >help.txt 2>err.txt || status=$?
    check "$p --help exits 0 and writes nothing on stderr" "$(cond [ $status -eq 0 -a ! -s err.txt ])"
    check "$p --help gives usage, settings and exit statuses" \
        "$(cond sh -c "grep -q '^Usage: $p' help.txt && grep -q '^Settings:' help.txt && grep -q '^Exit status:' help.txt")"
    "$dist/$p" -h </dev/null >short.txt 2>&1 || true
    check "$p -h is --help" "$(cond cmp -s help.txt short.txt)"
    status=0
    "$dist/$p" --version </dev/null >version.txt 2>err.txt || status=$?
    check "$p --version prints '$p (TB-PLOT) $version'" \
        "$(cond [ $status -eq 0 -a ! -s err.txt -a "$(cat version.txt)" = "$p (TB-PLOT) $version" ])"
    check "$p has a man page in section 1" "$(cond [ -s "$dist/man/man1/$p.1" ])"
    for bad in --halp -x; do
        status=0
        "$dist/$p" $bad </dev/null >out.txt 2>err.txt || status=$?
        check "$p $bad: status 2, nothing on stdout" "$(cond [ $status -eq 2 -a ! -s out.txt ])"
        check "$p $bad: unknown option and where to look" "$(cond [ "$(cat err.txt)" = \
            "$(printf "%s: unknown option %s\nTry '%s --help' for more information." "$p" "$bad" "$p")" ])"
    done
done

# A named file that is not there, for each program that takes files: its
# command line, and whether the program's own message follows (then on
# standard output) or the line on standard error is all.
while IFS='|' read -r p args own; do
    status=0
    "$dist/$p" $args </dev/null >out.txt 2>err.txt || status=$?
    file=$(printf '%s\n' $args | grep nothere)
    check "$p $args: status 2" "$(cond [ $status -eq 2 ])"
    check "$p $args: said on stderr" "$(cond [ "$(head -n 1 err.txt)" = "$p: $file: No such file or directory" ])"
    if [ -n "$own" ]; then
        check "$p $args: its own message kept" "$(cond grep -q "$own" out.txt)"
    else
        check "$p $args: nothing more" "$(cond [ ! -s out.txt -a "$(wc -l <err.txt)" -eq 1 ])"
    fi
done <<'CASES'
tb-plot|nothere|
tb-plot|nothere.dad|^Failed to open input file nothere.dad$
tb-vaze|batch nothere 1|^Plotfile not found.$
tb-vaze|tbxlink nothere.tbx|^Failed to open input file nothere.tbx$
bin2aps|nothere|^Failed to open input file nothere.dad$
aps2bin|nothere.aps|^Failed to find input file nothere.aps.$
hostlink|nothere|
dadtool|dump nothere.dad|
dadtool|asm nothere.txt out.dad|
zavi2dad|nothere.tbx out.dad|
CASES

# A named plot file that is a FIFO or a directory: refused at once with
# status 2 and the reason on standard error.
mkfifo fifo.dad fifo.tbx
mkdir dir.dad dir.tbx
printf '1\n0 -1 0\n' >tb-plot.cfg
while IFS='|' read -r p args file why; do
    status=0
    timeout 10 "$dist/$p" $args </dev/null >out.txt 2>err.txt || status=$?
    check "$p $args: status 2" "$(cond [ $status -eq 2 ])"
    check "$p $args: said on stderr" "$(cond [ "$(head -n 1 err.txt)" = "$p: $file: $why" ])"
done <<'CASES'
tb-plot|fifo.dad|fifo.dad|not a regular file (a FIFO)
tb-plot|dir|dir|Is a directory
tb-plot|fifo.tbx|fifo.tbx|not a regular file (a FIFO)
tb-vaze|batch fifo 1|fifo.dad|not a regular file (a FIFO)
tb-vaze|batch dir.tbx 1|dir.tbx|Is a directory
tb-vaze|tbxlink fifo|fifo.tbx|not a regular file (a FIFO)
tb-vaze|tbxlink dir.tbx|dir.tbx|Is a directory
CASES
rm -r fifo.dad fifo.tbx dir.dad dir.tbx tb-plot.cfg

# Options stand in front of the operands: after them, and after "--", a
# word that starts with '-' is a name.
printf '1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n' >-rec.txt
status=0
"$dist/dadtool" asm -- -rec.txt -rec.dad >out.txt 2>&1 || status=$?
check "after --, -rec.txt is a file" "$(cond [ $status -eq 0 -a -s -rec.dad ])"
status=0
"$dist/dadtool" dump -rec.dad >out.txt 2>&1 || status=$?
check "after an operand, -rec.dad is a file" "$(cond [ $status -eq 0 ] && grep -q '^1000 23' out.txt)"
for cmd in "tb-rude x" "tb-setup x"; do
    status=0
    "$dist"/$cmd </dev/null >out.txt 2>err.txt || status=$?
    check "$cmd: an argument refused with status 2" "$(cond [ $status -eq 2 ] && grep -q "^Try '" err.txt)"
done

# A help text that cannot be written is a failure (into a full device of
# the test's own, where one can be made).
if mknod full c 1 7 2>/dev/null && [ -c full ]; then
    status=0
    "$dist/tb-plot" --help >full 2>/dev/null || status=$?
    check "--help into a full disk exits 1" "$(cond [ $status -eq 1 ])"
    rm full
fi

pages=$(find "$dist/man" -type f | sort)
check "section 5 has the file formats" "$(cond [ -s "$dist/man/man5/tb-plot.5" ])"
for page in $pages; do
    rel=${page#"$dist/man/"}
    groff -man -Tutf8 -ww -z "$page" >groff.txt 2>&1 || true
    check "$rel formats without warnings" "$(cond [ ! -s groff.txt ])"
    MANWIDTH=80 man --warnings -l "$page" >man.txt 2>warn.txt || true
    check "$rel shows with man -l, without warnings" "$(cond [ -s man.txt -a ! -s warn.txt ])"
    check "$rel carries the version" "$(cond grep -q "TB-PLOT $version" "$page")"
    check "$rel is dated" "$(cond grep -q '^\.TH [^ ]* [1-9] "[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]"' "$page")"
    check "$rel has examples" "$(cond grep -q '^\.SH EXAMPLES' "$page")"
done
[ $fails -eq 0 ]
