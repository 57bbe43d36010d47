#!/usr/bin/env bash
# The run command: builds what is missing and starts zerbafon.exe.
#   bash scripts/run.sh [SAMPLE.wav]
# On Linux the program runs under Wine. With a display it opens there and waits
# for you (File > Load DTMF, then pick a file from samples/). Without one it starts
# a private X server and sound server (scripts/wine-session.sh), plays SAMPLE
# (samples/twelve-keys.wav by default) through the program, writes a screenshot of
# the decoded grid and prints its path. On Windows (MSYS2 or Git Bash with
# MinGW-w64 and CMake) it builds natively and starts the program directly.
# ZERBAFON_BUILD names the build folder (build/x86_64 on Linux, build/windows on Windows).
# A SAMPLE path is taken from the folder the command is given in. Standard output
# carries the screenshot's path alone; everything else goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  [ -f "$1" ] || { echo "run: no such sample: $1" >&2; exit 2; }
  sample="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
  sample="$root/samples/twelve-keys.wav"
fi
cd "$root"
exec 3>&1 1>&2

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    build=${ZERBAFON_BUILD:-build/windows}
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G "MinGW Makefiles"
    cmake --build "$build" --target zerbafon
    exec "$build/window/zerbafon.exe" >&3
    ;;
esac

bash scripts/setup.sh
build=${ZERBAFON_BUILD:-build/x86_64}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake"
cmake --build "$build" -j "$(nproc)" --target zerbafon play_sample
program="$build/window/zerbafon.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # A prefix of the program's own, with the fonts its dialog and grid need.
  export WINEPREFIX="$root/build/wine/run-prefix"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n"Arial"="Liberation Sans"\n' \
      >"$WINEPREFIX/fonts.reg"
    wine regedit /S "$(winepath -w "$WINEPREFIX/fonts.reg")" >/dev/null 2>&1
    for f in tahoma.ttf tahomabd.ttf marlett.ttf sserife.fon ms_sans_serif.ttf; do
      [ -e "/usr/share/wine/fonts/$f" ] && ln -sf "/usr/share/wine/fonts/$f" "$WINEPREFIX/drive_c/windows/Fonts/$f"
    done
    wineserver -w
  fi
  echo "zerbafon: File > Load DTMF and pick a file from $root/samples"
  exec wine "$program"
fi

# No display: play the sample in a private session and keep a screenshot.
mkdir -p build/screenshots
shot="$root/build/screenshots/$(basename "$sample" .wav).bmp"
rm -f "$shot"
scripts/wine-session.sh --timeout 300 -- bash -c '
  wine "$1" "$(winepath -w "$2")" "$(winepath -w "$3")" "$(winepath -w "$4")"' run \
  "$build/play_sample.exe" "$program" "$sample" "$shot"
[ -f "$shot" ] || { echo "run: no screenshot was written" >&2; exit 1; }
png="${shot%.bmp}.png"
convert "$shot" "$png" 2>/dev/null && rm -f "$shot" && shot="$png"
echo "$shot" >&3
