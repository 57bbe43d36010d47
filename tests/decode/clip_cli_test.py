#!/usr/bin/env python3
"""zerbafon-decode --clip from the outside: caller-ID messages in files made by
tonegen's modulator, read back field by field.

usage: clip_cli_test.py GROUP --decoder EXE --tonegen EXE --work DIR [--emulator CMD]

The driver is decode_cli_test.py's: each GROUP works in its own folder under
DIR, and with an emulator (Wine) both programs run under it.
"""
import json
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode_cli_test as cli  # noqa: E402  (its checks, its runner and its main)

FIELDS = ["file", "standard", "start", "type", "typeName", "startKey", "checksum", "time", "month", "day", "hour",
          "minute", "number", "name", "numberAbsent", "nameAbsent"]
HEADER = "start\tstandard\ttype\ttypeName\tstartKey\tchecksum\ttime\tnumber\tname"
BITS_BEFORE_MESSAGE = 300 + 180  # tonegen's seizure and mark

check = cli.check
run = cli.run


def tonegen(name, options, keys=None):
    code, _, err = run(cli.args.tonegen, options + [name] + ([keys] if keys else []))
    if code != 0:
        sys.exit("tonegen failed for %s: %r" % (name, err))


def decode_json(names):
    """{file: [record, ...]} from one --clip --json call over every file; a file
    without a message has its one record with no messages, in its place."""
    code, out, err = run(cli.args.decoder, ["--clip", "--json"] + names)
    check(code == 0 and err == b"", "--clip --json: exit %d, %r" % (code, err))
    found = {}
    for line in out.decode("ascii").split("\n")[:-1]:
        record = json.loads(line)
        messages = found.setdefault(record["file"], [])
        if list(record) == ["file", "messages"]:
            check(record["messages"] == [] and not messages, "%s: a record of no messages: %r" % (record["file"], line))
        else:
            check(list(record) == FIELDS, "the fields and their order: %r" % list(record))
            messages.append(record)
    check(list(found) == names, "every file in its order: %r" % list(found))
    return found


# --- messages as hex for tonegen --clip (type and body; tonegen adds length and checksum)

def text_hex(text):
    return text.encode("latin-1").hex()


def param(code, text):
    return "%02x%02x" % (code, len(text)) + text_hex(text)


def sdmf(time, rest):
    return "04" + text_hex(time + rest)


def mdmf(*params, kind=0x80):
    return "%02x" % kind + "".join(param(c, t) for c, t in params)


def cut_ms(characters, gap_ms=100):
    """Milliseconds that end a file half a character after the given number of message characters."""
    return int(gap_ms + (BITS_BEFORE_MESSAGE + 10 * characters + 5) / 1.2)


TYPE_NAMES = {4: "SDMF", 128: "MDMF"}


def expected(standard, kind, checksum="ok", time=None, number=None, name=None, number_absent=None,
             name_absent=None):
    """kind: the FSK type as a number, or the DTMF start key."""
    dtmf = standard == "dtmf"
    return {"standard": standard, "type": kind, "typeName": None if dtmf else TYPE_NAMES.get(kind),
            "startKey": kind if dtmf else None, "checksum": checksum, "time": time, "number": number, "name": name,
            "numberAbsent": number_absent, "nameAbsent": name_absent}


FULL = mdmf((0x01, "12241830"), (0x02, "08005551212"), (0x07, "JOHN DOE"))


def full(standard):
    return expected(standard, 128, time="12241830", number="08005551212", name="JOHN DOE")


