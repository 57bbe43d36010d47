#!/usr/bin/env python3
"""zerbafon-decode --events and --live from the outside: one line per press as it
ends, in text and JSON Lines; the sound card read live from a null sink's monitor
while keys and a caller-ID message are played into it; Ctrl-C and SIGTERM.

usage: events_cli_test.py GROUP --decoder EXE --tonegen EXE --work DIR [--emulator CMD]

The driver is decode_cli_test.py's. The live groups run inside a private sound
server (scripts/wine-session.sh) unless PULSE_SERVER is set; under Wine the
decoder records through WINMM from that server's default input, the monitor.
"""
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decode_cli_test as cli  # noqa: E402

check = cli.check
run = cli.run
MESSAGE = "80" + "".join("%02x%02x" % (c, len(t)) + t.encode().hex()
                         for c, t in ((0x01, "12241830"), (0x02, "08005551212"), (0x07, "JOHN DOE")))


def tonegen(name, options, keys=None):
    code, _, err = run(cli.args.tonegen, options + [name] + ([keys] if keys else []))
    if code != 0:
        sys.exit("tonegen failed for %s: %r" % (name, err))


def lines(out):
    return out.decode().replace("\r\n", "\n").split("\n")[:-1]


def test_events():
    """--events on files: the presses of the whole-file formats, one line each, in text and JSON."""
    tonegen("a.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "159#")
    tonegen("b.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "0A")
    for detector in (["--detector", "grid"], ["--detector", "q24"]):
        code, out, err = run(cli.args.decoder, detector + ["--json", "a.wav", "b.wav"])
        whole = [(o["file"], p) for o in map(json.loads, lines(out)) for p in o["presses"]]
        code, out, err = run(cli.args.decoder, detector + ["--events", "--json", "a.wav", "b.wav"])
        events = [json.loads(line) for line in lines(out)]
        check(code == 0 and err == b"", "%r --events --json: %d %r" % (detector, code, err))
        check([(e["file"], e["key"], e["start"], e["end"]) for e in events] ==
              [(f, p["key"], p["start"], p["end"]) for f, p in whole],
              "%r: the events %r, the whole file's %r" % (detector, events, whole))
        check(all(list(e) == ["file", "key", "start", "end"] for e in events), "the fields: %r" % events[:1])
        code, out, err = run(cli.args.decoder, detector + ["--events", "a.wav", "b.wav"])
        text = ["%s\t%.6f\t%.6f\t%s" % (e["file"], e["start"], e["end"], e["key"]) for e in events]
        check(lines(out) == text, "%r --events: %r, wanted %r" % (detector, lines(out), text))
        code, out, err = run(cli.args.decoder, detector + ["--events", "a.wav"])
        check(lines(out) == [t.split("\t", 1)[1] for t in text[:4]], "one file, no name: %r" % lines(out))
    # Every channel on its own, each press with its channel; caller ID in the same stream.
    tonegen("left.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80", "--clip", "bell202:" + MESSAGE], "12")
    tonegen("right.wav", ["--bits", "16", "--tone-ms", "80", "--gap-ms", "80"], "98")
    subprocess.run(["sox", "-M", "left.wav", "right.wav", "both.wav"], cwd=cli.args.work, check=True)
    code, out, err = run(cli.args.decoder, ["--events", "--json", "--channel", "all", "--detector", "q24", "both.wav"])
    got = [(e["channel"], e["key"]) for e in map(json.loads, lines(out))]
    check(code == 0 and got == [(1, "1"), (1, "2"), (2, "9"), (2, "8")], "--channel all: %d %r %r" % (code, got, err))
    code, out, err = run(cli.args.decoder, ["--events", "--clip", "--json", "--channel", "all", "both.wav"])
    got = [(e["event"], e["channel"], e.get("key", e.get("name"))) for e in map(json.loads, lines(out))]
    check(code == 0 and got == [("press", 1, "1"), ("press", 1, "2"), ("clip", 1, "JOHN DOE"), ("press", 2, "9"),
                                ("press", 2, "8")], "--clip --events --channel all: %d %r %r" % (code, got, err))
    code, out, err = run(cli.args.decoder, ["--events", "--clip", "left.wav"])
    check(code == 0 and len(lines(out)) == 3 and lines(out)[2].split("\t")[1:] ==
          ["bell202", "128", "MDMF", "-", "ok", "12241830", "08005551212", "JOHN DOE"], "--events --clip: %r" % lines(out))
    for arguments in (["--events", "--blocks", "a.wav"], ["--channel", "all", "a.wav"]):
        code, out, err = run(cli.args.decoder, arguments)
        check(code == 2 and out == b"", "%r: %d %r" % (arguments, code, err))


def test_stream():
    """--events on standard input: each press is out while the stream is still open."""
    tonegen("slow.wav", ["--bits", "16", "--tone-ms", "100", "--gap-ms", "400"], "2468")
    with open(os.path.join(cli.args.work, "slow.wav"), "rb") as f:
        data = f.read()
    command = ([cli.args.emulator] if cli.args.emulator else []) + [cli.args.decoder, "--events", "--detector", "q24",
                                                                    "--json", "-"]
    decoder = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cli.args.work)
    half = 44 + (len(data) - 44) // 2 // 2 * 2
    decoder.stdin.write(data[:half])  # the first two keys and the pause after them
    decoder.stdin.flush()
    first = decoder.stdout.readline()
    check(json.loads(first)["key"] == "2", "the first press while the stream is open: %r" % first)
    decoder.stdin.write(data[half:])
    decoder.stdin.close()
    rest = decoder.stdout.read()
    decoder.wait()
    keys = [json.loads(line)["key"] for line in lines(first + rest)]
    check(decoder.returncode == 0 and keys == list("2468"), "the stream's events: %r" % keys)


