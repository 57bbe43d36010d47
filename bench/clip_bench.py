#!/usr/bin/env python3
"""How far --clip reads: caller-ID messages made by the project's own modulator
(tonegen --clip) under noise, at low levels, off-nominal baud rates and tones,
after a call-waiting alert or a ringback burst; and ten minutes each of speech,
DTMF digits and noise that must give no message. Prints a Markdown table.

usage: clip_bench.py BUILD [--decoder EXE ...] [--messages N] [--talkoff-seconds S]

BUILD is a native build folder (its tonegen and zerbafon-decode); each --decoder
adds a column for another zerbafon-decode (an older build, to compare).
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STANDARDS = ("bell202", "v23")


def text_hex(text):
    return text.encode("latin-1").hex()


def mdmf(name):
    """A multiple data message: time, number and a name of any bytes."""
    body = "0108" + text_hex("12241830") + "020b" + text_hex("08005551212")
    return "80" + body + "07%02x" % len(name) + text_hex(name)


class Bench:
    def __init__(self, build, decoders, work):
        self.tonegen = os.path.join(build, "tonegen")
        self.decoders = decoders
        self.work = work
        self.count = 0

    def make(self, options, keys=None):
        self.count += 1
        path = os.path.join(self.work, "m%d.wav" % self.count)
        result = subprocess.run([self.tonegen] + options + [path] + ([keys] if keys else []), capture_output=True)
        if result.returncode != 0:
            sys.exit("tonegen %r: %r" % (options, result.stderr))
        return path

    def decode(self, decoder, paths):
        """{path: [message, ...]} for every path."""
        out = subprocess.run([decoder, "--clip", "--json"] + paths, capture_output=True, text=True).stdout
        found = {path: [] for path in paths}
        for line in out.splitlines():
            record = json.loads(line)
            if "standard" in record:  # not the record of a file without a message
                found[record["file"]].append(record)
        return found

    def clean(self):
        for name in os.listdir(self.work):
            os.remove(os.path.join(self.work, name))


def names(count, seed):
    rng = random.Random(seed)
    return ["".join(chr(rng.randrange(256)) for _ in range(200)) for _ in range(count)]


def read_right(messages, name):
    return len(messages) == 1 and messages[0]["checksum"] == "ok" and messages[0]["name"] == name


def characters_lost(messages, name):
    """Characters of the name not read right (all of them when no message came)."""
    got = messages[0]["name"] if len(messages) == 1 and messages[0]["name"] else ""
    return sum(1 for k, c in enumerate(name) if k >= len(got) or got[k] != c)


def noise_rows(bench, messages):
    """Per standard and decoder: the highest SNR with a character lost, and what is read at lower SNRs."""
    rows = []
    snrs = [15, 14, 13, 12, 11, 10, 9, 8, 7, 6]
    for standard in STANDARDS:
        texts = names(messages, 21 if standard == "bell202" else 23)
        results = {d: {} for d in bench.decoders}
        for snr in snrs:
            paths = [bench.make(["--bits", "16", "--level-dbfs", "-20", "--snr-db", str(snr), "--seed", str(k + 1),
                                 "--clip", "%s:%s" % (standard, mdmf(t))]) for k, t in enumerate(texts)]
            for decoder in bench.decoders:
                found = bench.decode(decoder, paths)
                lost = sum(characters_lost(found[p], t) for p, t in zip(paths, texts))
                whole = sum(read_right(found[p], t) for p, t in zip(paths, texts))
                missing = sum(not found[p] for p in paths)
                results[decoder][snr] = (lost, whole, missing)
            bench.clean()
        cells = []
        for decoder in bench.decoders:
            first = next((snr for snr in snrs if results[decoder][snr][0]), None)
            cells.append("first lost character at %s dB; %s" % (
                first, ", ".join("%d dB: %d whole, %d missing" % (snr, results[decoder][snr][1], results[decoder][snr][2])
                                 for snr in (10, 8, 6))))
        rows.append(("%s in white noise, %d messages of 200 random bytes per step (1 dB steps, 15 to 6 dB)"
                     % (standard, messages), cells))
    return rows


def listed(values):
    return ", ".join(str(v) for v in values) if values else "none"


def lowest(values):
    """The lowest of a run of levels read from the first down (-30 dBFS)."""
    run = []
    for v in values:
        if run and v != run[-1] - 1:
            break
        run.append(v)
    return "%d dBFS" % run[-1] if run else "none"


def sweep_rows(bench, what, options_of, values, read_whole_of, keys=None, summary=listed):
    """For each decoder: the values at which the message is read whole."""
    cells = []
    paths = [bench.make(options_of(v), keys) for v in values]
    for decoder in bench.decoders:
        found = bench.decode(decoder, paths)
        cells.append(summary([v for v, p in zip(values, paths) if read_whole_of(found[p])]))
    bench.clean()
    return [(what, cells)]


NAME = "JOHN DOE"


def whole(messages, standard=None):
    return (len(messages) == 1 and messages[0]["checksum"] == "ok" and messages[0]["name"] == NAME and
            (standard is None or messages[0]["standard"] == standard))


def whole_count_row(bench, what, paths):
    """How many of the files give their one message whole, and nothing else."""
    cells = []
    for decoder in bench.decoders:
        found = bench.decode(decoder, paths)
        cells.append("%d of %d read whole, nothing else" % (sum(whole(found[p]) for p in paths), len(paths)))
    bench.clean()
    return (what, cells)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--decoder", action="append", default=[])
    parser.add_argument("--messages", type=int, default=50)
    parser.add_argument("--talkoff-seconds", type=float, default=600)
    args = parser.parse_args()
    decoders = [os.path.join(args.build, "decode", "zerbafon-decode")] + args.decoder
    work = tempfile.mkdtemp(prefix="clip_bench.")
    bench = Bench(args.build, decoders, work)
    full = lambda standard: "%s:%s" % (standard, mdmf(NAME))
    rows = noise_rows(bench, args.messages)

    levels = list(range(-30, -101, -1))
    for standard in STANDARDS:
        for bits, encoding in (("16", "pcm"), ("8", "pcm"), ("8", "mulaw")):
            rows += sweep_rows(bench, "%s, lowest level read from -30 dBFS down, %s-bit %s, clean"
                               % (standard, bits, encoding),
                               lambda v, s=standard, b=bits, e=encoding: ["--bits", b, "--encoding", e, "--level-dbfs",
                                                                         str(v), "--clip", full(s)],
                               levels, lambda m: whole(m), summary=lowest)
    rows += sweep_rows(bench, "DTMF A0301555123C (70 ms keys), lowest level read from -30 dBFS down, 16-bit, clean",
                       lambda v: ["--bits", "16", "--tone-ms", "70", "--gap-ms", "70", "--level-dbfs", str(v)],
                       levels, lambda m: len(m) == 1 and m[0]["number"] == "0301555123" and m[0]["checksum"] is None,
                       keys="A0301555123C", summary=lowest)
    for standard in STANDARDS:
        rows += sweep_rows(bench, "%s, baud rate off by (%%)" % standard,
                           lambda v, s=standard: ["--bits", "16", "--baud-offset", str(v), "--clip", full(s)],
                           [-5, -4, -3, -2, -1, 1, 2, 3, 4, 5], lambda m, s=standard: whole(m, s))
        rows += sweep_rows(bench, "%s, both tones off by (%%)" % standard,
                           lambda v, s=standard: ["--bits", "16", "--fsk-offset", str(v), "--clip", full(s)],
                           [-6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6], lambda m, s=standard: whole(m, s))
        rows += sweep_rows(bench, "%s, short preamble: seizure 0 and mark bits" % standard,
                           lambda v, s=standard: ["--bits", "16", "--seizure-bits", "0", "--mark-bits", str(v),
                                                  "--clip", full(s)],
                           [20, 30, 35, 40, 45, 50, 60, 80], lambda m, s=standard: whole(m, s))
        rows += sweep_rows(bench, "%s, µ-law, a frame of 20 ms lost, ms before the type byte" % standard,
                           lambda v, s=standard: ["--encoding", "mulaw", "--level-dbfs", "-20",
                                                  "--drop", "%d:20" % (500 - v - 20), "--clip", full(s)],
                           [5, 10, 20, 40, 60, 80, 100, 120], lambda m, s=standard: whole(m, s))

    # The call-waiting form: alert, the phone's D, then FSK without seizure after
    # 80 bits of mark; clean and at 15 dB SNR, Bell 202 (as sent) and V.23.
    cases = []
    for standard in STANDARDS:
        for cas in (80, 100):
            for snr in (None, 15):
                options = ["--bits", "16", "--level-dbfs", "-20", "--tone-ms", "70", "--gap-ms", "80",
                           "--cas-ms", str(cas), "--seizure-bits", "0", "--mark-bits", "80", "--clip", full(standard)]
                if snr:
                    options += ["--snr-db", str(snr), "--seed", str(cas)]
                cases.append(options)
    rows.append(whole_count_row(
        bench, "call-waiting form: alert 2130 + 2750 Hz of 80 or 100 ms, D, FSK (both standards, clean and 15 dB)",
        [bench.make(options, "D") for options in cases]))
    rows.append(whole_count_row(
        bench, "ringback burst (440 + 480 Hz, 0.5 to 2 s) before the message (both standards, clean and 15 dB)",
        [bench.make(["--bits", "16", "--level-dbfs", "-20", "--ringback-ms", str(ms), "--clip", full(standard)] +
                    (["--snr-db", "15", "--seed", str(ms)] if noisy else []))
         for standard in STANDARDS for ms in (500, 1000, 2000) for noisy in (False, True)]))

    talkoff = os.path.join(HERE, "..", "tests", "decode", "clip_talkoff_test.py")
    for decoder in decoders:
        result = subprocess.run([sys.executable, talkoff, "--decoder", decoder, "--tonegen", bench.tonegen,
                                 "--work", os.path.join(work, "talkoff"), "--seconds", str(args.talkoff_seconds)],
                                capture_output=True, text=True)
        summary = "; ".join(line for line in result.stdout.splitlines() if not line.startswith("  "))
        if decoder == decoders[0]:
            rows.append(("no message from speech, DTMF digits, noise", []))
        rows[-1][1].append(summary)

    print("| measure | " + " | ".join(["this build"] + args.decoder) + " |")
    print("|---|" + "---|" * len(decoders))
    for what, cells in rows:
        print("| %s | %s |" % (what, " | ".join(cells)))
    subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
