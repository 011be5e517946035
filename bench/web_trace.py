#!/usr/bin/python3
"""The long tasks of a cold start in headless Chromium, as Lighthouse's total blocking time
sees them: the page loaded on a fresh profile with the CPU slowed 4x, a DevTools trace and a
sampling profile of the main thread, then each task over 50 ms with what fills it.

  bench/web_trace.py [BUILD_DIR] [--seconds S] [--rate R] [--runs N] [--floor] [--top K]

BUILD_DIR defaults to build/web (scripts/web.sh build). The functions are named only in a
build linked with --profiling-funcs. --floor traces the floor page instead."""

import argparse
import collections
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Site  # noqa: E402

CATEGORIES = ",".join([
    "devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "toplevel",
    "blink.user_timing", "loading", "latencyInfo", "gpu", "gpu.service", "disabled-by-default-gpu.service",
    "disabled-by-default-gpu.decoder"])
LONG_US = 50000
FIRST_FRAME = "window.Module && Module.lp && Module.lp.firstFrameMs"


def trace(url, seconds, rate, phone):
    with Browser(timeout=120) as b:
        b.phone(*phone)
        b.send("Emulation.setCPUThrottlingRate", {"rate": rate})
        b.send("Profiler.enable")
        b.send("Profiler.setSamplingInterval", {"interval": 250})
        b.send("Tracing.start", {"categories": CATEGORIES, "transferMode": "ReportEvents"})
        b.send("Profiler.start")
        b.navigate(url)
        b.wait_for(FIRST_FRAME, timeout=120)
        time.sleep(seconds)
        marks = b.evaluate("(Module.lp && Module.lp.marks) || []")
        profile = b.send("Profiler.stop")["profile"]
        b.send("Tracing.end")
        events = []
        done = False
        while not done:
            for m in b.events:
                if m.get("method") == "Tracing.dataCollected":
                    events.extend(m["params"]["value"])
                elif m.get("method") == "Tracing.tracingComplete":
                    done = True
            b.events.clear()
            if not done:
                b._receive()
        return events, profile, marks


def main_thread(events):
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    # The page's renderer: the main thread that ran the navigation's script.
    counts = collections.Counter((e["pid"], e["tid"]) for e in events
                                 if e.get("name") == "FunctionCall")
    mains = [k for k, n in names.items() if n == "CrRendererMain"]
    return max(mains, key=lambda k: counts.get(k, 0))


