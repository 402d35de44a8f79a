#!/bin/sh
# Specimens of the installation's lettering and symbols, drawn by tb-plot
# itself on its raster printer/plotter driver at 8 dots a millimetre; the
# driver's raster lines become the PNG picture through rasterpng:
#   specimen-fonts-N.png  every font of tb-plot.fnt: each row of 32 codes
#                         that holds a glyph, the code in small print under
#                         each cell, and a sample of joined box drawing; cut
#                         between fonts into pages of at most 4000 pixels
#                         high (500 mm), which picture viewers open
#   specimen-symbols.png  the 64 symbols of tb-plot.dat with their numbers,
#                         and circles and arcs of the circle table
# Usage: scripts/specimens.sh DIST_DIR OUT_DIR
set -eu
dist=$(cd "${1:?usage: scripts/specimens.sh DIST_DIR OUT_DIR}" && pwd)
out=$(mkdir -p "${2:?usage: scripts/specimens.sh DIST_DIR OUT_DIR}" && cd "$2" && pwd)
for f in tb-plot dadtool rasterpng tb-plot.fnt tb-plot.dat tb-plot.lib; do
    [ -e "$dist/$f" ] || { echo "specimens: $dist/$f not found; build first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tb-specimens.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$dist/tb-plot.fnt" "$dist/tb-plot.dat" "$dist/tb-plot.lib" .

# Which codes of which font hold a glyph: a glyph table entry whose start is
# not the shared empty glyph (word 0). Printed as "FONT CODE" lines.
od -An -v -t d2 tb-plot.fnt | awk '
    { for (i = 1; i <= NF; i++) w[n++] = $i }
    END {
        p = 1
        fonts = w[0]
        for (f = 1; f <= fonts; f++) {
            for (c = 0; c < 256; c++) if (w[p + 4 * c] != 0) print f, c
            p += 1024
            p += w[p] + 1
        }
    }' >glyphs.txt

# A raster plotter at 8 dots a millimetre writing bare raster lines to
# raster.out; the plot lies along the feed, so it is turned upright.
raster_setup() {  # raster_setup LENGTH_MM WIDTH_MM
    bytes=$(($2 + 1))
    cat >specimen.cfg <<EOF
SIZE $1 $2
NIBS $(($1 * 8 + 2)) $(($2 * 8 + 2))
STRIP 36
BYTES $bytes
SWAP 0
PRINT 6
END
EOF
    printf '1\n5 5 0 specimen.cfg\n' >tb-plot.cfg
}

# plot NAME: the records of NAME.txt after a spool header for plotter 1 at
# scale 1, turned, placed top left; its raster lines become NAME.png.
plot() {
    { echo "1000 23 1 0 0 0 1 100 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"; cat "$1.txt"; } >"$1.asm"
    "$dist/dadtool" asm "$1.asm" "$1.dad"
    rm -f raster.out
    if ! PATH="$dist:$PATH" tb-plot "$1.dad" </dev/null >"$1.log" 2>&1 || [ ! -s raster.out ]; then
        echo "specimens: tb-plot could not draw $1 (see below)" >&2
        cat "$1.log" >&2
        exit 1
    fi
    "$dist/rasterpng" "$bytes" raster.out "$out/$1.png"
    echo "Specimen:      $out/$1.png"
}

# Fonts: per font a title and its rows of 32 cells of 10 x 12 mm; the glyph
# 6 mm high at fixed pitch (centred in its cell), its code in hex below. A
# font that would reach past 490 mm starts the next page, so that no picture
# is higher than 4000 dots: page N's records go to body-N.txt, its plot size
# record to size-N.txt.
awk -v fonts_file=glyphs.txt '
    # A text record; s may hold \xHH escapes, each one byte.
    function text(x, y, s,   t) {
        t = s; gsub(/\\x[0-9A-F][0-9A-F]/, "X", t)
        print "2 3 " x " " y " " length(t) + 1 " \"" s "\\x00\"" > body
    }
    function end_page() {
        print "29 1 1" > body
        print "21 2 " x0 * 2 + 32 * cw " " y + 40 > ("size-" page ".txt")
        close(body)
    }
    function new_page() {
        page++; body = "body-" page ".txt"; y = 100
        print "17 1 1" > body
    }
    BEGIN {
        while ((getline line < fonts_file) > 0) { split(line, a, " "); have[a[1], a[2]] = 1; row[a[1], int(a[2] / 32)] = 1; if (a[1] > nf) nf = a[1] }
        x0 = 100; cw = 100; ch = 120; most = 4900
        new_page()
        # Box drawing and shades at fixed pitch without spacing: neighbours join.
        print "11 1 1" > body
        print "18 1 1" > body
        print "12 6 50 35 0 0 0 1" > body
        text(x0, y, "Font 1 at fixed pitch: box drawing, shades and blocks join their neighbours")
        y += 100
        print "12 6 80 60 0 0 0 0" > body
        split("C9 CD CD CB CD CD BB 20 B0 B0 B1 B1 B2 B2|BA 20 20 BA 20 20 BA 20 B0 B0 B1 B1 B2 B2|CC CD CD CE CD CD B9 20 DA C4 C2 C4 BF 20 DB 20 DC 20 DD 20 DE 20 DF|BA 20 20 BA 20 20 BA 20 C3 C4 C5 C4 B4|C8 CD CD CA CD CD BC 20 C0 C4 C1 C4 D9 20 D5 CD D1 CD B8 20 D6 C4 D2 C4 B7", lines, "|")
        for (l = 1; l <= 5; l++) {
            n = split(lines[l], codes, " "); s = ""
            for (i = 1; i <= n; i++) s = s "\\x" codes[i]
            text(x0, y, s)
            y += 80
        }
        y += 60
        for (f = 1; f <= nf; f++) {
            rows = 0
            for (r = 0; r < 8; r++) if ((f, r) in row) rows++
            if (y + 70 + rows * ch + 60 > most) { end_page(); new_page() }
            print "11 1 1" > body
            print "18 1 1" > body
            print "12 6 50 35 0 0 0 1" > body
            text(x0, y, "Font " f)
            y += 70
            for (r = 0; r < 8; r++) {
                if (!((f, r) in row)) continue
                for (k = 0; k < 32; k++) {
                    c = r * 32 + k; x = x0 + k * cw
                    print "11 1 2" > body
                    print "7 4 " x " " y " " x + cw " " y + ch > body
                    print "11 1 1" > body
                    if ((f, c) in have) {
                        print "18 1 " f > body
                        print "12 6 60 60 0 0 0 0" > body
                        text(x + 20, y + 5, sprintf("\\x%02X", c))
                    }
                    print "18 1 1" > body
                    print "12 6 15 10 0 0 0 0" > body
                    text(x + 40, y + 98, sprintf("%02X", c))
                }
                y += ch
            }
            y += 60
        }
        end_page()
    }'
for size in size-*.txt; do
    n=${size#size-}
    n=${n%.txt}
    { echo "17 1 1"; cat "$size"; tail -n +2 "body-$n.txt"; } >"specimen-fonts-$n.txt"
    length=$(( ($(awk '{print $4}' "$size") + 99) / 10 ))
    raster_setup "$length" 340
    plot "specimen-fonts-$n"
done

# Symbols: the 64 symbols in 8 rows, each 12 mm high in a 30 mm cell with
# its number, then circles and arcs drawn with the circle table.
awk '
    function text(x, y, s) { print "2 3 " x " " y " " length(s) + 1 " \"" s "\\x00\"" }
    BEGIN {
        print "17 1 1"
        print "21 2 2600 5000"
        print "13 4 120 120 0 0"
        for (n = 1; n <= 64; n++) {
            x = 100 + ((n - 1) % 8) * 300; y = 100 + int((n - 1) / 8) * 300
            print "11 1 2"
            print "7 4 " x " " y " " x + 300 " " y + 300
            print "11 1 1"
            print "4 3 " x + 150 " " y + 130 " " n
            print "12 6 40 30 0 0 0 1"
            text(x + 10, y + 250, n)
        }
        # The circle table: a full circle of 120 mm radius and, inside it,
        # arcs both ways from the same start to the same end.
        print "11 1 1"
        text(100, 2560, "Circles and arcs of the circle table")
        print "3 7 1300 3750 1300 2550 1300 2550 1"
        print "3 7 1300 3750 1300 2950 2100 3750 1"
        print "3 7 1300 3750 1300 3150 1900 3750 -1"
        print "29 1 1"
    }' >specimen-symbols.txt
raster_setup 510 270
plot specimen-symbols
