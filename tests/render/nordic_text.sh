#!/bin/sh
# A plot's text "[\]{|}" drawn with tb-plot.nor installed as tb-plot.fnt
# draws AE, O slash, A ring, ae, o slash and a ring: the same strokes as
# their code page 865 codes, and not the brackets of tb-plot.fnt.
set -eu
dist=${TB_DIST:?}
name=nordic-text
. "${TB_SOURCE:?}/tests/support/checks.sh"

printf '1\n2 5 0\n' >tb-plot.cfg
printf 'PENS 8\nP1-P2 0 0 16000 11000\nEND\n' >tb-hpgl.cfg
cp "$dist/tb-plot.dat" "$dist/tb-plot.lib" .
trace() {  # trace FONTFILE TEXT: the driver calls of the text at 10 mm
    cp "$dist/$1" tb-plot.fnt
    cat >job.txt <<PLOT
1000 23 1 0 0 0 1 100 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 2000 1000
12 6 100 100 0 0 0 1
2 3 100 100 7 "$2\\x00"
29 1 1
PLOT
    "$dist/dadtool" asm job.txt job.dad
    TB_TRACE=trace.txt "$dist/tb-plot" job </dev/null >/dev/null
    cat trace.txt
}
trace tb-plot.nor '[\\]{|}' >seven.txt
trace tb-plot.nor '\x92\x9D\x8F\x91\x9B\x86' >eight.txt
trace tb-plot.fnt '[\\]{|}' >plain.txt
check "the text draws strokes" "$(cond [ "$(grep -c '^draw_to' seven.txt)" -gt 20 ])"
check "[\\]{|} in tb-plot.nor draws the national letters" "$(cond cmp -s seven.txt eight.txt)"
differ() { ! cmp -s "$1" "$2"; }
check "tb-plot.fnt draws other glyphs there" "$(cond differ seven.txt plain.txt)"
[ $fails -eq 0 ]
