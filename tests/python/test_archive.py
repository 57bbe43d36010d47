"""zerbafon.archive on a distributed.LocalCluster of worker processes over
loopback TCP: a generated folder of hundreds of files, some broken, gives what
zerbafon-decode -j 1 gives, file by file and in order; a worker killed by its
PID mid-run loses no file; a second run decodes only what the first left."""
import json
import os
import random
import signal
import socket
import subprocess
import sys
import wave

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")
from zerbafon import archive  # noqa: E402

RATE = 8000
KEYS = "123456789*0#ABCD"
LOW = [697, 770, 852, 941]
HIGH = [1209, 1336, 1477, 1633]
FILES = 300


def write_keys(path, keys, generator):
    parts = []
    for key in keys:
        k = KEYS.index(key)
        row, column = (k // 3, k % 3) if k < 12 else (k - 12, 3)
        t = np.arange(int(RATE * generator.uniform(0.05, 0.12))) / RATE
        parts += [np.zeros(int(RATE * generator.uniform(0.06, 0.2))),
                  0.2 * (np.sin(2 * np.pi * LOW[row] * t) + np.sin(2 * np.pi * HIGH[column] * t))]
    parts.append(np.zeros(800))
    signal_ = np.concatenate(parts) + generator.normal(0, 0.002, sum(len(p) for p in parts))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes((signal_ * 32767).astype("<i2").tobytes())


BROKEN = [b"", b"RIFF", b"RIFX" + bytes(40), b"RIFF\x24\0\0\0WAVEjunk", os.urandom(300),
          b"RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x02\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0"]


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    root = tmp_path_factory.mktemp("archive") / "calls"
    generator = random.Random(7)
    noise = np.random.default_rng(7)

    class Noise:  # the uniform and normal draws the writer needs, from two seeded sources
        uniform = generator.uniform

        @staticmethod
        def normal(mean, deviation, count):
            return noise.normal(mean, deviation, count)

    for k in range(FILES):
        sub = root / ("day%d" % (k % 7)) / ("hour%02d" % (k % 24))
        sub.mkdir(parents=True, exist_ok=True)
        path = str(sub / ("call%03d.wav" % k))
        if k % 15 == 7:
            with open(path, "wb") as f:
                f.write(BROKEN[k % len(BROKEN)])
        else:
            write_keys(path, "".join(generator.choice(KEYS) for _ in range(generator.randint(1, 6))), Noise)
    return str(root)


def cli_results(decoder, list_path, detector, archive_paths):
    """File to record as zerbafon-decode -j 1 --json gives them (a failed file's
    record the message after its name), and the decoded files' order."""
    done = subprocess.run([decoder, "-j", "1", "--detector", detector, "--json", "--files-from", list_path],
                          capture_output=True, text=True)
    assert done.returncode == 1  # some files are broken
    results, order = {}, []
    for line in done.stdout.splitlines():
        record = json.loads(line)
        results[record["file"]] = record
        order.append(record["file"])
    for line in done.stderr.splitlines():
        said = line[len("zerbafon-decode: "):]
        name = next(p for p in archive_paths if said.startswith(p + ": ") or said.startswith(p + " is "))
        results[name] = {"file": name, "error": said[len(name):].lstrip(": ")}
    return results, order


def read_lines(path):
    with open(path) as f:
        return [json.loads(line) for line in f]


@pytest.fixture(scope="module")
def cluster():
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, protocol="tcp",
                                  host="127.0.0.1", dashboard_address=None) as local:
        with distributed.Client(local) as client:
            assert client.scheduler.address.startswith("tcp://127.0.0.1:")
            yield client


def test_cluster_with_a_worker_killed_gives_the_command_lines_results(decoder, folder, cluster, tmp_path):
    list_path = str(tmp_path / "list")
    with open(list_path, "w") as f:
        f.write(folder + "\n")
    paths = archive.list_paths([folder])
    assert len(paths) == FILES
    expected, order = cli_results(decoder, list_path, "q24", paths)
    assert order == [p for p in paths if "error" not in expected[p]]
    assert sum("error" in r for r in expected.values()) == FILES // 15

    client = cluster
    killed = []

    def kill_a_busy_worker(written):
        if killed:
            return
        busy = max(client.processing().items(), key=lambda item: len(item[1]))[0]
        pid = client.run(os.getpid, workers=[busy])[busy]
        os.kill(pid, signal.SIGKILL)
        killed.append((pid, written))

    out = str(tmp_path / "out.jsonl")
    decoded = archive.run(client, paths, out, "q24", batch=3, ahead=12, on_written=kill_a_busy_worker)
    assert decoded == FILES
    assert killed and killed[0][1] < FILES, killed
    client.wait_for_workers(3, timeout=60)
    assert killed[0][0] not in client.run(os.getpid).values()
    lines = read_lines(out)
    assert [r["file"] for r in lines] == paths
    assert lines == [expected[p] for p in paths]

    # Cut the output within its 101st line: the second run decodes the rest only.
    with open(out, "rb") as f:
        whole = f.read()
    cut = whole.index(b"\n", whole.index(b"\n") + 1)
    for _ in range(99):
        cut = whole.index(b"\n", cut + 1)
    with open(out, "wb") as f:
        f.write(whole[:cut + 20])
    assert archive.run(client, paths, out, "q24", batch=3) == FILES - 101
    with open(out, "rb") as f:
        assert f.read() == whole
    assert archive.run(client, paths, out, "q24") == 0


