#!/usr/bin/env bash
# A longer soak of zerbafon.exe than the test command's: FILES files one after
# another (default 200) while a recording is started and stopped RECORDINGS times
# (default 1.7 per file), in a private Wine session. Prints the run's figures:
# handles, threads and private bytes after the first file and at the end, and
# how long it took.
# Usage: scripts/soak.sh [FILES [RECORDINGS]] [--arch x86_64|i686] [--build DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
arch=x86_64
build=""
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
files=${counts[0]:-200}
recordings=${counts[1]:-$((files * 5 / 3))}
build=${build:-build/$arch}

bash scripts/setup.sh >/dev/null || { echo "soak: setup failed" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" >/dev/null || exit 1
fi
cmake --build "$build" -j 6 --target program_soak_tests >/dev/null || { echo "soak: build failed" >&2; exit 1; }

# About 3 s a file and 0.3 s a recording, and room to spare.
limit=$((files * 6 + recordings + 300))
log=$(mktemp)
started=$(date +%s)
ZERBAFON_SOAK_FILES=$files ZERBAFON_SOAK_RECORDINGS=$recordings \
  scripts/wine-session.sh --timeout "$limit" -- \
  sh -c 'cd "$1" && wine ./program_soak_tests.exe --gtest_filter=Soak.*' soak "$build/tests/window" >"$log" 2>&1
status=$?
# The figures, and any failure with its messages.
tr -d '\r' <"$log" | grep -vE '^(wine: |Running main|Note: |\[ RUN|\[----|\[====|\[       OK|$)'
echo "soak: $arch, $(( $(date +%s) - started )) s with the session; exit status $status"
rm -f "$log"
exit $status
