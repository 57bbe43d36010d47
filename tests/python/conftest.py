"""The programs and the folder the Python tests use, from the environment ctest sets."""
import os
import shutil
import subprocess

import pytest


def _program(name):
    path = os.environ.get(name)
    if not path:
        pytest.skip("%s is not set (ctest sets it)" % name)
    return path


@pytest.fixture(scope="session")
def decoder():
    return _program("ZERBAFON_DECODE")


@pytest.fixture(scope="session")
def work(tmp_path_factory):
    return tmp_path_factory.mktemp("zerbafon")


@pytest.fixture(scope="session")
def tonegen(work):
    program = _program("ZERBAFON_TONEGEN")

    def make(name, keys, *options):
        path = str(work / name)
        subprocess.run([program, *options, path, keys], check=True, capture_output=True)
        return path

    return make


@pytest.fixture(scope="session")
def damaged_flac(work, tonegen):
    """Keys as FLAC with every 97th byte of the second half flipped: its frames'
    checksums fail there, and zerbafon-decode names the file and exits 1."""
    if not shutil.which("ffmpeg"):
        pytest.skip("no ffmpeg")
    wav = tonegen("damaged-keys.wav", "123456789*0#ABCD", "--bits", "16", "--amplitude", "40")
    flac = str(work / "damaged-keys.flac")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", wav, flac], check=True, capture_output=True)
    with open(flac, "rb") as f:
        data = f.read()
    half = len(data) // 2
    with open(flac, "wb") as f:
        f.write(data[:half] + bytes(b ^ 0x5A if k % 97 == 0 else b for k, b in enumerate(data[half:])))
    return flac
