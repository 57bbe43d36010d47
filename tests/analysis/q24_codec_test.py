#!/usr/bin/python3
"""Tone sets of 50 ms keys through sox's GSM and AMR-NB, ffmpeg's libopus and
µ-law with lost frames concealed, made here at test time (bench/q24_material.py's
make_codec), each set 96 keys.

A codec changes a tone's level from one of its 20 ms frames to the next, so a
50 ms key keeps few frames that pass one by one; these sets each hold such keys
(the receiver before the short press lost one or more in every row). Each row
gives the least count of keys right; none may be wrong or extra.

usage: q24_codec_test.py --probe EXE --work DIR
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))

import q24_material  # noqa: E402
import q24_study  # noqa: E402

# codec, level (dBFS per tone), tone and pause (ms), the set's seed, keys right of 96
# (before the short press: 95, 90 and 94; the GSM sets of seeds 7 and 15 each
# hold a key whose high tone GSM all but drops for a frame and takes up again
# at another phase, 95 right before the short press judged a tone across that;
# the -25 dBFS set of seed 9 two whose first 20-25 ms GSM smears, their
# tones the strongest there under 60 % of the energy, 94 right before the
# short press measured the start edge from the smear's start;
# of the concealed losses' set, five keys lose their start to a lost frame
# that repeats the pause before them)
CASES = [
    ("gsm", -10, 50, 1, 96),
    ("gsm", -10, 50, 7, 96),
    ("gsm", -10, 50, 15, 96),
    ("gsm", -25, 50, 9, 96),
    ("amr-nb-4.75", -10, 50, 1, 93),
    ("opus-8", -10, 50, 1, 95),
    ("mulaw-loss-5-concealed", -10, 50, 1, 91),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(os.path.join(args.work, "src"), exist_ok=True)
    steps = dict(q24_material.CODECS)
    faults = []
    for name, level, tone_ms, seed, least in CASES:
        entry = q24_material.make_codec(args.work, name, steps[name], level, tone_ms, seed, "tune")
        result = q24_study.probe(args.probe, os.path.join(args.work, entry["file"]))
        hits, bad = q24_study.score_keys(entry["expected"], result["presses"], result["rate"], delay_allowed=True)
        print("%s at %d dBFS, %d ms: %d of %d right, %d wrong or extra" % (name, level, tone_ms, sum(hits), len(hits), bad))
        if sum(hits) < least or bad:
            faults.append("%s at %d dBFS, %d ms, seed %d: %d right (at least %d), %d wrong or extra" % (
                name, level, tone_ms, seed, sum(hits), least, bad))
    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
