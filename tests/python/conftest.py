"""The programs and the folder the Python tests use, from the environment ctest sets."""
import os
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
