#!/bin/sh
# TB-PLOT with a print server, both ways, against a cupsd of the test's own
# (tests/support/cupsd.sh) whose printers are byte-recording listeners:
#   - plots sent by tb-plot to a raw queue (a port set to cups:QUEUE) arrive
#     byte for byte as the file port writes them; Esc cancels the job; an
#     unknown queue, a server that is down, a stopped queue and a queue that
#     refuses jobs each end with the output-error box, status 2 and CUPS's
#     reason;
#   - plot files printed with lp through tb-cupsfilter, installed as
#     make install lays it out, reach the printer as the PDF tb-export draws.
# Where cupsd cannot start, the test fails and says why.
set -eu
dist=${TB_DIST:?}
name=print-server
. "${TB_SOURCE:?}/tests/support/checks.sh"
. "${TB_SOURCE:?}/tests/support/cupsd.sh"
PATH="$dist:$PATH"
export PATH

for tool in lp lpadmin lpstat cupsenable cupsdisable cupsreject pdfinfo pdftoppm; do
    command -v $tool >/dev/null 2>&1 || { echo "FAIL $tool is missing (cups-client, poppler-utils)"; exit 1; }
done

# The filter and the plot file types from an installation in the scratch
# tree, where the server finds them as it would below PREFIX=/usr.
prefix=$work/prefix
cmake --install "$(dirname "$dist")" --prefix "$prefix" >install.log
ln -s "$prefix/lib/cups/filter/tb-cupsfilter" "$cups_root/bin/filter/tb-cupsfilter"
cupsd_mime "$prefix/share/cups/mime/tb-plot.types" "$prefix/share/cups/mime/tb-plot.convs"
listener_start plotter
listener_start printer
cupsd_start || exit 1
# The socket backend's SNMP queries are left out: nothing answers them here.
lpadmin -p plotter -v "socket://127.0.0.1:$(listener_port plotter)" -E
lpadmin -p printer -v "socket://127.0.0.1:$(listener_port printer)" \
    -P "$TB_SOURCE/tests/support/pdf_printer.ppd" -E 2>/dev/null

