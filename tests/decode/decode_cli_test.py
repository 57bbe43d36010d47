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
MISSING = "Cannot open WAV file: No such file or directory"  # the message for a path that names nothing

args = None
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def grid_arguments(arguments):
    """The arguments with --detector grid first unless they name a detector: the
    drivers' runs of zerbafon-decode mean the window's detector where they say no
    other, so a change of the default changes none of them (the default itself is
    tested with run_as_given)."""
    named = any(a == "--detector" or a.startswith("--detector=") for a in arguments)
    return arguments if named else ["--detector", "grid"] + arguments


def decoder_command(arguments):
    """zerbafon-decode's command line, under the emulator if there is one."""
    return ([args.emulator] if args.emulator else []) + [args.decoder] + grid_arguments(arguments)


def run(program, arguments, env=None, timeout=None):
    """(exit status, stdout, stderr); exit status None when it ran past the timeout.
    zerbafon-decode runs with grid_arguments."""
    if program == args.decoder:
        arguments = grid_arguments(arguments)
    return run_as_given(program, arguments, env, timeout)


def run_as_given(program, arguments, env=None, timeout=None):
    command = ([args.emulator] if args.emulator else []) + [program] + arguments
    try:
        done = subprocess.run(command, cwd=args.work, capture_output=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired as expired:
        return None, expired.stdout or b"", expired.stderr or b""
    out, err = done.stdout, done.stderr
    if args.emulator:
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
    return done.returncode, out, err


def decode(arguments, env=None, timeout=None):
    return run(args.decoder, arguments, env, timeout)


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
    ("missing.wav", None, MISSING),
    ("not_riff.wav", b"\x00\x01 not RIFF \xFE" * 4, "Cannot find RIFF chunk"),
    ("avi.wav", riff(b"AVI ", fmt(), SOME_DATA), "Cannot find RIFF chunk"),
    ("riff_only.wav", b"RIFF", "Cannot find RIFF chunk"),  # printable, but no text file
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
    # One rule for every time in every JSON output: seconds with six decimals.
    # The grid's come from its blocks, the q24 detector's from its samples.
    import re
    run(args.tonegen, ["--rate", "44100", "--bits", "16", "--clip", "v23:04" + b"0102030405551234".hex(),
                       "clip_44k.wav", "A1C"])
    for arguments, rate in ((["--json", "stereo_44k.wav"], 44100), (["--json", "repeated.wav"], 8000),
                            (["--json", "--detector", "q24", "stereo_44k.wav"], 44100),
                            (["--json", "--detector", "q24", "every_key.wav"], 8000),
                            (["--clip", "--json", "clip_44k.wav"], 44100)):
        code, out, err = decode(arguments)
        times = re.findall(rb'"(start|end)":([^,}]*)', out)
        check(code == 0 and len(times) >= 2 and all(re.fullmatch(rb"\d+\.\d{6}", t) for _, t in times),
              "%r: times %r" % (arguments, times))
        if "q24" in arguments:
            check(all(abs(float(t) * rate - round(float(t) * rate)) <= 5e-7 * rate for _, t in times),
                  "%r: times between samples: %r" % (arguments, times))
        if "--clip" in arguments:
            check(len(out.splitlines()) == 2, "%r: two messages %r" % (arguments, out))
        if "--detector" not in arguments and "--clip" not in arguments:
            d = group_size(rate)
            for p in json.loads(out)["presses"]:
                for key, block in (("start", p["firstBlock"]), ("end", p["firstBlock"] + p["blockCount"])):
                    check(("%.6f" % (block * 256 * d / rate)).encode() in [t for k, t in times if k == key.encode()],
                          "%r: %s of %r" % (arguments, key, p))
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
    check(code == 0 and out.startswith(b"zerbafon-decode 1.0\nreads WAV") and err == b"",
          "--version: %d %r %r" % (code, out, err))
    check_write_errors()


def check_write_errors():
    """Every output into a full device: the reason on standard error and exit 1,
    however the output ends (a flush before a message, the last file failing)."""
    make_generated()
    run(args.tonegen, ["--clip", "bell202:04" + b"0102030405551234".hex(), "clip.wav"])
    cases = [
        ["every_key.wav"], ["every_key.wav", "in_noise.wav"], ["--json", "every_key.wav"],
        ["--blocks", "every_key.wav"], ["--detector", "q24", "--json", "every_key.wav"],
        ["--clip", "clip.wav"], ["--clip", "--json", "clip.wav"], ["--clip", "--json", "silence.wav"],
        ["-j", "3", "every_key.wav", "in_noise.wav", "repeated.wav"],
        # The last input fails: its message's flush meets the error first.
        ["every_key.wav", "missing.wav"], ["--json", "-j", "2", "every_key.wav", "missing.wav"],
        ["--help"], ["--version"],
    ]
    message = b"zerbafon-decode: cannot write the output: "
    for arguments in cases:
        command = decoder_command(arguments)
        with open("/dev/full", "wb") as full:
            done = subprocess.run(command, cwd=args.work, stdout=full, stderr=subprocess.PIPE)
        lines = done.stderr.replace(b"\r\n", b"\n").split(b"\n")
        ours = [line for line in lines if line.startswith(message)]
        check(done.returncode == 1 and ours == [message + b"No space left on device"],
              "%r into /dev/full: exit %d, stderr %r" % (arguments, done.returncode, done.stderr))
    # A live input that has not ended: the run stops at the first press it cannot write.
    command = decoder_command(["--raw", "--rate", "8000", "--encoding", "u8", "-"])

    def live_into_full():
        with open("/dev/full", "wb") as full:
            decoder = subprocess.Popen(command, cwd=args.work, stdin=subprocess.PIPE, stdout=full,
                                       stderr=subprocess.PIPE)
        decoder.stdin.write(sample_data("every_key.wav"))
        decoder.stdin.flush()
        try:
            decoder.wait(timeout=20)
        except subprocess.TimeoutExpired:
            decoder.kill()
            decoder.wait()
        err = decoder.stderr.read().replace(b"\r\n", b"\n")
        decoder.stdin.close()
        return decoder.returncode, err

    code, err = live_into_full()
    if args.emulator and code is not None and code < 0 and err == message + b"No space left on device\n":
        # Once in a loaded run Wine's i686 loader itself died of a signal after the
        # program had written its message and ended: once more, to tell that from ours.
        code, err = live_into_full()
    check(code == 1 and err == message + b"No space left on device\n",
          "a live input into /dev/full: exit %r, stderr %r" % (code, err))


def test_several():
    make_generated()
    make_broken()
    files = ["every_key.wav", "no_data.wav", "in_noise.wav", "missing.wav", "silence.wav"]
    code, out, err = decode(files)
    check(code == 1, "several with broken ones: exit %d" % code)
    check(out == ("every_key.wav\t%s\nin_noise.wav\t2580\nsilence.wav\t\n" % KEYS).encode(), "several: %r" % out)
    check(err == error_line("no_data.wav", "Cannot find data chunk") + error_line("missing.wav", MISSING),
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


C_ESCAPES = {0x07: b"\\a", 0x08: b"\\b", 0x09: b"\\t", 0x0A: b"\\n", 0x0B: b"\\v", 0x0C: b"\\f", 0x0D: b"\\r",
             0x22: b'\\"', 0x5C: b"\\\\"}


def column_text(name):
    """A name as the column outputs write it: as it is, unless it holds a control
    character or begins with '"'; then quoted with C escapes (as ls -Q and git)."""
    controls = [k for k in range(len(name)) if name[k] < 0x20 or name[k] == 0x7F or
                (name[k] == 0xC2 and k + 1 < len(name) and 0x80 <= name[k + 1] < 0xA0)]
    if not controls and not name.startswith(b'"'):
        return name
    escaped = set(controls) | {k + 1 for k in controls if name[k] == 0xC2}
    out = b""
    for k, byte in enumerate(name):
        if k in escaped:
            out += C_ESCAPES.get(byte, b"\\%03o" % byte)
        elif byte in (0x22, 0x5C):
            out += C_ESCAPES[byte]
        else:
            out += bytes([byte])
    return b'"' + out + b'"'


# Names in the column outputs, as written out by hand.
QUOTED = [
    (b'q"uote.wav', b'q"uote.wav'), (b"back\\slash.wav", b"back\\slash.wav"),
    (b'"leading.wav', b'"\\"leading.wav"'), (b"tab\tand\nline.wav", b'"tab\\tand\\nline.wav"'),
    (b"cr\r\\.wav", b'"cr\\r\\\\.wav"'), (b'x\x01"\x1f\x7f\x1b.wav', b'"x\\001\\"\\037\\177\\033.wav"'),
    (b"c1-\xc2\x9b-\xc2\xa0.wav", b'"c1-\\302\\233-\xc2\xa0.wav"'), (b"bell\a\b\v\f.wav", b'"bell\\a\\b\\v\\f.wav"'),
]


def check_columns(arguments, shown, env):
    """The keys, the --blocks rows and the --clip lines of a named file beside
    another: the name stays one column, written as column_text says, and every
    row keeps its columns."""
    code, out, err = decode(arguments + ["every_key.wav"], env)
    check((code, out, err) == (0, shown + ("\t%s\nevery_key.wav\t%s\n" % (KEYS, KEYS)).encode(), b""),
          "name %r: %d %r %r" % (shown, code, out, err))
    code, out, err = decode(["--blocks"] + arguments + ["every_key.wav"], env)
    rows = [line.split(b"\t") for line in out.split(b"\n")[1:-1]]
    check(code == 0 and rows and all(len(row) == 12 for row in rows), "name %r: rows of %r columns" %
          (shown, sorted(set(len(row) for row in rows))))
    check(sorted(set(row[0] for row in rows)) == sorted([shown, b"every_key.wav"]),
          "name %r: first column %r" % (shown, rows[0][0] if rows else None))
    code, out, err = decode(["--clip"] + arguments + ["every_key.wav"], env)
    rows = [line.split(b"\t") for line in out.split(b"\n")[1:-1]]  # after the header
    check(code == 0 and [(row[0], len(row)) for row in rows] == [(shown, 10)], "name %r in --clip: %d %r %r" %
          (shown, code, out, err))


def test_names():
    make_generated()
    # Keys and a caller-ID message after them: every column output has a line of the file.
    run(args.tonegen, ["--clip", "bell202:04" + b"0102030405551234".hex(), "named.wav", KEYS])
    with open(os.path.join(args.work, "named.wav"), "rb") as f:
        wav = f.read()
    if args.emulator:
        # Wide paths: characters outside any code page, one of them outside the BMP.
        names = ["tön-€-𝄞-ж.wav".encode()]
    else:
        for name, shown in QUOTED:
            check(column_text(name) == shown, "the test's own rule: %r gives %r, not %r" % (name, column_text(name), shown))
        names = [name for name, _ in QUOTED] + [
            b"latin1-\xe9\xff.wav", b"cut-\xe2\x82.wav", b"overlong-\xc0\xaf-\xe0\x80\xaf.wav",
            b"surrogate-\xed\xa0\x80.wav", b"beyond-\xf4\x90\x80\x80.wav", "tön-€-𝄞.wav".encode()]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if args.emulator:
        # On Windows a folder's backslash is part of the name as given, and is written as it is.
        os.makedirs(os.path.join(args.work, "sub"))
        shutil.copy(os.path.join(args.work, "named.wav"), os.path.join(args.work, "sub", "k.wav"))
        check_columns(["sub\\k.wav"], b"sub\\k.wav", env)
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
        # On standard error too a name is one piece of one line.
        check(code == 1 and err == b"zerbafon-decode: " + column_text(name + b".not-there") + b": " + MISSING.encode() + b"\n",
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

    open(os.path.join(args.work, "empty.wav"), "wb").close()
    with open(os.path.join(args.work, "no_samples.wav"), "wb") as f:
        f.write(riff(b"WAVE", fmt(), chunk(b"data", b"")))
    for name, message in (("empty.wav", "Cannot find RIFF chunk"),):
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
          and err == error_line("missing.wav", MISSING), "q24, several: %d %r %r" % (code, out, err))

    # grid stays the default, and the grid knows no A-D.
    for options in [[], ["--json"], ["--blocks"]]:
        plain = run_as_given(args.decoder, options + ["q24_keys.wav"])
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


# --- all cores, many files, streams ------------------------------------------

PIECE_BLOCKS = 2048  # piece_jobs.h: the threads decode runs of this many blocks
PIECE_SECONDS = 60   # piece_jobs.h: and of about this long with the q24 detector and --clip


def q24_cut(rate):
    """The first cut of a file decoded with the q24 detector on several threads:
    PIECE_SECONDS rounded up to whole pairs of the detector's 5 ms frames."""
    pair = 4 * round(rate / 400)
    return -(-PIECE_SECONDS * rate // pair) * pair


def sample_data(name):
    """The sample bytes of a canonical tonegen file (after its 44-byte header)."""
    with open(os.path.join(args.work, name), "rb") as f:
        return f.read()[44:]


def write_wav(name, data, rate, bits, channels, tag=1, riff_size=None, data_size=None):
    align = channels * max(1, bits // 8)
    head = fmt(tag, channels, rate, rate * align, align, bits)
    body = riff(b"WAVE", head, chunk(b"data", data))
    if riff_size is not None or data_size is not None:
        body = (b"RIFF" + struct.pack("<I", len(body) - 8 if riff_size is None else riff_size) + b"WAVE" + head +
                b"data" + struct.pack("<I", len(data) if data_size is None else data_size) + data)
    with open(os.path.join(args.work, name), "wb") as f:
        f.write(body)


def same_for_every_job_count(arguments, what, jobs=(2, 3, 8)):
    """Every -j gives -j 1's output, messages and exit status, byte for byte."""
    one = decode(["-j", "1"] + arguments)
    for j in jobs:
        other = decode(["-j", str(j)] + arguments)
        check(other == one, "%s: -j %d differs from -j 1 (exit %d/%d, %d/%d bytes out, stderr %r/%r)" %
              (what, j, other[0], one[0], len(other[1]), len(one[1]), other[2][:200], one[2][:200]))
    return one


def test_jobs():
    """-j N against -j 1: many files, and long files cut into runs of blocks across presses."""
    make_generated()
    make_broken()
    files = []
    for k in range(24):
        name = "many_%02d.wav" % k
        options = [["--rate", "8000"], ["--bits", "16"], ["--rate", "44100", "--channels", "2", "--bits", "16"],
                   ["--rate", "11025", "--noise", "20", "--seed", str(k)]][k % 4]
        tonegen(name, KEYS[k % 12:] + KEYS[:k % 5], *options)
        files.append(name)
        if k % 6 == 2:
            files.append(BROKEN[k % len(BROKEN)][0])
    for options in ([], ["--blocks"], ["--json"], ["--detector", "q24", "--json"], ["--clip"]):
        same_for_every_job_count(options + files, "many files %s" % options)
    code, out, _ = decode(["-j", "4"] + files)
    check(code == 1 and out.decode().count("\n") == 24, "many files: %d lines, exit %d" % (out.count(b"\n"), code))

    # A long file: a filler of keys in noise, and one long press placed against the
    # first cut between two runs of blocks, at a number of positions.
    cuts = [
        # name, rate, bits, press start relative to the cut (samples), press length (samples)
        ("inside_a_press_8k", 8000, 8, -2000, 4800),
        ("press_from_the_block_edge_8k", 8000, 8, 0, 4800),
        ("press_up_to_the_block_edge_8k", 8000, 8, -4800, 4800),
        ("one_block_past_the_edge_8k", 8000, 16, -4800 + 256, 4800),
        ("inside_a_group_before_the_cut_44k", 44100, 16, -1, 26460),
        ("inside_a_group_after_the_cut_44k", 44100, 16, 1, 26460),
        ("inside_a_press_44k", 44100, 16, -13231, 26460),
    ]
    fillers = {}
    for name, rate, bits, offset, length in cuts:
        d = group_size(rate)
        cut = PIECE_BLOCKS * 256 * d
        width = bits // 8
        if (rate, bits) not in fillers:
            # 0.2 s per key: enough keys to pass two cuts.
            keys = (KEYS * 100)[:int(2.3 * cut / rate / 0.2) + 1]
            tonegen("filler.wav", keys, "--rate", str(rate), "--bits", str(bits), "--noise", "8", "--seed", "5")
            fillers[(rate, bits)] = sample_data("filler.wav")
        filler = fillers[(rate, bits)]
        tonegen("press.wav", "5", "--rate", str(rate), "--bits", str(bits), "--gap-ms", "0",
                "--tone-ms", str(length * 1000 // rate))
        press = sample_data("press.wav")
        at = (cut + offset) * width
        data = filler[:at] + press + filler[at + len(press):]
        write_wav(name + ".wav", data, rate, bits, 1)
        code, out, err = same_for_every_job_count(["--json", name + ".wav"], name, jobs=(2, 5))
        record = json.loads(out)
        check(record["blockCount"] > 2 * PIECE_BLOCKS, "%s: %d blocks" % (name, record["blockCount"]))
        block = 256 * d
        fives = [p for p in record["presses"] if p["key"] == "5" and p["blockCount"] > 10]
        print("%s: %d blocks, cut at block %d, the press %r" % (name, record["blockCount"], PIECE_BLOCKS, fives))
        check(len(fives) == 1, "%s: one long press of 5: %r" % (name, fives))
        for p in fives:
            first = (cut + offset + block - 1) // block  # the first block wholly inside the tone
            check(abs(p["firstBlock"] - first) <= 1 and p["blockCount"] >= length // block - 1,
                  "%s: the press %r, not from block %d" % (name, p, first))
        for options in ([], ["--blocks"]):
            same_for_every_job_count(options + [name + ".wav"], "%s %s" % (name, options), jobs=(3,))


def with_sines(data, rate, frequencies, amplitude):
    """16-bit mono samples with steady sines of the amplitude added over their whole length."""
    import array
    import math
    samples = array.array("h", data)
    for n in range(len(samples)):
        v = samples[n] + sum(amplitude * math.sin(2 * math.pi * f * n / rate) for f in frequencies)
        samples[n] = max(-32768, min(32767, int(round(v))))
    return samples.tobytes()


def test_q24_jobs():
    """The q24 detector on several threads: one long press placed against the first
    cut of a long file, its start at a number of positions; every -j gives -j 1's
    presses, and the long press is one press. Among other sounds (steady sines
    below the low group, which fill the guard bins) the press is a steady one."""
    cuts = [
        # name, rate, press start relative to the cut (samples), its length, a break in its middle (ms),
        # among other sounds
        ("inside_a_press_8k", 8000, -2000, 4800, 0, False),
        ("press_from_the_cut_8k", 8000, 0, 4800, 0, False),
        ("press_up_to_the_cut_8k", 8000, -4800, 4800, 0, False),
        ("press_half_a_frame_before_the_cut_8k", 8000, -20, 4800, 0, False),
        ("press_half_a_frame_after_the_cut_8k", 8000, 20, 4800, 0, False),
        ("bridged_gap_across_the_cut_8k", 8000, -2400, 4800, 15, False),
        ("bridged_gap_just_after_the_cut_8k", 8000, -2300, 4800, 15, False),
        ("press_longer_than_the_warm_up_8k", 8000, -12000, 24000, 0, False),
        ("press_where_the_next_run_warms_up_8k", 8000, -8000, 3200, 0, False),
        ("inside_a_press_44k", 44100, -13231, 26460, 0, False),
        ("bridged_gap_across_the_cut_44k", 44100, -13230, 26460, 15, False),
        ("steady_press_across_the_cut_8k", 8000, -2000, 4800, 0, True),
        ("steady_press_from_the_cut_8k", 8000, 0, 4800, 0, True),
        ("steady_press_longer_than_the_warm_up_8k", 8000, -12000, 24000, 0, True),
    ]
    fillers = {}
    for name, rate, offset, length, gap, among in cuts:
        cut = q24_cut(rate)
        if rate not in fillers:
            # 0.2 s per key, all sixteen: enough keys to pass two cuts.
            keys = ("123456789*0#ABCD" * 80)[:int(2.2 * cut / rate / 0.2) + 1]
            tonegen("filler.wav", keys, "--rate", str(rate), "--bits", "16", "--noise", "8", "--seed", "5")
            fillers[rate] = sample_data("filler.wav")
        filler = fillers[rate]
        # Silence around the press, so that no key of the filler touches it.
        # Among other sounds: tones of 12 (8-bit units), each sine 28, together 9 dB above the tones.
        tonegen("press.wav", "5", "--rate", str(rate), "--bits", "16", "--gap-ms", "60",
                "--tone-ms", str(length * 1000 // rate), "--break-ms", str(gap), *(["--amplitude", "12"] if among else []))
        press = sample_data("press.wav")
        if among:
            press = with_sines(press, rate, (450, 530, 610), 28 * 256)
        at = (cut + offset - rate * 60 // 1000) * 2
        data = filler[:at] + press + filler[at + len(press):]
        write_wav(name + ".wav", data, rate, 16, 1)
        _, out, _ = same_for_every_job_count(["--detector", "q24", "--json", name + ".wav"], name, jobs=(2, 5))
        record = json.loads(out)
        fives = [p for p in record["presses"] if p["key"] == "5" and p["end"] - p["start"] > 0.3]
        print("%s: %d presses, cut at %.6f s, the long press %r" % (name, len(record["presses"]), cut / rate, fives))
        check(len(fives) == 1 and abs(fives[0]["start"] - (cut + offset) / rate) < 0.01,
              "%s: one long press of 5 from %.6f s: %r" % (name, (cut + offset) / rate, fives))
        check(record["presses"][-1]["end"] > 2 * cut / rate, "%s: presses past the second cut" % name)
        same_for_every_job_count(["--detector", "q24", name + ".wav"], name + " keys", jobs=(3,))


def test_folders():
    """Folders as arguments, --files-from, and a failing file among them."""
    def decode(arguments):
        # Found paths use the platform's separator: '\\' under Windows, written as it is.
        code, out, err = run(args.decoder, arguments)
        return code, out.replace(b"\\", b"/"), err.replace(b"\\", b"/")

    tonegen("one.wav", "1")
    tree = {
        "tree/a.wav": "12", "tree/B.WAV": "3", "tree/sub/c.Wav": "45", "tree/sub/deeper/d.wav": "6",
        "tree/sub/folder.wav/e.wav": "7", "tree/x.wave": "8", "tree/notes.txt": None, "tree/broken.wav": None,
    }
    for path, keys in sorted(tree.items()):
        os.makedirs(os.path.join(args.work, os.path.dirname(path)), exist_ok=True)
        if keys:
            tonegen(path, keys)
        else:
            with open(os.path.join(args.work, path), "wb") as f:
                f.write(b"not a WAV file")
    os.makedirs(os.path.join(args.work, "empty_folder"))
    found = ["tree/B.WAV", "tree/a.wav", "tree/broken.wav", "tree/sub/c.Wav", "tree/sub/deeper/d.wav",
             "tree/sub/folder.wav/e.wav"]
    expected = "".join("%s\t%s\n" % (p, tree[p]) for p in found if tree[p]).encode()
    broken = b"zerbafon-decode: tree/broken.wav is a text file, not WAV\n"
    for jobs in ("1", "4"):
        code, out, err = decode(["-j", jobs, "tree"])
        check((code, out, err) == (1, expected, broken), "folder -j %s: %d %r %r" % (jobs, code, out, err))
    code, out, err = decode(["one.wav", "tree/sub"])
    check((code, out, err) == (0, b"one.wav\t1\ntree/sub/c.Wav\t45\ntree/sub/deeper/d.wav\t6\n"
                                  b"tree/sub/folder.wav/e.wav\t7\n", b""), "files and folders: %r %r" % (out, err))

    # A folder without a .wav file below it says so, and the run is not a success;
    # the rest is still decoded.
    os.makedirs(os.path.join(args.work, "no_wav", "empty.wav"))
    with open(os.path.join(args.work, "no_wav", "notes.txt"), "wb") as f:
        f.write(b"not audio")
    with open(os.path.join(args.work, "empty_list.txt"), "wb") as f:
        f.write(b"empty_folder\n")

    def nothing_in(folder):
        return ("zerbafon-decode: %s: no audio file in this folder\n" % folder).encode()
    for arguments, want_out, want_err in [
        (["empty_folder"], b"", nothing_in("empty_folder")),
        (["no_wav"], b"", nothing_in("no_wav")),
        (["one.wav", "empty_folder", "tree/sub/deeper"], b"one.wav\t1\ntree/sub/deeper/d.wav\t6\n",
         nothing_in("empty_folder")),
        (["-j", "1", "--json", "no_wav", "one.wav"], None, nothing_in("no_wav")),
        (["--clip", "--json", "empty_folder"], b"", nothing_in("empty_folder")),
        (["--files-from", "empty_list.txt"], b"", nothing_in("empty_folder")),
    ]:
        code, out, err = decode(arguments)
        check(code == 1 and err == want_err and (want_out is None or out == want_out),
              "%r: %d %r %r" % (arguments, code, out, err))
    check(json.loads(decode(["--json", "no_wav", "one.wav"])[1])["file"] == "one.wav", "--json beside an empty folder")

    # A list: CRLF and blank lines, a folder, a missing file; named files come first.
    with open(os.path.join(args.work, "list.txt"), "wb") as f:
        f.write(b"tree/sub/deeper\r\n\r\nmissing.wav\ntree/a.wav")
    want_out = b"one.wav\t1\ntree/sub/deeper/d.wav\t6\ntree/a.wav\t12\n"
    want_err = error_line("missing.wav", MISSING)
    for jobs in ("1", "3"):
        code, out, err = decode(["-j", jobs, "--files-from", "list.txt", "one.wav"])
        check((code, out, err) == (1, want_out, want_err), "--files-from -j %s: %d %r %r" % (jobs, code, out, err))
    command = decoder_command(["--files-from", "-", "one.wav"])
    with open(os.path.join(args.work, "list.txt"), "rb") as f:
        done = subprocess.run(command, cwd=args.work, stdin=f, capture_output=True)
    check(done.stdout.replace(b"\r\n", b"\n").replace(b"\\", b"/") == want_out, "--files-from -: %r" % done.stdout)
    code, out, err = decode(["--files-from", "no-such-list.txt"])
    check(code == 2 and err.startswith(b"zerbafon-decode: cannot read the list 'no-such-list.txt'"),
          "a missing list: %d %r" % (code, err))


def decode_stdin(arguments, data, env=None):
    command = decoder_command(arguments)
    done = subprocess.run(command, cwd=args.work, input=data, capture_output=True, env=env)
    out, err = done.stdout, done.stderr
    if args.emulator:
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
    return done.returncode, out, err


def without_name(out, name):
    return out.replace(name.encode(), b"-")


def test_streams():
    """A WAV on standard input and headerless samples give the file's decode."""
    make_generated()
    for name, _, _, _ in GENERATED:
        with open(os.path.join(args.work, name), "rb") as f:
            whole = f.read()
        rate = wav_layout(name)[0]
        channels = struct.unpack_from("<H", whole, 22)[0]
        bits = struct.unpack_from("<H", whole, 34)[0]
        for options in (["--json"], ["--blocks"], []):
            _, reference, _ = decode(options + [name])
            expected = without_name(reference, name)
            variants = [("stream", whole)]
            for label, riff_size, data_size in (("sizes 0", 0, 0), ("sizes all ones", 0xFFFFFFFF, 0xFFFFFFFF)):
                write_wav("open.wav", whole[44:], rate, bits, channels, riff_size=riff_size, data_size=data_size)
                with open(os.path.join(args.work, "open.wav"), "rb") as f:
                    variants.append((label, f.read()))
            for label, data in variants:
                got = decode_stdin(options + ["-"], data)
                check(got == (0, expected, b""), "%s %s %s: %r" % (name, label, options, got[1][:300]))
                # The same bytes as a file decode the same: one rule for the open sizes.
                with open(os.path.join(args.work, "open.wav"), "wb") as f:
                    f.write(data)
                code, out, err = decode(options + ["open.wav"])
                check((code, without_name(out, "open.wav"), err) == (0, expected, b""),
                      "%s %s %s as a file: %d %r %r" % (name, label, options, code, out[:300], err))
            encoding = "u8" if bits == 8 else "s16le"
            raw = ["--raw", "--rate", str(rate), "--encoding", encoding, "--channels", str(channels)]
            got = decode_stdin(options + raw + ["-"], whole[44:])
            check(got == (0, expected, b""), "%s raw %s: %r" % (name, options, got))
            # A raw file by name gives the same, under its own name.
            with open(os.path.join(args.work, "raw.bin"), "wb") as f:
                f.write(whole[44:])
            code, out, err = decode(options + raw + ["raw.bin"])
            check((code, without_name(out, "raw.bin"), err) == (0, expected, b""), "%s raw file %s" % (name, options))

    # Every encoding converts as a WAV file of it does; s8 and s16be have no WAV tag
    # and are checked against the same samples as u8 and s16le.
    tonegen("loud16.wav", "147*", "--bits", "16", "--amplitude", "60", "--noise", "20")
    pcm16 = sample_data("loud16.wav")
    tonegen("loud8.wav", "147*", "--amplitude", "60", "--noise", "20")
    pcm8 = sample_data("loud8.wav")
    floats = b"".join(struct.pack("<f", struct.unpack_from("<h", pcm16, k)[0] / 32768.0)
                      for k in range(0, len(pcm16), 2))
    swapped = b"".join(pcm16[k + 1:k + 2] + pcm16[k:k + 1] for k in range(0, len(pcm16), 2))
    encodings = [
        # encoding, raw bytes, a WAV file of the same samples: tag, bits, data
        ("u8", pcm8, 1, 8, pcm8), ("s8", bytes(b ^ 0x80 for b in pcm8), 1, 8, pcm8),
        ("s16le", pcm16, 1, 16, pcm16), ("s16be", swapped, 1, 16, pcm16),
        ("mulaw", pcm8, 7, 8, pcm8), ("alaw", pcm8, 6, 8, pcm8), ("f32le", floats, 3, 32, floats),
    ]
    for encoding, data, tag, bits, wav_data in encodings:
        write_wav("as_wav.wav", wav_data, 8000, bits, 1, tag=tag)
        _, reference, _ = decode(["--blocks", "as_wav.wav"])
        got = decode_stdin(["--blocks", "--raw", "--rate", "8000", "--encoding", encoding, "-"], data)
        check(got == (0, reference, b""), "--encoding %s: %r" % (encoding, got[1][:200]))
        check(reference.count(b"\n") > 20, "--encoding %s: %d blocks" % (encoding, reference.count(b"\n")))

    # Streams that end early or say nothing.
    for label, data, expected in (("empty input", b"", (1, b"", error_line("-", "Cannot find RIFF chunk"))),
                                  ("header only", whole[:44], (0, b"\n", b""))):
        check(decode_stdin(["-"], data) == expected, "%s: %r" % (label, decode_stdin(["-"], data)))
    # Refused before anything is read, though a WAV stream waits on standard input.
    raw = ["--raw", "--encoding"]
    twice = "standard input ('-') can be read only once"
    usage = [
        (["--raw", "-"], "--raw needs --rate and --encoding"),
        (["--rate", "8000", "x.wav"], "--rate, --encoding and --channels describe --raw input"),
        (["--raw", "--rate", "8000", "--encoding", "s24le", "-"], None),
        (["-j", "0", "x.wav"], None),
        (raw + ["s16le", "--rate", "4294967295", "-"], "--rate 4294967295 is too high for s16le with 1 channel "
                                                       "(at most 67108864)"),
        (raw + ["f32le", "--rate", "16777217", "--channels", "2", "-"],
         "--rate 16777217 is too high for f32le with 2 channels (at most 16777216)"),
        (raw + ["s16le", "--rate", "8000", "--channels", "65535", "-"], "--channels 65535 is too many for s16le "
                                                                         "(at most 32767)"),
        (raw + ["u8", "--rate", "8000", "--channels", "65535", "-"], "--rate 8000 is too high for u8 with 65535 "
                                                                      "channels (at most 2048)"),
        (["-", "-"], twice),
        (["--raw", "--rate", "8000", "--encoding", "u8", "-", "-"], twice),
        (["--files-from", "-", "-"], twice),
        (["-", "every_key.wav", "--files-from", "-"], twice),
    ]
    for arguments, message in usage:
        code, out, err = decode_stdin(arguments, whole)
        check(code == 2 and out == b"" and (message is None or err.startswith(("zerbafon-decode: %s\n" % message).encode())),
              "%r: exit %d, %r" % (arguments, code, err))
    # Every long option that takes a value takes it as NAME=VALUE alike, on its own
    # or among others (the parser's options are made from the names given).
    spaced = [
        ["--raw", "--rate", "8000", "--encoding", "s16le", "--channels", "2", "-"],
        ["--detector", "q24", "--events", "-"],
        ["--channel", "1", "--events", "-"],
        ["--jobs", "2", "--blocks", "-"],
        ["--device", "x", "-"],
        ["--ext", "wav", "-"],
    ]
    for arguments in spaced:
        joined = []
        for argument in arguments:
            if joined and joined[-1].startswith("--") and not argument.startswith("-") and "=" not in joined[-1] \
                    and joined[-1] not in ("--raw", "--events", "--blocks"):
                joined[-1] += "=" + argument
            else:
                joined.append(argument)
        got, want = decode_stdin(joined, whole), decode_stdin(arguments, whole)
        check(got == want and (want[0] == 0) == ("--device" not in arguments), "%r: %r against %r" % (joined, got, want))
    # The limits themselves are taken.
    code, out, err = decode_stdin(raw + ["u8", "--rate", "2048", "--channels", "65535", "-"], bytes(65535 * 4))
    check((code, out, err) == (0, b"\n", b""), "u8, 65535 channels at 2048 Hz: %d %r %r" % (code, out, err))
    # A list on standard input that names standard input again.
    with open(os.path.join(args.work, "list.txt"), "wb") as f:
        f.write(b"every_key.wav\n-\n")
    for arguments, data in ((["--files-from", "-"], b"every_key.wav\n-\n"), (["-", "--files-from", "list.txt"], whole)):
        code, out, err = decode_stdin(arguments, data)
        check(code == 2 and out == b"" and err.startswith(("zerbafon-decode: %s\n" % twice).encode()),
              "%r with '-' in the list: exit %d, %r" % (arguments, code, err))


def test_live():
    """Keys played into the null sink, recorded by parec and piped in, come out as they are played."""
    if not os.environ.get("PULSE_SERVER"):
        # A sound server of our own: the Windows test session has one.
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        command = [os.path.join(root, "scripts", "wine-session.sh"), "--timeout", "240", "--",
                   sys.executable] + sys.argv
        sys.exit(subprocess.run(command).returncode)
    tonegen("live.wav", "159#", "--bits", "16", "--tone-ms", "200", "--gap-ms", "300", "--amplitude", "50")
    work = args.work
    recorder = subprocess.Popen(["parec", "--rate=8000", "--format=s16le", "--channels=1", "--latency-msec=20"],
                                stdout=subprocess.PIPE, cwd=work)
    command = decoder_command(["--json", "--raw", "--rate", "8000", "--encoding", "s16le", "-"])
    decoder = subprocess.Popen(command, stdin=recorder.stdout, stdout=subprocess.PIPE, cwd=work)
    recorder.stdout.close()
    time.sleep(1.0)  # the recording runs before the keys are played
    started = time.time()
    player = subprocess.run(["paplay", "live.wav"], cwd=work, capture_output=True)
    check(player.returncode == 0, "paplay: %r" % player.stderr)
    played = time.time() - started
    # Each press is out as soon as it has ended: read them while the pipe stays open.
    os.set_blocking(decoder.stdout.fileno(), False)
    out = b""
    deadline = time.time() + 5
    while out.count(b'"key"') < 4 and time.time() < deadline:
        time.sleep(0.1)
        out += decoder.stdout.read() or b""
    seen = time.time() - started
    recorder.terminate()
    recorder.wait()
    rest, _ = decoder.communicate(timeout=20)
    out += rest or b""
    text = out.decode().replace("\r\n", "\n")
    print("live: played for %.1f s, four presses out %.1f s after the start" % (played, seen))
    check(decoder.returncode == 0, "the decoder's exit %r" % decoder.returncode)
    check(text.startswith('{"file":"-","sampleRate":8000,"presses":[{"key":"1"'), "live output %r" % text[:200])
    keys = "".join(json.loads(text)["presses"][k]["key"] for k in range(len(json.loads(text)["presses"])))
    check(keys == "159#", "live keys %r" % keys)
    check(out.count(b'"key"') >= 4 and seen < played + 3, "the presses came %.1f s after the playing began "
          "(played for %.1f s) while the pipe was still open" % (seen, played))


def test_progress():
    """The progress line: on a terminal once the work runs past a second, moving
    with the audio for every detector and --clip; never with --quiet or when
    standard error is not a terminal."""
    if args.emulator:
        print("progress: a terminal under the emulator is not the program's console; not run there")
        return
    import pty
    import re
    tonegen("slow.wav", "2468", "--bits", "16", "--tone-ms", "300", "--gap-ms", "300")
    # Ten minutes of audio, fed over two seconds: about 300 times real time.
    repeats = 250
    data = sample_data("slow.wav") * repeats
    raw = ["--raw", "--rate", "8000", "--encoding", "s16le", "-"]

    def slowly(options, terminal):
        """Feeds the samples over about two seconds; the decoder's standard error is a terminal or a pipe."""
        master, slave = pty.openpty() if terminal else os.pipe()[::-1]
        decoder = subprocess.Popen([args.decoder] + grid_arguments(options + raw), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=slave, cwd=args.work)
        os.close(slave)
        pieces = 20
        for k in range(pieces):
            decoder.stdin.write(data[k * len(data) // pieces:(k + 1) * len(data) // pieces])
            decoder.stdin.flush()
            time.sleep(0.1)
        decoder.stdin.close()
        out = decoder.stdout.read()
        decoder.wait()
        err = b""
        while True:
            try:
                piece = os.read(master, 4096)
            except OSError:
                break
            if not piece:
                break
            err += piece
        os.close(master)
        return out, err

    line = re.compile(rb"(\d+) of 1 files, (\d+\.\d\d) h of audio, (\d+) times real time")
    for options, keys in (([], b"2468"), (["--detector", "q24"], b"2468"), (["--clip"], None)):
        out, err = slowly(options, True)
        expected = keys * repeats + b"\n" if keys else b""
        check(out == expected, "%r: output with progress: %r" % (options, out[:100]))
        drawn = [(float(m.group(2)), int(m.group(3))) for m in line.finditer(err)]
        print("%r: %d drawings, the last %r" % (options, len(drawn), drawn[-1:]))
        # A drawing a quarter of a second: several in two seconds, the audio done
        # growing and the speed above real time.
        check(len(drawn) >= 2 and drawn[-1][0] > 0 and drawn[-1][1] > 1 and
              [h for h, _ in drawn] == sorted(h for h, _ in drawn) and drawn[-1][0] > drawn[0][0],
              "%r: the progress line does not move: %r" % (options, err[:300]))
        check(err.endswith(b"\r" + b" " * 79 + b"\r"), "%r: the line is cleared at the end: %r" % (options, err[-100:]))
    for options, terminal, what in (([ "--quiet"], True, "--quiet"), ([], False, "a pipe")):
        out, err = slowly(options, terminal)
        check(out == b"2468" * repeats + b"\n" and err == b"", "%s: %r %r" % (what, out[:100], err))


# --- inputs that fail, or are no regular files --------------------------------

def native_only(what):
    """Pipes, FIFOs, devices, LD_PRELOAD and permissions are this system's: not under Wine."""
    if args.emulator:
        print("%s: not under an emulator" % what)
        return False
    return True


def read_errors():
    """A read that fails in the middle of an input: what came before is out, then
    the input's message with the system's reason, exit 1; the next input decodes."""
    if not native_only("read errors") or not args.read_shim:
        return
    tonegen("big.wav", KEYS * 80)  # 960 keys of 0.2 s: 1.5 MB, three runs of blocks for -j
    tonegen("after.wav", "1")
    fail_at = 1000000
    with open(os.path.join(args.work, "big.wav"), "rb") as f:
        whole = f.read()
    with open(os.path.join(args.work, "cut.wav"), "wb") as f:
        f.write(whole[:fail_at])
    # Under AddressSanitizer the shim comes before its runtime in the library list;
    # that is harmless here, since the shim allocates nothing.
    asan = ":".join(o for o in [os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"] if o)
    shim = dict(os.environ, LD_PRELOAD=args.read_shim, READ_FAILURE_AT=str(fail_at), ASAN_OPTIONS=asan)
    in_file = dict(shim, READ_FAILURE_PATH="big.wav")
    in_pipe = dict(shim, READ_FAILURE_PATH="pipe:")
    failed = error_line("big.wav", "Cannot read the input: Input/output error")
    # With q24 and --clip the read fails past the end of a run of the file (which
    # reads on until its presses have ended): the run that holds the failure names it.
    for options in ([], ["--json"], ["--blocks"], ["--detector", "q24"], ["--clip", "--json"]):
        _, expected, _ = decode(options + ["cut.wav", "after.wav"])
        expected = expected.replace(b"cut.wav", b"big.wav")
        check(expected.count(b"\n") >= 2, "%s: the cut file decodes: %r" % (options, expected[:200]))
        for jobs in (["-j", "1"], ["-j", "4"]):
            got = decode(jobs + options + ["big.wav", "after.wav"], in_file)
            check(got == (1, expected, failed), "%s %s: a read error in a file: %d %r %r" %
                  (jobs, options, got[0], got[1][:200], got[2]))
    raw = ["--raw", "--rate", "8000", "--encoding", "u8"]
    for label, options, data in (("a WAV stream", [], whole), ("raw samples", raw, whole[44:])):
        _, expected, _ = decode_stdin(options + ["-"], data[:fail_at])
        got = decode_stdin(options + ["-"], data, in_pipe)
        check(got == (1, expected, error_line("-", "Cannot read the input: Input/output error")),
              "%s: a read error on standard input: %d %r %r" % (label, got[0], got[1][:200], got[2]))

    # A closed standard input is no empty one.
    closed = error_line("-", "Cannot read the input: Bad file descriptor")
    for options, out in ((raw, b"\n"), ([], b"")):
        done = subprocess.run([args.decoder] + grid_arguments(options + ["-"]), cwd=args.work, capture_output=True,
                              preexec_fn=lambda: os.close(0))
        check((done.returncode, done.stdout, done.stderr) == (1, out, closed),
              "%s <&-: %d %r %r" % (options, done.returncode, done.stdout, done.stderr))


def feed_later(path, data):
    """Writes data into the FIFO or pipe descriptor once a reader opens it, on a thread."""
    import threading

    def write():
        try:
            if isinstance(path, int):
                with os.fdopen(path, "wb") as f:
                    f.write(data)
            else:
                with open(path, "wb") as f:
                    f.write(data)
        except BrokenPipeError:
            pass

    thread = threading.Thread(target=write, daemon=True)
    thread.start()
    return thread


def raw_streams():
    """--raw on a FIFO, <(cmd), /dev/stdin on a pipe or a device: read to the end, as standard input."""
    if not native_only("--raw on FIFOs and devices"):
        return
    tonegen("raw_source.wav", "2580")
    data = sample_data("raw_source.wav")
    with open(os.path.join(args.work, "raw.bin"), "wb") as f:
        f.write(data)
    raw = ["--raw", "--rate", "8000", "--encoding", "u8"]
    expected = decode(raw + ["raw.bin"])
    check(expected == (0, b"2580\n", b""), "raw.bin: %r" % (expected,))
    fifo = os.path.join(args.work, "raw.fifo")
    os.mkfifo(fifo)
    writer = feed_later(fifo, data)
    check(decode(raw + ["raw.fifo"], timeout=60) == expected, "--raw on a FIFO")
    writer.join(5)
    read_end, write_end = os.pipe()
    writer = feed_later(write_end, data)
    done = subprocess.run([args.decoder] + grid_arguments(raw + ["/dev/fd/%d" % read_end]), cwd=args.work, capture_output=True,
                          pass_fds=(read_end,), timeout=60)
    os.close(read_end)
    check((done.returncode, done.stdout, done.stderr) == expected, "--raw on <(cmd): %r" % (done.stdout,))
    check(decode_stdin(raw + ["/dev/stdin"], data) == expected, "--raw on /dev/stdin on a pipe")
    # A device without end: its blocks keep coming.
    import select
    process = subprocess.Popen([args.decoder] + grid_arguments(["--blocks"] + raw + ["/dev/zero"]), cwd=args.work,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = b""
    deadline = time.time() + 60
    while out.count(b"\n") < 100 and time.time() < deadline:
        if select.select([process.stdout], [], [], 1)[0]:
            piece = os.read(process.stdout.fileno(), 65536)
            if not piece:
                break
            out += piece
    process.kill()
    process.communicate()
    check(out.count(b"\n") >= 100, "--raw on /dev/zero: %d lines" % out.count(b"\n"))


def unreadable_folders():
    """A folder that cannot be read, named or below one, is said, and the rest decodes."""
    if not native_only("unreadable folders"):
        return
    # The superuser reads every folder: the decoder then runs as nobody.
    as_user = []
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            print("unreadable folders: no setpriv to leave the superuser")
            return
        as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    tonegen("one.wav", "1")
    for path, keys in (("shelf/a.wav", "12"), ("shelf/locked/b.wav", "3"), ("shelf/open/c.wav", "45"),
                       ("locked_top/d.wav", "6")):
        os.makedirs(os.path.join(args.work, os.path.dirname(path)), exist_ok=True)
        tonegen(path, keys)
    locked = [os.path.join(args.work, p) for p in ("shelf/locked", "locked_top")]
    for folder in locked:
        os.chmod(folder, 0)
    try:
        for jobs in ("1", "3"):
            done = subprocess.run(as_user + [args.decoder] + grid_arguments(["-j", jobs, "shelf", "locked_top", "one.wav"]),
                                  cwd=args.work, capture_output=True)
            check((done.returncode, done.stdout, done.stderr) ==
                  (1, b"shelf/a.wav\t12\nshelf/open/c.wav\t45\none.wav\t1\n",
                   b"zerbafon-decode: cannot read folder shelf/locked: Permission denied\n"
                   b"zerbafon-decode: cannot read folder locked_top: Permission denied\n"),
                  "unreadable folders -j %s: %d %r %r" % (jobs, done.returncode, done.stdout, done.stderr))
    finally:
        for folder in locked:
            os.chmod(folder, 0o755)


def not_regular_files():
    """A folder walk takes regular files only; a FIFO named on the command line is
    read as a stream, and each input's lines are out before the next is opened."""
    if not native_only("FIFOs"):
        return
    import select
    os.makedirs(os.path.join(args.work, "piped"))
    tonegen("piped/a.wav", "12")
    os.mkfifo(os.path.join(args.work, "piped/b.wav"))
    for jobs in ("1", "4"):
        got = decode(["-j", jobs, "piped"], timeout=60)
        check(got == (0, b"piped/a.wav\t12\n", b""), "a FIFO in a folder -j %s: %r" % (jobs, got))
    tonegen("one.wav", "1")
    tonegen("late_source.wav", "369")
    with open(os.path.join(args.work, "late_source.wav"), "rb") as f:
        late = f.read()
    fifo = os.path.join(args.work, "late.wav")
    os.mkfifo(fifo)
    for jobs in ("1", "4"):
        process = subprocess.Popen([args.decoder] + grid_arguments(["-j", jobs, "one.wav", "late.wav"]), cwd=args.work,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The decoder waits in the FIFO's open: one.wav's line must be out already.
        first = b""
        deadline = time.time() + 30
        while not first.endswith(b"\n") and time.time() < deadline:
            if select.select([process.stdout], [], [], 1)[0]:
                first += os.read(process.stdout.fileno(), 4096)
        check(first == b"one.wav\t1\n", "-j %s: the first file's line before the FIFO opens: %r" % (jobs, first))
        try:
            with open(fifo, "wb") as f:
                f.write(late)
        except BrokenPipeError:
            pass
        out, err = process.communicate(timeout=60)
        check((process.returncode, first + out, err) == (0, b"one.wav\t1\nlate.wav\t369\n", b""),
              "-j %s: a FIFO named: %d %r %r" % (jobs, process.returncode, first + out, err))


def endless_zeros():
    """Zeros are no RIFF file: refused at once, also where they never end."""
    if not native_only("endless zeros"):
        return
    got = decode(["/dev/zero"], timeout=60)
    check(got == (1, b"", error_line("/dev/zero", "Cannot find RIFF chunk")), "/dev/zero: %r" % (got,))
    process = subprocess.Popen([args.decoder] + grid_arguments(["-"]), cwd=args.work, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    written, piece = 0, bytes(65536)
    try:
        while written < 64 << 20:
            process.stdin.write(piece)
            written += len(piece)
        process.stdin.close()
    except BrokenPipeError:
        pass
    out, err = process.stdout.read(), process.stderr.read()
    process.wait(60)
    check((process.returncode, out, err) == (1, b"", error_line("-", "Cannot find RIFF chunk")),
          "zeros on standard input: %d %r %r" % (process.returncode, out, err))
    check(written <= 1 << 20, "zeros on standard input: %d bytes taken before the answer" % written)


def named_formats():
    """A file of another format says what it is; a missing one why it cannot be opened."""
    tonegen("source.wav", "147", "--bits", "16")
    made = [
        # name, ffmpeg options (None: sox -B), what it is
        ("song.flac", ["-c:a", "flac", "-f", "flac"], "a FLAC"),
        ("voice.opus", ["-c:a", "libopus", "-f", "ogg"], "an Ogg Opus"),
        ("music.ogg", ["-c:a", "libvorbis", "-f", "ogg"], "an Ogg Vorbis"),
        ("tagged.mp3", ["-c:a", "libmp3lame", "-f", "mp3"], "an MP3"),
        ("bare.mp3", ["-c:a", "libmp3lame", "-f", "mp3", "-id3v2_version", "0", "-write_xing", "0"], "an MP3"),
        ("tune.m4a", ["-c:a", "aac", "-f", "ipod"], "an M4A"),
        ("sound.aiff", ["-f", "aiff"], "an AIFF"),
        ("sound.au", ["-f", "au"], "an AU"),
        ("sound.caf", ["-f", "caf"], "a CAF"),
        ("sound.wma", ["-c:a", "wmav2", "-f", "asf"], "an ASF (WMA, WMV)"),
        ("sound.mka", ["-c:a", "pcm_s16le", "-f", "matroska"], "a Matroska"),
        ("sound.webm", ["-c:a", "libopus", "-f", "webm"], "a WebM"),
        ("long.wav", ["-c:a", "pcm_s16le", "-f", "wav", "-rf64", "always"], "an RF64"),
        ("big_endian.wav", None, "a RIFX (big-endian RIFF)"),
    ]
    # With FFmpeg the other formats are read; without it they are named.
    ffmpeg = b"FFmpeg" in decode(["--version"])[1]
    other = ", not WAV" if ffmpeg else "; this build reads WAV and raw PCM"
    cases, read = [], []
    for name, options, what in made:
        if options is None:
            command = ["sox", "source.wav", "-B", name]
        else:
            command = ["ffmpeg", "-v", "error", "-y", "-i", "source.wav"] + options + [name]
        try:
            done = subprocess.run(command, cwd=args.work, capture_output=True)
        except FileNotFoundError:
            print("%s: no %s" % (name, command[0]))
            continue
        check(done.returncode == 0, "%s: %r" % (command, done.stderr[-300:]))
        if ffmpeg and options is not None:  # FFmpeg 5.1 misreads RIFX: it stays named
            read.append(name)
        else:
            cases.append((name, "%s is %s file%s" % (name, what, other)))
    for name, content, what in (("notes.wav", "keys: 1 2 3\r\nnext line\n".encode(), "a text"),
                                ("utf8.wav", "Tast\u00e9 \u260e\n".encode(), "a text"),
                                ("speech.amr", b"#!AMR\n" + bytes([0x3C]) + bytes(31), "an AMR")):
        with open(os.path.join(args.work, name), "wb") as f:
            f.write(content)
        if not (ffmpeg and name.endswith(".amr")):  # FFmpeg reads the AMR header and its one frame
            cases.append((name, "%s is %s file%s" % (name, what, ", not WAV" if what == "a text" else other)))
    cases.append(("missing.wav", "missing.wav: " + MISSING))
    for name in read:
        for options in ([], ["--detector", "q24"]):
            got = decode(options + [name])
            check(got == (0, b"147\n", b""), "%s %s read through FFmpeg: %r" % (options, name, got))
    for name, message in cases:
        for options in ([], ["--json"], ["--detector", "q24"]):
            got = decode(options + [name])
            check(got == (1, b"", ("zerbafon-decode: %s\n" % message).encode()), "%s %s: %r" % (options, name, got))
    for option, value, message in (("--rate", "abc", "'abc' is not a number"), ("--rate", "-5", "'-5' is not a number"),
                                   ("--channels", "0", "'0' is not in range 1 to 65535"),
                                   ("-j", "4x", "'4x' is not a number")):
        got = decode(["--raw", "--encoding", "u8", "--rate", "8000", option, value, "x.raw"])
        want = ("zerbafon-decode: %s: %s\n" % ("--jobs" if option == "-j" else option, message)).encode()
        check(got[0] == 2 and got[2].startswith(want), "%s %s: %r" % (option, value, got))


def test_inputs():
    read_errors()
    raw_streams()
    unreadable_folders()
    not_regular_files()
    endless_zeros()
    named_formats()


GROUPS = {"hostile": test_hostile, "keys": test_keys, "blocks": test_blocks, "json": test_json, "errors": test_errors,
          "several": test_several, "names": test_names, "large": test_large, "q24": test_q24, "jobs": test_jobs,
          "q24_jobs": test_q24_jobs,
          "folders": test_folders, "streams": test_streams, "live": test_live, "progress": test_progress,
          "inputs": test_inputs}


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--tonegen", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--read-shim", default="", help="read_failure_shim.c built, for LD_PRELOAD")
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
