# Sourced by the scripts that run the built programs as a user would: $work,
# a scratch directory named after $name and removed at the end, made the
# current directory; and checks that are counted rather than fatal, so that
# one run shows every failure. The script ends with [ $fails -eq 0 ].

work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fails=0
check() {  # check WHAT ok|no
    if [ "$2" = ok ]; then echo "ok   $1"; else echo "FAIL $1"; fails=$((fails + 1)); fi
}
cond() { if "$@"; then echo ok; else echo no; fi; }

# The dadtool text of a one-page plot of N horizontal lines for plotter 1
# (spool header, pen 1, character size, the lines, the final page end).
line_plot() {
    echo "1000 23 1 0 0 0 1 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
    echo "17 1 1"
    echo "21 2 2000 2000"
    i=0
    while [ $i -lt "$1" ]; do echo "1 4 0 $((i % 2000 * 10)) 2000 $((i % 2000 * 10))"; i=$((i + 1)); done
    echo "29 1 1"
}
