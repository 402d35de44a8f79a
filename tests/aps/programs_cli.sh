#!/bin/sh
# bin2aps and aps2bin as a user runs them: messages, file names, exit
# statuses, refused and damaged files.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/aps-cli.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run WANT_STATUS PROGRAM ARGS...: output in out.txt
run() {
    want=$1; shift
    "$@" >out.txt 2>err.txt
    got=$?
    [ "$got" -eq "$want" ] || fail "$*: status $got, not $want"
}
expect_out() { printf "$1" >want.txt; cmp -s out.txt want.txt || fail "$2: output was: $(cat out.txt)"; }

cat >plot.txt <<'TXT'
1000 23 2 0 0 0 1 100 0 5 0 0 0 0 1 2 0 0 0 0 0 0 0 0 0
17 1 1
21 2 4000 2800
1 6 0 0 16777215 -16777215 100 0
2 3 10 20 8 "A\"\xc9\x01\x7f\xff~\x00"
36 1 3 "ab\x00"
TXT
# 2^18 is "!   `": with 5 characters a value, some lines end in blanks.
printf '1 40' >>plot.txt
for i in 1 2 3 4 5 6 7 8 9 10; do printf ' 262144 262144 262144 262144' >>plot.txt; done
printf '\n29 1 1\n' >>plot.txt
dadtool asm plot.txt job.dad || fail "fixture"
cp job.dad orig.dad

# Usage.
run 1 bin2aps
expect_out '\nThis program converts DOS resident DAD plotfiles\ninto ASCII transfer format (APS).\n\nUsage : bin2aps <filename>\n' "bin2aps usage"
run 1 aps2bin
expect_out '\nThis program converts DOS resident ASCII transfer\nformat (APS) plotfiles into DAD format, ready for\nuse with TB-PLOT.\n\nUsage : aps2bin <filename>\n' "aps2bin usage"

# A name without extension: job.dad to job.aps and back.
run 0 bin2aps job
expect_out 'Opening input file job.dad\nOpening output file job.aps\n' "bin2aps job"
[ "$(head -c 4 job.aps)" = ' &`a' ] || fail "job.aps header"
awk '{ if (length($0) != 73 || substr($0, 73) != "\r") bad = 1 } END { exit bad }' job.aps || fail "job.aps lines are not 72 characters and CR LF"
rm job.dad
run 0 aps2bin job
expect_out '\nOpened file job.aps for input\nOpened file job.dad for output\n' "aps2bin job"
cmp -s job.dad orig.dad || fail "round trip differs"

# Names with extensions: everything from the first '.' of the file's own name.
mkdir sub.d
cp orig.dad sub.d/plot.v2.dad
run 0 bin2aps sub.d/plot.v2.dad
[ -f sub.d/plot.aps ] || fail "bin2aps sub.d/plot.v2.dad did not write sub.d/plot.aps"
cp job.aps trans.txt
run 0 aps2bin trans.txt
expect_out '\nOpened file trans.txt for input\nOpened file trans.dad for output\n' "aps2bin trans.txt"
cmp -s trans.dad orig.dad || fail "aps2bin trans.txt differs"

# Lines that lost their trailing blanks and their CRs in transit.
cr=$(printf '\r')
grep -q " $cr\$" job.aps || fail "fixture has no line ending in a blank"
sed 's/ *\r$//' job.aps >strip.aps
cmp -s strip.aps job.aps && fail "stripping changed nothing"
run 0 aps2bin strip
cmp -s strip.dad orig.dad || fail "stripped lines decode differently"

# Missing, empty and unreadable input; output that cannot be created.
run 2 bin2aps gone
expect_out 'Opening input file gone.dad\nFailed to open input file gone.dad\n' "bin2aps gone"
run 2 aps2bin gone
expect_out 'Failed to find input file gone.aps.\nProgram aborted.\n' "aps2bin gone"
: >empty.aps
run 2 aps2bin empty.aps
expect_out 'Failed to find input file empty.aps.\nProgram aborted.\n' "aps2bin empty.aps"
[ -e empty.dad ] && fail "aps2bin of an empty file made empty.dad"
printf 'hello world\r\n' >words.aps
run 2 aps2bin words
grep -q '^Failed to read the header of words.aps: ' out.txt || fail "bad header message: $(cat out.txt)"
[ -e words.dad ] && fail "aps2bin of a bad header made words.dad"
mkdir blocked.aps blocked.dad
cp orig.dad blocked.dad/x.dad
cp orig.dad blocked.x
run 2 bin2aps blocked.x
expect_out 'Opening input file blocked.x\nOpening output file blocked.aps\nFailed to open output file blocked.aps\n' "bin2aps blocked"
grep -q '^bin2aps: blocked.aps: Is a directory$' err.txt || fail "bin2aps blocked: reason: $(cat err.txt)"
cp job.aps blocked.y
run 2 aps2bin blocked.y
expect_out '\nOpened file blocked.y for input\nFailed to open output file blocked.dad.\nProgram aborted.\n' "aps2bin blocked"
grep -q '^aps2bin: blocked.dad: Is a directory$' err.txt || fail "aps2bin blocked: reason: $(cat err.txt)"

