#!/usr/bin/python3
"""The browser build's size and speed, in headless Chromium on this machine, side by side
with the floor page (the same emcc, SDL2 and SDL2_ttf drawing one line of text):

  bench/web.py [BUILD_DIR] [--loads]   (default build/web; build it with scripts/web.sh build)

--loads: only the first frames (cold and from the offline copy) with their marks, the quick
look while working on the start. LP_BENCH_LOADS: how many loads of each kind (5).

- the download: each file raw, gzip -9 and brotli -q 11;
- navigation to the first drawn frame on a phone (390 x 844 points at 3 pixels per point):
  cold (a fresh profile each run), and again from the offline copy (the floor: from the HTTP
  cache, its nearest thing), opened from a blank page as an installed app is, and once more
  from the page itself as a reload (the page left behind still drawing), and where the game's cold start goes (the moments its page
  notes in Module.lp.marks, medians);
- bytes moved on a first visit (everything, the offline copy included) and by an update that
  changed only index.html, counted at the server as sent (brotli where the browser takes it);
- Lighthouse 11, mobile: performance, accessibility, PWA (LP_LIGHTHOUSE: its command, default
  `lighthouse` on the PATH; skipped without it; its Chromium on a free port, or
  LP_LIGHTHOUSE_PORT; LP_SITE_PORT: the first of four ports for its web servers);
- the cost of a frame while level 1-1's entrance plays."""

import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Site, chromium_args, free_port, publish_page_change  # noqa: E402

RUNS = int(os.environ.get("LP_BENCH_LOADS") or 5)  # loads of each kind
FIRST_FRAME = "window.Module && Module.lp && Module.lp.firstFrameMs"


def port(n):
    """The n-th of the bench's web server ports from LP_SITE_PORT on (any free one without)."""
    first = os.environ.get("LP_SITE_PORT")
    return int(first) + n if first else 0


