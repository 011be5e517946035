#!/usr/bin/env python3
"""Prints the folder dependency graph from the CMake targets and fails on an upward edge.

Each folder under src/ builds one library, lp_<folder> (platform/sdl builds lp_sdl, app builds
the program). The graph comes from CMake's own --graphviz output, so it shows what the build
links, not what we think it links. Two checks:
  1. every link edge between folder libraries goes down the layer table below;
  2. every '#include "folder/..."' in a folder names itself or a folder its library reaches.
Usage: scripts/check-layers.py [BUILD_DIR]   (default: build/default; its cache gives the options)
"""
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Lower layers first; a folder may link only folders of a lower rank.
LAYERS = [
    ["platform"],
    ["sdl", "core"],
    ["progress"],
    ["audio", "ads"],
    ["widgets"],
    ["crossword", "wheel"],
    ["screens"],
    ["gameplay"],
    ["scenes"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
TARGETS = {f"lp_{folder}": folder for folder in RANK}
TARGETS["lumopath"] = TARGETS["lumopath-demo"] = "app"
SOURCE_DIR = {folder: ROOT / "src" / folder for folder in RANK}
SOURCE_DIR["sdl"] = ROOT / "src" / "platform" / "sdl"


def cached(build_dir, name):
    """A value of the build tree's CMake cache, or None."""
    try:
        text = (pathlib.Path(build_dir) / "CMakeCache.txt").read_text()
    except OSError:
        return None
    m = re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.M)
    return m.group(1) if m and m.group(1) else None


def link_edges(build_dir):
    """(folder, folder) pairs of direct link dependencies between folder targets.

    The graph comes from a fresh configure in a scratch folder with the build tree's
    compiler and options: re-running CMake on the live tree while its tests run could
    rewrite files they read."""
    args = []
    for name in ("CMAKE_CXX_COMPILER", "CMAKE_BUILD_TYPE", "LP_FUZZ", "CMAKE_GENERATOR"):
        value = cached(build_dir, name)
        if value:
            args.append(f"-G{value}" if name == "CMAKE_GENERATOR" else f"-D{name}={value}")
    with tempfile.TemporaryDirectory() as tmp:
        dot = pathlib.Path(tmp) / "graph.dot"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(pathlib.Path(tmp) / "build"),
                        f"--graphviz={dot}", *args],
                       check=True, stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    edges = set()
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        src, dst = TARGETS.get(names.get(a)), TARGETS.get(names.get(b))
        if src and dst and src != dst:
            edges.add((src, dst))
    return edges


def reach(edges):
    out = {folder: set() for folder in RANK}
    for folder in RANK:
        todo = [folder]
        while todo:
            for src, dst in edges:
                if src == todo[-1] and dst not in out[folder]:
                    out[folder].add(dst)
                    todo.insert(0, dst)
            todo.pop()
    return out


def include_faults(reachable):
    faults = []
    for folder, path in SOURCE_DIR.items():
        if not path.is_dir():
            continue
        for src in sorted(path.glob("*.[ch]*")):
            for n, line in enumerate(src.read_text().splitlines(), 1):
                m = re.match(r'\s*#\s*include\s+"([a-z_]+)/(sdl/)?', line)
                if not m:
                    continue
                dep = "sdl" if m.group(1) == "platform" and m.group(2) else m.group(1)
                if dep in RANK and dep != folder and dep not in reachable[folder]:
                    faults.append(f"{src.relative_to(ROOT)}:{n}: {folder} includes {dep}, "
                                  "which its library does not link")
    return faults


def main():
    build_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "default")
    edges = link_edges(build_dir)
    faults = []
    for folders in LAYERS:
        for folder in folders:
            deps = sorted((d for s, d in edges if s == folder), key=lambda d: (RANK[d], d))
            print(f"{folder:10} -> {' '.join(deps) if deps else '(nothing)'}")
            faults += [f"upward edge: {folder} links {d}" for d in deps if RANK[d] >= RANK[folder]]
    faults += include_faults(reach(edges))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
