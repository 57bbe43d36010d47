#include "program_fixture.h"

#include "analysis/key_classifier.h"
#include "tools/tone_generator.h"

namespace {
const std::string FIXTURES = TEST_FIXTURE_DIR;  // Unix paths, from the build
}

const std::string SCREENSHOTS = TEST_SCREENSHOT_DIR;
const std::wstring PROGRAM = windowsPath(ZERBAFON_EXE);

std::wstring fixture(const char* name) { return windowsPath(FIXTURES + "/" + name); }

namespace {

// ---- fixtures, written once per run -------------------------------------------

void writeBytes(const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writeFile(FIXTURES + "/" + name, bytes)) << name;
}

void appendTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
void append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void appendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body) {
    appendTag(out, tag);
    append32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}
std::vector<uint8_t> riffWave(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> body;
    appendTag(body, "WAVE");
    for (const auto& c : chunks) appendChunk(body, c.first, c.second);
    std::vector<uint8_t> out;
    appendChunk(out, "RIFF", body);
    return out;
}
// A "fmt " body: tag, channels, rate, byte rate, block align, bits.
std::vector<uint8_t> formatBody(uint16_t tag, uint16_t bits) {
    std::vector<uint8_t> f;
    auto put16 = [&](uint16_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    put16(tag);
    put16(1);
    append32(f, 8000);
    append32(f, 8000u * ((bits + 7) / 8));
    put16(uint16_t((bits + 7) / 8));
    put16(bits);
    return f;
}

void writeKeys(const char* name, const char* keys, const WavLayout& layout, unsigned toneMs, unsigned gapMs,
               double noise = 0) {
    Signal signal(layout.sampleRate);
    for (const char* k = keys; *k; ++k) {
        signal.appendSilence(layout.sampleRate * gapMs / 1000);
        signal.appendKey(*k, layout.sampleRate * toneMs / 1000, 60.0);
    }
    signal.appendSilence(layout.sampleRate * gapMs / 1000);
    if (noise > 0) signal.addNoise(noise, 1);
    writeBytes(name, wavFileBytes(signal, layout));
}

class Fixtures : public ::testing::Environment {
public:
    void SetUp() override {
        CreateDirectoryW(windowsPath(FIXTURES).c_str(), nullptr);
        CreateDirectoryW(windowsPath(SCREENSHOTS).c_str(), nullptr);
        WavLayout phone;  // 8000 Hz, 8-bit mono
        writeKeys("twelve.wav", "123456789*0#", phone, 100, 100);
        WavLayout wide;
        wide.sampleRate = 16000;
        wide.bitsPerSample = 16;
        writeKeys("long.wav", "12345678", wide, 300, 250);  // about 290 blocks
        writeKeys("noise.wav", "0123", phone, 100, 100, 8.0);  // no cell is silent

        std::vector<uint8_t> pcm = formatBody(1, 8);
        std::vector<uint8_t> data(800, 0x80);
        writeBytes("not_riff.wav", std::vector<uint8_t>(64, 'x'));
        writeBytes("no_fmt.wav", riffWave({{"data", data}}));
        writeBytes("short_fmt.wav", riffWave({{"fmt ", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 8)}, {"data", data}}));
        writeBytes("no_data.wav", riffWave({{"fmt ", pcm}, {"LIST", std::vector<uint8_t>(12, 'i')}}));
        writeBytes("adpcm.wav", riffWave({{"fmt ", formatBody(2, 4)}, {"data", data}}));
        writeKeys("locked.wav", "1", phone, 100, 100);
    }
};
::testing::Environment* const fixtures = ::testing::AddGlobalTestEnvironment(new Fixtures);

}  // namespace

void expectCell(const Pixels& grid, int cell, const CellEnergies& energies, uint32_t grey) {
    CellReading reading = readCell(grid, 0, 0, cell % 20, cell / 20, grey);
    EXPECT_TRUE(reading.backgroundOnly) << "cell " << cell << " background";
    for (int j = 0; j < 8; ++j) {
        double expected = expectedBarLength(energies[j]);
        if (reading.barEndCovered[j] && reading.barLength[j] < expected) continue;  // under the key
        EXPECT_NEAR(reading.barLength[j], expected, 1.0) << "cell " << cell << " bar " << j;
    }
    if (classifyKey(toToneEnergies(energies))) {
        EXPECT_GT(reading.glyphPixels + reading.otherPixels, 10) << "cell " << cell << " has no key";
    } else {
        EXPECT_EQ(reading.glyphPixels + reading.otherPixels, 0) << "cell " << cell << " has a key";
    }
}
