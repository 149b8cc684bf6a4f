#!/usr/bin/env bash
# The web page's browser test as CTest runs it: builds the page (scripts/web) into the build
# folder from that build's compiled scenarios, installs the test's npm packages when missing
# (npm ci), and drives the machine's chromium, headless. Skipped (status 77) where chromium,
# Emscripten or Node are missing, except in CI, where scripts/setup installs them.
# usage: run.sh KV_WEB_RASTER BUILD_DIR
set -euo pipefail
raster=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
missing=""
for tool in chromium emcc node npm; do
  command -v "$tool" >/dev/null || missing+=" $tool"
done
if [ -n "$missing" ]; then
  if [ -n "${CI:-}" ]; then
    echo "web test: missing$missing (scripts/setup installs them when CI is set)" >&2
    exit 1
  fi
  echo "web test: skipped, missing$missing"
  exit 77
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
start=$(date +%s)
"$root/scripts/web" --out "$build/web" --scenarios "$build/scenarios"
echo "web test: page built in $(( $(date +%s) - start )) s"
node "$here/page_test.mjs" "$build/web" "$raster" "$build/scenarios"
