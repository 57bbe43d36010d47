#!/usr/bin/env python3
"""zerbafon-decode on every other audio format: keys and a caller-ID message made
by tonegen as WAV, encoded by ffmpeg or sox at test time, must give the WAV's
presses (within the codec's delay) and its message; damaged files of each format
give their name and FFmpeg's words; channels, folders of mixed formats, the
audio track of a video.

usage: formats_cli_test.py GROUP --decoder EXE --tonegen EXE --work DIR [--emulator CMD]

The driver is decode_cli_test.py's. The Windows builds read WAV and raw only:
there the group "named" checks the format names instead.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode_cli_test as cli  # noqa: E402

check = cli.check
run = cli.run
KEYS = "123456789*0#ABCD"
MESSAGE = "80" + "".join("%02x%02x" % (c, len(t)) + t.encode().hex()
                         for c, t in ((0x01, "12241830"), (0x02, "08005551212"), (0x07, "JOHN DOE")))

# name, how it is made from the 16-bit 8 kHz WAV (ffmpeg options or a sox call), the
# most a press's start and end may move (ms: the codec's delay and what its frames
# smear), whether the caller-ID message survives the codec.
FORMATS = [
    ("flac", ["ffmpeg"], 0, True),
    ("aiff", ["ffmpeg"], 0, True),
    ("au", ["ffmpeg"], 0, True),
    ("caf", ["ffmpeg"], 0, True),
    ("ogg", ["ffmpeg", "-c:a", "libvorbis", "-q:a", "6"], 6, True),
    ("opus", ["ffmpeg", "-c:a", "libopus", "-b:a", "48k"], 6, True),
    ("webm", ["ffmpeg", "-c:a", "libopus", "-b:a", "48k"], 6, True),
    ("mka", ["ffmpeg", "-c:a", "flac"], 0, True),
    ("mp3", ["ffmpeg", "-c:a", "libmp3lame", "-b:a", "64k"], 6, True),
    ("m4a", ["ffmpeg", "-c:a", "aac", "-b:a", "64k"], 6, True),
    # Raw ADTS carries no edit list: the encoder's 1024 samples of priming (128 ms) stay in.
    ("aac", ["ffmpeg", "-c:a", "aac", "-b:a", "64k", "-f", "adts"], 134, True),
    ("mp4", ["ffmpeg", "-c:a", "aac", "-b:a", "64k"], 6, True),
    # WMA: 512 samples of the encoder's delay (64 ms) stay in.
    ("wma", ["ffmpeg", "-c:a", "wmav2", "-b:a", "64k"], 70, True),
    # G.722's sub-band filters delay by 10 ms; its error on FSK spoils a character or two.
    ("g722", ["ffmpeg", "-ar", "16000", "-c:a", "g722"], 12, False),
    # Speech codecs: the keys pass, delayed; FSK only in part.
    ("gsm", ["sox"], 21, False),
    ("amr", ["sox", "-C", "7"], 16, False),
]


def tonegen(name, options, keys=None):
    code, _, err = run(cli.args.tonegen, options + [name] + ([keys] if keys else []))
    if code != 0:
        sys.exit("tonegen failed for %s: %r" % (name, err))


def encode(source, name, how):
    if how[0] == "sox":
        extra = how[1:]
        command = ["sox", source] + extra + ["-t", "amr-nb" if name.endswith(".amr") else "gsm", name]
    else:
        command = ["ffmpeg", "-loglevel", "error", "-y", "-i", source] + how[1:] + [name]
    done = subprocess.run(command, cwd=cli.args.work, capture_output=True)
    if done.returncode != 0:
        sys.exit("%s failed for %s: %r" % (how[0], name, done.stderr))


def presses(arguments):
    code, out, err = run(cli.args.decoder, arguments)
    check(code == 0 and err == b"", "%r: exit %d, %r" % (arguments, code, err))
    return [p for line in out.decode().split("\n")[:-1] for p in json.loads(line)["presses"]]


def last_fields(out):
    """The fields after the start of the last line of plain --clip output (after its header)."""
    found = out.split(b"\n")[:-1]
    return found[-1].split(b"\t")[1:] if len(found) > 1 else None


def compare(label, wav, got, most_ms):
    """The same keys; starts and ends within most_ms of the WAV's. Returns the largest shift in ms."""
    keys_wav, keys_got = "".join(p["key"] for p in wav), "".join(p["key"] for p in got)
    check(keys_wav == keys_got, "%s: keys %r, the WAV's %r" % (label, keys_got, keys_wav))
    if keys_wav != keys_got:
        return None
    shift = max([abs(a[t] - b[t]) * 1000 for a, b in zip(wav, got) for t in ("start", "end")] + [0])
    check(shift <= most_ms, "%s: a press moved %.1f ms (at most %d)" % (label, shift, most_ms))
    return shift


