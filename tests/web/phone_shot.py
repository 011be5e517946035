#!/usr/bin/python3
"""The page as a phone shows it: headless Chromium at 390 x 844 points, 3 pixels per point.

  tests/web/phone_shot.py SITE_DIR OUT.png [QUERY] [SECONDS]"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    site_dir, out = sys.argv[1], sys.argv[2]
    query = sys.argv[3] if len(sys.argv) > 3 else "?seed=7&start-time=2026-06-01T12:00&level=1-1"
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 2.0
    site = Site(os.path.abspath(site_dir))
    try:
        with Browser() as b:
            b.phone(390, 844, 3)
            b.navigate(site.url(query))
            b.wait_for("window.Module && Module.lp && Module.lp.frames && Module.lp.frames() > 0",
                       timeout=60, what="the first frame")
            time.sleep(seconds)
            with open(out, "wb") as f:
                f.write(b.screenshot())
    finally:
        site.stop()
    print(out)


if __name__ == "__main__":
    main()
