#!/usr/bin/python3
"""The q24 receiver on the material of q24_material.py: its table of figures.

  q24_study.py DIR --probe build/native/q24_probe [--half held|tune|all] [--jobs N]
               [--why] [--only KINDS] [--json FILE]

Rows: false presses in speech and in music at their level, +6 and +12 dB (clipped
at 16 bits), at 8 and 44.1 kHz; keys under speech and music (right, and wrong or
extra, by band of speech-to-tone ratio), in two sets: keys of 100 ms at -20 dBFS
wherever they fall (the goal's row) and the harder set of keys placed under
active speech at -10 to +10 dB; tone sets through each codec. --why adds, per
lost key and per false press, the checks that refused or passed it (from
q24_probe). --json writes the figures for a test to check. The last line lists
the goals not met: no false press; of the keys at -20 dBFS 95 % right, by band
(speech weaker than the tones, up to 5 dB stronger, 5 to 10 dB) 99 / 90 / 60 %,
0.1 % wrong or extra, the harder set held to the same bands and wrong or extra
keys; 95 % through AMR-NB 4.75, every key through the other codecs. A kind the
manifest lacks is left out.
"""
import argparse
import collections
import json
import os
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ThreadPoolExecutor

LEVELS = (0, 6, 12)
# The share of keys right each codec must reach (every key where not named).
CODEC_GOALS = {"amr-nb-4.75": 0.95}
KEY_GOALS = {"right": 0.95, "bad": 0.001, "bands": (0.99, 0.90, 0.60)}


def probe(exe, path, gain=0, expected=None):
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    command = [exe, str(rate), str(gain)]
    name = None
    if expected:
        f = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        for key, start, end, _ in expected:
            f.write("%s %d %d\n" % (key, start, end))
        f.close()
        name = f.name
        command.append(name)
    result = subprocess.run(command, input=data, capture_output=True)
    if name:
        os.unlink(name)
    if result.returncode != 0:
        sys.exit("q24_probe failed on %s: %s" % (path, result.stderr.decode()))
    out = json.loads(result.stdout)
    out["rate"] = rate
    out["seconds"] = len(data) / 2 / rate
    return out


