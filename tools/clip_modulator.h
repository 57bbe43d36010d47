#pragma once
// The project's own caller-ID modulator, for fixtures: FSK messages (type,
// length, body, checksum) as 1200-baud continuous-phase FSK, Bell 202 (mark
// 1200 Hz, space 2200 Hz) or V.23 (1300 and 2100 Hz), after a channel seizure
// of alternating bits (starting with 0) and a mark signal. Characters are
// asynchronous: start bit 0, eight data bits least significant first, stop bit 1.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tone_generator.h"

enum FskModulation { FSK_BELL202, FSK_V23 };

struct FskFraming {
    uint32_t seizureBits = 300;
    uint32_t markBits = 180;
    uint32_t trailingMarkBits = 8;  // after the checksum, before the carrier stops
    double baudOffset = 0;  // relative: 0.02 sends 1224 baud
    double toneOffset = 0;  // relative, both tones alike: 0.03 puts Bell 202's mark at 1236 Hz
};

// type, length, body and checksum (the two's complement of the sum of the rest, modulo 256).
std::vector<uint8_t> clipMessage(uint8_t type, const std::vector<uint8_t>& body);
// Appends a parameter (code, length, value) of the multiple-data-message layout to a body.
void appendParameter(std::vector<uint8_t>& body, uint8_t code, const std::string& value);

// Appends the seizure, the mark and the bytes, each tone at the given amplitude
// (the Signal's units), with the phase carried across every bit boundary.
void appendFsk(Signal& signal, FskModulation modulation, const std::vector<uint8_t>& bytes, double amplitude,
               const FskFraming& framing = FskFraming());
