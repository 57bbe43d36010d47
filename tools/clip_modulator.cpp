#include "tools/clip_modulator.h"

#include <cmath>

static const double BAUD = 1200;

std::vector<uint8_t> clipMessage(uint8_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> message;
    message.push_back(type);
    message.push_back(uint8_t(body.size()));
    message.insert(message.end(), body.begin(), body.end());
    uint8_t sum = 0;
    for (uint8_t byte : message) sum = uint8_t(sum + byte);
    message.push_back(uint8_t(-sum));
    return message;
}

void appendParameter(std::vector<uint8_t>& body, uint8_t code, const std::string& value) {
    body.push_back(code);
    body.push_back(uint8_t(value.size()));
    body.insert(body.end(), value.begin(), value.end());
}

void appendFsk(Signal& signal, FskModulation modulation, const std::vector<uint8_t>& bytes, double amplitude,
               const FskFraming& framing) {
    double mark = (modulation == FSK_BELL202 ? 1200 : 1300) * (1 + framing.toneOffset);
    double space = (modulation == FSK_BELL202 ? 2200 : 2100) * (1 + framing.toneOffset);
    double baud = BAUD * (1 + framing.baudOffset);
    std::vector<bool> bits;
    for (uint32_t k = 0; k < framing.seizureBits; ++k) bits.push_back(k % 2 == 1);
    bits.insert(bits.end(), framing.markBits, true);
    for (uint8_t byte : bytes) {
        bits.push_back(false);
        for (int k = 0; k < 8; ++k) bits.push_back((byte >> k) & 1);
        bits.push_back(true);
    }
    bits.insert(bits.end(), framing.trailingMarkBits, true);

    double rate = signal.sampleRate();
    size_t count = size_t(std::ceil(double(bits.size()) * rate / baud));
    std::vector<double> samples(count);
    double phase = 0;
    for (size_t n = 0; n < count; ++n) {
        // Bit k covers the samples from k·rate/baud on: the bit clock does not drift at any rate.
        size_t bit = size_t(double(n) * baud / rate);
        if (bit >= bits.size()) bit = bits.size() - 1;
        samples[n] = amplitude * std::sin(phase);
        phase += 2 * M_PI * (bits[bit] ? mark : space) / rate;
        if (phase > 2 * M_PI) phase -= 2 * M_PI;
    }
    signal.appendSamples(samples);
}
