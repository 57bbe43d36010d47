#include "tone_detector.h"

#include "messages.h"
#include "notify.h"

ToneDetector toneDetector;

void ToneDetector::setRate(uint32_t r) {
    decimation = r > MAX_DETECTOR_RATE ? (r + MAX_DETECTOR_RATE - 1) / MAX_DETECTOR_RATE : 1;
    for (int i = 0; i < TONE_COUNT; ++i) {
        // 64 bits: 1477·65536·D passes 32 bits once D reaches 45 (rates above 704 kHz).
        uint64_t quotient = r ? (uint64_t(ToneFrequencies[i]) * 65536u * decimation) / r : 0;
        increments[i] = static_cast<uint16_t>(quotient);  // phase is modulo 65536
    }
}

void ToneDetector::reset() {
    count = 0;
    for (int i = 0; i < TONE_COUNT; ++i) sumSin[i] = sumCos[i] = 0;
    power = 0;
    groupFill = 0;
    groupSum = 0;
}

void ToneDetector::feed(int8_t x) {
    if (decimation == 1) {
        feedDecimated(x);
        return;
    }
    groupSum += x;
    if (++groupFill < decimation) return;
    // Floor division: C++ truncates towards zero, so step down for a negative remainder.
    int32_t d = static_cast<int32_t>(decimation);
    int32_t mean = groupSum / d;
    if (groupSum % d < 0) --mean;
    groupFill = 0;
    groupSum = 0;
    feedDecimated(static_cast<int8_t>(mean));
}

void ToneDetector::feedDecimated(int8_t x) {
    // Weight 0..256 times -128..127 always fits the 16-bit product.
    uint16_t p = static_cast<uint16_t>(static_cast<int16_t>(windowTable.weights()[count] * x));
    // w = floor(p/256 + 1/2): the upper byte, plus one when the lower byte is 0x80 or more.
    int8_t w = static_cast<int8_t>((p >> 8) + ((p & 0xFF) >= 0x80 ? 1 : 0));

    for (int i = 0; i < TONE_COUNT; ++i) {
        uint8_t k = static_cast<uint8_t>(phase[i] >> 8);  // 256 table steps per circle
        sumSin[i] += SineTable[k] * w;
        sumCos[i] += SineTable[static_cast<uint8_t>(k + 64)] * w;  // a quarter circle on
        phase[i] = static_cast<uint16_t>(phase[i] + increments[i]);
    }
    power += static_cast<uint32_t>(w * w);

    if (++count != 0) return;

    ToneEnergies* energies = newToneEnergies();
    if (energies) {
        for (int i = 0; i < TONE_COUNT; ++i) {
            // >> 12 scales a full-block sum (at most 256·122·128) down to about
            // 1.9 per unit of tone amplitude; the cast to int8_t keeps the low
            // eight bits, so a louder tone wraps instead of clipping.
            int a = static_cast<int8_t>(sumSin[i] >> 12);
            int b = static_cast<int8_t>(sumCos[i] >> 12);
            energies->entries[i] = static_cast<uint16_t>(a * a + b * b);
        }
        energies->entries[POWER_ENTRY] = static_cast<uint16_t>(power >> 4);
    }
    reset();
    if (energies && !postNotification(WM_TONEENERGIES, 0, reinterpret_cast<intptr_t>(energies)))
        releaseToneEnergies(energies);
}
