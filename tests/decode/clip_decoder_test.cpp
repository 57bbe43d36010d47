#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sample_layout.h"
#include "library/clip_decoder.h"
#include "tools/tone_generator.h"

namespace {

const uint32_t RATE = 8000;
// What a file of 16-bit samples is read in: 64 KiB, 4.096 s.
const size_t FILE_PIECE = 32768;

// The DTMF keys, 70 ms each and 70 ms apart, after lead seconds of silence,
// and a second of silence after them.
std::vector<float> dtmfSignal(double lead, const std::string& keys) {
    Signal signal(RATE);
    signal.appendSilence(size_t(lead * RATE));
    for (char key : keys) {
        signal.appendKey(key, 560, amplitudeOfDbfs(-13));
        signal.appendSilence(560);
    }
    signal.appendSilence(RATE);
    return signal.toFloat();
}

// The samples as 32-bit float bytes through a ClipDecoder, piece by piece.
std::vector<CallerIdMessage> decodeInPieces(const std::vector<float>& samples, size_t piece) {
    SampleLayout layout;
    EXPECT_EQ(describeRawSamples("f32le", RATE, 1, layout), 0);
    ClipDecoder clip;
    clip.begin(RATE);
    std::vector<CallerIdMessage> out;
    CallerIdMessage message;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    for (size_t at = 0; at < samples.size(); at += piece) {
        size_t count = std::min(piece, samples.size() - at);
        clip.feed(layout, bytes + at * sizeof(float), uint32_t(count * sizeof(float)));
        while (clip.takeMessage(message)) out.push_back(message);
    }
    clip.finish();
    while (clip.takeMessage(message)) out.push_back(message);
    return out;
}

std::string describe(const std::vector<CallerIdMessage>& messages) {
    std::string text;
    for (const CallerIdMessage& m : messages)
        text += std::string(1, char(m.type)) + ":" + m.number + (m.checksum == CHECKSUM_BAD ? " bad" : "") + " ";
    return text;
}

// A message that straddles a read piece is read whole, wherever the boundary
// falls in it: 12 keys over 1.68 s, started every 20 ms from 2.3 s to 4.2 s,
// so that the boundary at 4.096 s passes every key and every gap.
TEST(ClipDecoder, MessageAcrossAPieceBoundary) {
    for (double lead = 2.3; lead < 4.2; lead += 0.02) {
        SCOPED_TRACE(lead);
        std::vector<CallerIdMessage> got = decodeInPieces(dtmfSignal(lead, "A0301555123C"), FILE_PIECE);
        ASSERT_EQ(describe(got), "A:0301555123 ");
        EXPECT_NEAR(got[0].start, lead, 0.01);
    }
}

// The same samples in pieces of any size give the same messages: whole, cut off
// by a pause, cut off by the end.
TEST(ClipDecoder, PieceSizeDoesNotMatter) {
    struct Case {
        const char* keys;  // '.': one key's slot without a key (0.21 s with its gap)
        const char* messages;
    } cases[] = {
        {"A0301555123C", "A:0301555123 "},
        {"A111C....D2", "A:111 D:2 bad "},
        {"A03..........5C", "A:03 bad "},
    };
    for (const Case& c : cases) {
        Signal signal(RATE);
        signal.appendSilence(RATE * 3);
        for (const char* key = c.keys; *key; ++key) {
            if (*key == '.') signal.appendSilence(1120);
            else signal.appendKey(*key, 560, amplitudeOfDbfs(-13));
            signal.appendSilence(560);
        }
        signal.appendSilence(RATE * 6);
        std::vector<float> samples = signal.toFloat();
        for (size_t piece : {size_t(1), size_t(7), size_t(2048), FILE_PIECE, size_t(1) << 20}) {
            SCOPED_TRACE(std::string(c.keys) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(describe(decodeInPieces(samples, piece)), c.messages);
        }
    }
}

}  // namespace
