#!/usr/bin/env bash
# Builds the fuzz targets (sanitize preset, clang + libFuzzer) and runs each for the given
# number of seconds (default 30): the save-file reader over a copy of the reference save
# files and fuzz/corpus/nrbf, the progress.json reader, the chapter parser, the level index
# parser, the config parser and the browser's level pack reader over their committed corpora (fuzz/corpus/*: a reproducer of
# every fault found).
# Exits non-zero when a fuzzer finds a crash; the crashing input lands in build/sanitize/.
# Usage: scripts/fuzz.sh [seconds] [nrbf|progress|levels|index|config|pack]...   (no target: all six)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(nrbf progress levels index config pack)

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j 4 --target "${targets[@]/#/lp_fuzz_}"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

for target in "${targets[@]}"; do
  case $target in
    nrbf) seeds=(tests/progress/data/nrbf/*.dat fuzz/corpus/nrbf/*.dat) max_len=65536 dict=nrbf ;;
    progress) seeds=(fuzz/corpus/progress/*.json) max_len=16384 dict=progress ;;
    # Long enough for the value nested 45,000 deep that once overflowed the stack.
    levels) seeds=(fuzz/corpus/levels/*.json) max_len=131072 dict=levels ;;
    index) seeds=(fuzz/corpus/index/*.json) max_len=65536 dict=levels ;;
    config) seeds=(fuzz/corpus/config/*.json) max_len=65536 dict=levels ;;
    pack) seeds=(fuzz/corpus/pack/*.bin) max_len=65536 dict= ;;
    *) echo "fuzz.sh: unknown target '$target' (nrbf, progress, levels, index, config or pack)" >&2; exit 2 ;;
  esac
  mkdir -p "$corpus/$target"
  cp "${seeds[@]}" "$corpus/$target"/
  echo "== lp_fuzz_$target"
  build/sanitize/fuzz/lp_fuzz_$target "$corpus/$target" \
    ${dict:+-dict=fuzz/$dict.dict} \
    -max_total_time="$seconds" \
    -max_len=$max_len \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -print_final_stats=1 \
    -artifact_prefix=build/sanitize/
done
