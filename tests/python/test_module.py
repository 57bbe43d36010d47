"""import zerbafon: the same records as zerbafon-decode --json, from files and
from samples fed in any pieces; its errors; the GIL released while it works."""
import json
import os
import random
import subprocess
import sys
import threading
import time
import wave

import numpy as np
import pytest

import zerbafon

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SAMPLES = [os.path.join(SOURCE, "samples", name)
           for name in ("twelve-keys.wav", "phone-number.wav", "phone-number-in-noise.wav")]
BELL202 = "bell202:0431323234313833303535353132333435"
V23_NAME = "v23:800108313232343138333002073535353132333407034a6f65"


def rounded(records):
    """Records as the JSON output writes them: times to six decimals."""
    return [{k: round(v, 6) if isinstance(v, float) else v for k, v in r.items()} for r in records]


def cli_records(decoder, path, detector, *options):
    """What zerbafon-decode --json (with the options) says of the file: its
    object (without the name) or, for clip, its messages."""
    if detector == "clip":
        out = subprocess.run([decoder, "--clip", "--json", *options, path], check=True, capture_output=True,
                             text=True).stdout
        # A file without a message has one record {"file", "messages": []}.
        lines = [json.loads(line) for line in out.splitlines()]
        lines = [line for line in lines if "messages" not in line]
        for line in lines:
            del line["file"]
        return lines
    out = subprocess.run([decoder, "--detector", detector, "--json", *options, path], check=True,
                         capture_output=True, text=True).stdout
    found = json.loads(out)
    del found["file"]
    return found


@pytest.fixture(scope="module")
def signals(tonegen):
    """The project's samples, and files of other rates, widths and encodings."""
    made = [
        tonegen("keys16.wav", "123456789*0#ABCD", "--bits", "16", "--amplitude", "40"),
        tonegen("keys44k.wav", "0123456789ABCD*#", "--bits", "16", "--rate", "44100", "--channels", "2"),
        tonegen("mulaw.wav", "5551234", "--encoding", "mulaw", "--noise", "10"),
        tonegen("clip.wav", "A5551234C", "--bits", "16", "--clip", BELL202, "--clip", V23_NAME),
    ]
    return SAMPLES + made


@pytest.mark.parametrize("detector", ["grid", "q24", "clip"])
def test_decode_gives_the_command_lines_records(decoder, signals, detector):
    found = 0
    for path in signals:
        mine = zerbafon.decode(path, detector=detector)
        whole = zerbafon.decode_file(path, detector=detector)
        expected = cli_records(decoder, path, detector)
        if detector == "clip":
            assert rounded(mine) == expected and whole["messages"] == mine, path
        else:
            assert rounded(mine) == expected["presses"] and whole["presses"] == mine, path
            del whole["presses"], expected["presses"]
            assert whole == expected, path
        found += len(mine)
    assert found > (3 if detector == "clip" else 40)


# Headerless samples: encoding, rate, channels, the channel decoded (from 0), detector.
RAW = [("u8", 8000, 1, 0, "q24"), ("s8", 8000, 1, 0, "grid"), ("s16le", 8000, 2, 1, "clip"),
       ("s16be", 11025, 1, 0, "q24"), ("mulaw", 8000, 2, 0, "grid"), ("alaw", 8000, 1, 0, "clip"),
       ("f32le", 22050, 3, 2, "q24")]
SOX_ENCODINGS = {"u8": ["-e", "unsigned", "-b", "8"], "s8": ["-e", "signed", "-b", "8"],
                 "s16le": ["-e", "signed", "-b", "16", "-L"], "s16be": ["-e", "signed", "-b", "16", "-B"],
                 "mulaw": ["-e", "mu-law", "-b", "8"], "alaw": ["-e", "a-law", "-b", "8"],
                 "f32le": ["-e", "floating-point", "-b", "32", "-L"]}


