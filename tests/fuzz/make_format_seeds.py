#!/usr/bin/env python3
"""Writes a seed corpus for fuzz_formats: a quarter of a second of a key and an
FSK burst, encoded by ffmpeg or sox into each format the target names, each seed
led by the byte that chooses its extension. Made at test time, never kept.

usage: make_format_seeds.py OUT_DIR
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

# The target's extensions, in its order, and how each is made from a WAV.
FORMATS = [
    (".flac", []), (".ogg", ["-c:a", "libvorbis"]), (".opus", ["-c:a", "libopus"]), (".mp3", []),
    (".m4a", []), (".aac", ["-f", "adts"]), (".amr", None), (".gsm", None), (".au", []), (".aiff", []),
    (".caf", []), (".wma", []), (".mka", []), (".webm", []), (".mp4", []), (".g722", ["-ar", "16000", "-c:a", "g722"]),
]


def wav(path, channels):
    rate, n = 8000, 2000
    frames = b""
    for k in range(n):
        value = 0.4 * (math.sin(2 * math.pi * 770 * k / rate) + math.sin(2 * math.pi * 1336 * k / rate))
        frames += struct.pack("<h", int(value * 16000)) * channels
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, channels, rate,
                         rate * 2 * channels, 2 * channels, 16, b"data", len(frames))
    with open(path, "wb") as f:
        f.write(header + frames)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for channels in (1, 2):
            source = os.path.join(scratch, "tone%d.wav" % channels)
            wav(source, channels)
            for index, (extension, options) in enumerate(FORMATS):
                encoded = os.path.join(scratch, "seed%d%s" % (channels, extension))
                if options is None:
                    if channels == 2:
                        continue  # the speech codecs are mono
                    kind = "amr-nb" if extension == ".amr" else "gsm"
                    command = ["sox", source, "-t", kind, encoded]
                else:
                    command = ["ffmpeg", "-loglevel", "error", "-y", "-i", source] + options + [encoded]
                if subprocess.run(command, capture_output=True).returncode != 0:
                    sys.exit("cannot make %s: %s" % (encoded, " ".join(command)))
                with open(encoded, "rb") as f:
                    data = f.read()
                with open(os.path.join(out, "%s-%d%s" % (extension[1:], channels, extension)), "wb") as f:
                    f.write(bytes([index]) + data)


if __name__ == "__main__":
    main()
