#!/usr/bin/env bash
# Runs each fuzz target for as long as asked (default 10 minutes each), from the
# working corpus in build/fuzz, seeded by tests/fuzz/seeds (seeds-clip for the
# caller-ID message parser; for the FFmpeg input path, fuzz_formats, seeds of
# every format made by tests/fuzz/make_format_seeds.py into build/fuzz).
# Usage: [FUZZ_FORKS=N | FUZZ_JOBS=N] scripts/fuzz.sh [SECONDS] [reader|decode|stream|clip_message|formats ...]
# With FUZZ_FORKS above 1 each target runs that many fuzzing processes at once
# (libFuzzer's fork mode) and the last status line gives the executions of all.
# With FUZZ_JOBS above 1 it runs that many independent fuzzers on the one corpus
# instead (each as fast as a single run, where fork mode restarts its processes
# on small pieces of the corpus); the last line sums their executions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-600}
forks=${FUZZ_FORKS:-1}
jobs=${FUZZ_JOBS:-1}
shift || true
if [ $# -gt 0 ]; then targets=("$@"); else targets=(reader decode stream clip_message formats); fi

bash scripts/setup.sh
cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZERBAFON_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_reader fuzz_decode fuzz_stream fuzz_clip_message \
  fuzz_formats >/dev/null
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds}s"
  corpus="build/fuzz/tests/fuzz/corpus-$t"
  mkdir -p "$corpus"
  seeds=tests/fuzz/seeds
  [ "$t" = clip_message ] && seeds=tests/fuzz/seeds-clip
  if [ "$t" = formats ]; then
    seeds=build/fuzz/tests/fuzz/seeds-formats
    [ -d "$seeds" ] || python3 tests/fuzz/make_format_seeds.py "$seeds"
  fi
  fork=()
  [ "$forks" -gt 1 ] && fork=(-fork="$forks")
  log="$root/build/fuzz/tests/fuzz/fuzz-$t.log"
  if [ "$jobs" -gt 1 ]; then
    # libFuzzer writes each job's output to fuzz-JOB.log in the working folder.
    logs="$root/build/fuzz/tests/fuzz/jobs-$t"
    rm -rf "$logs" && mkdir -p "$logs"
    (cd "$logs" && "$root/build/fuzz/tests/fuzz/fuzz_$t" -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/tests/fuzz/$t-" \
      "$root/$corpus" "$root/$seeds") >"$log" 2>&1 || true
    cat "$logs"/fuzz-*.log >>"$log"
    grep -hE '^(==|SUMMARY|artifact)' "$logs"/fuzz-*.log || true
    grep -hE '^Done [0-9]+ runs' "$logs"/fuzz-*.log | awk '{ runs += $2 } END { print NR " jobs, " runs " runs" }'
    continue
  fi
  "build/fuzz/tests/fuzz/fuzz_$t" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/tests/fuzz/$t-" "$corpus" "$seeds" >"$log" 2>&1 || true
  grep -E '^(stat::|Done|==|SUMMARY|artifact)' "$log" || true
  grep -E '^#[0-9]+: cov' "$log" | tail -n 1 || true  # fork mode: the executions of all processes
done
