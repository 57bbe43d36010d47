#!/usr/bin/env bash
# Measures zerbafon-decode (grid keys, --blocks, --detector q24 and --clip) on long generated files: samples per second, times real
# time (wall clock) and peak memory (GNU time's maximum resident set size).
#
#   bash bench/decode_bench.sh [BUILD_DIR]     (default build/native; built if needed)
#
# The files (an hour at 8 kHz 8-bit mono, an hour at 44.1 kHz 16-bit stereo, and
# ten seconds for comparing memory) go to BUILD_DIR/decode-bench and are removed after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/native}
cd "$root"
[ -x /usr/bin/time ] || { echo "needs GNU time (package time; scripts/setup.sh installs it)"; exit 1; }
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zerbafon-decode long_wav >/dev/null
decoder=$build/decode/zerbafon-decode
work=$build/decode-bench
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

printf '| file | mode | wall seconds | sample frames per second | times real time | peak memory |\n'
printf '|---|---|---|---|---|---|\n'
run() {  # label seconds rate bits channels
  local label=$1 seconds=$2 rate=$3 bits=$4 channels=$5 file=$work/$1.wav
  "$build/bench/long_wav" "$file" "$seconds" "$rate" "$bits" "$channels"
  for mode in keys --blocks q24 --clip; do
    local options=()
    case $mode in
      --blocks) options=(--blocks) ;;
      q24) options=(--detector q24) ;;
      --clip) options=(--clip) ;;
    esac
    cat "$file" >/dev/null  # from the page cache, as a second run would read it
    local start end wall kb
    start=$(date +%s.%N)
    /usr/bin/time -v "$decoder" "${options[@]}" "$file" >/dev/null 2>"$work/time.txt"
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    awk -v label="$label" -v mode="$mode" -v wall="$wall" -v seconds="$seconds" -v rate="$rate" -v kb="$kb" 'BEGIN {
      printf "| %s | %s | %.2f | %.1f M | %.0f | %.1f MB |\n", label, mode, wall, seconds * rate / wall / 1e6, seconds / wall, kb / 1024 }'
  done
  rm -f "$file"
}
run "8k-u8-mono-10s" 10 8000 8 1
run "8k-u8-mono-1h" 3600 8000 8 1
run "44k-s16-stereo-1h" 3600 44100 16 2
