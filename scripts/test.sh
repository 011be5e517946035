#!/usr/bin/env bash
# Sets up, builds and runs every test: a short fuzz run of the save-file reader and of the
# chapter parser, then CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
scripts/fuzz.sh "${LP_FUZZ_SECONDS:-20}" >build/fuzz.log 2>&1 || {
  tail -40 build/fuzz.log
  echo "a fuzzer failed; see build/fuzz.log" >&2
  exit 1
}
# One line per target: its name and how many inputs it ran.
awk '/^== /{t=$2} /stat::number_of_executed_units/{print t ": " $2 " executions"}' build/fuzz.log
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
ctest --preset default

# The browser build, played in headless Chromium (its wasm libraries are cached between runs).
scripts/web.sh build >build/web.log 2>&1 || {
  tail -40 build/web.log
  echo "the browser build failed; see build/web.log" >&2
  exit 1
}
/usr/bin/python3 tests/web/web_test.py build/web/site build/default/lumopath \
  build/default/tools/save/lumopath-save
