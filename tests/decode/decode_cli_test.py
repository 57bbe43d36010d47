#!/usr/bin/env python3
"""zerbafon-decode from the outside: the keys, the blocks and the JSON of files
made by tonegen, the errors of crafted files, several files in one call.

usage: decode_cli_test.py GROUP --decoder EXE --tonegen EXE --work DIR [--emulator CMD]

Each GROUP works in its own folder under DIR, so groups can run at once. With an
emulator (Wine) both programs run under it and '\\r' is stripped from their output.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from riff_bytes import chunk, riff  # noqa: E402
import time

HEADER = "block\ttime\t697\t770\t852\t941\t1209\t1336\t1477\tpower\tkey"
KEYS = "123456789*0#"

args = None
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(program, arguments, env=None):
    command = ([args.emulator] if args.emulator else []) + [program] + arguments
    done = subprocess.run(command, cwd=args.work, capture_output=True, env=env)
    out, err = done.stdout, done.stderr
    if args.emulator:
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
    return done.returncode, out, err


def decode(arguments, env=None):
    return run(args.decoder, arguments, env)


def tonegen(name, keys, *options):
    code, out, err = run(args.tonegen, list(options) + [name, keys])
    if code != 0:
        sys.exit("tonegen failed for %s: %r" % (name, err))


def wav_layout(name):
    """(rate, frame size, data bytes) from a canonical file's header."""
    with open(os.path.join(args.work, name), "rb") as f:
        head = f.read(44)
    rate, byte_rate = struct.unpack_from("<II", head, 24)
    data = struct.unpack_from("<I", head, 40)[0]
    return rate, byte_rate // rate, data


def group_size(rate):
    return -(-rate // 16000) if rate > 16000 else 1


def classify(energies):
    """The key of a block from its eight printed values."""
    total = float(energies[7])
    if energies[7] < 16:
        return None
    mask = 0
    for i in range(7):
        if 0.25 <= energies[i] / total < 1.0:
            mask |= 1 << i
    masks = [0x11, 0x21, 0x41, 0x12, 0x22, 0x42, 0x14, 0x24, 0x44, 0x18, 0x28, 0x48]
    return KEYS[masks.index(mask)] if mask in masks else None


def presses_of(keys):
    """Runs of equal keys in a list of per-block keys (None for no key): [key, first, count]."""
    presses = []
    for k, key in enumerate(keys):
        if key and presses and presses[-1][0] == key and presses[-1][1] + presses[-1][2] == k:
            presses[-1][2] += 1
        elif key:
            presses.append([key, k, 1])
    return presses


# --- fixtures --------------------------------------------------------------

GENERATED = [
    # name, keys, tonegen options, keys expected
    ("every_key.wav", KEYS, [], KEYS),
    ("repeated.wav", "5.5..5", ["--tone-ms", "80"], "555"),
    ("in_noise.wav", "2580", ["--noise", "25", "--seed", "3"], "2580"),
    ("stereo_44k.wav", "147*#", ["--rate", "44100", "--channels", "2", "--bits", "16"], "147*#"),
    ("silence.wav", "..", [], ""),
]


def make_generated():
    for name, keys, options, _ in GENERATED:
        tonegen(name, keys, *options)


def fmt(tag=1, channels=1, rate=8000, byte_rate=8000, align=1, bits=8):
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, byte_rate, align, bits))


SOME_DATA = chunk(b"data", bytes([128]) * 1000)

BROKEN = [
    # name, bytes (None: no such file), message
    ("missing.wav", None, "Cannot open WAV file"),
    ("not_riff.wav", b"This is not a RIFF file at all." * 4, "Cannot find RIFF chunk"),
    ("avi.wav", riff(b"AVI ", fmt(), SOME_DATA), "Cannot find RIFF chunk"),
    ("no_fmt.wav", riff(b"WAVE", chunk(b"LIST", b"INFOxxxx"), SOME_DATA), "Cannot find fmt chunk"),
    ("short_fmt.wav", riff(b"WAVE", chunk(b"fmt ", b"\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0"), SOME_DATA),
     "Cannot read fmt chunk"),
    ("rate_0.wav", riff(b"WAVE", fmt(rate=0), SOME_DATA), "Cannot read fmt chunk"),
    ("cut_in_fmt.wav", riff(b"WAVE", fmt())[:30], "Cannot read fmt chunk"),
    ("no_data.wav", riff(b"WAVE", fmt(), chunk(b"LIST", b"INFOxxxx")), "Cannot find data chunk"),
    ("data_first.wav", riff(b"WAVE", SOME_DATA, fmt()), "Cannot find data chunk"),
    ("adpcm.wav", riff(b"WAVE", fmt(tag=2, byte_rate=4055, align=256, bits=4), SOME_DATA),
     "Unsupported sample format"),
]


