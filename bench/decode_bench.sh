#!/usr/bin/env bash
# Measures zerbafon-decode (grid keys, --blocks, --detector q24 and --clip) on long
# generated files: samples per second, times real time (wall clock) and peak memory
# (GNU time's maximum resident set size), the grid keys on one thread (-j 1) and
# on every core (the default).
#
#   bash bench/decode_bench.sh [BUILD_DIR] [REPEATS]   (default build/native, 3; built if needed)
#
# The files (an hour at 8 kHz 16-bit mono, the same at 8-bit, an hour at 44.1 kHz
# 16-bit stereo, ten seconds for comparing memory, and the 8 kHz hour as FLAC and
# as MP3 where ffmpeg is installed) go to BUILD_DIR/decode-bench
# and are removed after. Each line is the fastest of REPEATS runs, with the slowest
# beside it in brackets, so that a busy machine shows.
source "$(dirname "$0")/bench_common.sh"
repeats=${2:-3}
[ -x /usr/bin/time ] || { echo "needs GNU time (package time; scripts/setup.sh installs it)"; exit 1; }
bench_build "${1:-$root/build/native}" decode-bench zerbafon-decode long_wav

printf 'cores: %s\n\n' "$(nproc)"
printf '| file | decoder | wall seconds (slowest) | sample frames per second | times real time | peak memory |\n'
printf '|---|---|---|---|---|---|\n'
measure() {  # label seconds rate name command...
  local label=$1 seconds=$2 rate=$3 name=$4
  shift 4
  local best="" worst="" kb=0
  for _ in $(seq "$repeats"); do
    local start end wall
    start=$(date +%s.%N)
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt"
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    best=$(awk -v a="$best" -v b="$wall" 'BEGIN { print (a == "" || b < a) ? b : a }')
    worst=$(awk -v a="$worst" -v b="$wall" 'BEGIN { print (a == "" || b > a) ? b : a }')
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  done
  awk -v label="$label" -v name="$name" -v wall="$best" -v worst="$worst" -v seconds="$seconds" -v rate="$rate" \
      -v kb="$kb" 'BEGIN {
    printf "| %s | %s | %.3f (%.3f) | %.1f M | %.0f | %.1f MB |\n", label, name, wall, worst,
           seconds * rate / wall / 1e6, seconds / wall, kb / 1024 }'
}
run() {  # label seconds rate bits channels
  local label=$1 seconds=$2 rate=$3 bits=$4 channels=$5 file=$work/$1.wav
  "$build/bench/long_wav" "$file" "$seconds" "$rate" "$bits" "$channels"
  cat "$file" >/dev/null  # from the page cache, as a second run would read it
  measure "$label" "$seconds" "$rate" "zerbafon-decode -j 1" "$decoder" --detector grid -j 1 "$file"
  measure "$label" "$seconds" "$rate" "zerbafon-decode" "$decoder" --detector grid "$file"
  measure "$label" "$seconds" "$rate" "zerbafon-decode --blocks" "$decoder" --detector grid --blocks "$file"
  measure "$label" "$seconds" "$rate" "zerbafon-decode --detector q24" "$decoder" --detector q24 "$file"
  measure "$label" "$seconds" "$rate" "zerbafon-decode --clip" "$decoder" --clip "$file"
  rm -f "$file"
}
# The same hour encoded by ffmpeg, read through FFmpeg's libraries.
encoded() {  # label extension ffmpeg-options...
  local label=$1 extension=$2 source=$work/source.wav file=$work/$1.$2
  shift 2
  "$build/bench/long_wav" "$source" 3600 8000 16 1
  ffmpeg -loglevel error -y -i "$source" "$@" "$file"
  rm -f "$source"
  cat "$file" >/dev/null
  measure "$label" 3600 8000 "zerbafon-decode -j 1" "$decoder" --detector grid -j 1 "$file"
  measure "$label" 3600 8000 "zerbafon-decode --detector q24" "$decoder" --detector q24 "$file"
  rm -f "$file"
}
run "8k-s16-mono-10s" 10 8000 16 1
run "8k-s16-mono-1h" 3600 8000 16 1
run "8k-u8-mono-1h" 3600 8000 8 1
run "44k-s16-stereo-1h" 3600 44100 16 2
if command -v ffmpeg >/dev/null; then
  encoded "8k-flac-1h" flac -c:a flac
  encoded "8k-mp3-32k-1h" mp3 -c:a libmp3lame -b:a 32k
fi