FSK_CASES = [
    # name, tonegen options, the messages expected
    ("sdmf_bell.wav", ["--bits", "16", "--clip", "bell202:" + sdmf("01020304", "5551234")],
     [expected("bell202", 4, time="01020304", number="5551234")]),
    ("sdmf_private_v23.wav", ["--clip", "v23:" + sdmf("11302359", "P")],
     [expected("v23", 4, time="11302359", number_absent="private")]),
    ("sdmf_unavailable_bell.wav", ["--clip", "bell202:" + sdmf("07040000", "O")],
     [expected("bell202", 4, time="07040000", number_absent="unavailable")]),
    ("mdmf_bell.wav", ["--clip", "bell202:" + FULL], [full("bell202")]),
    ("mdmf_v23.wav", ["--clip", "v23:" + FULL], [full("v23")]),
    ("mdmf_absent.wav", ["--clip", "bell202:" + mdmf((0x01, "02290101"), (0x04, "P"), (0x08, "O"))],
     [expected("bell202", 128, time="02290101", number_absent="private", name_absent="unavailable")]),
    ("mdmf_name_absent.wav", ["--clip", "v23:" + mdmf((0x02, "0301"), (0x08, "P"))],
     [expected("v23", 128, number="0301", name_absent="private")]),
    # The ETSI call set-up: the same codes, with called number and call type skipped.
    ("etsi_setup.wav", ["--clip", "v23:" + mdmf((0x01, "05051200"), (0x03, "0307654"), (0x02, "0301555"),
                                                 (0x11, "\x01"), (0x07, "ANNA"))],
     [expected("v23", 128, time="05051200", number="0301555", name="ANNA")]),
    # On a line in use: no seizure, 80 bits of mark.
    ("etsi_off_hook.wav", ["--seizure-bits", "0", "--mark-bits", "80", "--clip", "v23:" + FULL], [full("v23")]),
    ("bad_checksum.wav", ["--checksum-offset", "1", "--clip", "bell202:" + FULL],
     [dict(full("bell202"), checksum="bad")]),
    ("cut_in_number.wav",
     ["--cut-ms", str(cut_ms(2 + 10 + 2 + 5)), "--clip", "v23:" + FULL],
     [expected("v23", 128, checksum="bad", time="12241830", number="08005")]),
    ("two.wav", ["--clip", "bell202:" + FULL, "--clip", "v23:" + sdmf("01010101", "O")],
     [full("bell202"), expected("v23", 4, time="01010101", number_absent="unavailable")]),
    ("bell_-3dBFS.wav", ["--bits", "16", "--level-dbfs", "-3", "--clip", "bell202:" + FULL], [full("bell202")]),
    ("v23_-3dBFS.wav", ["--bits", "16", "--level-dbfs", "-3", "--clip", "v23:" + FULL], [full("v23")]),
    ("bell_-40dBFS.wav", ["--bits", "16", "--level-dbfs", "-40", "--clip", "bell202:" + FULL], [full("bell202")]),
    ("v23_-40dBFS.wav", ["--bits", "16", "--level-dbfs", "-40", "--clip", "v23:" + FULL], [full("v23")]),
    # 8-bit samples: -40 dBFS is a tone of 1.3 steps, and still reads.
    ("8bit_-40dBFS.wav", ["--level-dbfs", "-40", "--clip", "v23:" + FULL], [full("v23")]),
    ("44k_stereo.wav", ["--rate", "44100", "--bits", "16", "--channels", "2", "--clip", "bell202:" + FULL],
     [full("bell202")]),
    ("mulaw.wav", ["--encoding", "mulaw", "--level-dbfs", "-20", "--clip", "v23:" + FULL], [full("v23")]),
    ("mulaw_-40dBFS.wav", ["--encoding", "mulaw", "--level-dbfs", "-40", "--clip", "bell202:" + FULL], [full("bell202")]),
] + [
    ("%s_snr15_%d.wav" % (standard, seed),
     ["--bits", "16", "--level-dbfs", "-20", "--snr-db", "15", "--seed", str(seed), "--clip", standard + ":" + FULL],
     [full(standard)])
    for standard in ("bell202", "v23") for seed in (1, 2, 3)
] + [
    ("44k_snr15.wav", ["--rate", "44100", "--bits", "16", "--level-dbfs", "-30", "--snr-db", "15", "--clip", "v23:" + FULL],
     [full("v23")]),
    ("nothing.wav", ["--snr-db", "15"], []),
    # What a line adds before the message: a ringback burst; a short preamble
    # (30 bits of seizure, 50 of mark); the modulator's baud rate 2 % and its
    # tones 3 % off.
    ("ringback.wav", ["--ringback-ms", "1500", "--clip", "v23:" + FULL], [full("v23")]),
    ("short_preamble.wav", ["--seizure-bits", "30", "--mark-bits", "50", "--clip", "bell202:" + FULL], [full("bell202")]),
] + [
    ("%s_%s_%s.wav" % (standard, option[2:], value), [option, value, "--clip", standard + ":" + FULL], [full(standard)])
    for standard in ("bell202", "v23") for option, value in
    (("--baud-offset", "2"), ("--baud-offset", "-2"), ("--fsk-offset", "3"), ("--fsk-offset", "-3"))
] + [
    # A mark with faults in it is still a mark: V.23 at 10 dB SNR, where noisy bit
    # periods here and there cut short the run of clean ones; 20 ms frames lost
    # in µ-law, one leaving only 24 bits of mark before the type byte (the mark
    # runs from 350 to 500 ms).
    ("v23_snr10_%d.wav" % seed,
     ["--bits", "16", "--level-dbfs", "-20", "--snr-db", "10", "--seed", str(seed), "--clip", "v23:" + FULL],
     [full("v23")])
    for seed in range(1, 7)
] + [
    ("%s_lost_%s.wav" % (standard, drop.replace(":", "_")),
     ["--encoding", "mulaw", "--level-dbfs", "-20", "--drop", drop, "--clip", standard + ":" + FULL],
     [full(standard)])
    for standard in ("bell202", "v23") for drop in ("400:20", "460:20")
]


