#!/usr/bin/env bash
# The test command: installs what is missing, builds the native and both Windows
# configurations, runs every suite (the Windows ones under Wine in a private
# session), and ends with one line "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }

jobs=$(nproc)
mkdir -p build/logs
# native: the host's g++; sanitize: the same under ASan and UBSan; fuzz: clang's
# libFuzzer targets only; i686, x86_64: MinGW-w64.
configs=(native sanitize fuzz i686 x86_64)
configure() {
  local name=$1
  local options=() targets=() commands=()
  case "$name" in
    native | i686 | x86_64)
      # What a user downloads, by the README's own release commands, run as written:
      # they configure, build everything and make the .deb or the zip.
      mapfile -t commands < <(python3 tests/release/check_release.py commands . "build/$name")
      [ ${#commands[@]} -gt 0 ] || { echo "README.md has no release commands for build/$name"; return 1; }
      for command in "${commands[@]}"; do
        echo "+ $command"
        bash -euo pipefail -c "$command" || return 1
      done
      return ;;
    sanitize) options=(-DZERBAFON_SANITIZE=ON) ;;
    fuzz) options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZERBAFON_FUZZ=ON)
          targets=(--target fuzz_reader fuzz_decode fuzz_stream fuzz_clip_message fuzz_formats) ;;
  esac
  cmake -S . -B "build/$name" "${options[@]}" && cmake --build "build/$name" -j "$jobs" "${targets[@]}"
}

passed=0
failed=0
broken=()
pids=()
for c in "${configs[@]}"; do
  configure "$c" >"build/logs/build-$c.log" 2>&1 &
  pids+=($!)
done
for i in "${!configs[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "== build of ${configs[$i]} failed (build/logs/build-${configs[$i]}.log):"
    grep -E "error|Error" "build/logs/build-${configs[$i]}.log" | head -n 20
    broken+=("${configs[$i]}")
    failed=$((failed + 1))
  fi
done

# Adds one ctest run's counts from its closing line "...% tests passed, F tests failed out of T".
count() {
  local log=$1 line total fails
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "== no test summary in $log"
    failed=$((failed + 1))
    return
  fi
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}

is_broken() { [[ " ${broken[*]-} " == *" $1 "* ]]; }

for c in native sanitize fuzz; do
  is_broken "$c" && continue
  echo "== $c"
  filter=()
  [ "$c" = fuzz ] && filter=(-R '^fuzz[.]')  # the fuzz build holds only the fuzz targets
  ctest --test-dir "build/$c" -j "$jobs" --timeout 300 --output-on-failure "${filter[@]}" >"build/logs/test-$c.log" 2>&1
  grep -E "tests passed|\*\*\*" "build/logs/test-$c.log" | tail -n 20
  count "build/logs/test-$c.log"
done

windows=()
for c in i686 x86_64; do is_broken "$c" || windows+=("$c"); done
if [ ${#windows[@]} -gt 0 ]; then
  # One Windows session for both targets; each target's tests run in turn. A test
  # that fails is run once more: now and then Wine fails to start a program at all
  # ("ShellExecuteEx failed: Internal error"), in about one of a thousand starts.
  scripts/wine-session.sh --timeout 3600 -- bash -c '
    for c in "$@"; do
      ctest --test-dir "build/$c" -j 4 --timeout 300 --repeat until-pass:2 --output-on-failure >"build/logs/test-$c.log" 2>&1
    done' wine-tests "${windows[@]}"
  for c in "${windows[@]}"; do
    echo "== $c under Wine"
    if [ -f "build/logs/test-$c.log" ]; then
      grep -E "tests passed|\*\*\*" "build/logs/test-$c.log" | tail -n 20
    fi
    count "build/logs/test-$c.log"
  done
fi

# The downloads (both archives, the .debs, the man page), the README's commands and
# example, and the run command.
if ! is_broken native && ! is_broken i686 && ! is_broken x86_64; then
  echo "== release"
  version=$(sed -n 's/^#define ZERBAFON_VERSION "\(.*\)"$/\1/p' build/native/generated/version.h)
  python3 tests/release/check_release.py --source . --version "$version" \
    --win64 "build/x86_64/zerbafon-$version-win64.zip" --win32 "build/i686/zerbafon-$version-win32.zip" \
    --deb build/native/{zerbafon,libzerbafon1,libzerbafon-dev}_"$version"_"$(dpkg --print-architecture)".deb \
    --run-build build/x86_64 \
    >build/logs/test-release.log 2>&1
  cat build/logs/test-release.log
  line=$(tail -n 1 build/logs/test-release.log)
  if [[ "$line" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    passed=$((passed + BASH_REMATCH[1]))
    failed=$((failed + BASH_REMATCH[2]))
  else
    failed=$((failed + 1))
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