def analyse(events, profile, marks, top, label):
    pid, tid = main_thread(events)
    mine = [e for e in events if e.get("pid") == pid and e.get("tid") == tid]
    nav = min((e["ts"] for e in mine if e.get("name") == "navigationStart"), default=None)
    if nav is None:
        nav = min(e["ts"] for e in mine if e.get("ts"))
    fcp = min((e["ts"] for e in mine if e.get("name") == "firstContentfulPaint"), default=nav)
    tasks = sorted((e for e in mine if e.get("ph") == "X" and e.get("name") in
                    ("RunTask", "ThreadControllerImpl::RunTask")), key=lambda e: e["ts"])
    # Nested tasks (a task inside another) count once: the outer one.
    outer, end = [], 0
    for t in tasks:
        if t["ts"] >= end:
            outer.append(t)
            end = t["ts"] + t.get("dur", 0)
    long_tasks = [t for t in outer if t.get("dur", 0) > LONG_US]
    tbt = sum(t["dur"] / 1000 - 50 for t in long_tasks if t["ts"] >= fcp)

    # The samples: time -> the stack's leaf node; nodes' parents for the inclusive names.
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {}
    for n in profile["nodes"]:
        for c in n.get("children", []):
            parent[c] = n["id"]
    sample_ts, t = [], profile["startTime"]
    for d in profile["timeDeltas"]:
        t += d
        sample_ts.append(t)
    samples = list(zip(sample_ts, profile["samples"]))

    def fname(nid):
        f = nodes[nid]["callFrame"]
        name = f["functionName"] or "(%s)" % (f.get("url", "").rsplit("/", 1)[-1] or "anon")
        # C++ names without their arguments and namespaces.
        if "(" in name and not name.startswith("("):
            name = name[:name.index("(")] if not name.startswith("lp::(anon") else name
        for prefix in ("lp::(anonymous namespace)::", "(anonymous namespace)::", "lp::"):
            name = name.replace(prefix, "")
        return name.split("(")[0] or name

    print("%s: first contentful paint %.0f ms; %d tasks over 50 ms; TBT after FCP %.0f ms"
          % (label, (fcp - nav) / 1000, len(long_tasks), tbt))
    print("  marks: " + ", ".join("%s %.0f" % (n, ms) for n, ms in marks))
    for task in long_tasks:
        start, stop = task["ts"], task["ts"] + task["dur"]
        inside = [e for e in mine if e.get("ph") == "X" and start <= e["ts"] < stop and
                  e is not task and e.get("name") not in ("RunTask", "ThreadControllerImpl::RunTask")]
        kinds = collections.Counter()
        for e in inside:
            kinds[e["name"]] += e.get("dur", 0) / 1000
        in_task = [nid for ts, nid in samples if start <= ts < stop]
        selfs, incl = collections.Counter(), collections.Counter()
        for nid in in_task:
            selfs[fname(nid)] += 1
            seen, n = set(), nid
            while n is not None:
                name = fname(n)
                if name not in seen:
                    incl[name] += 1
                    seen.add(name)
                n = parent.get(n)
        per = task["dur"] / 1000 / max(len(in_task), 1)
        print("  task at %6.0f ms: %5.0f ms  [%s]" % (
            (start - nav) / 1000, task["dur"] / 1000,
            ", ".join("%s %.0f" % kv for kv in kinds.most_common(4))))
        print("      self: " + ", ".join("%s %.0f" % (k, v * per) for k, v in selfs.most_common(top)))
        skip = {"(root)", "(program)", "(idle)"}
        print("      incl: " + ", ".join("%s %.0f" % (k, v * per) for k, v in incl.most_common(top + 12)
                                         if k not in skip)[:900])
    # The animation frames after the first one, all together: what the frames cost.
    frame_tasks = [t for t in outer if any(
        e.get("name") == "FireAnimationFrame" and t["ts"] <= e["ts"] < t["ts"] + t["dur"]
        for e in mine if e.get("name") == "FireAnimationFrame")]
    if frame_tasks:
        selfs, incl, total = collections.Counter(), collections.Counter(), 0
        for task in frame_tasks:
            start, stop = task["ts"], task["ts"] + task["dur"]
            total += task["dur"] / 1000
            for ts, nid in samples:
                if start <= ts < stop:
                    selfs[fname(nid)] += 1
                    seen, n = set(), nid
                    while n is not None:
                        name = fname(n)
                        if name not in seen:
                            incl[name] += 1
                            seen.add(name)
                        n = parent.get(n)
        per = profile_interval = (sample_ts[-1] - sample_ts[0]) / max(len(sample_ts) - 1, 1) / 1000
        durs = sorted(t["dur"] / 1000 for t in frame_tasks)
        print("  %d animation-frame tasks, %.0f ms in all (median %.1f, max %.1f ms)"
              % (len(frame_tasks), total, statistics.median(durs), durs[-1]))
        print("      self: " + ", ".join("%s %.0f" % (k, v * per) for k, v in selfs.most_common(top)))
        skip = {"(root)", "(program)", "(idle)"}
        print("      incl: " + ", ".join("%s %.0f" % (k, v * per) for k, v in incl.most_common(top + 20)
                                         if k not in skip)[:1500])
    return tbt, long_tasks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build/web")
    ap.add_argument("--seconds", type=float, default=4.0, help="traced after the first frame")
    ap.add_argument("--rate", type=float, default=4.0, help="CPU slowdown")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--top", type=int, default=8)
    ap.add_argument("--floor", action="store_true")
    ap.add_argument("--phone", default="412,823,1.75", help="width,height,scale (Lighthouse's)")
    ap.add_argument("--save", help="writes the last run's trace events there (JSON)")
    ap.add_argument("--long", type=float, default=50, help="ms over which a task is listed")
    args = ap.parse_args()
    global LONG_US
    LONG_US = args.long * 1000
    root = os.path.join(os.path.abspath(args.build), "floor" if args.floor else "site")
    phone = [float(v) if "." in v else int(v) for v in args.phone.split(",")]
    # Its web server on LP_SITE_PORT where given (a free port without).
    site = Site(root, port=int(os.environ.get("LP_SITE_PORT") or 0))
    tbts = []
    try:
        for run in range(args.runs):
            events, profile, marks = trace(site.url("" if args.floor else "?seed=7"),
                                           args.seconds, args.rate, phone)
            tbt, _ = analyse(events, profile, marks, args.top, "run %d" % (run + 1))
            if args.save:
                with open(args.save, "w") as f:
                    json.dump(events, f)
            tbts.append(tbt)
    finally:
        site.stop()
    if len(tbts) > 1:
        print("TBT (ms): %s; median %.0f" % (" ".join("%.0f" % t for t in tbts),
                                             statistics.median(tbts)))


if __name__ == "__main__":
    main()
