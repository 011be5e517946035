#!/usr/bin/env bash
# Builds the save-file fuzz target (sanitize preset, clang + libFuzzer) and runs it for the
# given number of seconds (default 30) over a copy of the reference save files.
# Exits non-zero when the fuzzer finds a crash; the crashing input lands in build/sanitize/.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --target lp_fuzz_nrbf

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/progress/data/nrbf/*.dat "$corpus"/

build/sanitize/fuzz/lp_fuzz_nrbf "$corpus" \
  -dict=fuzz/nrbf.dict \
  -max_total_time="$seconds" \
  -max_len=16384 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -artifact_prefix=build/sanitize/
