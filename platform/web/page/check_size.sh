#!/usr/bin/env bash
# What one visitor downloads of the page's code, compressed as a web server sends it: index.html,
# the module's script and its WebAssembly, for each module (tessora and tessora-portable; the
# music aside). Prints each figure; fails when one is above the limit. Run by tools/build-web.sh
# after the site is complete, and as the web build's test page_size.
# Usage: check_size.sh SITE_DIR [LIMIT_BYTES]   (default 500000 bytes: 0.5 MB)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 SITE_DIR [LIMIT_BYTES]" >&2; exit 2; }
site=$1
limit=${2:-500000}
gzipped() { gzip -9 -n -c "$1" | wc -c; }
status=0
for module in tessora tessora-portable; do
  total=0
  for file in index.html "$module.js" "$module.wasm"; do
    [ -f "$site/$file" ] || { echo "page size: no $site/$file" >&2; exit 1; }
    total=$((total + $(gzipped "$site/$file")))
  done
  figure=$(awk -v b="$total" 'BEGIN { printf "%.2f", b / 1e6 }')
  if [ "$total" -gt "$limit" ]; then
    echo "page size: index.html + $module.js + $module.wasm = $total bytes gzipped ($figure MB)," \
         "above the limit of $limit bytes" >&2
    status=1
  else
    echo "page size: index.html + $module.js + $module.wasm = $total bytes gzipped ($figure MB)," \
         "limit $limit"
  fi
done
exit $status
