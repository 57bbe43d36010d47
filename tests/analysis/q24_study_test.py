#!/usr/bin/python3
"""The q24 receiver on a sample of the study's material (bench/q24_material.py
--sample: a few minutes of Festival and espeak-ng speech, four music tracks,
both sets of keys added to them, tone sets through every codec), made here at
test time.

No press may come of the sample's speech and music (at its level, +6 and +12
dB); the floors below sit a little under what the receiver measured on this sample
(see README, "The q24 detector"); the goals themselves and the whole sets are
bench/q24_study.py's. A fault in the receiver, the probe or the material shows
as a figure falling through its floor.

usage: q24_study_test.py --probe EXE --work DIR
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.join(HERE, "..", "..", "bench")

# codec: the least share of its keys right (none may be wrong or extra; GSM every key)
CODEC_FLOORS = {"gsm": 1.0, "amr-nb-4.75": 0.98, "amr-nb-12.2": 0.99, "opus-8": 0.99, "opus-12": 0.99,
                "g726-16": 1.0, "speex-8": 1.0, "mp3-16": 1.0, "mulaw-loss-5": 0.98,
                "mulaw-loss-5-concealed": 0.96}
# the least share right and the most wrong or extra of each set of keys under
# speech and music: 100 ms keys at -20 dBFS anywhere, and the harder set
KEY_FLOORS = {"level_keys": (0.93, 0.005), "keys": (0.83, 0.005)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    material = os.path.join(args.work, "material")
    subprocess.run([sys.executable, os.path.join(BENCH, "q24_material.py"), material, "--sample"], check=True)
    figures_path = os.path.join(args.work, "figures.json")
    subprocess.run([sys.executable, os.path.join(BENCH, "q24_study.py"), material, "--probe", args.probe,
                    "--half", "all", "--json", figures_path], check=True)
    with open(figures_path) as f:
        figures = json.load(f)

    faults = []
    for name, row in figures["talkoff"].items():
        if any(row["presses"]):
            faults.append("%s: %s presses at its level / +6 / +12 dB" % (name, row["presses"]))
    for kind, (least_right, most_bad) in KEY_FLOORS.items():
        keys = figures[kind].get("both")
        if keys is None:
            faults.append("%s: no material" % kind)
        elif keys["right"] < least_right or keys["bad"] > most_bad:
            faults.append("%s under speech and music: %.3f right, %.4f wrong or extra" % (
                kind, keys["right"], keys["bad"]))
    for name, floor in CODEC_FLOORS.items():
        row = figures["codec"].get(name)
        if row is None:
            faults.append("%s: no material" % name)
        elif row["right"] < floor or row["bad"]:
            faults.append("%s: %.3f right (floor %.2f), %d wrong or extra" % (name, row["right"], floor, row["bad"]))
    # The rules' tool finds the keys the study scores right, from the same runs.
    rules = subprocess.run([sys.executable, os.path.join(BENCH, "q24_rules.py"), "--probe", args.probe, "--half", "all"] +
                           [a for kind in ("speech", "music", "keys", "level_keys") for a in ("--material", material + ":" + kind)],
                           check=True, capture_output=True, text=True).stdout
    found = int(rules.split(" false presses, ")[1].split(" keys found")[0])
    right = sum(round(figures[kind]["both"]["right"] * figures[kind]["both"]["keys"]) for kind in KEY_FLOORS if "both" in figures[kind])
    if found != right:
        faults.append("q24_rules.py finds %d keys, the study %d right" % (found, right))
    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
