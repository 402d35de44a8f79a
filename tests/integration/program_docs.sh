#!/bin/sh
# --help and --version of every program, and the man pages: each program
# answers both on standard output with status 0 when given as its only
# argument, the version is the project's, every program has a page in
# section 1, and every page formats without a warning.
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
    status=0
    "$dist/$p" --version </dev/null >version.txt 2>err.txt || status=$?
    # The GNU form, "NAME (TB-PLOT) VERSION", or the short one.
    check "$p --version prints '$p (TB-PLOT) $version'" \
        "$(cond [ $status -eq 0 -a ! -s err.txt -a \( "$(cat version.txt)" = "$p (TB-PLOT) $version" -o \
            "$(cat version.txt)" = "$p $version" \) ])"
    check "$p has a man page in section 1" "$(cond [ -s "$dist/man/man1/$p.1" ])"
done

# Only as the sole argument: with another one the programs keep their usage.
for cmd in "dadtool --help x" "zavi2dad --help x" "bin2aps --help x" "tb-rude --version x"; do
    status=0
    "$dist"/$cmd </dev/null >out.txt 2>&1 || status=$?
    kept=no
    [ $status -eq 2 ] && ! grep -q "^Exit status:\|$version" out.txt && kept=ok
    check "$cmd keeps its meaning" $kept
done

# A help text that cannot be written is a failure.
if [ -w /dev/full ]; then
    status=0
    "$dist/tb-plot" --help >/dev/full 2>/dev/null || status=$?
    check "--help into a full disk exits 1" "$(cond [ $status -eq 1 ])"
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
done
[ $fails -eq 0 ]