@pytest.mark.parametrize("encoding,rate,channels,channel,detector", RAW)
def test_headerless_samples_give_the_command_lines_records(decoder, signals, work, encoding, rate, channels,
                                                           channel, detector):
    source = next(p for p in signals if p.endswith("clip.wav" if detector == "clip" else "keys16.wav"))
    path = str(work / ("%s-%d-%d.raw" % (encoding, rate, channels)))
    # The signal on the channel decoded, silence on the others.
    remix = ["remix"] + ["1" if k == channel else "0" for k in range(channels)] if channels > 1 else []
    subprocess.run(["sox", "-D", source, "-t", "raw", *SOX_ENCODINGS[encoding], "-r", str(rate), "-c",
                    str(channels), path, *remix], check=True)
    layout = {"encoding": encoding, "rate": rate, "channels": channels, "channel": channel}
    mine = zerbafon.decode_file(path, detector, **layout)
    expected = cli_records(decoder, path, detector, "--raw", "--encoding", encoding, "--rate", str(rate),
                           "--channels", str(channels), "--channel", str(channel + 1))
    if detector == "clip":
        assert rounded(mine["messages"]) == expected and len(expected) == 3
    else:
        assert len(mine["presses"]) >= 12
        mine["presses"] = rounded(mine["presses"])
        assert mine == expected
    assert zerbafon.decode(path, detector, **layout) == zerbafon.decode_file(path, detector, **layout)[
        "messages" if detector == "clip" else "presses"]


def test_headerless_layouts_refused(signals):
    path = next(p for p in signals if p.endswith("keys16.wav"))
    for layout in ({"encoding": "s24le", "rate": 8000}, {"encoding": "s16le"}, {"rate": 8000},
                   {"channels": 2}, {"encoding": "u8", "rate": 8000, "channels": 65536}):
        with pytest.raises(ValueError, match="Unknown encoding, or a rate or channel count"):
            zerbafon.decode(path, **layout)
    for layout in ({"channel": 1}, {"encoding": "s16le", "rate": 8000, "channels": 2, "channel": 2}):
        with pytest.raises(zerbafon.Error) as raised:
            zerbafon.decode(path, **layout)
        assert str(raised.value) == path + ": No such channel in the input"
        assert raised.value.text == "No such channel in the input"
    with pytest.raises(TypeError):
        zerbafon.decode(path, "q24", "s16le")  # the layout is named, never positional


