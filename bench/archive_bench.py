#!/usr/bin/env python3
"""Hours of audio decoded per hour by zerbafon.archive on a local Dask cluster,
per detector: a folder of FILES recordings of MINUTES each (8 kHz, 16-bit mono,
a key every 0.4 s in light noise) is written once, then decoded with each
detector on WORKERS worker processes (one thread each) and on one.

usage: PYTHONPATH=build/native/python python3 bench/archive_bench.py DIR [--files N] [--minutes M] [--workers W]
"""
import argparse
import os
import sys
import time
import wave

import numpy as np
from distributed import Client, LocalCluster

from zerbafon import archive

RATE = 8000


def make_folder(folder, files, minutes):
    os.makedirs(folder, exist_ok=True)
    t = np.arange(int(RATE * 60 * minutes)) / RATE
    rng = np.random.default_rng(1)
    for k in range(files):
        path = os.path.join(folder, "call%04d.wav" % k)
        if os.path.exists(path):
            continue
        low, high = [697, 770, 852, 941][k % 4], [1209, 1336, 1477, 1633][(k // 4) % 4]
        tones = 0.2 * (np.sin(2 * np.pi * low * t) + np.sin(2 * np.pi * high * t)) * ((t % 0.4) < 0.1)
        signal = tones + rng.normal(0, 0.01, len(t))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes((signal * 32767).astype("<i2").tobytes())
    return archive.list_paths([folder])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--files", type=int, default=400)
    parser.add_argument("--minutes", type=float, default=5)
    parser.add_argument("--workers", type=int, default=os.cpu_count())
    args = parser.parse_args()
    paths = make_folder(os.path.join(args.dir, "calls"), args.files, args.minutes)
    hours = len(paths) * args.minutes / 60
    for path in paths:  # into the page cache
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass
    print("| detector | workers | files | hours of audio | wall seconds | hours of audio per hour |")
    print("|---|---|---|---|---|---|")
    for workers in (args.workers, 1):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
            with Client(cluster) as client:
                for detector in ("grid", "q24", "clip"):
                    out = os.path.join(args.dir, "%s-%d.jsonl" % (detector, workers))
                    if os.path.exists(out):
                        os.remove(out)
                    start = time.perf_counter()
                    archive.run(client, paths, out, detector, batch=4)
                    wall = time.perf_counter() - start
                    print("| %s | %d | %d | %.1f | %.1f | %.0f |" % (detector, workers, len(paths), hours, wall,
                                                                     hours / wall * 3600))
                    sys.stdout.flush()


if __name__ == "__main__":
    main()