def in_sound_session():
    if os.environ.get("PULSE_SERVER"):
        return
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    command = [os.path.join(root, "scripts", "wine-session.sh"), "--timeout", "280", "--", sys.executable] + sys.argv
    sys.exit(subprocess.run(command).returncode)


def record(options, play=None, stop=signal.SIGINT, stop_during=None):
    """Runs --live with the options while play (a file) goes into the null sink, then
    stops it with the signal (during the playing, stop_during seconds in, if given).
    Returns (exit status, output lines, standard error). Under Wine the program
    records through WINMM from the default input (the monitor); Wine hands neither
    signal to a console program's handler, so there it is ended after its presses
    are out, and its exit status is None."""
    device = [] if cli.args.emulator else ["--device", "nul.monitor"]
    command = cli.decoder_command(["--live"] + device + options)
    decoder = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cli.args.work)
    time.sleep(2.5 if cli.args.emulator else 0.8)  # the recording runs before anything is played
    if play:
        player = subprocess.Popen(["paplay", play], cwd=cli.args.work)
        if stop_during is not None:
            time.sleep(stop_during)
            decoder.send_signal(stop)
        player.wait()
    time.sleep(1.0 if cli.args.emulator else 0.6)
    if cli.args.emulator:
        decoder.kill()
    elif stop_during is None:
        decoder.send_signal(stop)
    out, err = decoder.communicate(timeout=30)
    return (None if cli.args.emulator else decoder.returncode), lines(out), err


def test_live():
    """Keys and a caller-ID message played into the null sink and read back live, for each detector."""
    in_sound_session()
    tonegen("keys.wav", ["--bits", "16", "--tone-ms", "120", "--gap-ms", "200", "--amplitude", "50"], "159#")
    tonegen("clip.wav", ["--bits", "16", "--amplitude", "50", "--clip", "bell202:" + MESSAGE])
    for options in (["--json"], ["--json", "--detector", "q24"], ["--json", "--rate", "16000", "--detector", "q24"]):
        code, out, err = run_live(options, "keys.wav")
        keys = "".join(json.loads(line)["key"] for line in out)
        check(code in (0, None) and keys == "159#", "--live %r: exit %r, keys %r, %r" % (options, code, keys, err))
    code, out, err = run_live(["--clip", "--json"], "clip.wav")
    names = [json.loads(line).get("name") for line in out if json.loads(line)["event"] == "clip"]
    check(code in (0, None) and names == ["JOHN DOE"], "--live --clip: exit %r, %r %r" % (code, out, err))


def run_live(options, play):
    code, out, err = record(options, play)
    print("live %r: %r" % (options, out))
    return code, out, err


def test_live_stop():
    """Ctrl-C or SIGTERM during a press: the press is closed and written, exit 0. No such device: exit 1."""
    in_sound_session()
    for arguments in (["--live", "a.wav"], ["--live", "--blocks"], ["--device", "x"], ["--live", "--raw"]):
        code, out, err = run(cli.args.decoder, arguments)
        check(code == 2, "%r: %d %r" % (arguments, code, err))
    code, out, err = run(cli.args.decoder, ["--live", "--device", "no-such-device"])
    check(code == 1 and out == b"" and err.startswith(b"zerbafon-decode: no-such-device: cannot record: "),
          "no such device: %d %r" % (code, err))
    if cli.args.emulator:
        print("live_stop: Wine hands no signal to a console program's handler; the stops are tested natively")
        return
    env = dict(os.environ, PULSE_SERVER="unix:/nonexistent/socket")
    code, out, err = run(cli.args.decoder, ["--live"], env=env)
    check(code == 1 and err.startswith(b"zerbafon-decode: default: cannot record: "), "no server: %d %r" % (code, err))
    tonegen("long.wav", ["--bits", "16", "--tone-ms", "3000", "--gap-ms", "100", "--amplitude", "50"], "7")
    for stop in (signal.SIGINT, signal.SIGTERM):
        for detector in ("grid", "q24"):
            code, out, err = record(["--detector", detector], "long.wav", stop=stop, stop_during=1.5)
            check(code == 0 and len(out) == 1 and out[0].endswith("\t7") and err == b"",
                  "%s during a press (%s): exit %d, %r %r" % (stop.name, detector, code, out, err))
            if out:
                start, end = map(float, out[0].split("\t")[:2])
                check(0.5 < end - start < 2.5, "the press closed at the stop: %r" % out)
    # The sound server going away mid-way (last: this session's server is gone after it).
    decoder = subprocess.Popen([cli.args.decoder] + cli.grid_arguments(["--live", "--device", "nul.monitor"]), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, cwd=cli.args.work)
    time.sleep(0.8)
    subprocess.run(["pactl", "exit"], capture_output=True)
    out, err = decoder.communicate(timeout=20)
    check(decoder.returncode == 1 and err.startswith(b"zerbafon-decode: nul.monitor: the recording failed: "),
          "the server gone mid-way: exit %r, %r" % (decoder.returncode, err))


GROUPS = {"events": test_events, "stream": test_stream, "live": test_live, "live_stop": test_live_stop}


def main():
    cli.GROUPS = GROUPS
    return cli.main()


if __name__ == "__main__":
    sys.exit(main())