def test_formats():
    """Each format against the WAV it was made from: grid and q24 presses, and --clip."""
    tonegen("keys.wav", ["--bits", "16", "--level-dbfs", "-10", "--tone-ms", "80", "--gap-ms", "80"], KEYS)
    tonegen("clip.wav", ["--bits", "16", "--level-dbfs", "-10", "--clip", "bell202:" + MESSAGE])
    grid_wav = presses(["--json", "keys.wav"])
    q24_wav = presses(["--json", "--detector", "q24", "keys.wav"])
    code, clip_wav, _ = run(cli.args.decoder, ["--clip", "clip.wav"])
    check(code == 0 and b"JOHN DOE" in clip_wav, "the WAV's message: %r" % clip_wav)
    for extension, how, most_ms, fsk in FORMATS:
        for source in ("keys.wav", "clip.wav"):
            encode(source, source.replace(".wav", "." + extension), how)
        keys, clip = "keys." + extension, "clip." + extension
        # The grid detector's presses are whole 32 ms blocks: a shift below a block may move one.
        grid = compare(extension + " grid", [p for p in grid_wav if p["key"] in "0123456789*#"],
                       presses(["--json", keys]), most_ms + 32)
        q24 = presses(["--json", "--detector", "q24", keys])
        shift = compare(extension + " q24", q24_wav, q24, most_ms)
        code, out, err = run(cli.args.decoder, ["--clip", clip])
        same = last_fields(out) == last_fields(clip_wav)
        if fsk:
            check(code == 0 and same, "%s --clip: %r, the WAV's %r (%r)" % (extension, out, clip_wav, err))
        else:
            check(code == 0, "%s --clip: exit %d, %r" % (extension, code, err))
        print("%-5s grid shift %s ms, q24 shift %s ms, caller ID %s" %
              (extension, "%.1f" % grid if grid is not None else "-", "%.1f" % shift if shift is not None else "-",
               "same" if same else "not read whole"))