def score_keys(expected, presses, rate, delay_allowed=False):
    """Right, wrong-or-extra, and for each expected key whether it was right."""
    shift = 0
    if delay_allowed and presses:
        starts = [e[1] for e in expected]
        offsets = sorted(min((p[1] - s for s in starts), key=abs) for p in presses)
        shift = offsets[len(offsets) // 2]
    slack = 0.010 * rate
    right = [False] * len(expected)
    bad = 0
    for key, start, end in presses:
        start -= shift
        end -= shift
        hit, most = None, 0
        for k, e in enumerate(expected):
            overlap = min(end, e[2] + slack) - max(start, e[1] - slack)
            if overlap > most:
                hit, most = k, overlap
        if hit is None or expected[hit][0] != key or right[hit]:
            bad += 1
        else:
            right[hit] = True
    return right, bad


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--half", default="held")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--why", action="store_true")
    parser.add_argument("--json", help="the figures, for tests")
    parser.add_argument("--only", default="speech,music,level_keys,keys,codec", help="the kinds of material, comma-separated")
    args = parser.parse_args()
    with open(os.path.join(args.dir, "manifest.json")) as f:
        manifest = json.load(f)

    kinds = args.only.split(",")

    def chosen(kind):
        if kind not in kinds:
            return []
        return [e for e in manifest.get(kind, []) if args.half == "all" or e["half"] == args.half]

    failures = []
    why = []
    figures = {"talkoff": {}, "keys": {}, "level_keys": {}, "codec": {}}
    with ThreadPoolExecutor(args.jobs) as pool:
        def probed(entries, gain=0, checks=False):
            """The probe's output on each entry; with checks and --why, the checks of its expected keys too."""
            return list(pool.map(lambda e: probe(args.probe, os.path.join(args.dir, e["file"]), gain,
                                                 e["expected"] if checks and args.why else None), entries))

        print("q24 receiver, %s half of %s" % (args.half, args.dir))
        if chosen("speech") or chosen("music"):
            print()
            print("| talk-off | rate | hours | presses at its level / +6 dB / +12 dB |")
            print("|---|---|---|---|")
        for kind in ("speech", "music"):
            for rate in (8000, 44100):
                entries = [e for e in chosen(kind) if e["rate"] == rate]
                if not entries:
                    continue
                counts = []
                hours = 0
                for gain in LEVELS:
                    results = probed(entries, gain)
                    hours = sum(r["seconds"] for r in results) / 3600
                    counts.append(sum(len(r["presses"]) for r in results))
                    for e, r in zip(entries, results):
                        for p in r["presses"]:
                            why.append("false %s in %s +%d dB at %.3f s: %s" % (
                                p[0], e["file"], gain, p[1] / rate,
                                [x for x in r["runs"] if x[1] == p[1]]))
                        if args.why:
                            for x in r["runs"]:
                                if x[3] != "passed":
                                    why.append("refused %s in %s +%d dB at %.3f s: %s" % (
                                        x[0], e["file"], gain, x[1] / rate, x[3]))
                print("| %s | %d | %.2f | %s |" % (kind, rate, hours, " / ".join(map(str, counts))))
                figures["talkoff"]["%s_%d" % (kind, rate)] = {"hours": hours, "presses": counts}
                if any(counts):
                    failures.append("%s at %d Hz: %s false presses" % (kind, rate, counts))

        def key_table(kind, heading, band_heads, overall_goal):
            """The table of one set of keys under speech and music; bands by
            speech-to-tone ratio, each below its upper edge (the last open)."""
            entries = chosen(kind)
            if not entries:
                return
            print()
            print("| %s | keys | right | wrong or extra | %s |" % (heading, " | ".join(h for h, _ in band_heads)))
            print("|---|---|---|---|" + "---|" * len(band_heads))
            edges = [edge for _, edge in band_heads]
            results = probed(entries, checks=True)
            prefix = kind + "_"
            for carrier in ("speech", "music", "both"):
                total = right = bad = 0
                bands = [[0, 0] for _ in edges]
                for e, r in zip(entries, results):
                    if carrier != "both" and not e["file"].startswith(prefix + carrier):
                        continue
                    hits, wrong = score_keys(e["expected"], r["presses"], r["rate"])
                    total += len(hits)
                    right += sum(hits)
                    bad += wrong
                    for hit, x in zip(hits, e["expected"]):
                        band = next(k for k, edge in enumerate(edges) if edge is None or x[3] < edge)
                        bands[band][0] += 1
                        bands[band][1] += hit
                    if carrier == "both" and args.why:
                        for k, (hit, x) in enumerate(zip(hits, e["expected"])):
                            if not hit:
                                why.append("lost %s in %s at %.3f s, ratio %+.1f dB: %s" % (
                                    x[0], e["file"], x[1] / r["rate"], x[3], r["expected"][k]))
                if total == 0:
                    continue

                def pc(a, b, places=1):
                    return "%.*f %%" % (places, 100.0 * a / b) if b else "-"
                f = {"keys": total, "right": right / total, "bad": bad / total,
                     "bands": [b[1] / b[0] if b[0] else None for b in bands], "band_keys": [b[0] for b in bands]}
                figures[kind][carrier] = f
                if carrier == "both" and (
                        (overall_goal and f["right"] < KEY_GOALS["right"]) or f["bad"] > KEY_GOALS["bad"] or
                        any(b is not None and b < g for b, g in zip(f["bands"], KEY_GOALS["bands"]))):
                    failures.append("%s under speech and music: %.1f %% right, %.2f %% wrong or extra, by band %s" % (
                        heading, 100 * f["right"], 100 * f["bad"],
                        " / ".join("-" if b is None else "%.1f %%" % (100 * b) for b in f["bands"])))
                print("| %s | %d | %s | %s | %s |" % (
                    carrier, total, pc(right, total), pc(bad, total, 2),
                    " | ".join(pc(b[1], b[0]) for b in bands)))

        # The goal's own row: keys at a set level wherever they fall. The harder
        # set picks its ratios, half of them above the tones, so only its bands
        # and its wrong or extra keys are held to the goals.
        key_table("level_keys", "keys of 100 ms at -20 dBFS", [("ratio < 0 dB", 0), ("0-5 dB", 5), ("5-10 dB", 10),
                                                              ("> 10 dB", None)], overall_goal=True)
        key_table("keys", "keys added (40-100 ms)", [("ratio < 0 dB", 0), ("0-5 dB", 5), ("5-10 dB", None)],
                  overall_goal=False)

        entries = chosen("codec")
        if entries:
            print()
            print("| codec (50/50 and 100/100 ms, -10 and -25 dBFS) | presses | right | wrong or extra |")
            print("|---|---|---|---|")
        results = probed(entries, checks=True)
        table = collections.OrderedDict()
        for e, r in zip(entries, results):
            hits, bad = score_keys(e["expected"], r["presses"], r["rate"], delay_allowed=True)
            row = table.setdefault(e["source"], [0, 0, 0])
            row[0] += len(hits)
            row[1] += sum(hits)
            row[2] += bad
            if args.why:
                for k, (hit, x) in enumerate(zip(hits, e["expected"])):
                    if not hit:
                        why.append("lost %s in %s at %.3f s: %s" % (x[0], e["file"], x[1] / r["rate"],
                                                                     r["expected"][k]))
        for name, (total, right, bad) in table.items():
            print("| %s | %d | %.1f %% | %d |" % (name, total, 100.0 * right / total, bad))
            figures["codec"][name] = {"presses": total, "right": right / total, "bad": bad}
            goal = CODEC_GOALS.get(name, 1.0)
            if right < goal * total or (goal == 1.0 and bad):
                failures.append("%s: %d of %d right, %d wrong or extra" % (name, right, total, bad))

    if why:
        print()
        for line in why:
            print(line)
    if failures:
        print()
        print("not met: " + "; ".join(failures))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
