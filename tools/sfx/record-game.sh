#!/usr/bin/env bash
# Records what the game really plays (OpenAL Soft's wave-file driver) on the still menu and
# looks for clicks: where the music starts, where its loop wraps, and where the game quits.
# Every figure is a step between neighbouring samples (-1..1 scale), beside the steps the
# music makes by itself; a click is a step far above those.
#
#   tools/sfx/record-game.sh [--game BIN] [--display :N] [--seconds S] [--out DIR] [-- GAME ARGS]
set -euo pipefail
cd "$(dirname "$0")/../.."
game=build/default/lumopath display=${DISPLAY:-:99} seconds=42 out=
extra=()
while (($#)); do
    case $1 in
        --) shift; extra=("$@"); break ;;
        --game) game=$2; shift 2 ;;
        --display) display=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) echo "record-game: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
[[ -x $game ]] || { echo "record-game: no '$game'; build first" >&2; exit 1; }
command -v sox >/dev/null || { echo "record-game: needs sox" >&2; exit 1; }
out=${out:-$(mktemp -d)}
mkdir -p "$out/data"
assets=$(dirname "$game")/assets
# The game's own mixer settings (it reads them only when ALSOFT_CONF is unset), plus the file.
{
    [[ -f $assets/sounds/openal.conf ]] && cat "$assets/sounds/openal.conf"
    printf '\n[wave]\nfile = %s\n' "$out/game.wav"
} >"$out/alsoft.conf"
rm -f "$out/game.wav"
DISPLAY=$display ALSOFT_DRIVERS=wave ALSOFT_CONF=$out/alsoft.conf SDL_AUDIODRIVER=dummy \
    "$game" --data-dir "$out/data" --seed 7 --quit-after "$seconds" "${extra[@]}" >"$out/game.log" 2>&1
[[ -s $out/game.wav ]] || { echo "record-game: nothing recorded (see $out/game.log)" >&2; exit 1; }

# One channel as raw 16-bit for the scan; sox also says what it recorded.
sox "$out/game.wav" -n stat 2>"$out/stat.txt" || true
rate=$(soxi -r "$out/game.wav")
sox "$out/game.wav" -t raw -e signed -b 16 -c 1 "$out/left.raw" remix 1
python3 - "$out/left.raw" "$rate" "$assets/sounds" <<'PY'
import array, glob, os, sys
raw, rate, sounds = sys.argv[1], int(sys.argv[2]), sys.argv[3]
x = array.array("h")
with open(raw, "rb") as f:
    x.frombytes(f.read())
x = [v / 32768.0 for v in x]
n = len(x)
steps = [abs(x[i + 1] - x[i]) for i in range(n - 1)]
start = next((i for i, v in enumerate(x) if abs(v) > 1e-4), None)
if start is None:
    sys.exit("record-game: the recording is silent")
end = max(i for i, v in enumerate(x) if abs(v) > 1e-4)

def pct(vals, p):
    s = sorted(vals)
    return s[min(len(s) - 1, int(p * (len(s) - 1)))] if s else 0.0

def window(a, b):
    a, b = max(0, a), min(len(steps), b)
    return steps[a:b]

ms = rate // 1000
steady = window(start + 3 * rate, end - rate)
typical, largest = pct(steady, 0.999), max(steady) if steady else 0.0
print(f"recorded {n / rate:.1f} s at {rate} Hz; music from {start / rate:.3f} s to {end / rate:.3f} s")
print(f"steady music: steps up to {largest:.5f}, 99.9% under {typical:.5f}")
first = window(start, start + 20 * ms)
print(f"start: first sample {abs(x[start]):.5f}, largest step in the first 20 ms {max(first):.5f}"
      f" (peak there {max(abs(v) for v in x[start:start + 20 * ms]):.5f})")
# The loop wraps where its length has played: the first loop on the menu of a new game, or
# the one named by LP_LOOP (a level of another chapter).
loops = sorted(glob.glob(os.path.join(sounds, "music*.ogg")) + glob.glob(os.path.join(sounds, "music*.wav")))
if os.environ.get("LP_LOOP"):
    loops = [os.path.join(sounds, os.environ["LP_LOOP"])]
seam = None
if loops:
    import subprocess
    length = float(subprocess.run(["soxi", "-D", loops[0]], capture_output=True, text=True).stdout)
    seam = start + int(round(length * rate))
    # The fade-in hides the exact start by a frame or two: look 60 ms either side.
    if seam + 60 * ms < end:
        near = window(seam - 60 * ms, seam + 60 * ms)
        print(f"loop seam at {seam / rate:.3f} s: largest step within 60 ms {max(near):.5f}")
    else:
        print(f"loop seam at {seam / rate:.3f} s: after the recording; record longer")
last = window(end - 200 * ms, end + 1)
print(f"quit: largest step in the last 200 ms {max(last):.5f}, last sample {abs(x[end]):.5f}")
# Anywhere: a step over 4x the music's own 99.9% step in its second is a click.
clicks = []
for s0 in range(start, end - rate, rate):
    w = window(s0, s0 + rate)
    local = pct(w, 0.999)
    for i, v in enumerate(w):
        if local > 0 and v > 4 * local and v > 0.002:
            clicks.append((s0 + i) / rate)
print("clicks:", ", ".join(f"{t:.3f} s" for t in clicks[:20]) if clicks else "none")
PY
echo "recording: $out/game.wav"
