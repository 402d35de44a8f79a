#!/bin/sh
# The specimens of make demo: the pictures are written at the size their
# plots ask for, the fonts cut into pages no higher than 4000 dots that
# hold every font between them, and rasterpng refuses a page that is no
# whole number of raster lines.
set -eu
dist=${TB_DIST:?}
name=specimens
. "${TB_SOURCE:?}/tests/support/checks.sh"

size() {  # size PNG: "width height" from the header
    od -An -v -t u1 -j 16 -N 8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}
status=0
sh "$TB_SOURCE/scripts/specimens.sh" "$dist" out >log.txt 2>&1 || status=$?
check "specimens.sh succeeds" "$(cond [ $status -eq 0 ])"
# 340 mm across at 8 dots a millimetre (8 x 341 bytes a line).
pages=$(ls out | grep -c '^specimen-fonts-[0-9]*\.png$' || true)
check "the font specimen has several pages" "$(cond [ "$pages" -gt 1 ])"
total=0
for png in out/specimen-fonts-*.png; do
    set -- $(size "$png")
    check "$(basename "$png") is 2728 dots wide" "$(cond [ "$1" -eq 2728 ])"
    check "$(basename "$png") is at most 4000 dots high" "$(cond [ "$2" -le 4000 ])"
    total=$((total + $2))
done
check "the pages hold the whole specimen" "$(cond [ "$total" -gt 8000 ])"
check "the symbol specimen is 2168 dots wide" "$(cond [ "$(size out/specimen-symbols.png | cut -d' ' -f1)" -eq 2168 ])"

printf 'abc' >odd.raw
status=0
"$dist/rasterpng" 2 odd.raw odd.png 2>err.txt || status=$?
check "a part line is refused" "$(cond [ $status -eq 2 ] && [ ! -e odd.png ] && grep -q 'no whole number' err.txt)"
printf '\200\001' >one.raw
"$dist/rasterpng" 2 one.raw one.png
check "one line of 16 dots" "$(cond [ "$(size one.png)" = "16 1" ])"
[ $fails -eq 0 ]
