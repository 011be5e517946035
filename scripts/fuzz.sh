#!/usr/bin/env bash
# Builds the fuzz targets (sanitize preset, clang + libFuzzer) and runs each for the given
# number of seconds (default 30): the save-file reader over a copy of the reference save
# files, the progress.json reader over its committed corpus, and the chapter parser over the
# committed level corpus.
# Exits non-zero when a fuzzer finds a crash; the crashing input lands in build/sanitize/.
# Usage: scripts/fuzz.sh [seconds] [nrbf|progress|levels]...   (no target: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(nrbf progress levels)

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j 4 --target "${targets[@]/#/lp_fuzz_}"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

for target in "${targets[@]}"; do
  case $target in
    nrbf) seeds=(tests/progress/data/nrbf/*.dat) max_len=16384 ;;
    progress) seeds=(fuzz/corpus/progress/*.json) max_len=16384 ;;
    levels) seeds=(fuzz/corpus/levels/*.json) max_len=16384 ;;
    *) echo "fuzz.sh: unknown target '$target' (nrbf, progress or levels)" >&2; exit 2 ;;
  esac
  mkdir -p "$corpus/$target"
  cp "${seeds[@]}" "$corpus/$target"/
  echo "== lp_fuzz_$target"
  build/sanitize/fuzz/lp_fuzz_$target "$corpus/$target" \
    -dict=fuzz/$target.dict \
    -max_total_time="$seconds" \
    -max_len=$max_len \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix=build/sanitize/
done
