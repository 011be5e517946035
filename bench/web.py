#!/usr/bin/python3
"""The browser build's size and speed, in headless Chromium on this machine:

  bench/web.py [SITE_DIR]   (default build/web/site; build it with scripts/web.sh build)

- the download: wasm + js + data, raw, gzip -9 and brotli -q 11;
- navigation to the first drawn frame of the menu, on a fresh profile each run (nothing cached);
- the cost of a frame (step and draw, on the CPU) while level 1-1's entrance plays, and the
  frame rate the browser gave it. A phone's screen: 390 x 844 points at 3 pixels per point."""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Site  # noqa: E402

RUNS = 5


def sizes(site):
    rows, total = [], [0, 0, 0]
    for name in ["lumopath.wasm", "lumopath.js", "lumopath.data"]:
        data = open(os.path.join(site, name), "rb").read()
        gz = len(gzip.compress(data, 9))
        br = None
        if shutil.which("brotli"):
            br = len(subprocess.run(["brotli", "-c", "-q", "11"], input=data,
                                    capture_output=True, check=True).stdout)
        rows.append((name, len(data), gz, br))
        total = [total[0] + len(data), total[1] + gz, total[2] + (br or 0)]
    rows.append(("total", *total))
    print("download (bytes)        raw       gzip     brotli")
    for name, raw, gz, br in rows:
        print("  %-14s %10d %10d %10s" % (name, raw, gz, br if br else "-"))
    print("  total: %.2f MB gzip, %.2f MB brotli" % (total[1] / 1e6, total[2] / 1e6))


def first_frame(site):
    times = []
    for _ in range(RUNS):
        with Browser() as b:
            b.phone(390, 844, 3)
            b.navigate(site.url("?seed=7"))
            times.append(b.wait_for("window.Module && Module.lp && Module.lp.firstFrameMs",
                                    timeout=60))
    print("navigation -> first frame (ms): median %.0f, min %.0f, max %.0f over %d fresh loads"
          % (statistics.median(times), min(times), max(times), RUNS))


def entrance(site, scale):
    with Browser() as b:
        b.phone(390, 844, scale)
        b.navigate(site.url("?seed=7&level=1-1"))
        start = b.wait_for("window.Module && Module.lp && Module.lp.firstFrameMs", timeout=60)
        time.sleep(2.5)
        costs = b.evaluate("Module.lp.frameCosts")
    window = [(t, ms) for t, ms in costs if t - start <= 1500]
    ms = sorted(c for _, c in window)
    gaps = [b[0] - a[0] for a, b in zip(window, window[1:])]
    p95 = ms[int(0.95 * (len(ms) - 1))]
    print("entrance of level 1-1 at %dx, first 1.5 s: %d frames; frame cost (ms) median %.2f,"
          " p95 %.2f, max %.2f; frame interval median %.1f ms"
          % (scale, len(ms), statistics.median(ms), p95, ms[-1], statistics.median(gaps)))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/web/site")
    if not os.path.exists(os.path.join(root, "lumopath.wasm")):
        sys.exit("bench/web.py: no site in %s; run scripts/web.sh build" % root)
    sizes(root)
    site = Site(root)
    try:
        first_frame(site)
        # Chromium's software GL draws a 3x phone screen (3 million pixels) far slower than a
        # phone's GPU: the interval at 1x shows the loop itself.
        for scale in (3, 1):
            entrance(site, scale)
    finally:
        site.stop()


if __name__ == "__main__":
    main()
