#!/usr/bin/env python3
"""Crash trials of the save files.

Runs the save loop (lp_save_loop) and kills it with SIGKILL at a random moment, again and
again on one data directory. After each kill both records must decode (read with
lumopath-save): settings.dat holds the last state the loop acknowledged or the one after it,
progress.json never a later state than settings.dat (it is written second), never an earlier
one than it held before, and never one before the last acknowledged. Once the loop starts
again no temporary file of an earlier run may be left. Some trials first damage progress.json:
the next start must set it aside, leave settings.dat as it was, and play on.

  kill_trials.py --program lp_save_loop --tool lumopath-save [--trials N] [--seed S]
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SAVE = "settings.dat"
PROGRESS = "progress.json"


def expected_items(n):
    return [[j // 50, j % 50] for j in range(5, n + 1, 5)]


def temporaries(directory):
    return [name for name in os.listdir(directory)
            if name.startswith("." + SAVE + ".tmp") or name.startswith("." + PROGRESS + ".tmp")]


def read_progress(tool, directory):
    """The state number progress.json holds, None without a file, or an error text."""
    path = os.path.join(directory, PROGRESS)
    if not os.path.exists(path):
        return None, None
    r = subprocess.run([tool, "dump", path], capture_output=True, text=True)
    if r.returncode != 0:
        return None, "does not decode: " + r.stderr.strip()
    record = json.loads(r.stdout)
    n = record["bonusJar"]
    if n == 0 and not record["levels"]:
        return None, None  # the fresh record of a start that set a damaged one aside
    level = record["levels"].get("1-1", {})
    if level.get("foundWords") != [str(n)] or level.get("hintCells") != [[n % 7, n % 5]]:
        return None, f"bonus jar {n} with the level of another state"
    return n, None


def read_state(tool, directory):
    """The state number the file holds, None without a file, or an error text."""
    path = os.path.join(directory, SAVE)
    if not os.path.exists(path):
        return None, None
    r = subprocess.run([tool, "dump", path], capture_output=True, text=True)
    if r.returncode != 0:
        return None, "does not decode: " + r.stderr.strip()
    record = json.loads(r.stdout)
    n = record["coins"]
    if record["completedLevels"]["items"] != expected_items(n):
        return None, f"coins {n} with the completed levels of another state"
    return n, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--trials", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--max-delay-ms", type=float, default=30.0)
    parser.add_argument("--keep", action="store_true", help="keep the data directory")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    directory = tempfile.mkdtemp(prefix="lp-crash-trials-")
    corrupt = lost = stale = left_by_kills = damaged = 0
    unloaded_damage = False  # a damaged progress.json that no start has read yet
    progress = None  # what progress.json held after the last trial
    state = None  # what the file held after the last trial
    began = time.monotonic()
    for trial in range(args.trials):
        # Half the trials look at the directory right after the load; the others may kill
        # the loop before or during its load.
        look = rng.random() < 0.5
        # A tenth of the trials start on a damaged progress.json (a torn copy, as a disk
        # error would leave): the start sets it aside and settings.dat stays as it is.
        damage = (rng.random() < 0.1 and
                  os.path.exists(os.path.join(directory, PROGRESS)))
        if damage:
            with open(os.path.join(directory, PROGRESS), "r+b") as f:
                f.truncate(max(0, os.path.getsize(f.name) // 2))
            damaged += 1
            unloaded_damage = True
            progress = None  # starts afresh once set aside
        cmd = [args.program, directory] + (["--wait"] if look else [])
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        lines = []
        if look:
            lines.append(proc.stdout.readline().decode())
            if damage:
                asides = [n for n in os.listdir(directory)
                          if n.startswith(PROGRESS + ".unreadable-")]
                held, error = read_state(args.tool, directory)
                if not asides or error or held != state:
                    corrupt += 1
                    print(f"trial {trial}: a damaged {PROGRESS} was not set aside cleanly "
                          f"(aside {asides}, settings {error or held}, expected {state})",
                          file=sys.stderr)
            leftovers = temporaries(directory)
            if leftovers:
                stale += 1
                print(f"trial {trial}: left after the load: {leftovers}", file=sys.stderr)
            proc.stdin.write(b"\n")
            proc.stdin.flush()
        time.sleep(rng.uniform(0.0, args.max_delay_ms) / 1000.0)
        proc.send_signal(signal.SIGKILL)
        out, _ = proc.communicate()
        lines += out.decode().splitlines()

        acks = [int(l.split()[1]) for l in lines if l.startswith("ack ")]
        if any(l.startswith("start ") for l in lines):
            unloaded_damage = False
        base = acks[-1] if acks else (state if state is not None else 0)
        left_by_kills += len(temporaries(directory))
        n, error = read_state(args.tool, directory)
        if error:
            corrupt += 1
            print(f"trial {trial}: the file {error}", file=sys.stderr)
            break
        if n is None:
            if acks or state is not None:
                lost += 1
                print(f"trial {trial}: the file is gone", file=sys.stderr)
            continue
        if n < base:
            lost += 1
            print(f"trial {trial}: holds state {n}, {base} was acknowledged", file=sys.stderr)
        elif n > base + 1:
            corrupt += 1
            print(f"trial {trial}: holds state {n} beyond {base} + 1", file=sys.stderr)
        state = n
        p, error = read_progress(args.tool, directory)
        if error and unloaded_damage:
            continue  # killed before its load: the next start sets it aside
        if error:
            corrupt += 1
            print(f"trial {trial}: {PROGRESS} {error}", file=sys.stderr)
            break
        # Never ahead of settings.dat (it is written second), never behind what it held.
        if p is not None and (p > n or (progress is not None and p < progress)):
            corrupt += 1
            print(f"trial {trial}: {PROGRESS} holds {p} (before: {progress}) with "
                  f"settings.dat at {n}", file=sys.stderr)
        if p is not None:
            progress = p
        if p is not None and acks and p < acks[-1]:
            lost += 1
            print(f"trial {trial}: {PROGRESS} holds {p}, {acks[-1]} was acknowledged",
                  file=sys.stderr)

    # One more start: it must clear whatever the last kill left, and find the same state.
    subprocess.run([args.program, directory, "--steps", "0"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if temporaries(directory):
        stale += 1
        print(f"after the last start: {temporaries(directory)}", file=sys.stderr)
    final, error = read_state(args.tool, directory)
    if error or final != state:
        corrupt += 1
        print(f"after the last start: {error or final}", file=sys.stderr)

    seconds = time.monotonic() - began
    print(f"crash trials: {args.trials} trials (seed {seed}) in {seconds:.1f} s, "
          f"{state or 0} states saved in all, {damaged} damaged {PROGRESS} set aside, "
          f"{left_by_kills} temporary files left by kills; "
          f"corrupt {corrupt}, lost {lost}, stale after start {stale}")
    if args.keep:
        print(f"data directory: {directory}")
    else:
        shutil.rmtree(directory, ignore_errors=True)
    return 1 if corrupt or lost or stale else 0


if __name__ == "__main__":
    sys.exit(main())
