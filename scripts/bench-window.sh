#!/usr/bin/env bash
# Measures the game in a real window under Xvfb, side by side with the floor program (a bare
# SDL window drawing one line of text, built by the same CMake), and prints each figure with
# its ratio to the floor: exec -> window shown, exec -> first frame, CPU per drawn frame while
# the level select scrolls (a scripted drag) and during a level's entrance, idle CPU on the
# still menu, peak resident memory per screen. The scrolling list is also set against the
# cached-layer floor (the same program in `--mode layer`: one window-sized texture blitted at
# a new offset each frame with 24 small labels), the least a frame that moves a whole list
# can cost. Figures taken while the game's music plays (peak memory, idle CPU) are also set
# against the floor with the game's mixer open and one looping voice (lumopath_floor_audio
# --audio): the bare floor has no audio at all. Both the GL renderer (Mesa) and SDL's software
# renderer (--renderers picks). The machine's load is printed first and last: the figures are ratios taken in one run, so a busy machine
# slows both sides, but not always equally. A benchmark: it prints numbers and fails only when
# a program cannot run.
#
#   scripts/bench-window.sh [--display :N] [--runs N] [--game BIN] [--floor BIN]
#                           [--renderers gl,software]
set -euo pipefail
cd "$(dirname "$0")/.."
display=:99 runs=5 game=build/default/lumopath floor=build/default/lumopath_floor
floor_audio=
renderers=gl,software
while (($#)); do
    case $1 in
        --display) display=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --game) game=$2; shift 2 ;;
        --floor) floor=$2; shift 2 ;;
        --floor-audio) floor_audio=$2; shift 2 ;;
        --renderers) renderers=$2; shift 2 ;;
        *) echo "bench-window: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
