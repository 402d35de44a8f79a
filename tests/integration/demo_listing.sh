#!/bin/sh
# scripts/demo.sh as make demo runs it: the output directory is emptied
# first, the plot and the link run write their files there, the samples in
# dist/ stay as they were, and the listing at the end names every file
# written, each once, with a description.
set -eu
dist=${TB_DIST:?}
name=demo-listing
. "${TB_SOURCE:?}/tests/support/checks.sh"

mkdir -p out/old
echo stale >out/old/left-over.txt
cp "$dist/demoplot.tbx" sample.before
status=0
sh "$TB_SOURCE/scripts/demo.sh" "$dist" out </dev/null >demo.log 2>&1 || status=$?
check "demo exits 0" "$(cond [ $status -eq 0 ])"
check "demo empties its output directory first" "$(cond [ ! -e out/old ])"
check "demo plots into plot/hpgl01.out" "$(cond [ -s out/plot/hpgl01.out ])"
check "demo previews the link run into link/screen-001.png" "$(cond [ -s out/link/screen-001.png ])"
check "demo leaves dist/demoplot.tbx as it was" "$(cond cmp -s sample.before "$dist/demoplot.tbx")"

# The listing: the lines after "Files written in", "  PATH  DESCRIPTION".
sed -n '/^Files written in /,$p' demo.log | sed 1d >listing.txt
awk '{ print $1 }' listing.txt | LC_ALL=C sort >listed.txt
(cd out && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >written.txt
check "the listing names every file written, each once" "$(cond cmp -s listed.txt written.txt)"
check "every listed file has a description" "$(cond [ -z "$(awk 'NF < 2' listing.txt)" ])"
check "the descriptions start in one column, past the longest name" \
    "$(cond [ "$(awk 'match($0, /^  [^ ]+ +/) { print RLENGTH }' listing.txt | sort -u | wc -l)" -eq 1 ])"
mkdir bare
cp "$dist/demoplot.tbx" bare/
(cd bare && PATH="$dist:$PATH" TB_SCREEN=png TB_SCREEN_HELP=off "$dist/hostlink" demoplot </dev/null >/dev/null 2>&1)
check "the screen pictures are drawn without the help lines" "$(cond cmp -s bare/screen-001.png out/link/screen-001.png)"

for target in "$dist" "$dist/.."; do
    status=0
    sh "$TB_SOURCE/scripts/demo.sh" "$dist" "$target" </dev/null >refused.log 2>&1 || status=$?
    check "demo refuses to empty $target" "$(cond [ $status -eq 2 ])"
done
check "dist/ keeps its files after the refusal" "$(cond [ -e "$dist/tb-plot" -a -e "$dist/demoplot.tbx" ])"
[ $fails -eq 0 ]