def compare(name, got, wanted):
    check(len(got) == len(wanted), "%s: %d messages, not %d: %r" % (name, len(got), len(wanted), got))
    for record, want in zip(got, wanted):
        fields = {k: record[k] for k in want}
        check(fields == want, "%s: %r, not %r" % (name, fields, want))
    starts = [r["start"] for r in got]
    check(starts == sorted(starts), "%s: not in time order: %r" % (name, starts))


def test_fsk():
    for name, options, _ in FSK_CASES:
        if name == "nothing.wav":
            tonegen(name, options, "..")
        else:
            tonegen(name, options)
    found = decode_json([c[0] for c in FSK_CASES])
    for name, _, wanted in FSK_CASES:
        compare(name, found[name], wanted)
    # The first message starts with its seizure, after tonegen's gap of 100 ms.
    start = found["mdmf_bell.wav"][0]["start"]
    check(abs(start - 0.1) < 0.01, "mdmf_bell.wav starts at %r" % start)


DTMF_OPTIONS = ["--bits", "16", "--tone-ms", "70", "--gap-ms", "70"]

DTMF_CASES = [
    # name, keys, extra options, the messages expected
    ("dtmf_a.wav", "A0301555123C", [], [expected("dtmf", "A", checksum=None, number="0301555123")]),
    ("dtmf_d.wav", "D4420C", [], [expected("dtmf", "D", checksum=None, number="4420")]),
    ("dtmf_unavailable.wav", "B00C", [], [expected("dtmf", "B", checksum=None, number_absent="unavailable")]),
    ("dtmf_private.wav", "B10C", [], [expected("dtmf", "B", checksum=None, number_absent="private")]),
    ("dtmf_d_private.wav", "D10C", [], [expected("dtmf", "D", checksum=None, number_absent="private")]),
    ("dtmf_cut.wav", "A0301", [], [expected("dtmf", "A", checksum="bad", number="0301")]),
    ("dtmf_two.wav", "A111C.........D222C", [],
     [expected("dtmf", "A", checksum=None, number="111"), expected("dtmf", "D", checksum=None, number="222")]),
    ("dtmf_quiet_noisy.wav", "A98765C", ["--level-dbfs", "-30", "--snr-db", "20"],
     [expected("dtmf", "A", checksum=None, number="98765")]),
    ("dtmf_44k_mulaw.wav", "A5C", ["--rate", "44100", "--bits", "8", "--encoding", "mulaw"],
     [expected("dtmf", "A", checksum=None, number="5")]),
    # Caller ID as DTMF before the ring, FSK after it: both, in time order.
    ("dtmf_then_fsk.wav", "A0301C", ["--clip", "v23:" + sdmf("01020304", "0301")],
     [expected("dtmf", "A", checksum=None, number="0301"), expected("v23", 4, time="01020304", number="0301")]),
    # The DTMF message is known only when its second without a key has passed,
    # after the FSK message that follows has ended; it still comes first.
    ("dtmf_cut_then_fsk.wav", "A0301", ["--clip", "bell202:" + sdmf("01020304", "P")],
     [expected("dtmf", "A", checksum="bad", number="0301"),
      expected("bell202", 4, time="01020304", number_absent="private")]),
    ("keys_only.wav", "0301555", [], []),
    # A start key alone is no message: the D a phone sends to acknowledge the
    # call-waiting alert (2130 + 2750 Hz) before the FSK message, which comes
    # without seizure after 80 bits of mark.
    ("call_waiting.wav", "D", ["--cas-ms", "90", "--seizure-bits", "0", "--mark-bits", "80", "--clip", "bell202:" + FULL],
     [full("bell202")]),
    ("lone_d.wav", "D", [], []),
    ("lone_a_then_message.wav", "A..........A5C", [], [expected("dtmf", "A", checksum=None, number="5")]),
]


