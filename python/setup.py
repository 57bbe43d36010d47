"""Builds zerbafon._zerbafon with the project's own CMake build (the library and
the module, for the Python that runs this), then packages python/zerbafon."""
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"project\(zerbafon VERSION ([0-9.]+)", f.read()).group(1)
    parts = found.split(".")
    return ".".join(parts + ["0"] * (3 - len(parts)))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        out = os.path.abspath(os.path.dirname(self.get_ext_fullpath(ext.name)))
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        jobs = os.environ.get("ZERBAFON_BUILD_JOBS", str(os.cpu_count() or 1))
        subprocess.check_call(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                               "-DZERBAFON_PYTHON=" + sys.executable, "-DZERBAFON_PYTHON_OUTPUT=" + out])
        subprocess.check_call(["cmake", "--build", build, "--target", "_zerbafon", "-j", jobs])


setup(
    version=version(),
    packages=["zerbafon"],
    ext_modules=[Extension("zerbafon._zerbafon", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