def sizes(root, names):
    total = [0, 0, 0]
    print("download (bytes)                        raw       gzip     brotli")
    for name in names:
        data = open(os.path.join(root, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        br = len(subprocess.run(["brotli", "-c", "-q", "11"], input=data,
                                capture_output=True, check=True).stdout)
        total = [total[0] + len(data), total[1] + gz, total[2] + br]
        print("  %-32s %10d %10d %10d" % (name, len(data), gz, br))
    print("  %-32s %10d %10d %10d" % ("total", *total))


def program_files(root):
    names = sorted(n for n in os.listdir(root)
                   if n.endswith((".js", ".wasm", ".data")) and n != "sw.js")
    return names


def first_frame(browser, url):
    browser.evaluate("window.lpOldPage = true")
    browser.navigate(url)
    return browser.wait_for("!window.lpOldPage && " + FIRST_FRAME, timeout=90)


def from_blank(browser, url):
    """The first frame with no page before it, as when the installed app is opened: the page
    left behind (the game's menu still animating) no longer shares the main thread and the
    compositor with the start."""
    browser.navigate("about:blank")
    browser.wait_for("location.href == 'about:blank' && document.readyState == 'complete'")
    time.sleep(0.3)
    browser.navigate(url)
    return browser.wait_for(FIRST_FRAME, timeout=90)


def offline_ready(browser):
    browser.wait_for("navigator.serviceWorker.controller !== null", timeout=60)
    browser.wait_for("caches.keys().then(k => k.length == 1 && caches.open(k[0]))"
                     ".then(c => c && c.keys()).then(l => l && l.length >= 9)", timeout=60)


def gather(browser, marks):
    if marks is not None:
        for name, ms in browser.evaluate("Module.lp.marks || []"):
            marks.setdefault(name, []).append(ms)


def loads(site, query, offline_copy, marks=None, warm_marks=None):
    """Cold first frames on fresh profiles, then warm ones (the offline copy or the HTTP
    cache) from a blank page, then warm ones again from the page itself (as a reload), and
    the bytes of the first visit. `marks` and `warm_marks` gather the moments of each cold and
    warm (from a blank page) start the page notes (Module.lp.marks: name -> ms)."""
    cold, warm, again, first_visit = [], [], [], None
    for run in range(RUNS):
        with Browser() as b:
            b.phone(390, 844, 3)
            site.reset_counts()
            cold.append(first_frame(b, site.url(query)))
            gather(b, marks)
            if offline_copy:
                offline_ready(b)
            else:
                time.sleep(1.0)
            if run == 0:
                first_visit = site.sent
            warm.append(from_blank(b, site.url(query)))
            gather(b, warm_marks)
            again.append(first_frame(b, site.url(query)))
    return cold, warm, again, first_visit


def update_bytes(root, query, offline_copy):
    """Bytes an update that changed only the page moves: load, publish the change, reload
    until the new page is what the browser has."""
    copy = tempfile.mkdtemp(prefix="lumopath-bench-")
    shutil.copytree(root, copy, dirs_exist_ok=True)
    site = Site(copy, port=port(2 if offline_copy else 3))
    try:
        with Browser() as b:
            b.phone(390, 844, 3)
            first_frame(b, site.url(query))
            if offline_copy:
                offline_ready(b)
            time.sleep(0.5)
            publish_page_change(copy, "0123456789abcdef")
            site.reset_counts()
            first_frame(b, site.url(query))
            if offline_copy:
                b.wait_for("lpNotice.text().startsWith('New version ready')", timeout=60)
            time.sleep(0.5)
            return site.sent
    finally:
        site.stop()
        shutil.rmtree(copy, ignore_errors=True)


def lighthouse(url):
    command = os.environ.get("LP_LIGHTHOUSE", "lighthouse")
    if not shutil.which(command):
        return None
    out = tempfile.mktemp(suffix=".json")
    flags = " ".join(a for a in chromium_args("/tmp") if a.startswith("--") and not
                     a.startswith(("--user-data-dir", "--remote-debugging-port")))
    env = dict(os.environ, CHROME_PATH=shutil.which("chromium") or "/usr/bin/chromium")
    # Its Chromium's debugging port: a free one (LP_LIGHTHOUSE_PORT picks it), so runs of
    # this bench side by side do not take each other's browser.
    port = int(os.environ.get("LP_LIGHTHOUSE_PORT") or free_port())
    subprocess.run([command, url, "--quiet", "--form-factor=mobile", "--port=%d" % port,
                    "--only-categories=performance,accessibility,pwa", "--output=json",
                    "--output-path=" + out, "--chrome-flags=" + flags],
                   env=env, check=True, capture_output=True, timeout=300)
    with open(out) as f:
        report = json.load(f)
    os.unlink(out)
    cats = report["categories"]
    audits = report["audits"]
    scores = {k: round(100 * (cats[k]["score"] or 0)) for k in ("performance", "accessibility", "pwa")
              if k in cats}
    scores["tbt"] = audits["total-blocking-time"].get("numericValue", float("nan"))
    scores["bootup"] = audits["bootup-time"].get("numericValue", float("nan"))
    scores["lcp"] = audits["largest-contentful-paint"].get("numericValue", float("nan"))
    scores["fcp"] = audits["first-contentful-paint"].get("numericValue", float("nan"))
    scores["speed index"] = audits["speed-index"].get("numericValue", float("nan"))
    # What the page painted, as measured before the simulation: the largest paint should be
    # the first one.
    seen = (audits["metrics"].get("details") or {}).get("items") or [{}]
    scores["seen fcp"] = seen[0].get("observedFirstContentfulPaint", float("nan"))
    scores["seen lcp"] = seen[0].get("observedLargestContentfulPaint", float("nan"))
    failed = [a for k in ("accessibility", "pwa") if k in cats for a in
              (r["id"] for r in cats[k]["auditRefs"])
              if audits[a]["score"] is not None and audits[a]["score"] < 1 and
              audits[a]["scoreDisplayMode"] == "binary"]
    scores["failed"] = failed
    return scores


def entrance(site, scale):
    with Browser() as b:
        b.phone(390, 844, scale)
        b.navigate(site.url("?seed=7&level=1-1"))
        start = b.wait_for(FIRST_FRAME, timeout=60)
        time.sleep(2.5)
        costs = b.evaluate("Module.lp.frameCosts")
    window = [(t, ms) for t, ms in costs if t - start <= 1500]
    ms = sorted(c for _, c in window)
    gaps = [b[0] - a[0] for a, b in zip(window, window[1:])]
    p95 = ms[int(0.95 * (len(ms) - 1))]
    print("entrance of level 1-1 at %dx, first 1.5 s: %d frames; frame cost (ms) median %.2f,"
          " p95 %.2f, max %.2f; frame interval median %.1f ms"
          % (scale, len(ms), statistics.median(ms), p95, ms[-1], statistics.median(gaps)))


def steps(marks):
    """Where a start went, in the order it got there (medians)."""
    ordered = sorted(marks.items(), key=lambda kv: statistics.median(kv[1]))
    return ", ".join("%s %.0f" % (name, statistics.median(ms)) for name, ms in ordered)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    only_loads = "--loads" in sys.argv[1:]
    build = os.path.abspath(args[0] if args else "build/web")
    root, floor_root = os.path.join(build, "site"), os.path.join(build, "floor")
    if not os.path.exists(os.path.join(root, "index.html")) or \
            not os.path.exists(os.path.join(floor_root, "floor.wasm")):
        sys.exit("bench/web.py: no site in %s; run scripts/web.sh build" % build)
    print("the game")
    sizes(root, program_files(root))
    print("the floor")
    sizes(floor_root, program_files(floor_root))

    site, floor = Site(root, port=port(0)), Site(floor_root, port=port(1))
    try:
        game_marks, warm_marks = {}, {}
        game_cold, game_warm, game_again, game_bytes = loads(site, "?seed=7", True, game_marks,
                                                             warm_marks)
        floor_cold, floor_warm, floor_again, floor_bytes = loads(floor, "", False)
        if only_loads:
            print()
            print("navigation -> first frame (ms), %d loads each     game       floor    ratio" % RUNS)
            for what, g, f in (("cold", game_cold, floor_cold),
                               ("offline copy, from a blank page", game_warm, floor_warm),
                               ("offline copy, from the page itself", game_again, floor_again)):
                print("  %-40s %9.0f %11.0f %8.2f" % (what, statistics.median(g), statistics.median(f),
                                                      statistics.median(g) / statistics.median(f)))
            print("  cold loads (ms): game %s; floor %s"
                  % (" ".join("%.0f" % t for t in game_cold), " ".join("%.0f" % t for t in floor_cold)))
            print("  game's cold start (median ms): %s" % steps(game_marks))
            print("  game's start from the offline copy (median ms): %s" % steps(warm_marks))
            return
        game_update = update_bytes(root, "?seed=7", True)
        floor_update = update_bytes(floor_root, "", False)
        game_lh = lighthouse(site.url())
        floor_lh = lighthouse(floor.url())

        def med(v):
            return statistics.median(v)

        print()
        print("figure (one run, %d loads each)                 game       floor    ratio" % RUNS)
        print("  navigation -> first frame, cold (ms)    %9.0f %11.0f %8.2f"
              % (med(game_cold), med(floor_cold), med(game_cold) / med(floor_cold)))
        print("  the same from the offline copy (ms)     %9.0f %11.0f %8.2f   (floor: HTTP cache;"
              " from a blank page)" % (med(game_warm), med(floor_warm), med(game_warm) / med(floor_warm)))
        print("    and from the page itself (a reload)   %9.0f %11.0f %8.2f"
              % (med(game_again), med(floor_again), med(game_again) / med(floor_again)))
        print("  bytes moved on a first visit            %9d %11d %8.2f"
              % (game_bytes, floor_bytes, game_bytes / floor_bytes))
        print("  bytes moved by an update of index.html  %9d %11d"
              % (game_update, floor_update))
        print("  cold loads (ms): game %s; floor %s"
              % (" ".join("%.0f" % t for t in game_cold), " ".join("%.0f" % t for t in floor_cold)))
        print("  game's cold start (median ms): %s" % steps(game_marks))
        print("  game's start from the offline copy (median ms): %s" % steps(warm_marks))
        if game_lh and floor_lh:
            for key in ("performance", "accessibility", "pwa"):
                print("  Lighthouse mobile %-22s %5s %11s" % (key, game_lh.get(key, "-"),
                                                              floor_lh.get(key, "-")))
            for key in ("tbt", "bootup", "fcp", "lcp", "speed index", "seen fcp", "seen lcp"):
                print("  Lighthouse %-29s %5.0f %11.0f" % (key + " (ms)", game_lh[key], floor_lh[key]))
            print("  Lighthouse audits not passed (game): %s" % (", ".join(game_lh["failed"]) or "none"))
        else:
            print("  Lighthouse: not found (npm install lighthouse@11; LP_LIGHTHOUSE=its command)")
        print()
        # Chromium's software GL draws a 3x phone screen (3 million pixels) far slower than a
        # phone's GPU: the interval at 1x shows the loop itself.
        for scale in (3, 1):
            entrance(site, scale)
    finally:
        site.stop()
        floor.stop()


if __name__ == "__main__":
    main()