def test_dtmf():
    for name, keys, options, _ in DTMF_CASES:
        tonegen(name, DTMF_OPTIONS + options, keys)
    found = decode_json([c[0] for c in DTMF_CASES])
    for name, _, _, wanted in DTMF_CASES:
        compare(name, found[name], wanted)
    # The message starts with its start key, after the gap of 70 ms.
    start = found["dtmf_a.wav"][0]["start"]
    check(abs(start - 0.07) < 0.01, "dtmf_a.wav starts at %r" % start)


def test_output():
    # Bytes outside printable ASCII: escaped in both outputs, whole in the JSON value.
    odd = "A\x01\x7f\xe9\"\\"
    tonegen("odd.wav", ["--clip", "v23:" + mdmf((0x07, odd), (0x04, "O"))])
    tonegen("sdmf.wav", ["--clip", "bell202:" + sdmf("01020304", "5551234"), "--checksum-offset", "3"])
    code, out, err = run(cli.args.decoder, ["--clip", "--json", "odd.wav"])
    check(code == 0 and err == b"", "odd.wav: exit %d, %r" % (code, err))
    check(all(32 <= b < 127 for b in out[:-1]) and out.endswith(b"\n"), "a line of printable ASCII: %r" % out)
    record = json.loads(out)
    check(record["name"] == odd and record["time"] is None, "odd.wav: %r" % record)
    check(b'"name":"A\\u0001\\u007f\\u00e9\\"\\\\"' in out, "escapes: %r" % out)

    code, out, err = run(cli.args.decoder, ["--clip", "odd.wav"])
    lines = out.split(b"\n")
    want = [b"v23", b"128", b"MDMF", b"-", b"ok", b"-", b"(unavailable)", b'A\\x01\\x7F\\xE9"\\x5C']
    check(code == 0 and len(lines) == 3 and lines[0] == HEADER.encode() and lines[1].split(b"\t")[1:] == want,
          "plain odd.wav: %r" % out)
    check(abs(float(lines[1].split(b"\t")[0]) - 0.1) < 0.01, "plain start: %r" % out)

    # Several files: the first column names the file; a file that cannot be read
    # is reported and the others still decoded.
    code, out, err = run(cli.args.decoder, ["--clip", "sdmf.wav", "missing.wav", "odd.wav"])
    lines = out.decode().split("\n")
    check(code == 1 and len(lines) == 4 and lines[0] == "file\t" + HEADER, "several: exit %d, %r" % (code, out))
    check(lines[1].split("\t")[0] == "sdmf.wav" and lines[1].split("\t")[2:] ==
          ["bell202", "4", "SDMF", "-", "bad", "01020304", "5551234", "-"], "several, first: %r" % lines[1])
    check(lines[2].startswith("odd.wav\t"), "several, second: %r" % lines[2])
    check(err == b"zerbafon-decode: missing.wav: Cannot open WAV file: No such file or directory\n", "missing file: %r" % err)

    # A file without a message: nothing in the plain output; one record in JSON.
    tonegen("quiet.wav", ["--snr-db", "15"], "..")
    code, out, err = run(cli.args.decoder, ["--clip", "quiet.wav"])
    check((code, out, err) == (0, b"", b""), "plain, no message: %d %r %r" % (code, out, err))
    code, out, err = run(cli.args.decoder, ["--clip", "--json", "quiet.wav", "missing.wav"])
    check(code == 1 and out == b'{"file":"quiet.wav","messages":[]}\n', "JSON, no message: %d %r %r" % (code, out, err))

    # A DTMF message: its start key in its own column.
    tonegen("dtmf.wav", ["--bits", "16", "--tone-ms", "70", "--gap-ms", "70"], "B10C")
    code, out, err = run(cli.args.decoder, ["--clip", "dtmf.wav"])
    lines = out.decode().split("\n")
    check(code == 0 and len(lines) == 3 and lines[1].split("\t")[1:] ==
          ["dtmf", "B", "-", "B", "-", "-", "(private)", "-"], "plain dtmf.wav: %r" % out)

    # The time's fields as numbers, null where they were not sent or are not digits.
    tonegen("times.wav", ["--clip", "bell202:" + sdmf("12241830", "0301"), "--clip", "v23:" + mdmf((0x01, "1x2418"))])
    tonegen("times_cut.wav", ["--cut-ms", str(cut_ms(2 + 5)), "--clip", "bell202:" + sdmf("12241830", "0301")])
    found = decode_json(["times.wav", "times_cut.wav", "dtmf.wav"])
    fields = [[r[k] for k in ("time", "month", "day", "hour", "minute")]
              for r in found["times.wav"] + found["times_cut.wav"] + found["dtmf.wav"]]
    check(fields == [["12241830", 12, 24, 18, 30], ["1x2418", None, 24, 18, None], ["12241", 12, 24, None, None],
                     [None, None, None, None, None]], "time fields: %r" % fields)

    code, out, err = run(cli.args.decoder, ["--clip", "--blocks", "odd.wav"])
    check(code == 2 and out == b"" and b"--blocks and --clip cannot be combined" in err, "--clip --blocks: %r" % err)
    code, out, err = run(cli.args.decoder, ["--help"])
    check(code == 0 and b"--clip" in out, "--help tells of --clip")


