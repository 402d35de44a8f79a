#!/bin/sh
# What a program needs at start: SDL2 and libcups are loaded by name only
# when a window or a print server queue is first wanted, so no program but
# the CUPS filter needs them, and none needs more than 20 shared libraries.
set -eu
dist=${TB_DIST:?}
name=startup-libraries
. "${TB_SOURCE:?}/tests/support/checks.sh"

command -v ldd >/dev/null || exit 77
for p in tb-plot tb-vaze tb-export dadtool hostlink; do
    ldd "$dist/$p" >libs.txt
    check "$p needs no SDL2 at start" "$(cond sh -c '! grep -q libSDL2 libs.txt')"
    check "$p needs no libcups at start" "$(cond sh -c '! grep -q libcups libs.txt')"
    check "$p needs at most 20 shared libraries" "$(cond [ "$(wc -l <libs.txt)" -le 20 ])"
done
[ $fails -eq 0 ]
