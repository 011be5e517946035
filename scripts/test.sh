#!/usr/bin/env bash
# Sets up, builds and runs every test: a short fuzz run of the save-file reader, then CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
scripts/fuzz.sh "${LP_FUZZ_SECONDS:-20}" >build/fuzz.log 2>&1 || {
  tail -40 build/fuzz.log
  echo "the save-file fuzzer failed; see build/fuzz.log" >&2
  exit 1
}
echo "save-file fuzzer: $(grep -o 'stat::number_of_executed_units: *[0-9]*' build/fuzz.log | tail -1)"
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