def decode_chunked(arguments, data, chunk):
    """The decoder's output with data written to its standard input chunk bytes at a time."""
    command = cli.decoder_command(arguments)
    process = subprocess.Popen(command, cwd=cli.args.work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)

    def write():
        for at in range(0, len(data), chunk):
            process.stdin.write(data[at:at + chunk])
            process.stdin.flush()
        process.stdin.close()

    writer = threading.Thread(target=write)
    writer.start()
    out = process.stdout.read()
    err = process.stderr.read()
    writer.join()
    code = process.wait()
    if cli.args.emulator:
        out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
    return code, out, err


DTMF_MESSAGE = "A0301555123C"  # 12 keys of 70 ms, 70 ms apart: 1.68 s
TAIL = "." * 70                 # 4.9 s of silence after it, so that reading goes on past the next piece


def test_pieces():
    # A file of 16-bit samples at 8 kHz is read in pieces of 64 KiB, 4.096 s. A
    # DTMF message started every 20 ms from 2.3 s to 4.2 s is read whole wherever
    # the boundary falls in it, and starts where it was sent.
    leads = [2300 + 20 * k for k in range(96)]
    names = []
    for lead in leads:
        name = "lead_%d.wav" % lead
        tonegen(name, DTMF_OPTIONS + ["--lead-ms", str(lead)], DTMF_MESSAGE + TAIL)
        names.append(name)
    found = decode_json(names)
    for lead, name in zip(leads, names):
        compare(name, found[name], [expected("dtmf", "A", checksum=None, number="0301555123")])
        if found[name]:
            start = found[name][0]["start"]
            check(abs(start - (lead + 70) / 1000) < 0.01, "%s starts at %r" % (name, start))

    # The same bytes on standard input, as a WAV stream or as raw samples, written
    # 1, 4096 or 65536 bytes at a time, give the file's messages: DTMF messages
    # across the first two boundaries, and an FSK one after them.
    tonegen("stream.wav", DTMF_OPTIONS + ["--lead-ms", "3500", "--clip", "v23:" + FULL],
            DTMF_MESSAGE + "." * 33 + DTMF_MESSAGE + TAIL)
    code, reference, err = run(cli.args.decoder, ["--clip", "--json", "stream.wav"])
    check(code == 0 and reference.count(b"\n") == 3, "stream.wav: %r %r" % (reference, err))
    expected_out = reference.replace(b'"stream.wav"', b'"-"')
    with open(os.path.join(cli.args.work, "stream.wav"), "rb") as f:
        whole = f.read()
    raw = ["--raw", "--rate", "8000", "--encoding", "s16le"]
    for label, arguments, data in (("WAV stream", [], whole), ("raw", raw, whole[44:])):
        for chunk in (1, 4096, 65536):
            got = decode_chunked(["--clip", "--json"] + arguments + ["-"], data, chunk)
            check(got == (0, expected_out, b""), "%s in chunks of %d: %r" % (label, chunk, got))


