#!/bin/sh
# dadtool as a user runs it: round trips, bad input, damaged files.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Usage errors.
for args in "" "dump" "asm a.txt" "frob x.dad" "dump a b"; do
    # shellcheck disable=SC2086
    dadtool $args >out.txt 2>err.txt
    [ $? -eq 2 ] || fail "usage '$args': status not 2"
    grep -q '^Usage: dadtool dump FILE.dad' err.txt || fail "usage '$args': no usage line"
done

# Every kind of record, texts with quotes, backslashes, NUL and high bytes.
cat >src.txt <<'TXT'
# spool header, page 1
1000 23 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 4000 2800
1 4 0 0 100 100
2 3 10 20 8 "A\"\\\x01\x7f\xff~\x00"
2 -6 0 1 3 2 1 1
36 1 4 "ab\x00c"
36 -2 0 2 "\x00\x00"
11 -1 5
29 1 1
TXT
dadtool asm src.txt one.dad || fail "asm of a valid source"
dadtool dump one.dad >one.txt || fail "dump of a valid file"
dadtool asm one.txt two.dad || fail "asm of a dump"
cmp -s one.dad two.dad || fail "asm after dump differs"
dadtool dump two.dad >two.txt && cmp -s one.txt two.txt || fail "second dump differs"
grep -qx '2 3 10 20 8 "A\\"\\\\\\x01\\x7f\\xff~\\x00"' one.txt || fail "text line not as expected: $(sed -n 5p one.txt)"
[ "$(wc -l <one.txt)" -eq 10 ] || fail "dump has $(wc -l <one.txt) lines, not 10"

# The bundled demo plot goes through the same round trip.
if [ -n "${TB_SOURCE:-}" ] && [ -f "$TB_SOURCE/data/demo.txt" ]; then
    dadtool asm "$TB_SOURCE/data/demo.txt" demo.dad || fail "asm of demo.txt"
    dadtool dump demo.dad >demo.txt && dadtool asm demo.txt demo2.dad && cmp -s demo.dad demo2.dad ||
        fail "demo round trip"
fi

# Bad input: message with the line number, status 2, no output file, and an
# existing output file left as it was.
printf '11 1 2\n\n11 2 1\n17 1 1\n' >bad.txt
dadtool asm bad.txt new.dad 2>err.txt
[ $? -eq 2 ] || fail "bad asm: status not 2"
grep -qx 'dadtool: bad.txt:3: count 2 but 1 items' err.txt || fail "bad asm message: $(cat err.txt)"
[ ! -e new.dad ] || fail "bad asm left an output file"
cp one.dad keep.dad
dadtool asm bad.txt keep.dad 2>/dev/null
cmp -s one.dad keep.dad || fail "bad asm changed an existing output file"
[ "$(ls | grep -c 'XXXXXX\|\.dad\.')" -eq 0 ] || fail "temporary files left: $(ls)"
dadtool asm missing.txt x.dad 2>/dev/null
[ $? -eq 2 ] || fail "missing source: status not 2"

# Damaged file: the records before the damage, then the offset. The file is
# cut inside the text record, which starts at byte 4 + 92 + 8 + 12 + 20 = 136.
head -c 140 one.dad >cut.dad
dadtool dump cut.dad >cut.txt 2>err.txt
[ $? -eq 2 ] || fail "damaged dump: status not 2"
[ "$(wc -l <cut.txt)" -eq 4 ] || fail "damaged dump printed $(wc -l <cut.txt) records, not 4"
grep -q 'cut.dad: record at byte 136: truncated' err.txt || fail "damaged dump message: $(cat err.txt)"
dadtool dump missing.dad >/dev/null 2>&1
[ $? -eq 2 ] || fail "missing file: status not 2"

# asm asked to write over its own source, by name or through a link: refused
# by name, the source kept.
cp src.txt self.txt
ln -s self.txt self-link.dad
for target in self.txt self-link.dad; do
    dadtool asm self.txt "$target" 2>err.txt
    [ $? -eq 2 ] || fail "asm over its source ($target): status not 2"
    grep -qx "dadtool: $target is the input file self.txt: it is not written over" err.txt ||
        fail "asm over its source ($target): message $(cat err.txt)"
    cmp -s src.txt self.txt || fail "asm over its source ($target): source changed"
done

# stats: two lines of 100 mm in two pens on a 250 mm sheet, centred. Pen
# up: from the plotter's origin to (75, 75) mm and from (175, 75) to
# (75, 175) mm, 190.4 + 141.4 mm. Time at 10 cm/s and 100 cm/s^2: the
# moves 2.004 + 1.514 s, two pen changes 4 s, the lines 1.1 s each, four
# pen lifts and drops 0.12 s: 9.84 s.
mkdir stats && cd stats || exit 1
cat >job.txt <<'TXT'
1000 23 1 0 0 0 1 100 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
17 1 1
21 2 1000 1000
11 1 1
1 4 0 0 1000 0
11 1 2
1 4 0 1000 1000 1000
29 1 1
TXT
dadtool asm job.txt job.dad || fail "stats: asm"
printf 'PENS 8\nP1-P2 0 0 10000 10000\nSPEED 10 ACCELERATION 100 PEN-CHANGE 2\nEND\n' >dev.cfg
out=$(dadtool stats job.dad --device dev.cfg 2>err.txt)
[ $? -eq 0 ] || fail "stats: status not 0: $(cat err.txt)"
[ "$out" = "page 1: pen down 0.20 m, pen up 0.33 m, 2 pen changes, 2 segments, plot time about 0:10" ] ||
    fail "stats: $out"
[ "$(ls)" = "$(printf 'dev.cfg\nerr.txt\njob.dad\njob.txt')" ] || fail "stats left files: $(ls)"
printf 'PENS 8\nP1-P2 0 0 10000 10000\nEND\n' >dev2.cfg
out=$(dadtool stats job.dad --device dev2.cfg 2>&1)
[ "$out" = "page 1: pen down 0.20 m, pen up 0.33 m, 2 pen changes, 2 segments" ] || fail "stats without speeds: $out"
dadtool stats job.dad --device none.cfg >out.txt 2>err.txt
[ $? -eq 2 ] || fail "stats with a missing device file: status not 2"
grep -qx "dadtool: none.cfg: no such device file" err.txt || fail "stats missing device: $(cat err.txt)"
printf 'P1-P2 0 0 10000 10000\nSPEED 500\nEND\n' >bad.cfg
dadtool stats job.dad --device bad.cfg >out.txt 2>err.txt
[ $? -eq 2 ] || fail "stats with a bad device file: status not 2"
grep -q "line 2: SPEED 500 is outside 0.1 to 128" err.txt || fail "stats bad device: $(cat err.txt)"
cd .. || exit 1

[ $failures -eq 0 ] && echo "dadtool_cli: all passed"
exit $failures
