#!/bin/bash
# The README's recipe: pip install of ./python from the source tree, offline and
# without build isolation (Debian's setuptools), into a virtual environment that
# sees Debian's packages; then the README's Python example (python/examples/decode_keys.py)
# with the installed package.
# usage: pip_install_test.sh PYTHON SOURCE WORK
set -euo pipefail
python=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$source"
"$python" -m venv --system-site-packages "$work/env"
ZERBAFON_BUILD_JOBS=4 PIP_NO_INDEX=1 "$work/env/bin/pip" install --no-build-isolation ./python >"$work/pip.log" 2>&1 ||
  { tail -n 30 "$work/pip.log"; exit 1; }
got=$("$work/env/bin/python" python/examples/decode_keys.py samples/twelve-keys.wav)
expected='123456789*0#
1@0.100 2@0.300 3@0.505 4@0.700 5@0.905 6@1.100 7@1.305 8@1.500 9@1.705 *@1.900 0@2.105 #@2.305'
[ "$got" = "$expected" ] || { echo "FAIL the example printed:"; echo "$got"; exit 1; }
"$work/env/bin/zerbafon-archive" --help >/dev/null
"$python" - "$source/README.md" "$source/python/examples/decode_keys.py" <<'PY'
import sys
readme, example = (open(p).read() for p in sys.argv[1:])
if "\n".join("    " + l if l else "" for l in example.splitlines()) not in readme:
    sys.exit("FAIL the README does not show python/examples/decode_keys.py as it stands")
PY
echo passed
