#!/usr/bin/env python3
"""Caller ID from nothing: speech, DTMF digits and noise must give no --clip message.

Speech is made here, by espeak-ng (the readings of speech_talkoff_test.py) and by
Festival (four voices), sentence by sentence with pauses, and read both as made
(22050 Hz, 16-bit) and as a telephone line carries it (8 kHz µ-law, by sox).
DTMF digits (0-9, * and #: no start key, so no DTMF message may come either) are
made by tonegen at several lengths, levels and noise; noise alone, white
Gaussian and uniform, at several levels. SECONDS is the length of each kind
(the test command takes a shorter sample, bench/clip_bench.py ten minutes).

usage: clip_talkoff_test.py --decoder EXE --tonegen EXE --work DIR [--emulator CMD] [--seconds N]
"""
import argparse
import json
import os
import random
import shlex
import subprocess
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speech_talkoff_test import READINGS, TEXTS  # noqa: E402

RATE = 22050
# Festival voice, the language of its text
FESTIVAL_VOICES = [("kal_diphone", "en"), ("ked_diphone", "en"), ("cmu_us_slt_arctic_hts", "en"), ("lp_diphone", "it")]


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getframerate() != RATE or w.getsampwidth() != 2 or w.getnchannels() != 1:
            sys.exit("%s: %d Hz, %d bytes, %d channels" % (path, w.getframerate(), w.getsampwidth(), w.getnchannels()))
        return w.readframes(w.getnframes())


def write_wav(path, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def festival(voice, text, path, work):
    text_path = os.path.join(work, "sentence.txt")
    with open(text_path, "w", encoding="latin-1") as f:  # Festival's voices read Latin-1
        f.write(text + ".\n")
    result = subprocess.run(["text2wave", "-F", str(RATE), "-eval", "(voice_%s)" % voice, "-o", path, text_path],
                            capture_output=True)
    if result.returncode != 0:
        sys.exit("text2wave failed for %s: %r" % (voice, result.stderr))


def espeak(voice, text, pitch, speed, path):
    result = subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", path, text],
                            capture_output=True)
    if result.returncode != 0:
        sys.exit("espeak-ng failed for %s: %r" % (voice, result.stderr))
    # espeak-ng writes 22050 Hz already.


def make_speech(work, seconds):
    """One file of speech from both engines, every reading given an equal share of the length."""
    readings = [("espeak", r) for r in READINGS] + [("festival", v) for v in FESTIVAL_VOICES]
    share = seconds / len(readings)
    pieces = []
    part = os.path.join(work, "part.wav")
    for index, (engine, reading) in enumerate(readings):
        language = reading[1]
        spoken = 0.0
        sentences = TEXTS[language].split(". ")
        number = 0
        while spoken < share:
            # Once through the text, again faster (espeak-ng) or as it is (Festival).
            sentence = sentences[number % len(sentences)]
            if engine == "espeak":
                voice, _, pitch, speed = reading
                espeak(voice, sentence, pitch, speed + 25 * (number // len(sentences)), part)
            else:
                festival(reading[0], sentence, part, work)
            frames = read_wav(part)
            pieces.append(frames)
            pause = 0.3 + ((index * 7 + number * 3) % 13) / 10
            pieces.append(b"\0\0" * int(pause * RATE))
            spoken += len(frames) / 2 / RATE + pause
            number += 1
    path = os.path.join(work, "speech.wav")
    write_wav(path, b"".join(pieces))
    line = os.path.join(work, "speech-8k-mulaw.wav")
    subprocess.run(["sox", path, "-r", "8000", "-e", "mu-law", "-b", "8", line], check=True)
    return [path, line], sum(len(p) for p in pieces) / 2 / RATE


def tonegen(tool, path, options, keys):
    result = subprocess.run(tool + options + [path, keys], capture_output=True)
    if result.returncode != 0:
        sys.exit("tonegen failed: %r" % result.stderr)


def make_digits(tool, work, seconds):
    """Random digits in several forms; each form an equal share of the length."""
    forms = [  # tone and gap in ms, level per tone in dBFS, SNR in dB (None: clean), bits, rate
        (70, 70, -10, None, 16, 8000), (100, 100, -20, 20, 16, 8000), (50, 50, -30, 15, 16, 8000),
        (90, 60, -5, 25, 8, 8000), (80, 80, -15, 20, 16, 44100), (120, 40, -25, 10, 16, 11025)]
    rng = random.Random(21)
    paths = []
    for index, (tone, gap, level, snr, bits, rate) in enumerate(forms):
        count = int(seconds / len(forms) / ((tone + gap) / 1000))
        keys = "".join(rng.choice("0123456789*#") for _ in range(count))
        path = os.path.join(work, "digits-%d.wav" % index)
        options = ["--rate", str(rate), "--bits", str(bits), "--tone-ms", str(tone), "--gap-ms", str(gap),
                   "--level-dbfs", str(level), "--seed", str(index + 1)]
        if snr is not None:
            options += ["--snr-db", str(snr)]
        tonegen(tool, path, options, keys)
        paths.append(path)
    return paths


def make_noise(tool, work, seconds):
    """Noise alone: Gaussian at three levels, uniform at one; each an equal share of the length."""
    forms = [["--level-dbfs", "-10", "--snr-db", "0"], ["--level-dbfs", "-30", "--snr-db", "0"],
             ["--level-dbfs", "-50", "--snr-db", "0"], ["--noise", "20"]]
    paths = []
    for index, options in enumerate(forms):
        path = os.path.join(work, "noise-%d.wav" % index)
        # Each '.' is one gap of silence (1 s) to carry the noise.
        tonegen(tool, path, ["--bits", "16", "--gap-ms", "1000", "--seed", str(index + 7)] + options,
                "." * int(seconds / len(forms)))
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--tonegen", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--seconds", type=float, default=120.0)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    speech, spoken = make_speech(args.work, args.seconds)
    tool = shlex.split(args.emulator) + [args.tonegen]
    inputs = {"speech": speech, "digits": make_digits(tool, args.work, args.seconds),
              "noise": make_noise(tool, args.work, args.seconds)}
    failed = False
    for kind, paths in inputs.items():
        command = shlex.split(args.emulator) + [args.decoder, "--clip", "--json"] + paths
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit("decoder failed (%d): %s" % (result.returncode, result.stderr))
        # A file without a message has its record {"file", "messages":[]}.
        messages = [m for m in map(json.loads, result.stdout.splitlines()) if "standard" in m]
        seconds = "%.0f s" % spoken if kind == "speech" else "%.0f s" % args.seconds
        print("%s (%s in %d files): %d messages" % (kind, seconds, len(paths), len(messages)))
        for m in messages:
            print("  %s at %.3f s: %s" % (os.path.basename(m["file"]), m["start"], json.dumps(m)))
        failed = failed or bool(messages)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
