#!/bin/bash
# The README's recipe: pip install of ./python from the source tree, offline and
# without build isolation (Debian's setuptools), into a virtual environment that
# sees Debian's packages; then the README's Python example (python/examples/decode_keys.py)
# with the installed package.
# usage: pip_install_test.sh PYTHON SOURCE WORK DECODER
set -euo pipefail
python=$1 source=$2 work=$3 decoder=$4
rm -rf "$work"
mkdir -p "$work"
cd "$source"
"$python" -m venv --system-site-packages "$work/env"
ZERBAFON_BUILD_JOBS=4 PIP_NO_INDEX=1 "$work/env/bin/pip" install --no-build-isolation ./python >"$work/pip.log" 2>&1 ||
  { tail -n 30 "$work/pip.log"; exit 1; }
got=$("$work/env/bin/python" python/examples/decode_keys.py samples/twelve-keys.wav)
# What it must print: the keys, then each key at its start, as zerbafon-decode --json has them.
expected=$("$decoder" --detector q24 --json samples/twelve-keys.wav | "$python" -c '
import json, sys
presses = json.load(sys.stdin)["presses"]
print("".join(p["key"] for p in presses))
print(" ".join("%s@%.3f" % (p["key"], p["start"]) for p in presses))')
[ "$got" = "$expected" ] || { echo "FAIL the example printed:"; echo "$got"; exit 1; }
"$work/env/bin/zerbafon-archive" --help >/dev/null
"$python" - "$source/README.md" "$source/python/examples/decode_keys.py" <<'PY'
import sys
readme, example = (open(p).read() for p in sys.argv[1:])
if "\n".join("    " + l if l else "" for l in example.splitlines()) not in readme:
    sys.exit("FAIL the README does not show python/examples/decode_keys.py as it stands")
PY
echo passed