def samples_of(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


def feed_in_pieces(receiver, samples, sizes):
    records, at = [], 0
    for size in sizes:
        records += receiver.feed(samples[at:at + size])
        at += size
    records += receiver.feed(samples[at:])
    return records + receiver.finish()


@pytest.mark.parametrize("detector,name", [("grid", "keys16.wav"), ("q24", "keys16.wav"), ("clip", "clip.wav")])
def test_random_pieces_give_the_files_records(signals, detector, name):
    path = next(p for p in signals if p.endswith(name))
    rate, samples = samples_of(path)
    expected = zerbafon.decode(path, detector=detector)
    assert expected
    generator = random.Random(20)
    for dtype, scale in ((np.int16, 1), (np.float32, 1 / 32768), (np.float64, 1 / 32768)):
        converted = (samples * scale).astype(dtype)
        sizes = [generator.choice([0, 1, 2, 7, 255, 256, 257, 4095, 4096, 4097, 20000]) for _ in range(40)]
        receiver = zerbafon.Receiver(rate, detector=detector)
        assert feed_in_pieces(receiver, converted, sizes) == expected, dtype


def test_feed_returns_presses_as_they_end(signals):
    rate, samples = samples_of(next(p for p in signals if p.endswith("keys16.wav")))
    receiver = zerbafon.Receiver(rate)
    ended = [len(receiver.feed(samples[k:k + rate // 10])) for k in range(0, len(samples), rate // 10)]
    assert sum(ended) == 16 and max(ended) == 1  # one tone per 100 ms piece at most
    assert receiver.finish() == []


def test_layouts_the_library_cannot_take_as_they_are(signals):
    rate, samples = samples_of(next(p for p in signals if p.endswith("keys16.wav")))
    doubled = np.repeat(samples, 2)  # every other sample is the signal
    expected = zerbafon.decode(next(p for p in signals if p.endswith("keys16.wav")))
    for strided in (doubled[::2], np.repeat(samples[::-1], 2)[::-2], (doubled.astype(np.float32) / 32768)[::2]):
        assert not strided.flags.c_contiguous
        receiver = zerbafon.Receiver(rate)
        assert receiver.feed(strided) + receiver.finish() == expected
    # Byte order and types are not guessed: only the three dtypes in the machine's order.
    receiver = zerbafon.Receiver(rate)
    for wrong in (samples.astype(np.int32), samples.astype(">i2"), samples.astype(np.complex64),
                  samples.astype(np.uint16), np.array(["1"]), samples.tolist()):
        with pytest.raises(TypeError):
            receiver.feed(wrong)
    for rank in (np.zeros((2, 3), np.int16), np.zeros((len(samples), 1), np.float32), np.array(3, np.int16)):
        with pytest.raises(ValueError, match="one-dimensional"):
            receiver.feed(rank)
    assert receiver.feed(np.zeros(0, np.int16)) == []


def test_errors_carry_the_texts(work, signals):
    broken = work / "broken.wav"
    broken.write_bytes(b"RIFF" + bytes(40))
    flac = work / "call.wav"
    flac.write_bytes(b"fLaC" + bytes(60))
    cases = [(str(broken), ": Cannot find RIFF chunk"), (str(flac), " is a FLAC file, not WAV"),
             (str(work / "missing.wav"), ": Cannot open WAV file: No such file or directory"),
             (str(work), ": Cannot open WAV file: Is a directory")]
    for path, said in cases:
        with pytest.raises(zerbafon.Error) as raised:
            zerbafon.decode(path)
        assert str(raised.value) == path + said
        assert raised.value.text == said.lstrip(": ") and raised.value.path == path
    with pytest.raises(ValueError, match="Unknown detector"):
        zerbafon.decode(signals[0], detector="dtmf")
    for rate, detector in ((0, "q24"), (3999, "q24"), (5999, "clip"), (0, "grid"), (2**32 - 1, "grid")):
        with pytest.raises(ValueError, match="rate"):
            zerbafon.Receiver(rate, detector=detector)
    with pytest.raises(ValueError, match="Unknown detector"):
        zerbafon.Receiver(8000, detector="Q24")
    receiver = zerbafon.Receiver(8000)
    receiver.finish()
    with pytest.raises(zerbafon.Error, match="finished"):
        receiver.feed(np.zeros(10, np.int16))
    assert zerbafon.decode(os.fsencode(signals[0])) == zerbafon.decode(signals[0])


def test_two_threads_decode_at_once(work):
    """With the GIL released two decodes overlap in time; holding it they could not."""
    rate = 8000
    t = np.arange(rate * 600) / rate
    signal = (3000 * (np.sin(2 * np.pi * 697 * t) + np.sin(2 * np.pi * 1209 * t)) * ((t % 0.2) < 0.1))
    path = str(work / "ten-minutes.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(signal.astype("<i2").tobytes())
    spans = {0: [], 1: []}

    def decode(which):
        for _ in range(3):
            start = time.perf_counter()
            assert len(zerbafon.decode(path)) == 3000
            spans[which].append((start, time.perf_counter()))

    threads = [threading.Thread(target=decode, args=(k,)) for k in (0, 1)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    overlap = sum(max(0.0, min(a1, b1) - max(a0, b0)) for a0, a1 in spans[0] for b0, b1 in spans[1])
    busy = min(sum(b - a for a, b in spans[k]) for k in (0, 1))
    assert overlap > 0.5 * busy, (overlap, busy)


def test_a_failed_read_is_the_command_lines_error(decoder, signals):
    shim = os.environ.get("ZERBAFON_READ_SHIM")
    if not shim:
        pytest.skip("no read failure shim")
    path = next(p for p in signals if p.endswith("keys16.wav"))
    env = dict(os.environ, LD_PRELOAD=shim, READ_FAILURE_AT="20000", READ_FAILURE_PATH="keys16.wav")
    code = ("import sys, zerbafon\n"
            "try:\n    zerbafon.decode(sys.argv[1])\n    print('decoded')\n"
            "except zerbafon.Error as error:\n    print(error)\n")
    mine = subprocess.run([sys.executable, "-c", code, path], env=env, capture_output=True, text=True).stdout
    cli = subprocess.run([decoder, "--detector", "q24", path], env=env, capture_output=True, text=True).stderr
    assert mine.strip() == path + ": Cannot read the input: Input/output error"
    assert cli.strip() == "zerbafon-decode: " + mine.strip()


@pytest.mark.parametrize("detector", ["grid", "q24", "clip"])
def test_a_damaged_file_is_an_error(decoder, damaged_flac, detector):
    """FFmpeg's reader decodes it part way: the command line counts it as not
    decoded, and so does the module, with the library's text."""
    mode = ["--clip"] if detector == "clip" else ["--detector", detector]
    cli = subprocess.run([decoder, *mode, "--json", damaged_flac], capture_output=True, text=True)
    assert cli.returncode == 1 and cli.stderr.startswith("zerbafon-decode: %s: FLAC" % damaged_flac), cli.stderr
    for decode in (zerbafon.decode, zerbafon.decode_file):
        with pytest.raises(zerbafon.Error) as raised:
            decode(damaged_flac, detector=detector)
        assert str(raised.value) == damaged_flac + ": The input is damaged"
        assert raised.value.text == "The input is damaged" and raised.value.path == damaged_flac
