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
prefix=$cups_base/prefix
cmake --install "$(dirname "$dist")" --prefix "$prefix" >install.log
cupsd_filter "$prefix/lib/cups/filter/tb-cupsfilter"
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

# --- Plots sent by tb-plot to a raw queue --------------------------------

# Plot files for the HP-GL plotter of TB-PLOT.CFG: the demo's first page,
# and about 5 MB of random lines on 10 pages.
header="1000 23 1 0 0 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
dadtool dump "$dist/demo.dad" | sed "1s/.*/$header/" | awk '/^29 / { print "29 1 1"; exit } { print }' >page.txt
dadtool asm page.txt page.dad
awk -v header="$header" 'BEGIN {
    srand(7); print header
    for (p = 1; p <= 10; p++) {
        print "17 1 " p; print "21 2 4000 2800"
        for (l = 0; l < 550; l++) {
            s = "1 200"
            for (k = 0; k < 100; k++) s = s " " int(rand() * 4000) " " int(rand() * 2800)
            print s
        }
        print "29 1 " (p == 10 ? 1 : 0)
    } }' >big.txt
dadtool asm big.txt big.dad
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg

# The reference: what the file port writes.
printf '1\n2 5 0\n' >tb-plot.cfg
for f in page big; do
    tb-plot $f.dad </dev/null >/dev/null 2>&1
    mv hpgl01.out $f.want
done
check "the 10-page plot is about 5 MB of HP-GL ($(wc -c <big.want) bytes)" \
    "$(cond [ "$(wc -c <big.want)" -gt 5000000 ])"

printf '1\n2 0 0\n' >tb-plot.cfg
for f in page big; do
    status=0
    TB_LPT1=cups:plotter tb-plot $f.dad </dev/null >$f.out 2>$f.err || status=$?
    wait_queue plotter || true
    take_bytes plotter $f.got
    check "cups:plotter, $f.dad: status 0" "$(cond [ $status -eq 0 ])"
    check "cups:plotter, $f.dad: the queue's printer receives what the file port writes" \
        "$(cond cmp -s $f.got $f.want)"
    bytes=$(wc -c <$f.want | awk '{ n = $1; s = ""; while (n >= 1000) { s = sprintf(",%03d", n % 1000) s; n = int(n / 1000) }; print n s }')
    check "cups:plotter, $f.dad: 'sent to plotter as job N ($bytes bytes)'" \
        "$(cond grep -q "^tb-plot: sent to plotter as job [0-9][0-9]* ($bytes bytes)$" $f.err)"
done
job=$(sed -n 's/^tb-plot: sent to plotter as job \([0-9]*\).*/\1/p' page.err)
check "the job is titled with the plot file's name" \
    "$(cond [ "$(lpstat -W completed -l -o plotter | grep -c "^plotter-$job ")" -eq 1 ] && logged "\[Job $job\] .*page.dad")"

# The document driver: a PDF, sent as application/pdf (the queue takes PDF).
printf '1\n6 0 0\n' >tb-plot.cfg
TB_LPT1=cups:printer tb-plot page.dad </dev/null >pdf.out 2>pdf.err || true
wait_queue printer || true
take_bytes printer doc.pdf
check "cups:printer with the document driver: a one-page PDF arrives" "$(cond [ "$(pages doc.pdf)" = 1 ])"
check "cups:printer with the document driver: sent as application/pdf" \
    "$(cond logged "File of type application/pdf queued")"

# Starts tb-plot on big.dad to cups:plotter in the background ($plot), the
# plotter prompting for a new sheet after each page (which has gone to the
# server by then); its keys come from the FIFO NAME.keys, held open on fd 3
# until the caller closes it, its screen and standard error go to NAME.out
# and NAME.err.
plot_prompting() {
    printf '1\n2 0 0\n' >tb-plot.cfg
    printf 'PENS 8\nPAGE PROMPT\nP1-P2 603 521 10603 7721\nEND\n' >tb-hpgl.cfg
    mkfifo "$1.keys"
    exec 3<>"$1.keys"
    TB_LPT1=cups:plotter tb-plot big.dad <"$1.keys" >"$1.out" 2>"$1.err" 3>&- &
    plot=$!
}
# Waits until the screen (FILE) shows TEXT (20 s at most).
shows() {  # shows FILE TEXT
    i=0
    while ! grep -q "$2" "$1" && [ $i -lt 200 ]; do
        sleep 0.1
        i=$((i + 1))
    done
}

# Esc during the plot: the job is cancelled and nothing is printed. A key
# goes on after the first page, then Esc and Esc again at the PLOT
# INTERRUPTED box stop the plot.
plot_prompting esc
shows esc.out "Change paper"
printf 'x\033\033' >&3
shows esc.out "PLOT INTERRUPTED"
printf '\033\033' >&3
status=0
wait $plot || status=$?
exec 3>&-
sleep 1
wait_queue plotter || true
take_bytes plotter esc.got
check "Esc: the plot stops (PLOT ABORTED)" "$(cond grep -q "PLOT ABORTED" esc.out)"
check "Esc: 'job N on plotter cancelled; nothing prints'" \
    "$(cond grep -q "^tb-plot: job [0-9]* on plotter cancelled; nothing prints$" esc.err)"
check "Esc: nothing reaches the printer" "$(cond [ ! -s esc.got ])"
job=$(sed -n 's/^tb-plot: job \([0-9]*\) on plotter cancelled.*/\1/p' esc.err)
check "Esc: the job is cancelled on the server" "$(cond logged "\[Job $job\] Job canceled")"
cp "$dist/tb-hpgl.exa" tb-hpgl.cfg

