#!/usr/bin/env bash
# Runs a Windows test program in a copy of the session's prefix without the fonts
# that the scripts add (the "Arial" replacement and the links to Wine's Tahoma and
# MS Sans Serif), as a prefix is that a user makes with a plain wineboot.
#   without_fonts.sh EMULATOR PROGRAM [ARGS...]   (inside scripts/wine-session.sh)
set -euo pipefail
: "${WINEPREFIX:?run inside scripts/wine-session.sh}" "${ZERBAFON_SESSION:?}"
emulator=$1
shift
prefix=$(mktemp -d "$ZERBAFON_SESSION/prefix-without-fonts.XXXXXX")
cp -a "$WINEPREFIX/." "$prefix"
export WINEPREFIX="$prefix"
trap 'timeout 20 wineserver -k >/dev/null 2>&1; rm -rf "$prefix"' EXIT
find "$prefix/drive_c/windows/Fonts" -type l -delete
# A server of its own, started apart so that it holds no pipe of the program's.
wineserver -p </dev/null >/dev/null 2>&1
timeout 60 "$emulator" reg delete 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /f </dev/null >/dev/null 2>&1
"$emulator" "$@"