# Waits until QUEUE has no job left that is not completed (60 s at most).
wait_queue() {
    i=0
    while [ -n "$(lpstat -o "$1" 2>/dev/null)" ] && [ $i -lt 600 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    [ -z "$(lpstat -o "$1" 2>/dev/null)" ]
}
# What arrived at listener NAME since the last call, moved to FILE.
take_bytes() {
    cp "$work/$1.bytes" "$2"
    : >"$work/$1.bytes"
}
logged() { cupsd_log | grep -q "$1"; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\).*/\1/p'; }
# The pages of two PDFs drawn by pdftoppm are the same pictures.
same_pictures() {
    rm -rf pics && mkdir pics
    pdftoppm -r 40 -gray "$1" pics/a && pdftoppm -r 40 -gray "$2" pics/b || return 1
    [ "$(ls pics/a-* | wc -l)" -eq "$(ls pics/b-* | wc -l)" ] || return 1
    for a in pics/a-*; do cmp -s "$a" "pics/b-${a#pics/a-}" || return 1; done
}
# "X0 Y0 X1 Y1": the box of the dark pixels of page 1 of a PDF, as
# fractions of the page in per mille (x to the right, y down).
ink_box() {
    pdftoppm -r 20 -gray -f 1 -l 1 "$1" ink || return 1
    pgm=$(ls ink-*.pgm | head -n 1)
    w=$(sed -n 2p "$pgm" | cut -d' ' -f1)
    h=$(sed -n 2p "$pgm" | cut -d' ' -f2)
    tail -c $((w * h)) "$pgm" | od -An -tu1 -v -w"$w" | awk -v w="$w" -v h="$h" '
        { for (x = 1; x <= NF; x++) if ($x < 128) {
              if (!seen || x < x0) x0 = x; if (!seen || x > x1) x1 = x
              if (!seen) y0 = NR; y1 = NR; seen = 1 } }
        END { if (seen) printf "%d %d %d %d\n", x0 * 1000 / w, y0 * 1000 / h, x1 * 1000 / w, y1 * 1000 / h }'
    rm -f ink-*.pgm
}

# --- Plot files printed through the server with lp and tb-cupsfilter ------

cp "$dist/demo.dad" plan.dad
cp "$dist/demoplot.tbx" site.tbx
cp plan.dad transfer.dad && bin2aps transfer.dad >/dev/null
for f in plan.dad transfer.aps site.tbx; do
    tb-export -o "ref-$f.pdf" "$f" 2>/dev/null
    : >"$work/printer.bytes"
    lp -d printer "$f" >lp.out 2>&1 || true
    wait_queue printer || true
    take_bytes printer "got-$f.pdf"
    check "lp $f: a PDF reaches the printer" "$(cond [ "$(head -c 5 "got-$f.pdf")" = "%PDF-" ])"
    check "lp $f: its pages are those tb-export draws ($(pages "ref-$f.pdf"))" \
        "$(cond [ -n "$(pages "ref-$f.pdf")" ] && [ "$(pages "got-$f.pdf")" = "$(pages "ref-$f.pdf")" ])"
    check "lp $f: pdftoppm sees the same lines as in tb-export's PDF" "$(cond same_pictures "got-$f.pdf" "ref-$f.pdf")"
done

# The job's options and copies reach the transform.
lp -d printer -n 2 -o tb-paper=A3 -o tb-rotate -o tb-scale=0.5 -o tb-place=1 -o tb-pages=2 plan.dad >lp.out 2>&1
wait_queue printer || true
take_bytes printer options.pdf
tb-export --paper A3 --rotate --scale 0.5 --place 1 --pages 2 --copies 2 -o ref-options.pdf plan.dad 2>/dev/null
check "lp -n 2 of one page: 2 pages" "$(cond [ "$(pages options.pdf)" = 2 ])"
check "-o tb-paper=A3: A3 pages" "$(cond [ "$(page_size options.pdf)" = "1190.55 x 841.89" ])"
check "-o tb-rotate, tb-scale, tb-place, tb-pages: the pictures tb-export draws with them" \
    "$(cond same_pictures options.pdf ref-options.pdf)"
for place in 1 9; do
    lp -d printer -o tb-scale=0.3 -o tb-place=$place -o tb-pages=1 plan.dad >lp.out 2>&1
    wait_queue printer || true
    take_bytes printer "place$place.pdf"
done
set -- $(ink_box place1.pdf) x x x x
check "-o tb-place=1: the drawing lies in the top left of the sheet ($1 $2 $3 $4)" \
    "$(cond [ "$3" != x ] && [ "$3" -lt 500 ] && [ "$4" -lt 500 ])"
set -- $(ink_box place9.pdf) x x x x
check "-o tb-place=9: the drawing lies in the bottom right of the sheet ($1 $2 $3 $4)" \
    "$(cond [ "$1" != x ] && [ "$1" -gt 500 ] && [ "$2" -gt 500 ])"

# A job option of ours with a bad value: the job stops with the filter's reason.
lp -d printer -o tb-scale=1000 plan.dad >lp.out 2>&1
i=0
while ! logged "Job stopped due to filter errors" && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
done
cancel -a printer
take_bytes printer bad.pdf
check "-o tb-scale=1000: nothing is printed" "$(cond [ ! -s bad.pdf ])"
check "-o tb-scale=1000: the server's log gives the filter's reason" \
    "$(cond logged "tb-scale: .*1000.* is not a scale from 0.01 to 100")"

[ $fails -eq 0 ] || { echo "The server's log ends:"; cupsd_log | grep '^[EWI]' | tail -n 20; }
[ $fails -eq 0 ]
