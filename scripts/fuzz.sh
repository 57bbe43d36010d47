#!/usr/bin/env bash
# Runs each fuzz target for as long as asked (default 10 minutes each), from the
# working corpus in build/fuzz, seeded by tests/fuzz/seeds.
# Usage: scripts/fuzz.sh [SECONDS] [reader|decode|stream ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-600}
shift || true
if [ $# -gt 0 ]; then targets=("$@"); else targets=(reader decode stream); fi

bash scripts/setup.sh
cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZERBAFON_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_reader fuzz_decode fuzz_stream >/dev/null
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds}s"
  corpus="build/fuzz/tests/fuzz/corpus-$t"
  mkdir -p "$corpus"
  "build/fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/tests/fuzz/$t-" "$corpus" tests/fuzz/seeds 2>&1 |
    grep -E '^(stat::|Done|==|SUMMARY|artifact)' || true
done
