#!/usr/bin/env bash
# zerbafon-decode on every core against one thread, for each detector, and its
# start-up on a short file against /bin/true:
#   - 100 one-minute files and a one-hour file (8 kHz 16-bit mono, keys in light
#     noise, bench/long_wav), decoded with -j 1 and with -j N (default: every core);
#     the speed-up is the ratio of the two wall times;
#   - a 0.2 s file decoded RUNS times one process after another, as a script that
#     starts one per file does: milliseconds per process above /bin/true's.
# Each figure is the fastest of REPEATS runs (the slowest beside it), so that a
# busy machine shows; the load average is printed first.
#
#   bash bench/jobs_bench.sh [BUILD_DIR] [JOBS] [REPEATS] [RUNS]   (build/native, nproc, 3, 200)
source "$(dirname "$0")/bench_common.sh"
jobs=${2:-$(nproc)}
repeats=${3:-3}
runs=${4:-200}
bench_build "${1:-$root/build/native}" jobs-bench zerbafon-decode long_wav
mkdir -p "$work/files"

for k in $(seq -w 1 100); do "$build/bench/long_wav" "$work/files/minute_$k.wav" 60 8000 16 1; done
"$build/bench/long_wav" "$work/hour.wav" 3600 8000 16 1
python3 - "$work/short.wav" <<'PY'
import math, struct, sys
# 0.2 s of 8 kHz 16-bit mono: one key (100 ms of silence, 100 ms of tone).
rate, n = 8000, 1600
samples = [0] * 800 + [int(6000 * (math.sin(2 * math.pi * 770 * t / rate) + math.sin(2 * math.pi * 1336 * t / rate)))
                       for t in range(800)]
data = struct.pack("<%dh" % n, *samples)
head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16)
open(sys.argv[1], "wb").write(head + b"data" + struct.pack("<I", len(data)) + data)
PY
cat "$work"/files/*.wav "$work/hour.wav" >/dev/null  # from the page cache, as a second run reads them

wall() {  # fastest and slowest of REPEATS runs of the command, in seconds, and the fastest's CPU seconds
  local best="" worst="" cpu=""
  for _ in $(seq "$repeats"); do
    local start end t c
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    c=$(awk '{ print $1 + $2 }' "$work/time.txt")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; cpu=$c; fi
    worst=$(awk -v a="$worst" -v b="$t" 'BEGIN { print (a == "" || b > a) ? b : a }')
  done
  echo "$best $worst $cpu"
}
options_of() {  # the options that choose the detector
  case $1 in
    grid) options=(--detector grid) ;;
    q24) options=(--detector q24) ;;
    clip) options=(--clip) ;;
  esac
}

printf 'cores: %s, -j %s, load average: %s\n\n' "$(nproc)" "$jobs" "$(cut -d' ' -f1-3 /proc/loadavg)"
# The last column: the speed-up the CPU time allows where the N cores are idle
# (N times -j 1's CPU time over -j N's), for a machine that others share.
printf '| detector | input | -j 1 seconds (slowest) | -j %s seconds (slowest) | speed-up | CPU seconds -j 1 / -j %s | on idle cores |\n' "$jobs" "$jobs"
printf '|---|---|---|---|---|---|---|\n'
for detector in grid q24 clip; do
  options_of $detector
  for input in files hour; do
    if [ $input = files ]; then targets=("$work/files"); label="100 one-minute files"; else targets=("$work/hour.wav"); label="one hour"; fi
    read -r one one_worst one_cpu < <(wall "$decoder" -q -j 1 "${options[@]}" "${targets[@]}")
    read -r many many_worst many_cpu < <(wall "$decoder" -q -j "$jobs" "${options[@]}" "${targets[@]}")
    awk -v d="$detector" -v l="$label" -v a="$one" -v aw="$one_worst" -v b="$many" -v bw="$many_worst" \
        -v ca="$one_cpu" -v cb="$many_cpu" -v n="$jobs" 'BEGIN {
      idle = n * ca / cb; if (idle > n) idle = n
      printf "| %s | %s | %.3f (%.3f) | %.3f (%.3f) | %.1f | %.2f / %.2f | %.1f |\n", d, l, a, aw, b, bw, a / b, ca, cb, idle }'
  done
done

printf '\n%s processes one after another on a 0.2 s file (8 kHz 16-bit):\n\n' "$runs"
printf '| command | ms per process (slowest round) | above /bin/true |\n|---|---|---|\n'
loop=(bash -c 'for _ in $(seq "$0"); do "$@" >/dev/null; done' "$runs")  # the command RUNS times
read -r base base_worst _ < <(wall "${loop[@]}" /bin/true)
for detector in grid q24 clip; do
  options_of $detector
  read -r t t_worst _ < <(wall "${loop[@]}" "$decoder" "${options[@]}" "$work/short.wav")
  awk -v d="zerbafon-decode $detector" -v t="$t" -v tw="$t_worst" -v b="$base" -v n="$runs" 'BEGIN {
    printf "| %s | %.3f (%.3f) | %.3f |\n", d, 1000 * t / n, 1000 * tw / n, 1000 * (t - b) / n }'
done
awk -v t="$base" -v tw="$base_worst" -v n="$runs" 'BEGIN { printf "| /bin/true | %.3f (%.3f) | |\n", 1000 * t / n, 1000 * tw / n }'
