"""zerbafon.decode over a list of files on a Dask cluster, into JSON Lines.

    python3 -m zerbafon.archive [--scheduler tcp://HOST:8786 | --workers N]
        [--detector grid|q24|clip] [--batch N] LIST OUT.jsonl

LIST names one file or folder per line ('-': standard input); a folder stands
for every .wav file below it, in the byte order of the paths, as for
zerbafon-decode. OUT gets one line per file, in the list's order: the file's
zerbafon-decode --json object ({"file", "sampleRate", "presses", ...}; with
clip {"file", "sampleRate", "detector", "messages"}) or {"file", "error"} with
what zerbafon-decode says of it after its name (a file FFmpeg finds damaged:
"The input is damaged", where zerbafon-decode gives FFmpeg's words). Lines are written as their turn comes, so an interrupted run
leaves a prefix of the output; run again, it decodes only the files not in OUT
yet (a torn last line is dropped; files whose batch could not be run at all
are tried again) and puts every line in the list's order.

The work goes out in batches of files to the cluster's workers (every worker
needs zerbafon importable and the paths readable under the same names); a
worker lost mid-batch has its batch run again elsewhere by Dask's scheduler,
and a batch that cannot be run at all gives its files error records.
"""
import argparse
import json
import os
import sys
from collections import deque

import zerbafon


def decode_one(path, detector):
    """The output line's record of one file."""
    try:
        found = zerbafon.decode_file(path, detector=detector)
    except zerbafon.Error as error:
        return {"file": path, "error": error.text}
    record = {"file": path}
    record.update(found)
    return record


def _six_decimals(value):
    """Times as the command line writes them."""
    if isinstance(value, float):
        return round(value, 6)
    if isinstance(value, list):
        return [_six_decimals(v) for v in value]
    if isinstance(value, dict):
        return {k: _six_decimals(v) for k, v in value.items()}
    return value


def decode_batch(paths, detector):
    """The output lines of a batch of files (runs on a worker)."""
    return [json.dumps(_six_decimals(decode_one(p, detector)), ensure_ascii=True) for p in paths]


def list_paths(lines):
    """The files a list names, folders expanded as zerbafon-decode expands them."""
    paths = []
    for line in lines:
        line = line.rstrip("\r\n")
        if not line:
            continue
        if os.path.isdir(line):
            found = []
            for folder, _, names in os.walk(line):
                found += [os.path.join(folder, n) for n in names if n.lower().endswith(".wav")]
            paths += sorted(found, key=os.fsencode)
        else:
            paths.append(line)
    return paths


NOT_DECODED = "not decoded: "


def _done_lines(out_path):
    """The lines already in OUT by file; a torn or unreadable last line is cut off.
    Files whose batch could not be run are not done: they are tried again."""
    done = {}
    if not os.path.exists(out_path):
        return done
    good = 0
    with open(out_path, "rb") as out:
        for raw in out:
            try:
                record = json.loads(raw)
            except ValueError:
                break
            if not raw.endswith(b"\n"):
                break
            if not record.get("error", "").startswith(NOT_DECODED):
                done[record["file"]] = raw.decode("ascii").rstrip("\n")
            good += len(raw)
    with open(out_path, "r+b") as out:
        out.truncate(good)
    return done


def run(client, paths, out_path, detector="q24", batch=16, ahead=None, on_written=None):
    """Decodes the paths not yet in out_path on the client's cluster; returns how
    many files it decoded. on_written(count) is called after each batch's lines
    are written."""
    done = _done_lines(out_path)
    todo, seen = [], set(done)
    for path in paths:
        if path not in seen:
            seen.add(path)
            todo.append(path)
    batches = [todo[k:k + batch] for k in range(0, len(todo), batch)]
    if ahead is None:
        ahead = 4 * max(1, sum(client.nthreads().values()))
    pending = deque()
    written = 0
    with open(out_path, "a", encoding="ascii") as out:

        def write_next():
            nonlocal written
            written += _write_next(pending, out)
            if on_written:
                on_written(written)

        for paths_of_batch in batches:
            pending.append((paths_of_batch, client.submit(decode_batch, paths_of_batch, detector, pure=False)))
            if len(pending) >= ahead:
                write_next()
        while pending:
            write_next()
    _put_in_order(out_path, paths)
    return len(todo)


def _write_next(pending, out):
    paths, future = pending.popleft()
    try:
        lines = future.result()
    except Exception as error:  # the batch could not be run at all (its workers kept dying)
        lines = [json.dumps({"file": p, "error": NOT_DECODED + str(error)}) for p in paths]
    out.write("".join(line + "\n" for line in lines))
    out.flush()
    return len(lines)


def _put_in_order(out_path, paths):
    """Rewrites out_path with one line per path in order, if it is not so already."""
    with open(out_path, encoding="ascii") as out:
        lines = out.read().splitlines()
    files = [json.loads(line)["file"] for line in lines]
    if files == list(paths):
        return
    by_file = dict(zip(files, lines))  # a file tried again: its last line
    temporary = out_path + ".part"
    with open(temporary, "w", encoding="ascii") as out:
        out.write("".join(by_file[p] + "\n" for p in paths))
    os.replace(temporary, out_path)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m zerbafon.archive", description=__doc__.split("\n\n")[0])
    parser.add_argument("list", help="files and folders, one a line ('-': standard input)")
    parser.add_argument("out", help="the JSON Lines output, appended to and completed")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", help="a running Dask scheduler's address, e.g. tcp://10.0.0.1:8786")
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                       help="without --scheduler: worker processes of a local cluster (default: one per core)")
    parser.add_argument("--detector", default="q24", choices=["grid", "q24", "clip"])
    parser.add_argument("--batch", type=int, default=16, help="files per task (16)")
    args = parser.parse_args(argv)
    if args.batch < 1:
        parser.error("--batch must be at least 1")
    from distributed import Client, LocalCluster

    with (sys.stdin if args.list == "-" else open(args.list, encoding="utf-8", errors="surrogateescape")) as f:
        paths = list_paths(f)
    if args.scheduler:
        client, cluster = Client(args.scheduler), None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        decoded = run(client, paths, args.out, args.detector, args.batch)
    finally:
        client.close()
        if cluster:
            cluster.close()
    print("%d files, %d decoded now" % (len(paths), decoded), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