def test_the_command_against_a_running_scheduler(decoder, folder, cluster, tmp_path):
    list_path = str(tmp_path / "list")
    some = archive.list_paths([folder])[:40]
    with open(list_path, "w") as f:
        f.write("\n".join(some + [some[3]]) + "\n")  # a file named twice has two lines
    out = str(tmp_path / "grid.jsonl")
    done = subprocess.run([sys.executable, "-m", "zerbafon.archive", "--scheduler", cluster.scheduler.address,
                           "--detector", "grid", "--batch", "5", list_path, out], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    expected, _ = cli_results(decoder, list_path, "grid", some)
    assert read_lines(out) == [expected[p] for p in some + [some[3]]]


def test_files_not_decoded_are_tried_again(folder, cluster, tmp_path):
    paths = archive.list_paths([folder])[:10]
    lines = archive.decode_batch(paths, "q24")
    out = str(tmp_path / "again.jsonl")
    with open(out, "w") as f:
        f.write(lines[0] + "\n" + json.dumps({"file": paths[1], "error": archive.NOT_DECODED + "KilledWorker"}) + "\n")
        f.write("".join(line + "\n" for line in lines[2:5]))
    assert archive.run(cluster, paths, out, "q24", batch=2) == 6
    with open(out) as f:
        assert f.read().splitlines() == lines


def readme_recipe():
    """The README's commands on scale: the one-machine line, and the block that
    starts a scheduler and workers and points the command at them."""
    with open(os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                           "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    code = [line[4:] for line in lines if line.startswith("    ")]
    local = next(line for line in code if line.startswith("python3 -m zerbafon.archive") and "--scheduler" not in line)
    start = next(k for k, line in enumerate(code) if line.startswith("dask scheduler"))
    return local, [line.split("  #")[0].strip() for line in code[start:start + 4]]


def test_the_readmes_recipe_as_written(decoder, folder, tmp_path):
    """Run as the README has them, in a folder of their own, with this machine's
    loopback address and a free port for HOST:8786, the test's folder for
    /archive and LIST, Debian's Python for python3, and two workers and processes
    in place of one per core."""
    local, block = readme_recipe()
    scheduler_line, worker_line, find_line, command_line = block
    with socket.socket() as free:
        free.bind(("127.0.0.1", 0))
        port = free.getsockname()[1]
    address = "127.0.0.1:%d" % port

    def as_here(line):
        line = line.replace("HOST:8786", address).replace("/archive", folder).replace('"$(nproc)"', "2")
        return sys.executable + line[len("python3"):] if line.startswith("python3 ") else line

    def shell(line):
        return subprocess.run(["bash", "-c", as_here(line)], cwd=tmp_path, capture_output=True, text=True, timeout=240)

    def start(line, name):
        log = open(tmp_path / name, "w")
        started.append((subprocess.Popen(["bash", "-c", "exec " + as_here(line)], cwd=tmp_path, stdout=log, stderr=log,
                                         start_new_session=True), log))

    started = []
    try:
        start(scheduler_line + " --host 127.0.0.1 --port %d" % port, "scheduler.log")
        with distributed.Client("tcp://" + address, timeout=60) as client:  # waits for the scheduler
            start(worker_line, "worker.log")
            client.wait_for_workers(2, timeout=60)
        for line in (find_line, command_line):
            done = shell(line)
            assert done.returncode == 0, (as_here(line), done.stderr[-2000:])
    finally:
        for process, log in reversed(started):
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=60)
            log.close()
    for name in ("scheduler.log", "worker.log"):  # commands Dask still has, not ones on their way out
        assert "deprecated" not in (tmp_path / name).read_text(), name
    listed = (tmp_path / "list").read_text().splitlines()
    assert sorted(listed) == archive.list_paths([folder])
    expected, _ = cli_results(decoder, str(tmp_path / "list"), "q24", listed)
    assert read_lines(tmp_path / "out.jsonl") == [expected[p] for p in listed]

    # One machine: a local cluster of its own.
    words = local.split()
    os.rename(tmp_path / "list", tmp_path / words[-2])
    done = shell(" ".join(words[:3] + ["--workers", "2"] + words[3:]).replace("out.jsonl", "local.jsonl"))
    assert done.returncode == 0, done.stderr[-2000:]
    assert read_lines(tmp_path / "local.jsonl") == [expected[p] for p in listed]


def test_a_damaged_file_gives_an_error_record(damaged_flac):
    """Not the records decoded before the damage as if the file were whole."""
    assert [json.loads(line) for line in archive.decode_batch([damaged_flac], "q24")] == [
        {"file": damaged_flac, "error": "The input is damaged"}]