# Names that fill a directory entry (255 bytes) are replaced as any other:
# the private name beside them is cut to fit.
long=$(printf '%0251d' 0 | tr 0 n)
cp orig.dad "$long.dad"
echo earlier >"$long.aps"
run 0 bin2aps "$long"
cmp -s "$long.aps" job.aps || fail "bin2aps of a 255-byte name: $(cat out.txt)"
echo earlier >"$long.dad"
run 0 dadtool asm plot.txt "$long.dad"
cmp -s "$long.dad" orig.dad || fail "dadtool asm into a 255-byte name: $(cat err.txt)"
[ "$(ls -A | grep -c '^\.')" -eq 0 ] || fail "long names: a temporary file left"
rm "$long.dad" "$long.aps"

# A converter never writes over its own input.
cp job.aps same.aps
run 2 bin2aps same.aps
cmp -s same.aps job.aps || fail "bin2aps same.aps destroyed its input"
grep -q 'would overwrite the input file' out.txt || fail "bin2aps same.aps message: $(cat out.txt)"
cp orig.dad same.dad
run 2 aps2bin same.dad
cmp -s same.dad orig.dad || fail "aps2bin same.dad destroyed its input"

# A value of magnitude 2^24 is refused, naming its record's byte offset;
# no output is written and an earlier one stays as it was.
printf '1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n1 4 0 0 16777216 5\n29 1 1\n' >big.txt
dadtool asm big.txt big.dad
run 2 bin2aps big
grep -q '^Failed to convert big.dad: record at byte 104 (opcode 1, item 3) holds the value 16777216' out.txt ||
    fail "2^24 message: $(cat out.txt)"
grep -q '^Output file big.aps not written.$' out.txt || fail "2^24 not-written message"
[ -e big.aps ] && fail "big.aps left behind"
echo earlier >big.aps
run 2 bin2aps big
[ "$(cat big.aps)" = earlier ] || fail "a failed bin2aps replaced the earlier big.aps"
[ "$(ls -a | grep -c '^\.big')" -eq 0 ] || fail "a temporary file of big.aps left"
rm big.aps

# So is a DAD file cut inside a record.
head -c 110 big.dad >short.dad
run 2 bin2aps short
grep -q '^Failed to convert short.dad: record at byte 104: truncated arguments' out.txt || fail "cut DAD: $(cat out.txt)"
[ -e short.aps ] && fail "short.aps left behind"

# A damaged record stops aps2bin; the records before it are kept.
awk 'NR == 2 { $0 = substr($0, 1, 10) "~" substr($0, 12) } { print }' job.aps >bad.aps
run 2 aps2bin bad
grep -q "^Failed to convert bad.aps: line 2, column 11: character '~' (code 126) is outside the code.$" out.txt ||
    fail "damaged message: $(cat out.txt)"
grep -q '^The [0-9]* records converted before are kept in bad.dad.$' out.txt || fail "damaged: kept message"
[ -s bad.dad ] || fail "damaged: nothing kept"
# Beside an earlier DAD file the records of a damaged text go to a name of
# their own, and the earlier file stays exactly as it was.
cp orig.dad bad.dad
run 2 aps2bin bad
cmp -s bad.dad orig.dad || fail "damaged: the earlier bad.dad was replaced"
grep -q '^The [0-9]* records converted before are kept in bad.partial.dad.$' out.txt || fail "damaged: partial message: $(cat out.txt)"
grep -q '^bad.dad is left as it was.$' out.txt || fail "damaged: earlier file message"
[ "$(dadtool dump bad.partial.dad | head -1 | cut -d' ' -f1-3)" = "1000 23 2" ] || fail "damaged: partial records"
# A header and a record cut at once: nothing converted, nothing written.
printf ' &`a\n=`!' >repro.aps
cp orig.dad repro.dad
run 2 aps2bin repro
cmp -s repro.dad orig.dad || fail "cut record: the earlier repro.dad was replaced"
grep -q '^No record was converted; repro.dad is left as it was.$' out.txt || fail "cut record: $(cat out.txt)"
[ -e repro.partial.dad ] && fail "cut record: an empty partial file"
[ "$(ls -A | grep -c '^\.')" -eq 0 ] || fail "damaged: a temporary file left: $(ls -A | grep '^\.')"
# Only the first 72 characters of a line count: what follows is ignored.
awk 'NR == 2 { sub(/\r$/, ""); $0 = $0 "~~junk~~\r" } { print }' job.aps >wide.aps
run 0 aps2bin wide
cmp -s wide.dad orig.dad || fail "characters past column 72 changed the records"
# A cut file: premature end, records kept.
head -c 100 job.aps >cut.aps
run 2 aps2bin cut
grep -q '^Premature end of cut.aps: ' out.txt || fail "cut message: $(cat out.txt)"
[ "$(dadtool dump cut.dad | head -1 | cut -d' ' -f1-3)" = "1000 23 2" ] || fail "cut: spool header not kept"

# A plot without spool header gains an empty one; one without a final page
# end converts with a warning.
printf '17 1 1\n1 2 5 5\n' >open.txt
dadtool asm open.txt open.dad
run 0 bin2aps open
run 0 aps2bin open
expect_out '\nOpened file open.aps for input\nOpened file open.dad for output\nWarning: open.aps has no final page end record; 2 records converted.\n' "open end"
dadtool dump open.dad >open.out
printf '1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n17 1 1\n1 2 5 5\n' >open.want
cmp -s open.out open.want || fail "spool header not put in front: $(cat open.out)"

if [ "$failures" -ne 0 ]; then echo "$failures failures"; exit 1; fi
echo "all passed"
