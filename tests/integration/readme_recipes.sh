#!/bin/sh
# README's recipes as a new user pastes them: every fenced block marked
# "sh run" runs with bash -e from the root of a fresh copy of the checkout
# (the files git knows, without build trees), whose build/ is the build
# under test, so that nothing is rebuilt; each on its own, then all in order
# in one shell, which must be left in its directory with its PATH. A clean
# environment: only HOME (a scratch one), PATH=/usr/bin:/bin, TERM and
# TMPDIR, which every block leaves empty.
set -eu
dist=${TB_DIST:?}
name=readme-recipes
. "${TB_SOURCE:?}/tests/support/checks.sh"

checkout=$work/checkout
mkdir "$checkout" "$work/home" "$work/tmp"
git -C "$TB_SOURCE" ls-files -z --cached --others --exclude-standard |
    tar -C "$TB_SOURCE" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$checkout" -xf -
ln -s "$(dirname "$dist")" "$checkout/build"

# What the recipes must leave alone: the checkout's files and the build's dist/.
sums() { (cd "$1" && find . -path ./build -prune -o -type f -print | LC_ALL=C sort | xargs -d '\n' md5sum); }
sums "$checkout" >"$work/checkout.before"
sums "$dist" >"$work/dist.before"

# The blocks, one file each: block-1.sh, block-2.sh, ...
awk -v dir="$work" '
    /^```sh run[ \t]*$/ { n++; out = dir "/block-" n ".sh"; printf "" > out; next }
    /^```/ && out != "" { close(out); out = ""; next }
    out != "" { print > out }
' "$checkout/README.md"
count=$(ls "$work" | grep -c '^block-.*\.sh$' || true)
check "README has recipes marked sh run" "$(cond [ "$count" -gt 0 ])"

# clean COMMAND...: COMMAND in the checkout, in the clean environment.
clean() {
    (cd "$checkout" && env -i HOME="$work/home" PATH=/usr/bin:/bin TERM=dumb TMPDIR="$work/tmp" "$@")
}
# run SCRIPT LOG: SCRIPT with bash -e.
run() { clean bash -e "$1" </dev/null >"$2" 2>&1; }
i=1
while [ "$i" -le "$count" ]; do
    block=$work/block-$i.sh
    status=0
    run "$block" "$work/log-$i.txt" || status=$?
    what="recipe $i ($(sed -n 2p "$block" | sed 's/^ *//; s/  */ /g' | cut -c1-40)...)"
    check "$what runs" "$(cond [ $status -eq 0 ])"
    if [ $status -ne 0 ]; then
        echo "---- recipe $i:"; cat "$block"
        echo "---- its output (status $status):"; cat "$work/log-$i.txt"
    fi
    check "$what leaves nothing in TMPDIR" "$(cond [ -z "$(ls -A "$work/tmp")" ])"
    rm -rf "$work/tmp" && mkdir "$work/tmp"
    i=$((i + 1))
done

# All of them pasted in order into one shell: the shell reads them from its
# standard input, as from a terminal without bracketed paste, so a program
# that reads keys there must not take the blocks after its own.
all=$work/all.sh
i=1
while [ "$i" -le "$count" ]; do cat "$work/block-$i.sh" >>"$all"; i=$((i + 1)); done
cat >>"$all" <<'SH'
echo "left in $PWD with PATH=$PATH"
SH
status=0
clean bash -e -s <"$all" >"$work/log-all.txt" 2>&1 || status=$?
check "all recipes in one shell run" "$(cond [ $status -eq 0 ])"
check "the shell keeps its directory and PATH" \
    "$(cond [ "$(tail -n 1 "$work/log-all.txt")" = "left in $checkout with PATH=/usr/bin:/bin" ])"
check "all recipes in one shell leave nothing in TMPDIR" "$(cond [ -z "$(ls -A "$work/tmp")" ])"
[ $status -eq 0 ] || tail -n 30 "$work/log-all.txt"

# The recipes work on copies in scratch directories.
sums "$checkout" >"$work/checkout.after"
sums "$dist" >"$work/dist.after"
check "recipes leave the checkout as it was" "$(cond cmp -s "$work/checkout.before" "$work/checkout.after")"
check "recipes leave dist/ as it was" "$(cond cmp -s "$work/dist.before" "$work/dist.after")"
[ $fails -eq 0 ]