def test_damaged():
    """Truncated and corrupt files of each format: a message naming the file or the
    presses before the damage; never a crash or a hang."""
    tonegen("keys.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "123456789*0#")
    for extension, how, _, _ in FORMATS:
        name = "keys." + extension
        encode("keys.wav", name, how)
        with open(os.path.join(cli.args.work, name), "rb") as f:
            data = f.read()
        damaged = {
            "truncated": data[:len(data) // 2],
            "header only": data[:40],
            # Every 97th byte flipped after the first 64: the header stands, the data does not.
            "corrupt": data[:64] + bytes(b ^ 0x5A if k % 97 == 0 else b for k, b in enumerate(data[64:])),
            "zeros": data[:64] + bytes(len(data) - 64),
        }
        for label, content in damaged.items():
            broken = "%s-%s.%s" % (extension, label.replace(" ", "-"), extension)
            with open(os.path.join(cli.args.work, broken), "wb") as f:
                f.write(content)
            for detector in (["--detector", "grid"], ["--detector", "q24"], ["--clip"]):
                try:
                    code, out, err = run(cli.args.decoder, detector + [broken, "keys.wav"])
                except subprocess.TimeoutExpired:
                    check(False, "%s %s: hung" % (broken, detector))
                    continue
                lines = out.decode("utf-8", "replace").split("\n")
                check(code in (0, 1), "%s %s: exit %d, %r" % (broken, detector, code, err[-300:]))
                check(code == 0 or err.startswith(("zerbafon-decode: %s: " % broken).encode()),
                      "%s %s: the message %r" % (broken, detector, err))
                check(err.count(b"\n") <= 1, "%s %s: one message at most: %r" % (broken, detector, err))
                if detector[0] != "--clip":
                    check(lines[-2] == "keys.wav\t123456789*0#", "%s %s: the next file %r" % (broken, detector, lines))
    # Not audio at all, by any name: what it is.
    with open(os.path.join(cli.args.work, "notes.mp3"), "wb") as f:
        f.write(b"shopping list: milk, bread\n" * 20)
    code, out, err = run(cli.args.decoder, ["notes.mp3"])
    check((code, err) == (1, b"zerbafon-decode: notes.mp3 is a text file, not WAV\n"), "notes.mp3: %d %r" % (code, err))


def test_video():
    """The audio track of a video; a video without one."""
    tonegen("keys.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "0301#")
    video = ["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2"]
    for name, codecs in (("call.mp4", ["-c:v", "libx264", "-c:a", "aac"]), ("call.mkv", ["-c:v", "mpeg4"])):
        done = subprocess.run(video + ["-i", "keys.wav", "-shortest"] + codecs + [name], cwd=cli.args.work,
                              capture_output=True)
        check(done.returncode == 0, "ffmpeg %s: %r" % (name, done.stderr))
        for detector in ([], ["--detector", "q24"]):
            code, out, err = run(cli.args.decoder, detector + [name])
            check((code, out, err) == (0, b"0301#\n", b""), "%s %r: %d %r %r" % (name, detector, code, out, err))
    subprocess.run(video + ["-c:v", "mpeg4", "silent.mkv"], cwd=cli.args.work, capture_output=True)
    code, out, err = run(cli.args.decoder, ["silent.mkv", "keys.wav"])
    check((code, out, err) == (1, b"keys.wav\t0301#\n", b"zerbafon-decode: silent.mkv: no audio track\n"),
          "silent.mkv: %d %r %r" % (code, out, err))


def test_channels():
    """--channel N takes one channel of a WAV or of any other format; one beyond the file's is an error."""
    tonegen("left.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "1234")
    tonegen("right.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "9876")
    subprocess.run(["sox", "-M", "left.wav", "right.wav", "both.wav"], cwd=cli.args.work, check=True)
    encode("both.wav", "both.flac", ["ffmpeg"])
    encode("both.wav", "both.ogg", ["ffmpeg", "-c:a", "libvorbis"])
    for name in ("both.wav", "both.flac", "both.ogg"):
        for detector in ([], ["--detector", "q24"], ["-j", "1"]):
            for channel, keys in (([], "1234"), (["--channel", "1"], "1234"), (["--channel", "2"], "9876")):
                code, out, err = run(cli.args.decoder, detector + channel + [name])
                check((code, out, err) == (0, keys.encode() + b"\n", b""),
                      "%s %r %r: %d %r %r" % (name, detector, channel, code, out, err))
        code, out, err = run(cli.args.decoder, ["--channel", "3", name])
        check((code, err) == (1, ("zerbafon-decode: %s: no channel 3 (it has 2)\n" % name).encode()),
              "%s --channel 3: %d %r" % (name, code, err))
    for bad in ("0", "x", "-1", "99999"):
        code, out, err = run(cli.args.decoder, ["--channel", bad, "both.wav"])
        check(code == 2 and b"--channel takes" in err, "--channel %s: %d %r" % (bad, code, err))


def test_folders():
    """A folder of mixed formats: every audio file by its extension, in any case; --ext changes the set."""
    os.makedirs(os.path.join(cli.args.work, "calls", "old"))
    tonegen("calls/a.wav", ["--bits", "16"], "1")
    for name, key, how in (("calls/b.FLAC", "2", ["ffmpeg", "-f", "flac"]), ("calls/c.mp3", "3", ["ffmpeg"]),
                           ("calls/old/d.ogg", "4", ["ffmpeg"]), ("calls/e.M4A", "5", ["ffmpeg", "-f", "ipod"]),
                           ("calls/f.opus", "6", ["ffmpeg"])):
        tonegen("key.wav", ["--bits", "16"], key)
        encode("key.wav", name, how)
    with open(os.path.join(cli.args.work, "calls", "notes.txt"), "w") as f:
        f.write("not audio\n")
    code, out, err = run(cli.args.decoder, ["calls"])
    check((code, out, err) == (0, b"calls/a.wav\t1\ncalls/b.FLAC\t2\ncalls/c.mp3\t3\ncalls/e.M4A\t5\n"
                                  b"calls/f.opus\t6\ncalls/old/d.ogg\t4\n", b""), "calls: %d %r %r" % (code, out, err))
    for ext, wanted in (("flac,MP3", b"calls/b.FLAC\t2\ncalls/c.mp3\t3\n"), (".ogg", b"calls/old/d.ogg\t4\n"),
                        ("txt", b"")):
        code, out, err = run(cli.args.decoder, ["--ext", ext, "calls"])
        check(out == wanted, "--ext %s: %d %r %r" % (ext, code, out, err))
    code, out, err = run(cli.args.decoder, ["--ext", "wav,,mp3", "calls"])
    check(code == 2 and b"--ext takes" in err, "--ext with an empty entry: %d %r" % (code, err))


def test_named():
    """A build without FFmpeg names the format from the first bytes and --version says what it reads."""
    code, out, _ = run(cli.args.decoder, ["--version"])
    ffmpeg = b"FFmpeg" in out
    check(code == 0 and out.split(b"\n")[1].startswith(b"reads WAV"), "--version: %r" % out)
    if ffmpeg:
        print("named: this build reads every format through FFmpeg; nothing to name")
        return
    samples = {"x.mp3": b"ID3\x04\x00" + bytes(60), "x.flac": b"fLaC" + bytes(60),
               "x.m4a": b"\x00\x00\x00\x20ftypM4A " + bytes(60), "x.ogg": b"OggS" + bytes(24) + b"\x01vorbis" + bytes(30),
               "x.opus": b"OggS" + bytes(24) + b"OpusHead" + bytes(30), "x.amr": b"#!AMR\n" + bytes(60)}
    names = {"x.mp3": "an MP3", "x.flac": "a FLAC", "x.m4a": "an M4A", "x.ogg": "an Ogg Vorbis", "x.opus": "an Ogg Opus",
             "x.amr": "an AMR"}
    for name, data in samples.items():
        with open(os.path.join(cli.args.work, name), "wb") as f:
            f.write(data)
        code, out, err = run(cli.args.decoder, [name])
        wanted = "zerbafon-decode: %s is %s file; this build reads WAV and raw PCM\n" % (name, names[name])
        check((code, out, err) == (1, b"", wanted.encode()), "%s: %d %r %r" % (name, code, out, err))


GROUPS = {"formats": test_formats, "damaged": test_damaged, "video": test_video, "channels": test_channels,
          "folders": test_folders, "named": test_named}


def main():
    cli.GROUPS = GROUPS
    return cli.main()


if __name__ == "__main__":
    sys.exit(main())
