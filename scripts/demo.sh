#!/bin/sh
# The demo: the bundled sample plot (data/demo.txt) assembled with dadtool
# and shown record by record. Usage: scripts/demo.sh DIST_DIR
set -eu
dist=${1:?usage: scripts/demo.sh DIST_DIR}
top=$(cd "$(dirname "$0")/.." && pwd)
dadtool="$dist/dadtool"
[ -x "$dadtool" ] || { echo "demo: $dadtool not found; build first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tb-demo.XXXXXX")
"$dadtool" asm "$top/data/demo.txt" "$work/demo.dad"
"$dadtool" dump "$work/demo.dad" >"$work/demo.dump"
cat "$work/demo.dump"
records=$(wc -l <"$work/demo.dump")
pages=$(grep -c '^17 ' "$work/demo.dump" || true)
bytes=$(wc -c <"$work/demo.dad")
echo
echo "Demo plot: $work/demo.dad ($bytes bytes, $records records, $pages pages)"
echo "Record dump: $work/demo.dump"
echo "The same plot is installed as $dist/demo.dad."
