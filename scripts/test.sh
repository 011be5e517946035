#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   1. the default build and its CTest suite (with the layer check, crash trials, soak, monkey);
#   2. the format check;
#   3. the sanitize build (clang, ASan + UBSan): the game's test programs, the whole-game plays
#      and a short run of the five fuzzers (the save-file and progress.json readers and the
#      chapter, level index and config parsers);
#   4. the browser build, played in headless Chromium.
# LP_FUZZ_SECONDS sets each fuzzer's time (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
started=$SECONDS
stage() { echo "== $1 (at $((SECONDS - started)) s)"; }

stage "default build and tests"
scripts/setup.sh default
ctest --preset default

stage "format"
scripts/check-format.sh

stage "sanitize build and tests"
# The game's own test programs, each run whole in one process (much faster under the
# sanitizers than a process per case), plus the soak and monkey plays; the SDL window,
# program and tool tests ran above.
programs=(platform core progress audio ads widgets crossword wheel gameplay screens scenes)
targets=("${programs[@]/#/lp_tests_}" lp_soak lp_monkey)
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --target "${targets[@]}"
mkdir -p build/sanitize/logs
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c '
  if build/sanitize/tests/{} >build/sanitize/logs/{}.log 2>&1; then
    echo "passed: {} ($(grep -oE "[0-9]+ tests? from [0-9]+ test suites? ran" build/sanitize/logs/{}.log | tail -1))"
  else
    tail -80 build/sanitize/logs/{}.log
    echo "FAILED under the sanitizers: {} (build/sanitize/logs/{}.log)" >&2
    exit 1
  fi'

stage "fuzzers"
scripts/fuzz.sh "${LP_FUZZ_SECONDS:-20}" >build/fuzz.log 2>&1 || {
  tail -40 build/fuzz.log
  echo "a fuzzer failed; see build/fuzz.log" >&2
  exit 1
}
# One line per target: its name and how many inputs it ran.
awk '/^== /{t=$2} /stat::number_of_executed_units/{print t ": " $2 " executions"}' build/fuzz.log

stage "browser build and tests"
# Its wasm libraries are cached between runs (scripts/web_deps.sh).
scripts/web.sh build >build/web.log 2>&1 || {
  tail -40 build/web.log
  echo "the browser build failed; see build/web.log" >&2
  exit 1
}
/usr/bin/python3 tests/web/web_test.py build/web/site build/default/lumopath \
  build/default/tools/save/lumopath-save
stage "done"
