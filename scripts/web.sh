#!/usr/bin/env bash
# The browser build. With no argument: sets up, builds and serves the game on localhost,
# printing the address. `scripts/web.sh build`: sets up and builds only, leaving the whole
# site in build/web/site/. LP_WEB_PORT picks the port (default 8080); LP_WEB_HOST the address
# to listen on (default 127.0.0.1; 0.0.0.0 lets a phone on the same network open it).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-serve}
case $mode in
  serve | build) ;;
  *)
    echo "usage: scripts/web.sh [build]" >&2
    exit 2
    ;;
esac
for tool in emcc chromium rsvg-convert; do
  command -v "$tool" >/dev/null || {
    echo "missing $tool: run scripts/setup.sh as root first (scripts/packages.txt)" >&2
    exit 1
  }
done
export NODE_PATH=/usr/share/nodejs

prefix=$(scripts/web_deps.sh | tail -1)
mkdir -p build
ln -sfn "$prefix" build/web-deps
cmake --preset web >/dev/null
cmake --build --preset web -j "${LP_JOBS:-4}"
echo "site: build/web/site/"
[[ $mode == build ]] && exit 0

host=${LP_WEB_HOST:-127.0.0.1}
port=${LP_WEB_PORT:-8080}
echo "serving on http://$host:$port/ (Ctrl-C stops)"
if [[ $host == 0.0.0.0 ]]; then
  for ip in $(hostname -I 2>/dev/null); do echo "  from a phone on this network: http://$ip:$port/"; done
fi
# The brotli or gzip copy of a file when the browser takes it, hashed names cached for good.
exec /usr/bin/python3 tests/web/browser.py build/web/site "$port" "$host"
