#!/usr/bin/env bash
# Writes the bundled samples in samples/ with the project's own tone generator.
# ZERBAFON_NATIVE_BUILD names the native build folder (build/native).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${ZERBAFON_NATIVE_BUILD:-build/native}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target tonegen >/dev/null
tonegen="$build/tonegen"
mkdir -p samples
# The twelve keys, 100 ms each with 100 ms of silence around them.
"$tonegen" samples/twelve-keys.wav '123456789*0#'
# A phone number as a phone dials it: 70 ms tones, 80 ms pauses, a longer pause after the area code.
"$tonegen" --tone-ms 70 --gap-ms 80 samples/phone-number.wav '0301..5550123'
# The same number in uniform noise of a third of the tones' amplitude.
"$tonegen" --tone-ms 70 --gap-ms 80 --noise 20 samples/phone-number-in-noise.wav '0301..5550123'
ls -l samples