floor_audio=${floor_audio:-${floor}_audio}
for bin in "$game" "$floor" "$floor_audio"; do
    [[ -x $bin ]] || { echo "bench-window: no '$bin'; build first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
# No sound card on a build machine: OpenAL's null device still runs its mixer thread.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

echo "load: $(uptime)"
python3 - "$game" "$floor" "$runs" "$work" "$renderers" "$floor_audio" <<'PY'
import json, os, statistics, subprocess, sys, time

game, floor, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
renderers = sys.argv[5].split(",")
floor_audio = sys.argv[6]
# The game's own mixer settings, for the floor that plays a voice the game's way.
mixer = os.path.join(os.path.dirname(game), "assets", "sounds", "openal.conf")
count = [0]

def trace_of(path):
    out = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                out.append(json.loads(line))
    return out

def run(cmd, seconds, env, replay=None, sample=None, log=None):
    """Runs a program to its end; returns its trace and the CPU seconds it used in the
    `sample` window (start, end) seconds after its first frame, read from /proc."""
    count[0] += 1
    trace = os.path.join(work, f"trace{count[0]}.jsonl")
    cmd = list(cmd)
    data = os.path.join(work, f"data{count[0]}")
    if "--quiet-data" in cmd:  # a prepared save folder instead of a fresh one
        i = cmd.index("--quiet-data")
        data = cmd[i + 1]
        del cmd[i:i + 2]
    args = cmd + ["--trace", trace, "--quit-after", str(seconds)]
    if cmd[0] not in (floor, floor_audio):
        args += ["--seed", "7", "--data-dir", data]
        if replay:
            args += ["--replay", replay]
    t0 = time.monotonic()
    sink = open(log, "w") if log else subprocess.DEVNULL
    p = subprocess.Popen(args, env=env, stdout=sink, stderr=subprocess.STDOUT)
    cpu = None
    if sample:
        def first():
            try:
                for e in trace_of(trace):
                    if e["event"] == "first-frame":
                        return e["t"]
            except (OSError, ValueError):
                return None
        while (f := first()) is None and p.poll() is None:
            time.sleep(0.01)
        def ticks():
            # Nanoseconds run by each thread (the mixer's too): the clock ticks of
            # /proc/PID/stat are 10 ms, too coarse for a tenth of a percent.
            total = 0
            for task in os.listdir(f"/proc/{p.pid}/task"):
                try:
                    with open(f"/proc/{p.pid}/task/{task}/schedstat") as s:
                        total += int(s.read().split()[0])
                except OSError:
                    pass  # a thread that just ended
            return total
        time.sleep(max(0, f + sample[0] - time.monotonic()))
        a = ticks()
        time.sleep(max(0, f + sample[1] - time.monotonic()))
        b = ticks()
        cpu = (b - a) / 1e9
    if p.wait() != 0:
        sys.exit(f"bench-window: {' '.join(args)} failed")
    events = trace_of(trace)
    return t0, events, cpu

def at(events, name):
    return next(e["t"] for e in events if e["event"] == name)

def per_frame(events, start, end):
    """CPU milliseconds per drawn frame between start and end seconds after the first frame."""
    t1 = at(events, "first-frame")
    frames = [e for e in events if e["event"] == "frame" and t1 + start <= e["t"] <= t1 + end]
    if len(frames) < 2:
        return float("nan"), 0
    cpu = frames[-1]["cpu"] - frames[0]["cpu"]
    span = frames[-1]["t"] - frames[0]["t"]
    return cpu / (len(frames) - 1) * 1000, (len(frames) - 1) / span

def end(events):
    return next(e for e in events if e["event"] == "end")

def lines(path, rows):
    with open(path, "w") as f:
        for r in rows:
            f.write(json.dumps(r) + "\n")

def tap(t, x, y):
    return [{"t": t, "event": "press", "x": x, "y": y},
            {"t": round(t + 0.1, 3), "event": "release", "x": x, "y": y}]

# Play opens the level select at 3 s; from 5 s, drags up and down the list with throws.
scroll = tap(3.0, 540, 1130)
t = 5.0
for k in range(8):
    y0, y1 = (1600, 700) if k % 2 == 0 else (700, 1600)
    scroll.append({"t": round(t, 3), "event": "press", "x": 540, "y": y0})
    for i in range(1, 19):
        scroll.append({"t": round(t + i / 60, 4), "event": "move", "x": 540,
                       "y": y0 + (y1 - y0) * i / 18})
    scroll.append({"t": round(t + 19 / 60, 4), "event": "release", "x": 540, "y": y1})
    t += 0.6
lines(os.path.join(work, "scroll.jsonl"), scroll)
lines(os.path.join(work, "play.jsonl"), tap(3.0, 540, 1130))
# The store from the menu's free-coins button, then its rewarded video; the mouse stays still.
lines(os.path.join(work, "video.jsonl"), tap(3.0, 540, 1480) + tap(4.5, 540, 1150))

rows = []
def row(name, value, base, unit, fmt="{:.1f}"):
    ratio = value / base if base else float("nan")
    rows.append((name, (fmt.format(value) + " " + unit), (fmt.format(base) + " " + unit), ratio))

for renderer in renderers:
    env = dict(os.environ)
    if renderer == "software":
        env["SDL_RENDER_DRIVER"] = "software"
    # Start-up: the median of several runs of each program.
    g_win, g_first, f_win, f_first = [], [], [], []
    for _ in range(runs):
        t0, ev, _ = run([floor], 0.3, env)
        f_win.append(at(ev, "window") - t0); f_first.append(at(ev, "first-frame") - t0)
        t0, ev, _ = run([game], 0.3, env)
        g_win.append(at(ev, "window") - t0); g_first.append(at(ev, "first-frame") - t0)
    med = statistics.median
    row(f"[{renderer}] exec -> window shown", med(g_win) * 1000, med(f_win) * 1000, "ms")
    row(f"[{renderer}] exec -> first frame", med(g_first) * 1000, med(f_first) * 1000, "ms")

    # CPU per drawn frame: the floor redrawing every frame against the game's scroll and entrance.
    _, ev, _ = run([floor, "--animate", "4"], 4.5, env)
    floor_ms, floor_fps = per_frame(ev, 0.5, 4.0)
    _, ev, _ = run([floor, "--animate", "4", "--mode", "layer"], 4.5, env)
    layer_ms, layer_fps = per_frame(ev, 0.5, 4.0)
    _, ev, _ = run([game], 10.5, env, replay=os.path.join(work, "scroll.jsonl"))
    ms, fps = per_frame(ev, 5.0, 9.8)
    row(f"[{renderer}] CPU per frame, level select scrolling ({fps:.0f} fps)", ms, floor_ms, "ms")
    row(f"[{renderer}]   the same against the cached-layer floor ({layer_fps:.0f} fps)", ms,
        layer_ms, "ms")
    _, ev, _ = run([game, "--level", "1-1"], 2.0, env)
    ms, fps = per_frame(ev, 0.0, 1.2)
    row(f"[{renderer}] CPU per frame, level entrance ({fps:.0f} fps)", ms, floor_ms, "ms")
    rows.append((f"[{renderer}] floor frame rate", f"{floor_fps:.0f} fps", "", float("nan")))

    # Peak resident memory per screen.
    _, ev, _ = run([floor], 1.0, env)
    floor_rss = end(ev)["maxrss_kib"] / 1024
    _, ev, _ = run([floor_audio, "--audio", mixer], 1.0, env)
    audio_rss = end(ev)["maxrss_kib"] / 1024
    for screen, extra, replay in (("menu", [], None),
                                  ("level select", [], os.path.join(work, "play.jsonl")),
                                  ("gameplay", ["--level", "1-1"], None)):
        _, ev, _ = run([game] + extra, 5.0, env, replay=replay)
        row(f"[{renderer}] peak RSS, {screen}", end(ev)["maxrss_kib"] / 1024, floor_rss, "MiB")
        if screen == "level select":
            row(f"[{renderer}]   the same against the floor with the mixer and a voice",
                end(ev)["maxrss_kib"] / 1024, audio_rss, "MiB")

# Idle: the still menu after its intro, 10 s of CPU read from /proc; the floor likewise. Once
# with the music loop playing (the mixer has work), once with Music switched off in the save.
_, _, floor_idle = run([floor], 15.0, dict(os.environ), sample=(4.0, 14.0))
rows.append(("idle CPU of the floor, 10 s", f"{floor_idle / 10 * 100:.2f} % of a core", "",
             float("nan")))
_, _, audio_idle = run([floor_audio, "--audio", mixer], 15.0, dict(os.environ),
                       sample=(4.0, 14.0))
rows.append(("idle CPU of the floor with the mixer and a voice, 10 s",
             f"{audio_idle / 10 * 100:.2f} % of a core", "", float("nan")))
save_tool = os.path.join(os.path.dirname(game), "tools", "save", "lumopath-save")
quiet = None
if os.access(save_tool, os.X_OK):
    import datetime as dt
    ticks = int((dt.datetime.now() - dt.datetime(1, 1, 1)).total_seconds()) * 10**7 | 1 << 63
    quiet = os.path.join(work, "quiet")
    os.makedirs(quiet)
    with open(os.path.join(work, "quiet.json"), "w") as f:
        json.dump({"sound": True, "music": False, "ads": True, "playcount": 0, "coins": 100,
                   "completedLevels": {"capacity": 0, "version": 0, "items": []},
                   "unlockedLevels": {"capacity": 4, "version": 1, "items": [[0, 0]]},
                   "lastPlayedDate": ticks}, f)
    subprocess.run([save_tool, "write", os.path.join(work, "quiet.json"),
                    os.path.join(quiet, "settings.dat")], check=True,
                   stdout=subprocess.DEVNULL)
for label, extra in (("music on", []), ("music off", ["--quiet-data", quiet] if quiet else None)):
    if extra is None:
        continue
    _, ev, game_idle = run([game] + extra, 15.0, dict(os.environ), sample=(4.0, 14.0))
    base = audio_idle if label == "music on" else floor_idle  # like with like
    rows.append((f"idle CPU on the still menu, {label}, 10 s",
                 f"{game_idle / 10 * 100:.2f} % of a core", f"{base / 10 * 100:.2f} %",
                 float("nan")))
    rows.append((f"  frame loop over the whole run, {label}", f"{end(ev)['sleeps']} sleeps, "
                 f"{end(ev)['draws']} frames drawn", "", float("nan")))

# Timers on a still screen: the rewarded video's countdown, from its opening to its reward,
# read from the game's log lines.
import datetime, re
log = os.path.join(work, "video.log")
run([game], 20.0, dict(os.environ), replay=os.path.join(work, "video.jsonl"), log=log)
stamps = {}
for line in open(log):
    m = re.match(r"\[([0-9-]+ [0-9:.]+)\].*HandleRewardBasedVideo(Opened|Rewarded)", line)
    if m:
        stamps[m.group(2)] = datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f")
if "Opened" in stamps and "Rewarded" in stamps:
    took = (stamps["Rewarded"] - stamps["Opened"]).total_seconds()
    rows.append(("rewarded video (5 s) with the mouse still", f"{took:.2f} s", "", float("nan")))
else:
    rows.append(("rewarded video (5 s) with the mouse still", "no reward within 15 s", "",
                 float("nan")))

width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'game':>26}  {'floor':>12}  ratio")
for name, value, base, ratio in rows:
    r = "" if ratio != ratio else f"{ratio:.2f}x"
    print(f"{name:<{width}}  {value:>26}  {base:>12}  {r}")
PY
echo "load at the end: $(uptime)"
