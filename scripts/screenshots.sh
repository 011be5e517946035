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
declare -A at=([O]="540 1170" [N]="756 1545" [W]="324 1545")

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

# Keyboard play: a word typed half-way, and the focus ring on the hint button.
printf '%s\n' '{"t": 1.3, "event": "key", "key": "Tab"}' '{"t": 1.4, "event": "key", "key": "Tab"}' \
    '{"t": 1.5, "event": "key", "key": "o"}' '{"t": 1.6, "event": "key", "key": "w"}' \
    >"$work/keys.jsonl"
shot gameplay-keyboard 2.2 --level 1-1 --replay "$work/keys.jsonl"

{ gesture 1.3 OWN; gesture 2.1 NOW; gesture 2.9 WON; } >"$work/done.jsonl"
shot level-complete 7.5 --level 1-1 --replay "$work/done.jsonl"

# taps T X Y [T X Y ...]: a press and release at each canvas point.
# fresh_save COINS "Y, M, D, H, MIN": a new player's save in $work/data, with that many coins,
# last played at that local time.
fresh_save() {
    rm -rf "$work/data" && mkdir -p "$work/data"
    local ticks
    ticks=$(python3 -c "from datetime import datetime
print(int((datetime($2) - datetime(1, 1, 1)).total_seconds()) * 10**7 | 1 << 63)")
    cat >"$work/fresh.json" <<JSON
{"sound":true,"music":true,"ads":true,"playcount":0,"coins":$1,
 "completedLevels":{"capacity":0,"version":0,"items":[]},
 "unlockedLevels":{"capacity":4,"version":1,"items":[[0,0]]},"lastPlayedDate":$ticks}
JSON
    build/default/tools/save/lumopath-save write "$work/fresh.json" "$work/data/settings.dat"
}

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
# The chapter bar's picker: every chapter with its colour and progress.
taps 3.0 540 1130 5.0 540 215 >"$work/chapters.jsonl"
shot level-select-chapters 5.6 --replay "$work/chapters.jsonl"
taps 3.0 1010 80 >"$work/gear.jsonl"
shot settings 4.5 --replay "$work/gear.jsonl"
taps 3.0 540 1480 >"$work/store.jsonl"
shot store 4.5 --replay "$work/store.jsonl"
taps 1.0 100 90 >"$work/gp-gear.jsonl"
shot gameplay-settings 2.5 --level 1-1 --replay "$work/gp-gear.jsonl"

# The daily reward comes after a whole day away: a save last played two days before the run's
# fixed start time.
fresh_save 100 "2026, 5, 30, 12, 0"
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 \
    --screenshot "$out/daily-reward.png" --at 3.5 >/dev/null 2>&1
echo "$out/daily-reward.png"

# Legibility across themes: the praise word over the grid on a light and a dark theme,
# hinted tiles and a chosen wheel letter on a dark theme, a 10 x 10 board's letters, and
# the level select of a player part-way through chapter 5.
shot gameplay-praise 4.0 --level 1-1 --replay "$work/done.jsonl"

hints() { for t in "$@"; do taps "$t" 964 1644; done; }
hints 1.5 1.9 2.3 2.7 >"$work/hints.jsonl"
shot gameplay-large-board 3.6 --level 40-8 --replay "$work/hints.jsonl"

# Chapters 1 to 4 and levels 5-1 to 5-7 done: the list opens at chapter 5, level 8 framed.
rm -rf "$work/data" && mkdir -p "$work/data"
python3 - "$work/progress.json" <<'PY'
import json, sys
from datetime import datetime
ticks = int((datetime(2026, 6, 1, 11, 0) - datetime(1, 1, 1)).total_seconds()) * 10**7 | 1 << 63
done = [[c, l] for c in range(4) for l in range(25)] + [[4, l] for l in range(7)]
def listed(items):
    return {"capacity": max(4, 1 << (len(items) - 1).bit_length()), "version": len(items),
            "items": items}
json.dump({"sound": True, "music": True, "ads": True, "playcount": len(done), "coins": 340,
           "completedLevels": listed(done), "unlockedLevels": listed(done + [[4, 7]]),
           "lastPlayedDate": ticks}, open(sys.argv[1], "w"))
PY
build/default/tools/save/lumopath-save write "$work/progress.json" "$work/data/settings.dat"
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 \
    --screenshot "$out/level-select-progress.png" --at 5.0 --replay "$work/play.jsonl" \
    >/dev/null 2>&1
echo "$out/level-select-progress.png"

# The answers the game gives: the hand on the first level, a rejected word shaking in its tint
# (a light and a dark chapter), a refused hint on the coin counter, a held button.
shot feedback-tutorial-hand 1.9 --level 1-1

# solve LEVEL T WORD...: gestures spelling each WORD on LEVEL's wheel, 0.8 s apart from T. The
# letters' places come from a dump of the same start (same seed, fresh save), so any level works.
solve() {
    local level=$1 t=$2
    shift 2
    rm -rf "$work/data"
    "$bin" --seed "$seed" --start-time 2026-06-01T12:00 --data-dir "$work/data" \
        --dump-tree "$work/wheel.json" --at 1.2 --level "$level" >/dev/null 2>&1
    python3 - "$work/wheel.json" "$t" "$@" <<'PY'
import json, sys
views = json.load(open(sys.argv[1]))["views"]
t = float(sys.argv[2])
letters = [(v["text"], (v["x"] + v["width"] / 2, v["y"] + v["height"] / 2)) for v in views
           if v["path"].endswith("LetterBoard/Letter/Text")]
def line(t, kind, p):
    print(json.dumps({"t": round(t, 4), "event": kind, "x": round(p[0], 1), "y": round(p[1], 1)}))
for word in sys.argv[3:]:
    used, pts = set(), []
    for c in word:
        i = next(i for i, (l, _) in enumerate(letters) if l == c and i not in used)
        used.add(i)
        pts.append(letters[i][1])
    line(t, "press", pts[0])
    for a, b in zip(pts, pts[1:]):
        for s in range(1, 7):
            t += 0.1 / 6
            line(t, "move", (a[0] + (b[0] - a[0]) * s / 6, a[1] + (b[1] - a[1]) * s / 6))
    line(t + 0.02, "release", pts[-1])
    t += 0.8
PY
}

# Chapter 2, a dark theme: the praise word between the grid and the wheel, and hinted tiles
# with a chosen wheel letter (four hints, then a held swipe over H and E).
solve 2-1 1.3 HATE HEAT ATE EAT >"$work/dark.jsonl"
shot gameplay-praise-dark 5.6 --level 2-1 --replay "$work/dark.jsonl"
{ hints 1.5 1.9 2.3 2.7; solve 2-1 3.2 HE | grep -v release; } >"$work/chosen.jsonl"
shot gameplay-dark-theme 3.6 --level 2-1 --replay "$work/chosen.jsonl"

solve 1-1 1.3 NO >"$work/wrong.jsonl"
shot feedback-wrong-word 1.48 --level 1-1 --replay "$work/wrong.jsonl"
solve 2-1 1.3 TAH >"$work/wrong-dark.jsonl"
shot feedback-wrong-word-dark 1.52 --level 2-1 --replay "$work/wrong-dark.jsonl"
printf '{"t": 1.3, "event": "press", "x": 115, "y": 1645}\n' >"$work/hold.jsonl"
shot feedback-button-held 1.5 --level 2-1 --replay "$work/hold.jsonl"

# Ten coins, under the hint's price, and no video to offer: the counter flashes and shakes
# instead of a silent no.
fresh_save 10 "2026, 6, 1, 12, 0"
taps 1.3 965 1645 >"$work/hint.jsonl"
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 --level 2-1 \
    --no-ad-fill --replay "$work/hint.jsonl" --screenshot "$out/feedback-hint-refused.png" --at 1.47 \
    >/dev/null 2>&1
echo "$out/feedback-hint-refused.png"

# The same ten coins with a video loaded: the hint offers the video instead, in a light and a
# dark chapter.
for shot_level in "1-1 hint-offer" "2-1 hint-offer-dark"; do
    set -- $shot_level
    fresh_save 10 "2026, 6, 1, 12, 0"
    taps 2.0 965 1645 >"$work/offer.jsonl"
    "$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 --level "$1" \
        --replay "$work/offer.jsonl" --screenshot "$out/$2.png" --at 2.8 >/dev/null 2>&1
    echo "$out/$2.png"
done

# A chapter's last level solved, its level-complete screen left with the next button: the
# celebration, in a light and a dark chapter. The tap comes once the overlay has settled
# (last word + its letters' reveal + 1 s praise + 1 s exit + 1.4 s).
# chapter_save C: every level before C-25 done (25 to a chapter), C-25 open, last played at
# the shots' start time: the celebration
# is for the completion that finishes a chapter, not for a last level jumped to.
chapter_save() {
    rm -rf "$work/data" && mkdir -p "$work/data"
    python3 - "$1" >"$work/chapter.json" <<'PY'
import json, sys
from datetime import datetime
c = int(sys.argv[1]) - 1
played = int((datetime(2026, 6, 1, 12, 0) - datetime(1, 1, 1)).total_seconds()) * 10**7 | 1 << 63
done = [[k, i] for k in range(c) for i in range(25)] + [[c, i] for i in range(24)]
open_ = done + [[c, 24]]
def hashset(items):
    return {"capacity": len(items) + 1, "version": len(items), "items": items}
print(json.dumps({"sound": True, "music": True, "ads": True, "playcount": len(done),
                  "coins": 100, "completedLevels": hashset(done),
                  "unlockedLevels": hashset(open_), "lastPlayedDate": played}))
PY
    build/default/tools/save/lumopath-save write "$work/chapter.json" "$work/data/settings.dat"
}
{ solve 1-25 1.3 SIGN SING GIN SIN; taps 8.0 540 1620; } >"$work/chapter.jsonl"
{ solve 2-25 1.3 INTO ION NOT TIN TON; taps 8.9 540 1620; } >"$work/chapter-dark.jsonl"
for shot_level in "1 chapter-complete 9.8 chapter" "2 chapter-complete-dark 10.7 chapter-dark"; do
    set -- $shot_level
    chapter_save "$1"
    "$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 --level "$1-25" \
        --replay "$work/$4.jsonl" --screenshot "$out/$2.png" --at "$3" >/dev/null 2>&1
    echo "$out/$2.png"
done

# The daily puzzle: the menu's button three days into a streak, the day's puzzle on a light
# (26 December) and a dark (28 December) theme, and a found word's meaning card on a light
# and a dark chapter.
# daily_save DAY PAID...: a save last played on DAY (no reward popup) whose second record has
# the daily puzzles of the PAID dates finished.
daily_save() {
    fresh_save 100 "$1"
    shift
    python3 - "$work/data/progress.json" "$@" <<'PY'
import json, sys
json.dump({"version": 1, "daily": {"paid": sys.argv[2:]}}, open(sys.argv[1], "w"))
PY
}
daily_save "2026, 12, 26, 11, 0" 2026-12-23 2026-12-24 2026-12-25
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-12-26T12:00 \
    --screenshot "$out/daily-button.png" --at 3.0 >/dev/null 2>&1
echo "$out/daily-button.png"
taps 3.0 540 1660 >"$work/daily.jsonl"
for day in 26 28; do
    daily_save "2026, 12, $day, 11, 0"
    "$bin" --seed "$seed" --data-dir "$work/data" --start-time "2026-12-${day}T12:00" \
        --replay "$work/daily.jsonl" --screenshot "$out/daily-level-$day.png" --at 5.5 \
        >/dev/null 2>&1
    echo "$out/daily-level-$day.png"
done

# meaning LEVEL NAME WORD: WORD spelled on LEVEL, then a tap on its first tile.
meaning() {
    local level=$1 name=$2 word=$3
    solve "$level" 1.3 "$word" >"$work/meaning.jsonl"
    rm -rf "$work/data"
    "$bin" --seed "$seed" --start-time 2026-06-01T12:00 --data-dir "$work/data" --level "$level" \
        --replay "$work/meaning.jsonl" --dump-tree "$work/found.json" --at 3.0 >/dev/null 2>&1
    python3 - "$work/found.json" "$word" >>"$work/meaning.jsonl" <<'PY'
import json, sys
views = json.load(open(sys.argv[1]))["views"]
tile = next(v for v in views if v["path"].endswith("Crossword/Tile/Letter") and v["text"] == sys.argv[2][0])
x, y = tile["x"] + tile["width"] / 2, tile["y"] + tile["height"] / 2
print(json.dumps({"t": 3.0, "event": "press", "x": x, "y": y}))
print(json.dumps({"t": 3.05, "event": "release", "x": x, "y": y}))
PY
    shot "$name" 3.6 --level "$level" --replay "$work/meaning.jsonl"
}
meaning 1-1 meaning-card OWN
meaning 2-1 meaning-card-dark HEAT

# Bonus words: further words of the wheel drop into the jar beside it, in a light and a dark
# chapter; the jar's popup lists them; the tenth word pays the jar's coins to the counter.
solve 1-7 1.3 DEN DENS >"$work/bonus.jsonl"
shot bonus-jar 2.8 --level 1-7 --replay "$work/bonus.jsonl"
{ cat "$work/bonus.jsonl"; taps 3.2 115 1170; } >"$work/bonus-popup.jsonl"
shot bonus-jar-popup 4.0 --level 1-7 --replay "$work/bonus-popup.jsonl"
solve 2-1 1.3 HAT TEA HAT >"$work/bonus-dark.jsonl"
shot bonus-jar-dark 3.8 --level 2-1 --replay "$work/bonus-dark.jsonl"
{ cat "$work/bonus-dark.jsonl"; taps 4.2 115 1170; } >"$work/bonus-popup-dark.jsonl"
shot bonus-jar-popup-dark 5.0 --level 2-1 --replay "$work/bonus-popup-dark.jsonl"
# Nine words in the jar already (the second record), then DEN.
solve 1-7 1.3 DEN >"$work/reward.jsonl"
fresh_save 100 "2026, 6, 1, 12, 0"
printf '{"version": 1, "bonusJar": 9}\n' >"$work/data/progress.json"
"$bin" --seed "$seed" --data-dir "$work/data" --start-time 2026-06-01T12:00 --level 1-7 \
    --replay "$work/reward.jsonl" --screenshot "$out/bonus-jar-reward.png" --at 2.15 \
    >/dev/null 2>&1
echo "$out/bonus-jar-reward.png"

# The page on a phone, when the browser build is there (scripts/web.sh build).
if [[ -f build/web/site/index.html ]]; then
    /usr/bin/python3 tests/web/phone_shot.py build/web/site "$out/web-phone.png"
fi
