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
