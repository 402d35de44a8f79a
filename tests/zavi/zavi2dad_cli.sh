#!/bin/sh
# zavi2dad as a user runs it: the demo host plot, the usage line, input that
# is missing or not a host plot file, warnings naming the line, and no
# half-written output.
set -eu
dist=${TB_DIST:?}
src=${TB_SOURCE:?}
name=zavi2dad
. "$src/tests/support/checks.sh"

# The demo: option block skipped, two pages, the final page end last.
status=0
"$dist/zavi2dad" "$src/data/demo.tbx" demo.dad 2>err.txt || status=$?
check "demo converts with status 0" "$(cond [ $status -eq 0 ])"
check "demo converts without warnings" "$(cond [ ! -s err.txt ])"
"$dist/dadtool" dump demo.dad >demo.txt
check "spool header placeholder first" \
    "$(cond [ "$(head -n 1 demo.txt)" = "1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ])"
check "final page end last" "$(cond [ "$(tail -n 1 demo.txt)" = "29 1 1" ])"
check "two pages" "$(cond [ "$(grep -c '^17 1 ' demo.txt)" -eq 2 ])"
check "page end 0 between the pages" "$(cond [ "$(grep -c '^29 1 0$' demo.txt)" -eq 1 ])"
check "plot size of the sheet" "$(cond [ "$(sed -n 3p demo.txt)" = "21 2 4000 2800" ])"
check "calendar month labels" "$(cond grep -q '"Mar\\x00"' demo.txt)"
check "nothing after EN" "$(cond [ "$(grep -c 'anything after' demo.txt)" -eq 0 ])"
check "polylines of at most 50 points" \
    "$(cond [ "$(awk '$1 == 1 && $2 > 100' demo.txt | wc -l)" -eq 0 ])"

# The month names of the option block label the calendar.
printf 'MON JANFEBMRZAPRMAIJUNJULAUGSEPOKTNOVDEZ\nEND\nGLO 0 100 50\nCH  4 2 0 0\nCA  0 62 10 -2 -200 0 3\nEN\n' >mon.tbx
"$dist/zavi2dad" mon.tbx mon.dad
check "month names from the MON line" "$(cond sh -c "\"$dist/dadtool\" dump mon.dad | grep -q '\"MRZ'")"

# Usage.
status=0
"$dist/zavi2dad" demo.tbx 2>err.txt || status=$?
check "one argument: status 2" "$(cond [ $status -eq 2 ])"
check "one argument: usage line" "$(cond grep -q '^Usage: zavi2dad IN.tbx OUT.dad$' err.txt)"

# Missing input.
status=0
"$dist/zavi2dad" gone.tbx out.dad 2>err.txt || status=$?
check "missing input: status 2" "$(cond [ $status -eq 2 ])"
check "missing input: named" "$(cond grep -q '^zavi2dad: gone.tbx: No such file or directory$' err.txt)"
check "missing input: no output" "$(cond [ ! -e out.dad ])"

# Input that cannot be read again from its start: refused by name.
status=0
printf 'GLO 0 100 50\nEN\n' | "$dist/zavi2dad" /dev/stdin piped.dad 2>err.txt || status=$?
check "piped input: status 2" "$(cond [ $status -eq 2 ])"
check "piped input: named" "$(cond grep -q '^zavi2dad: /dev/stdin is not a regular file$' err.txt)"
check "piped input: no output" "$(cond [ ! -e piped.dad ])"

# Not a host plot file: an existing output stays as it was.
printf 'keep' >out.dad
printf 'LI  0 0 1 1\nEN\n' >nosheet.tbx
status=0
"$dist/zavi2dad" nosheet.tbx out.dad 2>err.txt || status=$?
check "no GLO line: status 2" "$(cond [ $status -eq 2 ])"
check "no GLO line: message" "$(cond grep -q '^zavi2dad: nosheet.tbx has no GLO line' err.txt)"
check "no GLO line: output untouched" "$(cond [ "$(cat out.dad)" = keep ])"

# Malformed numbers are warnings naming the line; the file is converted.
printf 'GLO 0 100 50\nLI  1 x 2 3\nEN\n' >bad.tbx
status=0
"$dist/zavi2dad" bad.tbx bad.dad 2>err.txt || status=$?
check "malformed number: status 0" "$(cond [ $status -eq 0 ])"
check "malformed number: warning names the line" \
    "$(cond grep -q '^zavi2dad: bad.tbx:2: warning: LI record: field 2 is not a number' err.txt)"

# An output that cannot be written: status 2, no temporary file left.
mkdir ro
chmod 555 ro
if [ ! -w ro ]; then
    status=0
    "$dist/zavi2dad" bad.tbx ro/x.dad 2>err.txt || status=$?
    check "unwritable output: status 2" "$(cond [ $status -eq 2 ])"
    check "unwritable output: nothing left" "$(cond [ -z "$(ls ro)" ])"
fi
chmod 755 ro

# Output named as the input itself, or through a link to it: refused by
# name, the host file kept.
cp bad.tbx self.tbx
ln -s self.tbx self-link.dad
for target in self.tbx self-link.dad; do
    status=0
    "$dist/zavi2dad" self.tbx "$target" 2>err.txt || status=$?
    check "$target over its input: status 2" "$(cond [ $status -eq 2 ])"
    check "$target over its input: named" \
        "$(cond grep -q "^zavi2dad: $target is the input file self.tbx: it is not written over$" err.txt)"
    check "$target over its input: host file kept" "$(cond cmp -s bad.tbx self.tbx)"
done

# A FIFO as input is refused at once instead of waited on.
mkfifo fifo.tbx
status=0
timeout 10 "$dist/zavi2dad" fifo.tbx fifo.dad 2>err.txt || status=$?
check "FIFO input: status 2" "$(cond [ $status -eq 2 ])"
check "FIFO input: named" "$(cond grep -q '^zavi2dad: fifo.tbx is not a regular file$' err.txt)"

[ $fails -eq 0 ]
