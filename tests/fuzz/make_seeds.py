#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: small valid WAV files of every supported
encoding and a few broken ones. Run it to refresh tests/fuzz/seeds/."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from riff_bytes import chunk, riff  # noqa: E402

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
os.makedirs(out, exist_ok=True)


def fmt(tag, channels, rate, bits, extra=b""):
    align = channels * max(1, bits // 8)
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra or tag == 0xFFFE:
        body += struct.pack("<H", len(extra)) + extra
    return chunk(b"fmt ", body)


def tone(n, rate=8000):
    return [0.45 * (math.sin(2 * math.pi * 697 * k / rate) + math.sin(2 * math.pi * 1209 * k / rate)) for k in range(n)]


def pcm8(v):
    return bytes(int(round(x * 127)) + 128 for x in v)


def pcm16(v, channels=1):
    return b"".join(struct.pack("<h", int(x * 32767)) * channels for x in v)


def guid(tag):
    return struct.pack("<IHH", tag, 0x0000, 0x0010) + bytes([0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


v = tone(600)
write("pcm8-mono.wav", riff(b"WAVE", fmt(1, 1, 8000, 8), chunk(b"data", pcm8(v))))
write("pcm16-stereo.wav", riff(b"WAVE", fmt(1, 2, 8000, 16), chunk(b"data", pcm16(v[:300], 2))))
write("pcm24-mono.wav", riff(b"WAVE", fmt(1, 1, 8000, 24),
                             chunk(b"data", b"".join(struct.pack("<i", int(x * 8388607))[:3] for x in v[:300]))))
write("float32.wav", riff(b"WAVE", fmt(3, 1, 8000, 32), chunk(b"data", b"".join(struct.pack("<f", x) for x in v[:300]))))
write("alaw.wav", riff(b"WAVE", fmt(6, 1, 8000, 8), chunk(b"data", bytes((k * 37) & 0xFF for k in range(600)))))
write("mulaw.wav", riff(b"WAVE", fmt(7, 1, 8000, 8), chunk(b"data", bytes((k * 53) & 0xFF for k in range(600)))))
write("extensible-pcm16.wav", riff(b"WAVE", fmt(0xFFFE, 1, 44100, 16, struct.pack("<HI", 16, 4) + guid(1)),
                                   chunk(b"data", pcm16(tone(300, 44100)))))
write("list-and-fact.wav", riff(b"WAVE", fmt(1, 1, 8000, 8), chunk(b"LIST", b"INFOISFT\3\0\0\0ab\0"),
                                chunk(b"fact", struct.pack("<I", 101)), chunk(b"data", pcm8(v[:101]))))
write("data-before-fmt.wav", riff(b"WAVE", chunk(b"data", pcm8(v[:50])), fmt(1, 1, 8000, 8)))
write("avi-form.wav", riff(b"AVI ", fmt(1, 1, 8000, 8), chunk(b"data", pcm8(v[:50]))))
write("short-fmt.wav", riff(b"WAVE", chunk(b"fmt ", b"\1\0\1\0\x40\x1f"), chunk(b"data", pcm8(v[:50]))))
write("fmt-larger-than-file.wav", riff(b"WAVE") + b"fmt " + struct.pack("<I", 0x7FFFFFF0) + b"\1\0\1\0")
# Sizes that lie: the RIFF and data chunks claim nearly 4 GiB, the file holds 200 samples.
write("sizes-that-lie.wav", b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + fmt(1, 1, 8000, 8) +
      b"data" + struct.pack("<I", 0xFFFFFF00) + pcm8(v[:200]))
write("adpcm.wav", riff(b"WAVE", fmt(2, 1, 8000, 4, struct.pack("<H", 505)), chunk(b"data", bytes(256))))
write("truncated-in-fmt.wav", riff(b"WAVE", fmt(1, 1, 8000, 8), chunk(b"data", pcm8(v[:50])))[:30])
# What streaming writers put in a header: sizes 0 and all ones; data to the end.
write("streamed-sizes-zero.wav", b"RIFF" + struct.pack("<I", 0) + b"WAVE" + fmt(1, 1, 8000, 8) +
      b"data" + struct.pack("<I", 0) + pcm8(v))
write("streamed-sizes-all-ones.wav", b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + fmt(1, 1, 8000, 16) +
      b"data" + struct.pack("<I", 0xFFFFFFFF) + pcm16(v))
# Headerless: the first byte chooses the layout (fuzz_stream.cpp), then samples.
write("raw-s16le.bin", bytes([0x04]) + pcm16(v))
write("raw-u8-stereo.bin", bytes([0x10]) + pcm8(v))
