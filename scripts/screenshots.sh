#!/usr/bin/env bash
# Remakes docs/screenshots/ with the game's own headless flags: the gameplay entrance, a level
# with a word being spelled, and the level-complete screen (plus the menu screens when the game
# has a menu). Every run uses a fresh save and a fixed seed, so the wheel's letters always sit
# in the same places.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default/lumopath
[[ -x $bin ]] || { echo "screenshots: build first (cmake --build --preset default)" >&2; exit 1; }
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed=7

# Where level 1-1's wheel letters sit with this seed, in canvas units (origin top-left).
declare -A at=([O]="540 1140" [N]="756 1515" [W]="324 1515")

# gesture T LETTERS [HOLD]: press on the first letter at T seconds, glide over the others a
# tenth of a second per letter, let go on the last unless HOLD is given.
gesture() {
    local t=$1 letters=$2 hold=${3:-}
    python3 - "$t" "$letters" "$hold" "${at[O]}" "${at[N]}" "${at[W]}" <<'PY'
import json, sys
t, letters, hold = float(sys.argv[1]), sys.argv[2], sys.argv[3]
places = dict(zip("ONW", [tuple(map(float, p.split())) for p in sys.argv[4:7]]))
pts = [places[c] for c in letters]
def line(t, kind, p):
    print(json.dumps({"t": round(t, 4), "event": kind, "x": p[0], "y": p[1]}))
line(t, "press", pts[0])
steps = 6
for a, b in zip(pts, pts[1:] + ([pts[-1]] if hold else [])):
    for s in range(1, steps + 1):
        t += 0.1 / steps
        f = s / steps * (0.5 if hold and a == b else 1.0)
        line(t, "move", (a[0] + (b[0] - a[0]) * f + (12 if a == b else 0), a[1] + (b[1] - a[1]) * f))
if not hold:
    line(t + 0.02, "release", pts[-1])
PY
}

shot() {  # shot NAME SECONDS [flags...]
    local name=$1 seconds=$2
    shift 2
    rm -rf "$work/data"
    "$bin" --seed "$seed" --start-time 2026-06-01T12:00 --data-dir "$work/data" \
        --screenshot "$out/$name.png" --at "$seconds" \
        "$@" >/dev/null 2>&1
    echo "$out/$name.png"
}

shot gameplay-entrance 0.4 --level 1-1

{ gesture 1.3 OWN; gesture 2.6 NO hold; } >"$work/mid.jsonl"
shot gameplay-spelling 3.0 --level 1-1 --replay "$work/mid.jsonl"

{ gesture 1.3 OWN; gesture 2.1 NOW; gesture 2.9 WON; } >"$work/done.jsonl"
shot level-complete 7.5 --level 1-1 --replay "$work/done.jsonl"

# taps T X Y [T X Y ...]: a press and release at each canvas point.
taps() {
    while (($#)); do
        printf '{"t": %s, "event": "press", "x": %s, "y": %s}\n' "$1" "$2" "$3"
        printf '{"t": %s, "event": "release", "x": %s, "y": %s}\n' "$(echo "$1 + 0.1" | bc)" "$2" "$3"
        shift 3
    done
}

# The menu: its intro, the level select (also scrolled), the popups.
shot menu 3.0
taps 3.0 540 1130 >"$work/play.jsonl"
shot level-select 5.0 --replay "$work/play.jsonl"
{ taps 3.0 540 1130
  printf '{"t": 5.0, "event": "press", "x": 540, "y": 1600}\n'
  for i in $(seq 1 12); do
      printf '{"t": %s, "event": "move", "x": 540, "y": %s}\n' "$(echo "5.0 + $i * 0.02" | bc)" "$((1600 - i * 70))"
  done
  printf '{"t": 5.26, "event": "release", "x": 540, "y": 760}\n'; } >"$work/scroll.jsonl"
shot level-select-scrolled 7.0 --replay "$work/scroll.jsonl"
taps 3.0 1010 80 >"$work/gear.jsonl"
shot settings 4.5 --replay "$work/gear.jsonl"
taps 3.0 540 1480 >"$work/store.jsonl"
shot store 4.5 --replay "$work/store.jsonl"
taps 1.0 100 90 >"$work/gp-gear.jsonl"
shot gameplay-settings 2.5 --level 1-1 --replay "$work/gp-gear.jsonl"

# The daily reward comes after a whole day away: a save last played two days before the run's
# fixed start time.
rm -rf "$work/data" && mkdir -p "$work/data"
ticks=$(python3 -c 'from datetime import datetime
d = datetime(2026, 5, 30, 12, 0)
print(int((d - datetime(1, 1, 1)).total_seconds()) * 10**7 | 1 << 63)')
cat >"$work/daily.json" <<JSON
{"sound":true,"music":true,"ads":true,"playcount":0,"coins":100,
 "completedLevels":{"capacity":0,"version":0,"items":[]},
 "unlockedLevels":{"capacity":4,"version":1,"items":[[0,0]]},"lastPlayedDate":$ticks}
JSON
build/default/tools/save/lumopath-save write "$work/daily.json" "$work/data/settings.dat"
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 \
    --screenshot "$out/daily-reward.png" --at 3.5 >/dev/null 2>&1
echo "$out/daily-reward.png"

# The page on a phone, when the browser build is there (scripts/web.sh build).
if [[ -f build/web/site/lumopath.wasm ]]; then
    /usr/bin/python3 tests/web/phone_shot.py build/web/site "$out/web-phone.png"
fi
