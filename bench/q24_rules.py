#!/usr/bin/python3
"""What a candidate press rule of the q24 receiver would remove and cost, without
building it: the probe's runs once, any number of rules after.

  q24_rules.py --probe build/native/q24_probe --half tune|held|all [--jobs N]
               --material DIR:KIND [--material DIR:KIND ...] [--cache FILE]
               --rule EXPR [--rule EXPR ...]

KIND is a kind of q24_material.py's manifest in DIR: speech and music are taken at
their level, +6 and +12 dB (as bench/q24_study.py takes them), and each press given
there is a false one; keys and level_keys are keys under speech and music, and a
key is right where a press given of it overlaps it (10 ms of slack). EXPR is a
Python expression of r, one passed run as q24_probe prints it (r["key"],
r["steady"], r["share"], r["note"], r["held_hz"], ...): true where the rule would
refuse it. For each rule: the false presses it removes (and where), and the keys
it would lose (those whose every press it refuses). --cache keeps the probe's runs
in FILE (made on the first call, read on the next).
"""
import argparse
import json
import os
import sys
from concurrent.futures import ThreadPoolExecutor

from q24_study import LEVELS, probe

CARRIERS = ("speech", "music")


def passed_runs(out):
    """The runs that passed and were given as presses, each as a dict of its measures."""
    starts = {(p[0], p[1]) for p in out["presses"]}
    return [dict(key=x[0], start=x[1], end=x[2], rate=out["rate"], **x[4]) for x in out["runs"]
            if x[3] == "passed" and (x[0], x[1]) in starts]


def collect(args):
    false_runs, keys = [], []
    jobs = []
    for material in args.material:
        folder, kind = material.rsplit(":", 1)
        with open(os.path.join(folder, "manifest.json")) as f:
            entries = [e for e in json.load(f).get(kind, []) if args.half == "all" or e["half"] == args.half]
        gains = LEVELS if kind in CARRIERS else (0,)
        jobs += [(folder, kind, e, g) for g in gains for e in entries]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(lambda j: probe(args.probe, os.path.join(j[0], j[2]["file"]), j[3]), jobs)
        for (folder, kind, e, gain), out in zip(jobs, results):
            found = passed_runs(out)
            rate = out["rate"]
            if kind in CARRIERS:
                false_runs += [dict(r, file=e["file"], gain=gain) for r in found]
                continue
            slack = 0.010 * rate
            for key, start, end, ratio in e["expected"]:
                hits = [r for r in found if r["key"] == key and min(r["end"], end + slack) - max(r["start"], start - slack) > 0]
                if hits:
                    keys.append({"file": e["file"], "ratio": ratio, "runs": hits})
    return {"false": false_runs, "keys": keys}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--half", default="tune")
    parser.add_argument("--jobs", type=int, default=5)
    parser.add_argument("--material", action="append", default=[])
    parser.add_argument("--cache")
    parser.add_argument("--rule", action="append", default=[])
    args = parser.parse_args()
    if args.cache and os.path.exists(args.cache):
        with open(args.cache) as f:
            found = json.load(f)
    else:
        found = collect(args)
        if args.cache:
            with open(args.cache, "w") as f:
                json.dump(found, f)
    print("%s half: %d false presses, %d keys found" % (args.half, len(found["false"]), len(found["keys"])))
    for text in args.rule:
        rule = eval("lambda r: " + text)
        removed = [r for r in found["false"] if rule(r)]
        lost = [k for k in found["keys"] if all(rule(r) for r in k["runs"])]
        print("%s: removes %d of %d false presses, loses %d of %d keys" % (
            text, len(removed), len(found["false"]), len(lost), len(found["keys"])))
        for r in removed:
            print("  removed %s in %s +%d dB at %.3f s" % (r["key"], r["file"], r["gain"], r["start"] / r["rate"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
