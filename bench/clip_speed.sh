#!/usr/bin/env bash
# --clip's speed on one core, against the goals: an hour at 8 kHz 16-bit mono
# and an hour at 44.1 kHz 16-bit stereo (bench/long_wav: keys in light noise),
# through `zerbafon-decode --clip -j 1`, read from the page cache; and the FSK
# receiver alone (bench_fsk_hour: a caller-ID message every ten seconds in light
# noise), with each build of its front end. Each figure is the best of REPEATS
# runs, the slowest in brackets, so that a busy machine shows.
#
#   bash bench/clip_speed.sh [BUILD_DIR] [REPEATS]   (default build/native, 3)
source "$(dirname "$0")/bench_common.sh"
repeats=${2:-3}
bench_build "${1:-$root/build/native}" clip-speed zerbafon-decode long_wav

printf '| input | seconds (slowest) | M samples/s | goal | of the goal | peer |\n'
printf '|---|---|---|---|---|---|\n'
run() {  # label seconds rate bits channels goal (M frames/s)
  local label=$1 seconds=$2 rate=$3 bits=$4 channels=$5 goal=$6 file=$work/$1.wav best="" worst=""
  "$build/bench/long_wav" "$file" "$seconds" "$rate" "$bits" "$channels"
  cat "$file" >/dev/null
  for _ in $(seq "$repeats"); do
    local start end wall
    start=$(date +%s.%N)
    "$decoder" --clip -j 1 "$file" >/dev/null
    end=$(date +%s.%N)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    best=$(awk -v a="$best" -v b="$wall" 'BEGIN { print (a == "" || b < a) ? b : a }')
    worst=$(awk -v a="$worst" -v b="$wall" 'BEGIN { print (a == "" || b > a) ? b : a }')
  done
  # The peer the goals were set against is not run here: the project runs no other decoder.
  awk -v label="$label" -v wall="$best" -v worst="$worst" -v frames="$((seconds * rate))" -v goal="$goal" 'BEGIN {
    speed = frames / wall / 1e6
    printf "| %s, zerbafon-decode --clip -j 1 | %.2f (%.2f) | %.1f M | %d M | %.2f | not run here |\n",
           label, wall, worst, speed, goal, speed / goal }'
  rm -f "$file"
}
run "8 kHz 16-bit mono, 1 h" 3600 8000 16 1 50
run "44.1 kHz 16-bit stereo, 1 h (frames)" 3600 44100 16 2 80

if [ -x "$build/bench/bench_fsk_hour" ]; then
  printf '\nThe FSK receiver alone (bench_fsk_hour, best of %s):\n\n' "$repeats"
  printf '| benchmark | front end | M samples/s |\n|---|---|---|\n'
  "$build/bench/bench_fsk_hour" --benchmark_filter=callerId --benchmark_repetitions="$repeats" \
      --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"callerId/ && !/_(mean|median|stddev|cv)"/ {
      name = $1; gsub(/"/, "", name); sub(/\/iterations:.*/, "", name); sub(/\/[01]$/, "", name)
      label = $8; gsub(/"/, "", label); key = name " | " label
      if (!(key in best) || $7 > best[key]) best[key] = $7
      if (!(key in order)) { order[key] = ++n; keys[n] = key }
    } END { for (k = 1; k <= n; ++k) printf "| %s | %.1f M |\n", keys[k], best[keys[k]] / 1e6 }'
fi
printf '\nThe peer the goals were set against is not run here: no peer figures.\n'
