#!/bin/sh
# The bash completion script as bash runs it: every program is registered
# (complete -p), and the words offered (through the completion function, as
# compgen would fill COMPREPLY) are the program's options, its verbs and
# files of the kinds it takes.
set -eu
dist=${TB_DIST:?}
name=bash-completion
. "${TB_SOURCE:?}/tests/support/checks.sh"
command -v bash >/dev/null || { echo "skip: bash missing"; exit 77; }
script=$(dirname "$dist")/completion/tb-plot
programs=$(cat "$(dirname "$dist")/programs.txt")

mkdir sub
: >a.dad
: >b.aps
: >c.tbx
: >d.txt
: >e.pdf
printf '2\n0 -1 0\n6 5 0\n' >tb-plot.cfg

# offered WORDS...: what completing the last word of WORDS offers, sorted,
# on one line.
offered() {
    PATH="$dist:/usr/bin:/bin" bash -c '
        . "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _tb_plot_complete "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' bash "$script" "$@"
}

registered=$(bash -c '. "$1"; complete -p' bash "$script")
missing=
for p in $programs; do
    printf '%s\n' "$registered" | grep -qx "complete -o filenames -F _tb_plot_complete $p" || missing="$missing $p"
done
check "every program registered:$missing" "$(cond [ -z "$missing" ])"

while IFS='|' read -r words want; do
    got=$(eval "offered $words")
    check "$words -> $want" "$(cond [ "$got" = "$want" ])"
    [ "$got" = "$want" ] || echo "     got: $got"
done <<'CASES'
tb-plot ''|a.dad b.aps c.tbx sub 
tb-plot a.dad ''|restart 
tb-plot --|--help --version 
bin2aps ''|a.dad sub 
aps2bin ''|b.aps sub 
hostlink ''|c.tbx sub 
zavi2dad c.tbx ''|a.dad sub 
tb-vaze ''|batch restart start tbxlink 
tb-vaze re|restart 
tb-vaze batch ''|a.dad c.tbx sub 
tb-vaze batch c.tbx ''|1 2 
tb-vaze tbxlink ''|c.tbx sub 
dadtool ''|asm dump 
dadtool asm ''|d.txt sub 
dadtool asm d.txt ''|a.dad sub 
tb-rude -|--help --version -h 
tb-export -f ''|pdf png svg 
tb-export -o ''|e.pdf sub 
tb-export --pap|--paper 
tb-export ''|a.dad b.aps c.tbx sub 
CASES
[ $fails -eq 0 ]
