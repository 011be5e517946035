#!/usr/bin/env python3
"""Crash trials of the save file.

Runs the save loop (lp_save_loop) and kills it with SIGKILL at a random moment, again and
again on one data directory. After each kill the save file must decode (read with
lumopath-save) and hold the last state the loop acknowledged or the one after it, and once
the loop starts again no temporary file of an earlier run may be left.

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


def expected_items(n):
    return [[j // 50, j % 50] for j in range(5, n + 1, 5)]


def temporaries(directory, except_pid=None):
    found = []
    for name in os.listdir(directory):
        if not name.startswith("." + SAVE + ".tmp"):
            continue
        if except_pid is not None and name.startswith(f".{SAVE}.tmp{except_pid}-"):
            continue
        found.append(name)
    return found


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
    corrupt = lost = stale = left_by_kills = 0
    state = None  # what the file held after the last trial
    began = time.monotonic()
    for trial in range(args.trials):
        # Half the trials look at the directory right after the load; the others may kill
        # the loop before or during its load.
        look = rng.random() < 0.5
        cmd = [args.program, directory] + (["--wait"] if look else [])
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        lines = []
        if look:
            lines.append(proc.stdout.readline().decode())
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
          f"{state or 0} states saved in all, {left_by_kills} temporary files left by kills; "
          f"corrupt {corrupt}, lost {lost}, stale after start {stale}")
    if args.keep:
        print(f"data directory: {directory}")
    else:
        shutil.rmtree(directory, ignore_errors=True)
    return 1 if corrupt or lost or stale else 0


if __name__ == "__main__":
    sys.exit(main())
