#!/bin/bash
# cmake --install into a clean prefix, then library/example.c (the README's C
# example) compiled as C against it: through pkg-config, shared and static, and
# through find_package(zerbafon). Each must print the q24 presses that
# zerbafon-decode --json finds, from a file and from samples on standard input.
# usage: install_test.sh SOURCE BUILD WORK
set -euo pipefail
source=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
sample=$source/samples/phone-number.wav
expected=$("$build/decode/zerbafon-decode" --detector q24 --json "$sample" | python3 -c '
import json, sys
for p in json.load(sys.stdin)["presses"]:
    print("%s %.3f %.3f" % (p["key"], p["start"], p["end"]))')
[ -n "$expected" ] || { echo "no presses in $sample"; exit 1; }
failed=0
check() {  # NAME PROGRAM
  local got raw
  got=$("$2" "$sample")
  [ "$got" = "$expected" ] || { echo "FAIL $1 on the file:"; echo "$got"; failed=1; }
  # The same file's samples as 16-bit on standard input (the sample is 8 kHz).
  raw=$(sox "$sample" -t raw -e signed -b 16 -c 1 - | "$2" | cut -c1 | tr -d '\n')
  [ "$raw" = "$(cut -c1 <<<"$expected" | tr -d '\n')" ] || { echo "FAIL $1 on standard input: $raw"; failed=1; }
}
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name zerbafon.pc)")
[ "$(pkg-config --modversion zerbafon)" = "$(sed -n 's/#define ZERBAFON_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/zerbafon.h")" ] ||
  { echo "FAIL pkg-config version"; failed=1; }
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror "$source/library/example.c" $(pkg-config --cflags --libs zerbafon) -o "$work/pc_shared"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror "$source/library/example.c" -static-libgcc \
  $(pkg-config --cflags zerbafon) "$PKG_CONFIG_PATH/../libzerbafon.a" $(pkg-config --static --libs-only-l zerbafon | sed 's/-lzerbafon//') -o "$work/pc_static"
# The header is C++ as well.
# shellcheck disable=SC2046
c++ -std=c++11 -Wall -Wextra -Werror -fsyntax-only -x c++ "$source/library/example.c" $(pkg-config --cflags zerbafon)
ldd "$work/pc_static" | grep -q libzerbafon && { echo "FAIL the static build loads the shared library"; failed=1; }
LD_LIBRARY_PATH=$PKG_CONFIG_PATH/.. check pkg-config-shared "$work/pc_shared"
check pkg-config-static "$work/pc_static"
cmake -S "$source/tests/library/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE="$source/library/example.c" >"$work/consumer.log" && cmake --build "$work/consumer" >>"$work/consumer.log" ||
  { cat "$work/consumer.log"; exit 1; }
check find_package-shared "$work/consumer/example_shared"
check find_package-static "$work/consumer/example_static"
# The README's lines that build and run it, as written, in a folder with the
# sources' library/ and samples/, against the clean prefix: the keys of the file,
# then of its samples on standard input.
mkdir -p "$work/readme"
ln -sfn "$source/library" "$work/readme/library"
ln -sfn "$source/samples" "$work/readme/samples"
lines=$(python3 - "$source/README.md" <<'PY'
import sys
code = [l[4:] for l in open(sys.argv[1]).read().splitlines() if l.startswith("    ")]
start = next(k for k, l in enumerate(code) if l.startswith("cc library/example.c"))
print("\n".join(code[start:start + 3]))
PY
)
keys=$(cd "$work/readme" && LD_LIBRARY_PATH=$PKG_CONFIG_PATH/.. bash -euo pipefail -c "$lines" | cut -c1 | tr -d '\n') || true
[ "$keys" = "123456789*0#123456789*0#" ] || { echo "FAIL the README's lines:"; echo "$lines"; echo "printed $keys"; failed=1; }
# The README shows the example as it stands.
python3 - "$source/README.md" "$source/library/example.c" <<'PY' || failed=1
import sys
readme, example = (open(p).read() for p in sys.argv[1:])
if "\n".join("    " + l if l else "" for l in example.splitlines()) not in readme:
    sys.exit("FAIL the README does not show library/example.c as it stands")
PY
[ $failed -eq 0 ] && echo passed
exit $failed