def make_broken():
    for name, data, _ in BROKEN:
        if data is not None:
            with open(os.path.join(args.work, name), "wb") as f:
                f.write(data)


def error_line(name, message):
    return ("zerbafon-decode: %s: %s\n" % (name, message)).encode()


# --- groups ----------------------------------------------------------------

def test_keys():
    make_generated()
    for name, _, _, expected in GENERATED:
        code, out, err = decode([name])
        check((code, out, err) == (0, (expected + "\n").encode(), b""),
              "%s gives %r (exit %d, stderr %r), not %r" % (name, out, code, err, expected))
    # Options may follow the files; "--" ends them.
    code, out, _ = decode(["every_key.wav", "--"])
    check(code == 0 and out == (KEYS + "\n").encode(), "'--' after a file: %r" % out)


def read_blocks(out):
    lines = out.decode().split("\n")
    check(lines[-1] == "", "--blocks output ends with a line end")
    return lines[0], [line.split("\t") for line in lines[1:-1]]


def test_blocks():
    make_generated()
    for name, _, _, expected in GENERATED:
        code, out, err = decode(["--blocks", name])
        check(code == 0 and err == b"", "%s --blocks: exit %d, %r" % (name, code, err))
        header, rows = read_blocks(out)
        check(header == HEADER, "%s: header %r" % (name, header))
        rate, frame, data = wav_layout(name)
        d = group_size(rate)
        frames = data // frame
        check(len(rows) == frames // (256 * d),
              "%s: %d blocks for %d frames, not %d" % (name, len(rows), frames, frames // (256 * d)))
        keys = []
        for k, row in enumerate(rows):
            check(len(row) == 11, "%s block %d has %d columns" % (name, k, len(row)))
            check(row[0] == str(k), "%s block %d numbered %s" % (name, k, row[0]))
            check(row[1] == "%.6f" % (k * 256 * d / rate), "%s block %d starts at %s" % (name, k, row[1]))
            energies = [int(v) for v in row[2:10]]
            check(all(0 <= v < 65536 for v in energies), "%s block %d: %r" % (name, k, energies))
            key = None if row[10] == "-" else row[10]
            check(key == classify(energies), "%s block %d: key %s for %r" % (name, k, row[10], energies))
            keys.append(key)
        found = "".join(p[0] for p in presses_of(keys))
        check(found == expected, "%s: the blocks' presses %r, not %r" % (name, found, expected))


def test_json():
    make_generated()
    names = [g[0] for g in GENERATED]
    code, out, err = decode(["--json"] + names)
    check(code == 0 and err == b"", "--json: exit %d, %r" % (code, err))
    lines = out.decode().split("\n")
    check(len(lines) == len(names) + 1 and lines[-1] == "", "--json: one line per file: %r" % lines)
    for (name, _, _, expected), line in zip(GENERATED, lines):
        try:
            record = json.loads(line)
        except ValueError as e:
            check(False, "%s: not JSON (%s): %r" % (name, e, line))
            continue
        rate, frame, data = wav_layout(name)
        d = group_size(rate)
        check(record["file"] == name and record["sampleRate"] == rate, "%s: %r" % (name, record))
        check(record["blockCount"] == (data // frame) // (256 * d), "%s: blockCount %r" % (name, record["blockCount"]))
        _, rows = read_blocks(decode(["--blocks", name])[1])
        block_presses = presses_of([None if r[10] == "-" else r[10] for r in rows])
        presses = [[p["key"], p["firstBlock"], p["blockCount"]] for p in record["presses"]]
        check(presses == block_presses, "%s: presses %r, blocks say %r" % (name, presses, block_presses))
        check("".join(p[0] for p in presses) == expected, "%s: keys %r" % (name, presses))
        for p in record["presses"]:
            start = p["firstBlock"] * 256 * d / rate
            end = (p["firstBlock"] + p["blockCount"]) * 256 * d / rate
            check(abs(p["start"] - start) < 1e-6 and abs(p["end"] - end) < 1e-6, "%s: times of %r" % (name, p))
    # The tool the README names reads it too.
    with open(os.path.join(args.work, "one.json"), "wb") as f:
        f.write(decode(["--json", "every_key.wav"])[1])
    tool = subprocess.run([sys.executable, "-m", "json.tool", os.path.join(args.work, "one.json")], capture_output=True)
    check(tool.returncode == 0, "json.tool: %r" % tool.stderr)


def test_errors():
    make_broken()
    for name, _, message in BROKEN:
        for options in ([], ["--blocks"], ["--json"]):
            code, out, err = decode(options + [name])
            check((code, out, err) == (1, b"", error_line(name, message)),
                  "%s %s: exit %d, stdout %r, stderr %r" % (options, name, code, out, err))

    # A file cut off inside its data decodes what is there; a rate so low that a
    # twentieth of a second holds no frame still decodes, a buffer of one step
    # (4 frames here) at a time. Neither is an error.
    tonegen("whole.wav", "369")
    with open(os.path.join(args.work, "whole.wav"), "rb") as f:
        whole = f.read()
    with open(os.path.join(args.work, "cut.wav"), "wb") as f:
        # Keys 3, 6 and 9 sound from samples 800, 2400 and 4000 for 800 samples each:
        # the cut leaves 500 samples of 6, and 9 never comes.
        f.write(whole[:44 + 2900])
    code, out, err = decode(["cut.wav"])
    check((code, out, err) == (0, b"36\n", b""), "cut.wav: exit %d, %r, %r" % (code, out, err))
    with open(os.path.join(args.work, "slow.wav"), "wb") as f:
        f.write(riff(b"WAVE", fmt(rate=50, byte_rate=50), SOME_DATA))
    code, out, err = decode(["--json", "slow.wav"])
    check(code == 0 and json.loads(out)["blockCount"] == 1000 // 256 and err == b"",
          "slow.wav: %d %r %r" % (code, out, err))

    usage = [
        ([], "no input files"),
        (["--frobnicate", "every.wav"], "unknown option '--frobnicate'"),
        (["-x"], "unknown option '-x'"),
        (["--blocks", "--json", "every.wav"], "--blocks and --json cannot be combined"),
    ]
    for arguments, message in usage:
        code, out, err = decode(arguments)
        check(code == 2 and out == b"" and err.startswith(("zerbafon-decode: %s\n" % message).encode()),
              "%r: exit %d, stderr %r" % (arguments, code, err))
    for option in ("-h", "--help"):
        code, out, err = decode([option])
        check(code == 0 and out.startswith(b"usage: zerbafon-decode") and err == b"", "%s: %d %r" % (option, code, out))
    code, out, err = decode(["--version"])
    check((code, out, err) == (0, b"zerbafon-decode 1.0\n", b""), "--version: %d %r %r" % (code, out, err))


def test_several():
    make_generated()
    make_broken()
    files = ["every_key.wav", "no_data.wav", "in_noise.wav", "missing.wav", "silence.wav"]
    code, out, err = decode(files)
    check(code == 1, "several with broken ones: exit %d" % code)
    check(out == ("every_key.wav\t%s\nin_noise.wav\t2580\nsilence.wav\t\n" % KEYS).encode(), "several: %r" % out)
    check(err == error_line("no_data.wav", "Cannot find data chunk") + error_line("missing.wav", "Cannot open WAV file"),
          "several: stderr %r" % err)

    code, out, err = decode(["--json"] + files)
    records = [json.loads(line) for line in out.decode().splitlines()]
    check(code == 1 and [r["file"] for r in records] == ["every_key.wav", "in_noise.wav", "silence.wav"],
          "several --json: %d %r" % (code, out))

    code, out, err = decode(["--blocks", "repeated.wav", "no_data.wav", "stereo_44k.wav"])
    lines = out.decode().splitlines()
    check(code == 1 and lines[0] == "file\t" + HEADER, "several --blocks: header %r" % lines[:1])
    single = {n: read_blocks(decode(["--blocks", n])[1])[1] for n in ("repeated.wav", "stereo_44k.wav")}
    expected = ["\t".join([n] + row) for n in ("repeated.wav", "stereo_44k.wav") for row in single[n]]
    check(lines[1:] == expected, "several --blocks: the rows of each file, each behind its name")

    code, out, err = decode(files[:1] + files[2:3])
    check(code == 0 and err == b"", "several good files: exit %d" % code)


def column_text(name):
    """A name as the keys and --blocks outputs write it."""
    for raw, escaped in ((b"\\", b"\\\\"), (b"\t", b"\\t"), (b"\n", b"\\n"), (b"\r", b"\\r")):
        name = name.replace(raw, escaped)
    return name


def check_columns(arguments, shown, env):
    """The keys and the --blocks rows of a named file and every_key.wav: the name
    stays one column, escaped, and every row keeps its columns."""
    code, out, err = decode(arguments + ["every_key.wav"], env)
    check((code, out, err) == (0, shown + ("\t%s\nevery_key.wav\t%s\n" % (KEYS, KEYS)).encode(), b""),
          "name %r: %d %r %r" % (shown, code, out, err))
    code, out, err = decode(["--blocks"] + arguments + ["every_key.wav"], env)
    rows = [line.split(b"\t") for line in out.split(b"\n")[1:-1]]
    check(code == 0 and rows and all(len(row) == 12 for row in rows), "name %r: rows of %r columns" %
          (shown, sorted(set(len(row) for row in rows))))
    check([row[0] for row in rows if row[0] != b"every_key.wav"] == [shown] * (len(rows) // 2),
          "name %r: first column %r" % (shown, rows[0][0] if rows else None))


def test_names():
    make_generated()
    with open(os.path.join(args.work, "every_key.wav"), "rb") as f:
        wav = f.read()
    if args.emulator:
        # Wide paths: characters outside any code page, one of them outside the BMP.
        names = ["tön-€-𝄞-ж.wav".encode()]
    else:
        names = [b'q"uote.wav', b"back\\slash.wav", b"tab\tand\nline.wav", b"carriage\rreturn.wav",
                 b"ctrl\x01\x1f\x7f.wav", b"latin1-\xe9\xff.wav", b"cut-\xe2\x82.wav",
                 b"overlong-\xc0\xaf-\xe0\x80\xaf.wav", b"surrogate-\xed\xa0\x80.wav", b"beyond-\xf4\x90\x80\x80.wav",
                 "tön-€-𝄞.wav".encode()]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if args.emulator:
        # On Windows a folder's backslash is part of the name as given, and is escaped like any other.
        os.makedirs(os.path.join(args.work, "sub"))
        shutil.copy(os.path.join(args.work, "every_key.wav"), os.path.join(args.work, "sub", "k.wav"))
        check_columns(["sub\\k.wav"], b"sub\\\\k.wav", env)
    for name in names:
        with open(os.path.join(os.fsencode(args.work), name), "wb") as f:
            f.write(wav)
        check_columns([os.fsdecode(name)], column_text(name), env)
        code, out, err = decode(["--json", os.fsdecode(name)], env)
        try:
            record = json.loads(out.decode("utf-8"))
            check(record["file"] == name.decode("utf-8", "replace"), "name %r in JSON: %r" % (name, record["file"]))
            check(all(ord(c) >= 0x20 for c in out.decode().rstrip("\n")), "raw control bytes in %r" % out)
        except ValueError as e:
            check(False, "name %r: not JSON (%s): %r" % (name, e, out))
        code, out, err = decode([os.fsdecode(name) + ".not-there"], env)
        check(code == 1 and err == b"zerbafon-decode: " + name + b".not-there: Cannot open WAV file\n",
              "missing %r: %r" % (name, err))


def test_large():
    """A file of almost 4 GiB of data: past 2 GiB, sizes must be unsigned and counts 64-bit.

    The file is sparse: silence (16-bit zeros) nobody writes, then key 5 at the end."""
    tonegen("tail.wav", "5", "--rate", "96000", "--channels", "2", "--bits", "16", "--gap-ms", "0", "--tone-ms", "200")
    with open(os.path.join(args.work, "tail.wav"), "rb") as f:
        tail = f.read()[44:]
    data_bytes = 0xF0000000
    silence = data_bytes - len(tail)
    path = os.path.join(args.work, "large.wav")
    with open(path, "wb") as f:
        f.write(riff(b"WAVE", fmt(1, 2, 96000, 96000 * 4, 4, 16), b"data" + struct.pack("<I", data_bytes))[:44])
        f.seek(silence, os.SEEK_CUR)
        f.write(tail)
    # riff() gave the header's sizes for an empty data chunk: mend them.
    with open(path, "r+b") as f:
        f.seek(4)
        f.write(struct.pack("<I", 36 + data_bytes))
    started = time.time()
    code, out, err = decode(["--json", "large.wav"])
    seconds = time.time() - started
    os.remove(path)
    check(code == 0 and err == b"", "large.wav: exit %d, %r" % (code, err))
    record = json.loads(out)
    frames = data_bytes // 4
    block_seconds = 1536 / 96000
    check(record["blockCount"] == frames // 1536, "large.wav: blockCount %r" % record["blockCount"])
    presses = record["presses"]
    check(len(presses) == 1 and presses[0]["key"] == "5", "large.wav: presses %r" % presses)
    if presses:
        tone_start = (silence // 4) / 96000
        check(abs(presses[0]["start"] - tone_start) < 2 * block_seconds and
              abs(presses[0]["end"] - (tone_start + 0.2)) < 2 * block_seconds, "large.wav: times %r" % presses[0])
    print("large.wav: %.1f GiB decoded in %.1f s" % (data_bytes / 2**30, seconds))


def test_hostile():
    """What lands on a desk: files whose header lies about sizes in a file of
    gigabytes, a folder, an empty file, an empty data chunk, a long path. Each
    gives its message or decodes; none takes memory the size of the lie."""
    import resource
    samples = bytes([128]) * 200
    sparse = 5 * 2**30  # sparse: nobody writes the gigabytes in between
    lies = [
        # name, head of the file, its length (sparse), message (None: decodes), keys
        ("fmt_lies.wav", b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + b"fmt " + struct.pack("<I", 0x70000000),
         sparse, "Cannot read fmt chunk", None),
        ("byte_rate_lies.wav", riff(b"WAVE", fmt(byte_rate=0xFFFFFFF0), SOME_DATA), sparse,
         "Cannot read fmt chunk", None),
        ("data_lies.wav", b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + fmt() + b"data" +
         struct.pack("<I", 0xFFFFFF00) + samples, 0, None, b"\n"),
    ]
    for name, head, length, message, keys in lies:
        path = os.path.join(args.work, name)
        with open(path, "wb") as f:
            f.write(head)
            if length:
                f.truncate(length)
        code, out, err = decode([name])
        os.remove(path)
        if message:
            check((code, out, err) == (1, b"", error_line(name, message)), "%s: %d %r %r" % (name, code, out, err))
        else:
            check((code, out, err) == (0, keys, b""), "%s: %d %r %r" % (name, code, out, err))
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    check(peak_mb < 300, "peak memory of the decoder %.0f MB" % peak_mb)

    os.makedirs(os.path.join(args.work, "folder.wav"))
    open(os.path.join(args.work, "empty.wav"), "wb").close()
    with open(os.path.join(args.work, "no_samples.wav"), "wb") as f:
        f.write(riff(b"WAVE", fmt(), chunk(b"data", b"")))
    for name, message in (("folder.wav", "Cannot open WAV file"), ("empty.wav", "Cannot find RIFF chunk")):
        code, out, err = decode([name])
        check((code, out, err) == (1, b"", error_line(name, message)), "%s: %d %r %r" % (name, code, out, err))
    code, out, err = decode(["--json", "no_samples.wav"])
    check(code == 0 and json.loads(out)["blockCount"] == 0, "no_samples.wav: %d %r %r" % (code, out, err))

    # The longest path Windows takes without a prefix: 259 characters. Under Wine
    # the folder is seen as Z: plus the same path.
    length = 259 - (2 if args.emulator else 0)
    folder = os.path.join(args.work, "long")
    os.makedirs(folder)
    name = os.path.join(folder, "k" * (length - len(folder) - 1 - 4) + ".wav")
    tonegen(name, "159")
    check(len(name) == length, "the long path has %d characters" % len(name))
    code, out, err = decode([name])
    check((code, out, err) == (0, b"159\n", b""), "long path: %d %r %r" % (code, out, err))


def test_q24():
    """The telephone-grade detector: all sixteen keys in both formats, the times of
    its presses, what it must not report, and its usage errors."""
    all_keys = KEYS + "ABCD"
    cases = [
        # name, keys, tonegen options, keys expected
        ("q24_keys.wav", all_keys, ["--bits", "16", "--level-dbfs", "-20", "--tone-ms", "50", "--gap-ms", "50"], all_keys),
        ("q24_8bit.wav", KEYS, [], KEYS),
        ("q24_stereo_44k.wav", "A1B2C3D4", ["--rate", "44100", "--channels", "2", "--bits", "16", "--tone-ms", "45"],
         "A1B2C3D4"),
        ("q24_quiet.wav", all_keys, ["--bits", "16", "--level-dbfs", "-45"], all_keys),
        ("q24_below.wav", all_keys, ["--bits", "16", "--level-dbfs", "-61"], ""),
        ("q24_noise.wav", all_keys, ["--bits", "16", "--level-dbfs", "-15", "--snr-db", "6", "--seed", "4"], all_keys),
        ("q24_short.wav", all_keys, ["--bits", "16", "--tone-ms", "20"], ""),
        ("q24_off.wav", all_keys, ["--bits", "16", "--high-offset", "3.5"], ""),
        ("q24_twist.wav", all_keys, ["--bits", "16", "--level-dbfs", "-10", "--twist-db", "-8", "--low-offset", "1.5"],
         all_keys),
        ("q24_break.wav", "DD", ["--bits", "16", "--tone-ms", "60", "--gap-ms", "40", "--break-ms", "10"], "DD"),
    ]
    for name, keys, options, expected in cases:
        tonegen(name, keys, *options)
        code, out, err = decode(["--detector", "q24", name])
        check((code, out, err) == (0, (expected + "\n").encode(), b""), "%s: %d %r %r" % (name, code, out, err))

    # Start and end of each press within 10 ms of the tone's: 100 ms of silence,
    # then each key of 100 ms followed by 100 ms of silence.
    code, out, err = decode(["--detector", "q24", "--json", "q24_8bit.wav"])
    check(code == 0 and err == b"", "q24 json: %d %r" % (code, err))
    result = json.loads(out)
    check(result["detector"] == "q24" and result["sampleRate"] == 8000 and "blockCount" not in result,
          "q24 json fields: %r" % result)
    check("".join(p["key"] for p in result["presses"]) == KEYS, "q24 json keys: %r" % result["presses"])
    for k, press in enumerate(result["presses"]):
        start = 0.1 + 0.2 * k
        check(abs(press["start"] - start) <= 0.010 and abs(press["end"] - start - 0.1) <= 0.010,
              "press %d at %r, the tone at %.3f to %.3f s" % (k, press, start, start + 0.1))
        check(sorted(press) == ["end", "key", "start"], "press fields %r" % press)

    code, out, err = decode(["--detector", "q24", "q24_keys.wav", "q24_short.wav", "missing.wav"])
    check(code == 1 and out == ("q24_keys.wav\t%s\nq24_short.wav\t\n" % all_keys).encode()
          and err == b"zerbafon-decode: missing.wav: Cannot open WAV file\n", "q24, several: %d %r %r" % (code, out, err))

    # grid stays the default, and the grid knows no A-D.
    for options in [[], ["--json"], ["--blocks"]]:
        plain = decode(options + ["q24_keys.wav"])
        check(decode(options + ["--detector", "grid", "q24_keys.wav"]) == plain, "--detector grid %r" % options)
        check(decode(["--detector=grid"] + options + ["q24_keys.wav"]) == plain, "--detector=grid %r" % options)
    check(decode(["q24_keys.wav"])[1] == (KEYS + "\n").encode(), "grid on sixteen keys")

    for arguments, message in [
        (["--detector", "q24", "--blocks", "q24_keys.wav"], b"--blocks shows the grid detector's blocks only"),
        (["--blocks", "--detector=q24", "q24_keys.wav"], b"--blocks shows the grid detector's blocks only"),
        (["--detector", "fast", "q24_keys.wav"], b"unknown detector 'fast' (grid or q24)"),
        (["q24_keys.wav", "--detector"], b"--detector"),
    ]:
        code, out, err = decode(arguments)
        check(code == 2 and out == b"" and message in err, "%r: %d %r %r" % (arguments, code, out, err))


GROUPS = {"q24": test_q24, "hostile": test_hostile, "keys": test_keys, "blocks": test_blocks, "json": test_json, "errors": test_errors,
          "several": test_several, "names": test_names, "large": test_large}


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--tonegen", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--emulator", default="")
    args = parser.parse_args()
    args.work = os.path.join(args.work, args.group)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    GROUPS[args.group]()
    if failures:
        print("%d failed checks" % len(failures))
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