def test_jobs():
    """--clip on several threads: a message placed against the first cut of a long
    file (cli.q24_cut), its start at a number of positions, among FSK messages every
    few seconds; every -j gives -j 1's output, and the message is read once, whole."""
    rate = 8000
    cut = cli.q24_cut(rate)
    lead = 0.3  # seconds of silence before the message placed, so that no filler message runs into it
    filler_messages = int(2.2 * cut / rate / 1.5) + 1  # a message and its gap: about 1.5 s
    options = ["--bits", "16", "--gap-ms", "1000"]
    for k in range(filler_messages):
        options += ["--clip", ("bell202:" if k % 2 else "v23:") + sdmf("01020304", "%07d" % k)]
    tonegen("filler.wav", options)
    with open(os.path.join(cli.args.work, "filler.wav"), "rb") as f:
        filler = f.read()[44:]
    fsk = ["--bits", "16", "--gap-ms", str(int(lead * 1000)), "--clip", "bell202:" + FULL]
    dtmf = DTMF_OPTIONS + ["--bits", "16", "--gap-ms", str(int(lead * 1000))]
    # A start key held 2 s, begun just before the cut: the run before the cut goes on
    # until the key has ended, past the second after the cut, or the message is lost.
    long_start = [(["--bits", "16", "--tone-ms", "2000", "--gap-ms", str(int(lead * 1000))], DTMF_MESSAGE[0]),
                  (DTMF_OPTIONS, DTMF_MESSAGE[1:])]
    cases = [
        # name, tonegen options, keys, message start relative to the cut (seconds), what it is;
        # a list of (options, keys) is the tonegen files' samples one after the other
        ("fsk_inside_the_message", fsk, None, -0.6, full("bell202")),
        ("fsk_inside_the_seizure", fsk, None, -0.1, full("bell202")),
        ("fsk_just_before_the_cut", fsk, None, -0.005, full("bell202")),
        ("fsk_just_after_the_cut", fsk, None, 0.005, full("bell202")),
        ("fsk_where_the_next_run_warms_up", fsk, None, -1.0, full("bell202")),
        ("dtmf_across_the_cut", dtmf, DTMF_MESSAGE, -0.8, expected("dtmf", "A", checksum=None, number="0301555123")),
        ("dtmf_just_after_the_cut", dtmf, DTMF_MESSAGE, 0.002, expected("dtmf", "A", checksum=None,
                                                                       number="0301555123")),
        ("dtmf_start_key_held_across_the_cut", long_start, None, -0.1,
         expected("dtmf", "A", checksum=None, number="0301555123")),
    ]
    for name, options, keys, offset, wanted in cases:
        message = b""
        for part_options, part_keys in (options if isinstance(options[0], tuple) else [(options, keys)]):
            tonegen("message.wav", part_options, part_keys)
            with open(os.path.join(cli.args.work, "message.wav"), "rb") as f:
                message += f.read()[44:]
        # The message's start: after the lead for DTMF, at the seizure for FSK, both after the gap.
        at = int(cut + (offset - lead) * rate) * 2
        cli.write_wav(name + ".wav", filler[:at] + message + filler[at + len(message):], rate, 16, 1)
        _, out, _ = cli.same_for_every_job_count(["--clip", "--json", name + ".wav"], name, jobs=(2, 5))
        records = [json.loads(line) for line in out.decode("ascii").split("\n")[:-1]]
        placed = [r for r in records if r.get("number") in ("08005551212", "0301555123")]
        print("%s: %d messages, the one placed %r" % (name, len(records), [r["start"] for r in placed]))
        check(len(placed) == 1 and abs(placed[0]["start"] - (cut / rate + offset)) < 0.02,
              "%s: one message from %.3f s: %r" % (name, cut / rate + offset, placed))
        compare(name, placed, [wanted])
        check(records[-1]["start"] > 2 * cut / rate, "%s: messages past the second cut" % name)
        cli.same_for_every_job_count(["--clip", name + ".wav"], name + " plain", jobs=(3,))


