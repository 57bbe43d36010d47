#!/bin/bash
# Makes the two signals with tonegen and runs the C test of the library on them;
# then headerless samples of every encoding against zerbafon-decode --raw, and a
# read that fails mid-file (under the read failure shim, when one is given), and
# FLAC files damaged after their first half.
# usage: library_test.sh TONEGEN TEST WORK DECODER [SHIM]
set -euo pipefail
tonegen=$1 test=$2 work=$3 decoder=$4 shim=${5:-}
mkdir -p "$work"
"$tonegen" --bits 16 --amplitude 40 "$work/keys.wav" '123456789*0#ABCD'
# A DTMF message, a Bell 202 single data message and a V.23 multiple data message with a name.
"$tonegen" --bits 16 --clip bell202:0431323234313833303535353132333435 \
  --clip v23:800108313232343138333002073535353132333407034a6f65 "$work/clip.wav" 'A5551234C'
failed=0
"$test" "$work/keys.wav" "$work/clip.wav" || failed=1

# zerbafon-decode --json's records as the lines `library_test --print` writes.
cli_lines() {
  python3 -c '
import json, sys
standards, checksums = {"bell202": 0, "v23": 1, "dtmf": 2}, {None: 0, "ok": 1, "bad": 2}
text = lambda value: "-" if value is None else value
for line in sys.stdin:
    record = json.loads(line)
    for p in record.get("presses", []):
        print("%s %.6f %.6f %d %d" % (p["key"], p["start"], p["end"], p.get("firstBlock", 0), p.get("blockCount", 0)))
    if "standard" in record:
        kind = ord(record["type"]) if record["standard"] == "dtmf" else record["type"]
        print("%d %.6f %d %d %s %s %s" % (standards[record["standard"]], record["start"], kind,
              checksums[record["checksum"]], text(record["time"]), text(record["number"]), text(record["name"])))'
}

# encoding (wav, flac: a file with a header), rate, channels, the channel decoded
# (from 1), detector, signal, sox's remix (the signal on the channel decoded,
# silence on the other), path ("-": on standard input).
while read -r encoding rate channels channel detector signal remix input; do
  case $encoding in
    u8) sox_encoding=(-e unsigned -b 8) ;;
    s8) sox_encoding=(-e signed -b 8) ;;
    s16le) sox_encoding=(-e signed -b 16 -L) ;;
    s16be) sox_encoding=(-e signed -b 16 -B) ;;
    mulaw) sox_encoding=(-e mu-law -b 8) ;;
    alaw) sox_encoding=(-e a-law -b 8) ;;
    f32le) sox_encoding=(-e floating-point -b 32 -L) ;;
    wav | flac) sox_encoding=(-e signed -b 16) ;;  # a file with a header: --channel alone
  esac
  type=raw
  case $encoding in wav | flac) type=$encoding ;; esac
  raw=$work/$signal-$encoding-$rate-$channels.$type
  effects=()
  [ "$remix" = - ] || read -r -a effects <<<"remix ${remix//,/ }"
  sox -D "$work/$signal.wav" -t "$type" "${sox_encoding[@]}" -r "$rate" -c "$channels" "$raw" "${effects[@]}"
  mode=(--detector "$detector")
  [ "$detector" = clip ] && mode=(--clip)
  layout=(--raw --encoding "$encoding" --rate "$rate" --channels "$channels" --channel "$channel")
  options=("$encoding" "$rate" "$channels" $((channel - 1)))
  if [ "$type" != raw ]; then
    layout=(--channel "$channel")
    options=(- 0 0 $((channel - 1)))
  fi
  what="$encoding $rate Hz, channel $channel of $channels, $detector${input:+, standard input}"
  if [ -n "$input" ]; then
    expected=$("$decoder" "${mode[@]}" --json "${layout[@]}" - <"$raw" | cli_lines)
    got=$("$test" --print "$detector" - "${options[@]}" <"$raw")
  else
    expected=$("$decoder" "${mode[@]}" --json "${layout[@]}" "$raw" | cli_lines)
    got=$("$test" --print "$detector" "$raw" "${options[@]}")
  fi
  if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
    echo "FAIL $what:"; echo "$got"; echo "not zerbafon-decode's:"; echo "$expected"; failed=1
  fi
done <<'CASES'
u8 8000 1 1 q24 keys -
s8 8000 1 1 grid keys -
s16le 8000 1 1 clip clip -
s16be 11025 2 2 q24 keys 0,1
mulaw 8000 2 1 grid keys 1,0
alaw 8000 1 1 clip clip -
f32le 44100 2 2 grid keys 0,1
f32le 16000 1 1 q24 keys - -
s16le 8000 3 3 clip clip 0,0,1 -
wav 8000 2 2 q24 keys 0,1
wav 11025 2 2 grid keys 0,1 -
flac 16000 2 2 clip clip 0,1
CASES

# A read that fails between two records, in a copy of each signal.
if [ -n "$shim" ]; then
  cp "$work/keys.wav" "$work/cut-keys.wav"
  cp "$work/clip.wav" "$work/cut-clip.wav"
  # 20000 bytes: 1.247 s, between the sixth key and the seventh; 30000: 1.87 s,
  # after the DTMF message and before the Bell 202 one.
  for case in "q24 keys 20000" "grid keys 20000" "clip clip 30000"; do
    read -r detector signal at <<<"$case"
    LD_PRELOAD=$shim READ_FAILURE_PATH=cut- READ_FAILURE_AT=$at \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
      "$test" --read-failure "$detector" "$work/$signal.wav" "$work/cut-$signal.wav" || failed=1
  done
fi
# A FLAC file whose second half has every 97th byte flipped (its frames' checksums
# fail there for sure): zerbafon-decode names it and exits 1; the library gives
# ZERBAFON_ERROR_DAMAGED and the records zerbafon-decode --json prints of it.
for case in "grid keys" "q24 keys" "clip clip"; do
  read -r detector signal <<<"$case"
  damaged=$work/damaged-$signal.flac
  ffmpeg -loglevel error -y -i "$work/$signal.wav" "$work/$signal.flac"
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
half = len(data) // 2
open(sys.argv[2], "wb").write(data[:half] + bytes(b ^ 0x5A if k % 97 == 0 else b for k, b in enumerate(data[half:])))' \
    "$work/$signal.flac" "$damaged"
  mode=(--detector "$detector")
  [ "$detector" = clip ] && mode=(--clip)
  code=0
  expected=$("$decoder" "${mode[@]}" --json "$damaged" 2>"$work/damaged.err" | cli_lines) || code=$?
  got=$("$test" --damaged "$detector" "$damaged") || failed=1
  if [ $code -ne 1 ] || ! grep -q "^zerbafon-decode: $damaged: FLAC" "$work/damaged.err"; then
    echo "FAIL $detector: zerbafon-decode does not take $damaged as damaged (exit $code):"; cat "$work/damaged.err"
    failed=1
  fi
  if [ -z "$expected" ] || [ "$got" != "$expected" ]; then
    echo "FAIL damaged FLAC, $detector:"; echo "$got"; echo "not zerbafon-decode's:"; echo "$expected"; failed=1
  fi
done
[ $failed -eq 0 ] && echo passed
exit $failed
