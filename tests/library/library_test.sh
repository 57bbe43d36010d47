#!/bin/sh
# Makes the two signals with tonegen and runs the C test of the library on them.
# usage: library_test.sh TONEGEN TEST WORK
set -e
tonegen=$1 test=$2 work=$3
mkdir -p "$work"
"$tonegen" --bits 16 --amplitude 40 "$work/keys.wav" '123456789*0#ABCD'
# A DTMF message, a Bell 202 single data message and a V.23 multiple data message with a name.
"$tonegen" --bits 16 --clip bell202:0431323234313833303535353132333435 \
  --clip v23:800108313232343138333002073535353132333407034a6f65 "$work/clip.wav" 'A5551234C'
exec "$test" "$work/keys.wav" "$work/clip.wav"
