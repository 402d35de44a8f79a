#!/bin/sh
# The demo host file as documents: tb-export draws demoplot.tbx as a PDF of
# all its pages and as an SVG of its first page, into OUT_DIR.
# Usage: scripts/demo-documents.sh DIST_DIR OUT_DIR
set -eu
dist=$(cd "${1:?usage: scripts/demo-documents.sh DIST_DIR OUT_DIR}" && pwd)
out=${2:?usage: scripts/demo-documents.sh DIST_DIR OUT_DIR}
for f in tb-export demoplot.tbx; do
    [ -e "$dist/$f" ] || { echo "demo: $dist/$f not found; build first" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

"$dist/tb-export" -o "$out/demoplot.pdf" "$dist/demoplot.tbx"
"$dist/tb-export" -o "$out/demoplot-page1.svg" --pages 1 "$dist/demoplot.tbx"
pages=$(pdfinfo "$out/demoplot.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
echo "Document:      $out/demoplot.pdf (${pages:-?} pages, $(wc -c <"$out/demoplot.pdf") bytes)"
echo "Document:      $out/demoplot-page1.svg ($(wc -c <"$out/demoplot-page1.svg") bytes)"
