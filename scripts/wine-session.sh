#!/usr/bin/env bash
# Runs a command inside a private Windows test session and always tears it down:
#   - Xvfb on a free display,
#   - a private PulseAudio whose default sink is a null sink (its monitor is the
#     default source, so what is played into the sink can be recorded),
#   - a private WINEPREFIX, copied from a template built once under build/wine.
# Usage: scripts/wine-session.sh [--timeout SECONDS] -- COMMAND [ARGS...]
# The command sees DISPLAY, WINEPREFIX, PULSE_SERVER and ZERBAFON_SESSION (its
# scratch folder). WINEDEBUG stays -all unless it is set already.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
limit=3000
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) limit=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "wine-session: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: wine-session.sh [--timeout S] -- COMMAND..." >&2; exit 2; }

wineroot="$root/build/wine"
session=$(mktemp -d "$wineroot/session.XXXXXX" 2>/dev/null) || {
  mkdir -p "$wineroot"; session=$(mktemp -d "$wineroot/session.XXXXXX"); }
export ZERBAFON_SESSION="$session"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono/Gecko installer prompts

pids=()
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log="$session/session.log"

# --- the display ------------------------------------------------------------
display=""
for n in $(seq 90 190); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >>"$log" 2>&1 &
  xpid=$!
  for _ in $(seq 50); do
    DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && { display=":$n"; break; }
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$display" ]; then pids+=("$xpid"); break; fi
  kill "$xpid" 2>/dev/null
done
[ -n "$display" ] || { echo "wine-session: no free display" >&2; cat "$log" >&2; exit 1; }
export DISPLAY="$display"

# --- the sound server -------------------------------------------------------
pulse="$session/pulse"
mkdir -p -m 700 "$pulse" "$session/home"
export XDG_RUNTIME_DIR="$pulse" PULSE_RUNTIME_PATH="$pulse" PULSE_SERVER="unix:$pulse/native"
export PULSE_STATE_PATH="$pulse" PULSE_COOKIE="$pulse/cookie"
HOME="$session/home" pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=nul" \
  --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
  --load=module-always-sink >>"$log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink nul >>"$log" 2>&1 && pactl set-default-source nul.monitor >>"$log" 2>&1 || {
  echo "wine-session: PulseAudio did not start" >&2; cat "$log" >&2; exit 1; }
# A sink with no stream lets its monitor fall silent and delays playback: keep one running.
pacat -p --raw --rate=8000 --channels=1 --format=s16le --latency-msec=20 /dev/zero >>"$log" 2>&1 &
pids+=($!)

# --- the Wine prefix ----------------------------------------------------------
template="$wineroot/template"
stamp="$(wine --version 2>/dev/null) v2"
if [ "$(cat "$template/.zerbafon-stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$template"
  mkdir -p "$template"
  (
    export WINEPREFIX="$template"
    timeout 180 wineboot -i >>"$log" 2>&1
    # No window manager here: unmanaged windows close at once instead of after 2 s.
    # A crash prints a backtrace and exits instead of opening a debugger dialog.
    # GDI+ finds "Arial" only through a replacement; Liberation Sans has its metrics.
    cat >"$session/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
REG
    timeout 60 wine regedit /S "$(winepath -w "$session/settings.reg")" >>"$log" 2>&1
    # Tahoma for the generic sans-serif family; MS Sans Serif for the dialog's "Helv" 8,
    # without which dialog units come out too small.
    fonts="$template/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for f in tahoma.ttf tahomabd.ttf marlett.ttf sserife.fon ms_sans_serif.ttf; do
      [ -e "/usr/share/wine/fonts/$f" ] && ln -sf "/usr/share/wine/fonts/$f" "$fonts/$f"
    done
    timeout 60 wineserver -w
  )
  if [ ! -f "$template/system.reg" ]; then
    echo "wine-session: wineboot failed" >&2; cat "$log" >&2; rm -rf "$template"; exit 1
  fi
  echo "$stamp" >"$template/.zerbafon-stamp"
fi
export WINEPREFIX="$session/prefix"
cp -a "$template" "$WINEPREFIX"
# One wineserver for the whole session, its output in the log. Left to the first
# program that needs it, it would inherit that program's output pipes and hold
# them open until the session's last Windows program had ended, so a test that
# reads a console program's output would wait for every other test.
wineserver -p >>"$log" 2>&1 </dev/null
# The prefix's own processes (services, devices, the desktop) start with the
# first program, and stay for the session: start them here too, for the same reason.
timeout 120 wine cmd /c exit >>"$log" 2>&1 </dev/null

timeout --kill-after=10 "$limit" "$@"
status=$?
[ $status -eq 124 ] && echo "wine-session: the command ran past ${limit}s and was stopped" >&2
exit $status