# Failures: the output-error box, status 2, CUPS's reason on standard error,
# nothing printed and no job left behind.
down=$(free_port)
refused() {  # refused WHAT SETTING REASON
    status=0
    TB_LPT1=$2 tb-plot page.dad </dev/null >fail.out 2>fail.err || status=$?
    sleep 0.2
    take_bytes plotter fail.got
    check "$1: status 2" "$(cond [ $status -eq 2 ])"
    check "$1: the output-error box" "$(cond grep -q "^Error writing to output device" fail.out)"
    check "$1: 'tb-plot: TB_LPT1 $2: $3'" "$(cond grep -q "^tb-plot: TB_LPT1 $2: $3" fail.err)"
    check "$1: nothing printed, no job waiting" "$(cond [ ! -s fail.got ] && [ -z "$(lpstat -o)" ])"
}
refused "an unknown queue" cups:nosuch "queue nosuch: The printer or class does not exist"
refused "a server that is down" "cups://127.0.0.1:$down/plotter" "cannot reach the print server 127.0.0.1:$down: "
cupsdisable -r "out of paper" plotter
refused "a stopped queue" cups:plotter "queue plotter is stopped: out of paper"
cupsenable plotter
cupsreject -r "maintenance" plotter
refused "a queue that refuses jobs" cups:plotter "queue plotter refused the job: .*not accepting jobs"
cupsaccept plotter
refused "a setting that names no queue" "cups://127.0.0.1:$cups_port" "no queue"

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

# Copies are drawn by the filter only when its PDF is what the printer
# gets: filters that take the PDF on (pdftopdf, pstops) make them themselves.
tb-cupsfilter 1 user plan 3 "" plan.dad >copies-last.pdf 2>/dev/null
FINAL_CONTENT_TYPE=application/pdf tb-cupsfilter 1 user plan 3 "" plan.dad >copies-pdf.pdf 2>/dev/null
FINAL_CONTENT_TYPE=application/vnd.cups-postscript tb-cupsfilter 1 user plan 3 "" plan.dad >copies-ps.pdf 2>/dev/null
check "3 copies of 2 pages for a printer that takes the PDF: 6 pages" \
    "$(cond [ "$(pages copies-last.pdf)" = 6 ] && [ "$(pages copies-pdf.pdf)" = 6 ])"
check "3 copies of 2 pages for filters that go on from the PDF: 2 pages, the copies theirs" \
    "$(cond [ "$(pages copies-ps.pdf)" = 2 ])"

# The job's options and copies reach the transform.
lp -d printer -n 2 -o tb-paper=A3 -o tb-rotate -o tb-scale=0.5 -o tb-place=1 -o tb-pages=2 plan.dad >lp.out 2>&1
wait_queue printer || true
take_bytes printer options.pdf
tb-export --paper A3 --rotate --scale 0.5 --place 1 --pages 2 --copies 2 -o ref-options.pdf plan.dad 2>/dev/null
check "lp -n 2 of one page: 2 pages" "$(cond [ "$(pages options.pdf)" = 2 ])"
check "-o tb-paper=A3: A3 pages" "$(cond [ "$(page_size options.pdf)" = "1190.55 x 841.89" ])"
check "-o tb-rotate, tb-scale, tb-place, tb-pages: the pictures tb-export draws with them" \
    "$(cond same_pictures options.pdf ref-options.pdf)"
lp -d printer -o tb-window=150x120 plan.dad >lp.out 2>&1
wait_queue printer || true
take_bytes printer windows.pdf
tb-export --window 150x120 -o ref-windows.pdf plan.dad 2>/dev/null
check "-o tb-window=150x120: the windows tb-export cuts ($(pages ref-windows.pdf) pages)" \
    "$(cond [ "$(pages ref-windows.pdf)" -gt 2 ] && same_pictures windows.pdf ref-windows.pdf)"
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

# A job option of ours with a bad value, and a damaged plot file: the job
# stops with the filter's reason and nothing reaches the printer (not even
# the pages drawn before the damage).
head -c 3000 plan.dad >broken.dad
refused_job() {  # refused_job WHAT REASON LP-ARGUMENTS...
    what=$1 reason=$2
    shift 2
    job=$(lp -d printer "$@" 2>&1 | sed -n 's/^request id is printer-\([0-9]*\).*/\1/p')
    i=0
    while ! logged "\[Job $job\] Job stopped due to filter errors" && [ $i -lt 300 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    cancel -a printer
    take_bytes printer refused.pdf
    check "$what: nothing is printed" "$(cond [ -n "$job" ] && [ ! -s refused.pdf ])"
    check "$what: the job stops with the filter's reason" "$(cond logged "\[Job $job\] tb-cupsfilter: $reason")"
}
refused_job "-o tb-scale=1000" "option tb-scale: .*1000.* is not a scale from 0.01 to 100" -o tb-scale=1000 plan.dad
refused_job "a damaged plot file" "Plot file damaged" broken.dad

# Last, as it takes the server away: a server that goes away in the middle
# of a plot ends it with the output-error box and status 2.
plot_prompting gone
shows gone.out "Change paper"
kill "$cups_pid"
wait "$cups_pid" 2>/dev/null || true
printf 'x' >&3
exec 3>&-
status=0
wait $plot || status=$?
check "a server gone in mid-plot: status 2" "$(cond [ $status -eq 2 ])"
check "a server gone in mid-plot: the output-error box" "$(cond grep -q "^Error writing to output device" gone.out)"
check "a server gone in mid-plot: 'tb-plot: TB_LPT1 cups:plotter: ...' with the reason" \
    "$(cond grep -q "^tb-plot: TB_LPT1 cups:plotter: .*job [0-9]" gone.err)"

[ $fails -eq 0 ] || { echo "The server's log ends:"; cupsd_log | grep '^[EWI]' | tail -n 20; }
[ $fails -eq 0 ]