def test_tail_cuts():
    """Near the end of the work the runs shrink, and files shorter than a run are
    cut too: three files of 50 s on four threads, the first cut at its threads'
    share of what is left (parallel_run.h), a message placed across that cut;
    every -j gives -j 1's messages (and q24's presses), the message read once."""
    rate, seconds, threads = 8000, 50, 4
    pair = 4 * round(rate / 400)
    units = rate * seconds

    def first_cut(after):  # with this many files of the same length after the file
        share = (units + after * (44 + 2 * units) // 2) // threads
        cut = -(-share // pair) * pair
        assert cut + 10 * rate <= units  # a run of at least LEAST_PIECE_SECONDS after it: the file is cut
        return cut

    cut = first_cut(2)
    lead = 0.3
    options = ["--bits", "16", "--gap-ms", "1000"]
    for k in range(int(seconds / 1.5) + 1):
        options += ["--clip", ("bell202:" if k % 2 else "v23:") + sdmf("01020304", "%07d" % k)]
    tonegen("filler.wav", options)
    with open(os.path.join(cli.args.work, "filler.wav"), "rb") as f:
        filler = f.read()[44:44 + 2 * units]
    tonegen("message.wav", ["--bits", "16", "--gap-ms", str(int(lead * 1000)), "--clip", "bell202:" + FULL])
    with open(os.path.join(cli.args.work, "message.wav"), "rb") as f:
        message = f.read()[44:]
    at = int(cut + (-0.6 - lead) * rate) * 2
    names = ["tail_%d.wav" % k for k in range(3)]
    cli.write_wav(names[0], filler[:at] + message + filler[at + len(message):], rate, 16, 1)
    # In the second file a key held 0.6 s across its first cut, for the q24 detector.
    tonegen("press.wav", ["--bits", "16", "--gap-ms", "0", "--tone-ms", "600"], "5")
    with open(os.path.join(cli.args.work, "press.wav"), "rb") as f:
        press = f.read()[44:]
    at = (first_cut(1) - rate // 4) * 2
    cli.write_wav(names[1], filler[:at] + press + filler[at + len(press):], rate, 16, 1)
    cli.write_wav(names[2], filler, rate, 16, 1)
    _, out, _ = cli.same_for_every_job_count(["--clip", "--json"] + names, "tail cuts", jobs=(threads, 8))
    records = [json.loads(line) for line in out.decode("ascii").split("\n")[:-1]]
    placed = [r for r in records if r.get("number") == "08005551212"]
    check(len(placed) == 1 and abs(placed[0]["start"] - (cut / rate - 0.6)) < 0.02,
          "tail cuts: one message from %.3f s: %r" % (cut / rate - 0.6, placed))
    check(len(records) >= 75, "tail cuts: %d messages" % len(records))
    _, out, _ = cli.same_for_every_job_count(["--detector", "q24", "--json"] + names, "tail cuts, q24",
                                             jobs=(threads, 8))
    presses = [p for line in out.decode("ascii").split("\n")[:-1] for p in json.loads(line)["presses"]]
    check([p["key"] for p in presses] == ["5"] and abs(presses[0]["end"] - presses[0]["start"] - 0.6) < 0.02,
          "tail cuts, q24: one press of 0.6 s: %r" % presses)


GROUPS = {"fsk": test_fsk, "dtmf": test_dtmf, "output": test_output, "pieces": test_pieces, "jobs": test_jobs,
          "tail_cuts": test_tail_cuts}


def main():
    cli.GROUPS = GROUPS
    return cli.main()


if __name__ == "__main__":
    sys.exit(main())
