#!/bin/sh
# tb-plot beside its peers on the same pictures: the benchmark chart (short
# curves, bars and long lines) at several sizes on A4 and A0, as a tb-plot
# file, as HP-GL (written by tb-plot, read by hp2xx) and as a binary
# metafile of the plotting utilities. Per round, interleaved:
#   tb-plot -> HP-GL file       against   plot -T hpgl on the metafile
#   tb-plot -> 300 dpi raster   against   hp2xx -q -t -m pbm -d 300 on the HP-GL
# Prints medians of wall time, their ratios and the largest peak memory.
#
#   bench/peers.sh [BUILD_DIR]      (default build)
#   ROUNDS=5 SIZES="100000 1000000 4000000" PAPERS="A4 A0" to change the run
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${ROUNDS:-5}
sizes=${SIZES:-100000 1000000 4000000}
papers=${PAPERS:-A4 A0}
for tool in plot hp2xx /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "peers.sh: $tool is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done
gen=$build/bench/chart_gen
[ -x "$gen" ] && [ -x "$build/dist/tb-plot" ] || { echo "peers.sh: build first (make build)" >&2; exit 2; }
PATH="$build/dist:$PATH"; export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Plotters 1 and 2: HP-GL on A4 and A0 (40 units a mm); 3 and 4: a PCL
# printer at 300 dpi on the same areas (280 x 195 mm, 1189 x 841 mm).
printf '4\n2 5 0 hpa4.cfg\n2 5 0 hpa0.cfg\n5 5 0 pra4.cfg\n5 5 0 pra0.cfg\n' >tb-plot.cfg
printf 'PENS 8\nP1-P2 0 0 11200 7800\nPAGE AUTOFEED\nEND\n' >hpa4.cfg
printf 'PENS 8\nP1-P2 0 0 47560 33640\nPAGE AUTOFEED\nEND\n' >hpa0.cfg
printf 'SIZE 280 195\nNIBS 3307 2304\nSTRIP 128\nBYTES 288\nSTART 5 27 42 114 49 65\nPRE 7 27 42 98 50 56 56 87\nSTOP 5 27 42 114 66 12\nEND\n' >pra4.cfg
printf 'SIZE 1189 841\nNIBS 14043 9934\nSTRIP 31\nBYTES 1242\nSTART 5 27 42 114 49 65\nPRE 8 27 42 98 49 50 52 50 87\nSTOP 5 27 42 114 66 12\nEND\n' >pra0.cfg

# timed NAME COMMAND...: runs it, appends "seconds peak_kB" to NAME.t
timed() {
    name=$1
    shift
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o time.out "$@" </dev/null >/dev/null 2>&1 || {
        echo "peers.sh: failed: $*" >&2
        exit 1
    }
    t1=$(date +%s%N)
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", (b - a) / 1e9}') $(tail -1 time.out)" >>"$name.t"
}

median() { cut -d' ' -f1 "$1" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
peak_mb() { cut -d' ' -f2 "$1" | sort -n | tail -1 | awk '{printf "%.1f", $1 / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

rows=""
for n in $sizes; do
    for paper in $papers; do
        case $paper in
        A4) hp=1 pr=3 page=a4 ;;
        A0) hp=2 pr=4 page=a0 ;;
        *) echo "peers.sh: paper $paper: A4 or A0" >&2; exit 2 ;;
        esac
        echo "== $n segments on $paper" >&2
        segments=$("$gen" dad $hp "$n" hpgl.dad)
        "$gen" dad $pr "$n" raster.dad >/dev/null
        "$gen" meta "$n" chart.txt >/dev/null
        plot -T meta chart.txt >chart.meta
        rm chart.txt
        tb-plot hpgl.dad </dev/null >/dev/null 2>&1
        mv hpgl01.out chart.hpgl
        rm -f ./*.t
        r=1
        while [ "$r" -le "$rounds" ]; do
            timed tb_hpgl tb-plot hpgl.dad
            timed plot_hpgl sh -c "PAGESIZE=$page plot -T hpgl chart.meta >plot.hpgl"
            timed tb_raster tb-plot raster.dad
            timed hp2xx hp2xx -q -t -m pbm -d 300 -f chart.pbm chart.hpgl
            r=$((r + 1))
        done
        th=$(median tb_hpgl.t) ph=$(median plot_hpgl.t) tr=$(median tb_raster.t) hx=$(median hp2xx.t)
        rate=$(awk -v s="$segments" -v t="$th" 'BEGIN {if (t > 0) printf "%.1f", s / t / 1e6; else print "-"}')
        rows="$rows$(printf '%-8s %-5s %8s %8s %6s %6s %8s %8s %6s   %5s %5s %5s %5s' "$n" "$paper" "$th" "$ph" \
            "$(ratio "$th" "$ph")" "$rate" "$tr" "$hx" "$(ratio "$tr" "$hx")" \
            "$(peak_mb tb_hpgl.t)" "$(peak_mb plot_hpgl.t)" "$(peak_mb tb_raster.t)" "$(peak_mb hp2xx.t)")
"
        rm -f hpgl.dad raster.dad chart.meta chart.hpgl plot.hpgl chart.pbm hpgl01.out raster.out
    done
done

echo "Medians of $rounds interleaved rounds, wall seconds; ratio = tb-plot / peer; peak memory MB (largest)."
echo "                  ------------ HP-GL file ------------  ------- 300 dpi raster -------   ------ peak MB ------"
printf '%-8s %-5s %8s %8s %6s %6s %8s %8s %6s   %5s %5s %5s %5s\n' segments paper tb-plot plot ratio Mseg/s tb-plot hp2xx ratio \
    tbHP plot tbRas hp2xx
printf '%s' "$rows"
