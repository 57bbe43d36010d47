// One table of crafted files, run against whichever RIFF layer this program links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#endif

#include "tests/audio/allocation_probe.h"
#include "audio/sample_conversion.h"
#include "audio/sample_layout.h"
#include "audio/wav_reader.h"
#include "audio/wav_stream.h"
#include "tools/wav_bytes.h"

namespace {

// Whether the reader still holds the file open. Windows refuses to delete an open
// file; elsewhere the process's descriptors are counted.
class HandleProbe {
public:
    explicit HandleProbe(const Path& path) : path(path), before(descriptorCount()) {}
    bool heldOpen() const {
#ifdef _WIN32
        return _wremove(path.c_str()) != 0;
#else
        return descriptorCount() != before;
#endif
    }

private:
    static size_t descriptorCount() {
        size_t count = 0;
#ifndef _WIN32
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (readdir(dir)) ++count;
            closedir(dir);
        }
#endif
        return count;
    }
    Path path;
    size_t before;
};

struct ReaderCase {
    std::string name;
    Bytes file;
    int result = WAV_OK;
    Bytes format;  // the "fmt " body that the format block must copy
    uint32_t frameSize = 0;
    uint32_t bufferSize = 0;
    Bytes data;    // the data chunk's bytes present in the file
    uint32_t dataSize = 0;
    std::vector<int8_t> samples;  // the data converted
    bool openOnAStream = false;   // a stream has no end to know: its data are left open
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

ReaderCase refused(const std::string& name, const Bytes& file, int result) {
    ReaderCase c;
    c.name = name;
    c.file = file;
    c.result = result;
    return c;
}

ReaderCase opened(const std::string& name, const Bytes& file, const Bytes& format, uint32_t frameSize,
                  uint32_t bufferSize, const Bytes& data, const std::vector<int8_t>& samples) {
    ReaderCase c;
    c.name = name;
    c.file = file;
    c.format = format;
    c.frameSize = frameSize;
    c.bufferSize = bufferSize;
    c.data = data;
    c.dataSize = uint32_t(data.size());
    c.samples = samples;
    return c;
}

Bytes fmtThenData(const Bytes& format, const Bytes& data) { return wave(chunk("fmt ", format) + chunk("data", data)); }

ReaderCase plain(const std::string& name, const Bytes& format, uint32_t frameSize, uint32_t bufferSize,
                 const Bytes& data, const std::vector<int8_t>& samples) {
    return opened(name, fmtThenData(format, data), format, frameSize, bufferSize, data, samples);
}

const Bytes pcm8 = pcmFormat(1, 8000, 8);
const Bytes someData = {0x80, 0x81, 0x7F, 0x00};

Bytes cut(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

Bytes repeated(const Bytes& bytes, int times) {
    Bytes all;
    for (int k = 0; k < times; ++k) all = all + bytes;
    return all;
}

std::vector<ReaderCase> readerCases() {
    const Bytes adpcm = withExtra(formatBody(2, 1, 8000, 4055, 256, 4), Bytes(32, 0));
    const Bytes gsm = withExtra(formatBody(0x31, 1, 8000, 1625, 65, 0), le16(320));
    const Bytes mp3 = withExtra(formatBody(0x55, 1, 44100, 16000, 1, 0), Bytes(12, 0));
    const Bytes pcm16Stereo18 = withExtra(pcmFormat(2, 8000, 16), {});
    const Bytes oddFmt = pcm8 + Bytes{0x00};  // half a cbSize: the block's zeros complete it
    const Bytes extensible24 = extensibleFormat(2, 48000, 24, 1);
    const Bytes extensibleFloat = extensibleFormat(1, 8000, 32, 3);
    const Bytes list = chunk("LIST", text("INFOISFT") + le32(1) + text("z"));  // 13 bytes: padded
    const Bytes fact = chunk("fact", le32(4));

    std::vector<ReaderCase> cases = {
        // -2: no RIFF chunk of form "WAVE"
        refused("EmptyFile", {}, WAV_NO_RIFF),
        refused("NotRiff", chunk("JUNK", someData), WAV_NO_RIFF),
        refused("AviForm", riff("AVI ", chunk("fmt ", pcm8) + chunk("data", someData)), WAV_NO_RIFF),
        refused("RiffHeaderWithoutFormType", text("RIFF") + le32(4), WAV_NO_RIFF),
        // Only RIFF forms stand at the top level: zeros are no chunks of size 0 to be
        // walked through (8 bytes at a time, up to 4 GiB), and nothing after them counts.
        refused("ZerosBeforeWave", Bytes(4096, 0) + fmtThenData(pcm8, someData), WAV_NO_RIFF),
        refused("OtherChunkBeforeWave", chunk("JUNK", someData) + fmtThenData(pcm8, someData), WAV_NO_RIFF),
        refused("ZerosAfterAnotherForm", riff("AVI ", {}) + Bytes(4096, 0) + fmtThenData(pcm8, someData), WAV_NO_RIFF),
        // Nor is a file of empty forms walked to its end, nor a stream of them without end.
        refused("WaveAfterSixteenForms", repeated(riff("AVI ", {}), 16) + fmtThenData(pcm8, someData), WAV_NO_RIFF),
        // -3: no "fmt " in the form
        refused("FormTypeOnly", wave({}), WAV_NO_FMT),
        refused("DataWithoutFmt", wave(chunk("data", someData)), WAV_NO_FMT),
        refused("FmtAfterRiffEnd", riff("WAVE", {}) + chunk("fmt ", pcm8) + chunk("data", someData), WAV_NO_FMT),
        // -4: the body cannot be read, or its numbers cannot be used
        refused("CutInsideFmt", cut(fmtThenData(pcm8, someData), 12 + 8 + 10), WAV_BAD_FMT),
        refused("FmtShorterThan16", fmtThenData(cut(pcm8, 14), someData), WAV_BAD_FMT),
        refused("SampleRateZero", fmtThenData(formatBody(1, 1, 0, 8000, 1, 8), someData), WAV_BAD_FMT),
        refused("ByteRateBelowSampleRate", fmtThenData(formatBody(1, 1, 8000, 7999, 1, 8), someData), WAV_BAD_FMT),
        // The buffers are sized from the byte rate: one that lies must not size them.
        refused("ByteRateBeyondAnyDevice", fmtThenData(formatBody(1, 1, 8000, 0xFFFFFFF0u, 1, 8), someData),
                WAV_BAD_FMT),
        refused("FrameSmallerThanSample", fmtThenData(formatBody(1, 1, 8000, 8000, 2, 16), someData), WAV_BAD_FMT),
        refused("FmtLargerThanFile", wave(chunkDeclaring("fmt ", 0x7FFFFFF0u, pcm8) + chunk("data", someData)),
                WAV_BAD_FMT),
        // Present in full, but bigger than any format record can be: in a file of
        // gigabytes such a size would otherwise take gigabytes of memory.
        refused("FmtBeyondAnyFormatRecord", wave(chunk("fmt ", pcm8 + Bytes(18 + 0xFFFF, 0)) + chunk("data", someData)),
                WAV_BAD_FMT),
        refused("FmtSizeAllOnes", wave(chunkDeclaring("fmt ", 0xFFFFFFFFu, pcm8) + chunk("data", someData)),
                WAV_BAD_FMT),
        // The sound output reads cbSize more bytes after the 18 of WAVEFORMATEX: all
        // of them must lie inside the chunk.
        refused("ExtraBytesBeyondFmt", fmtThenData(pcm8 + le16(2), someData), WAV_BAD_FMT),
        refused("ExtraBytesCutByFmtEnd", fmtThenData(pcm8 + le16(4) + Bytes(3, 0), someData), WAV_BAD_FMT),
        refused("HalfACbSizeAnnouncingMore", fmtThenData(pcm8 + Bytes{0x5A}, someData), WAV_BAD_FMT),
        refused("UnsupportedWithExtraBytesBeyondFmt", fmtThenData(formatBody(2, 1, 8000, 4055, 256, 4) + le16(32), someData),
                WAV_BAD_FMT),
        // A buffer holds at least one frame, so a frame must be one a format record can describe.
        refused("FrameBeyondAnyBlockAlign", fmtThenData(formatBody(1, 1, 1, 0x10000, 1, 8), someData), WAV_BAD_FMT),
        // -5: no "data" after "fmt " inside the form
        refused("NoData", wave(chunk("fmt ", pcm8)), WAV_NO_DATA),
        refused("DataBeforeFmt", wave(chunk("data", someData) + chunk("fmt ", pcm8)), WAV_NO_DATA),
        refused("DataOnlyInsideList", wave(chunk("fmt ", pcm8) + chunk("LIST", text("INFO") + chunk("data", someData))),
                WAV_NO_DATA),
        refused("DataAfterRiffEnd", wave(chunk("fmt ", pcm8)) + chunk("data", someData), WAV_NO_DATA),
        refused("DataAfterRiffEndPastList", wave(chunk("fmt ", pcm8) + list) + chunk("data", someData), WAV_NO_DATA),
        refused("UnsupportedWithoutData", wave(chunk("fmt ", adpcm)), WAV_NO_DATA),
        // -8: a whole file whose samples cannot be converted
        refused("Adpcm", fmtThenData(adpcm, someData), WAV_UNSUPPORTED),
        refused("Gsm", fmtThenData(gsm, someData), WAV_UNSUPPORTED),
        refused("Mp3", fmtThenData(mp3, someData), WAV_UNSUPPORTED),
        refused("Float64", fmtThenData(plainFormat(3, 1, 8000, 64), someData), WAV_UNSUPPORTED),
        refused("ExtensibleAdpcm", fmtThenData(extensibleFormat(1, 8000, 16, 2), someData), WAV_UNSUPPORTED),
        refused("ExtensibleForeignGuid", fmtThenData(extensibleFormat(1, 8000, 16, 1, false), someData),
                WAV_UNSUPPORTED),
        refused("ExtensibleWithoutExtension", fmtThenData(withExtra(formatBody(0xFFFE, 1, 8000, 16000, 2, 16), {}),
                                                          someData),
                WAV_UNSUPPORTED),

        // Frame and buffer sizes; the buffer is a twentieth of a second down to a multiple of 4.
        plain("Pcm8Mono", pcm8, 1, 400, {0x00, 0x80, 0xFF, 0x7F, 0x81}, {-128, 0, 127, -1, 1}),
        plain("Pcm8Stereo", pcmFormat(2, 8000, 8), 2, 800, {0x90, 0x10, 0x70, 0xF0}, {16, -16}),
        plain("Pcm16Mono", pcmFormat(1, 8000, 16), 2, 800, {0x34, 0x12, 0xCC, 0xED, 0xFF, 0x7F, 0x00, 0x80},
              {18, -19, 127, -128}),
        plain("Pcm16Stereo", pcm16Stereo18, 4, 1600, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0xBF, 0x11, 0x22}, {64, -65}),
        plain("ByteRate11025", pcmFormat(1, 11025, 8), 1, 548, {0x80}, {0}),  // 551 bytes is no multiple of 4
        // Below about 80 Hz a twentieth of a second holds no frame: one step of whole frames and 4 bytes.
        plain("Rate50", pcmFormat(1, 50, 8), 1, 4, {0x90, 0x70}, {16, -16}),
        plain("Pcm24MonoAt20Hz", pcmFormat(1, 20, 24), 3, 12, {0x00, 0x55, 0x10}, {16}),
        plain("ExtraBytesFillingFmt", withExtra(pcm8, {0x01, 0x02}), 1, 400, {0x80}, {0}),
        // Larger integer samples give their most significant byte, and 3- and 6-byte
        // frames round the buffer down to whole frames as well.
        plain("Pcm24Mono", pcmFormat(1, 8000, 24), 3, 1200,
              {0x00, 0x55, 0x10, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0x7F, 0xFF}, {16, 127, -128, -1}),
        plain("Pcm24Mono11025", pcmFormat(1, 11025, 24), 3, 1644, {0x00, 0x55, 0x10}, {16}),
        plain("Pcm24Stereo11025", pcmFormat(2, 11025, 24), 6, 3300, {0x00, 0x55, 0x90, 0x00, 0x00, 0x40}, {-112}),
        plain("Pcm32Mono", pcmFormat(1, 8000, 32), 4, 1600, {0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 0x80},
              {68, -128}),
        // Telephone and float encodings, plain and extensible.
        plain("ALaw", plainFormat(6, 1, 8000, 8), 1, 400, {0xD5, 0x55, 0xAA, 0x2A, 0x80, 0x00}, {0, -1, 126, -126, 21, -22}),
        plain("MuLaw", plainFormat(7, 1, 8000, 8), 1, 400, {0xFF, 0x7F, 0x80, 0x00, 0xA0, 0x55}, {0, 0, 125, -126, 30, -3}),
        plain("Float32", plainFormat(3, 1, 8000, 32), 4, 1600, floats({0.5f, -0.5f, 1.0f, -1.0f, -0.001f, 2.0f}),
              {64, -64, 127, -128, -1, 127}),
        plain("ExtensiblePcm24Stereo", extensible24, 6, 14400, {0x00, 0x55, 0x10, 0x00, 0x00, 0x80}, {16}),
        plain("ExtensibleFloat", extensibleFloat, 4, 1600, floats({0.25f, -0.75f}), {32, -96}),

        // Structure: other chunks skipped, pad bytes honoured, data found where it stands.
        opened("ListAndFactSkipped", wave(chunk("fmt ", pcm8) + fact + list + chunk("data", {0x01, 0x02, 0x03}) + list),
               pcm8, 1, 400, {0x01, 0x02, 0x03}, {-127, -126, -125}),
        opened("OddSizedFmt", wave(chunk("fmt ", oddFmt) + chunk("data", {0xC0})), oddFmt, 1, 400, {0xC0}, {64}),
        opened("WaveAfterAnotherForm", riff("AVI ", chunk("data", someData)) + fmtThenData(pcm8, {0x40}), pcm8, 1, 400,
               {0x40}, {-64}),
        opened("WaveAfterFifteenForms", repeated(riff("AVI ", {}), 15) + fmtThenData(pcm8, {0x40}), pcm8, 1, 400,
               {0x40}, {-64}),
        opened("EmptyDataAtEnd", wave(chunk("fmt ", pcm8) + chunk("data", {})), pcm8, 1, 400, {}, {}),
    };

    // The sizes streaming writers leave in a header (0 or all ones, as sox and ffmpeg
    // write them on a pipe) mean "to the end of the file", the RIFF size as the data's.
    const Bytes samples = {0x90, 0x70, 0x80};
    const Bytes tail = chunk("fmt ", pcm8) + chunkDeclaring("data", 3, samples);
    for (uint32_t size : {0u, 0xFFFFFFFFu}) {
        std::string which = size ? "AllOnes" : "Zero";
        cases.push_back(opened("RiffSize" + which, text("RIFF") + le32(size) + text("WAVE") + tail, pcm8, 1, 400,
                               samples, {16, -16, 0}));
        ReaderCase open = opened("DataSize" + which, wave(chunk("fmt ", pcm8) + chunkDeclaring("data", size, samples)),
                                 pcm8, 1, 400, samples, {16, -16, 0});
        open.openOnAStream = true;
        cases.push_back(open);
    }

    // The file ends before its data chunk's declared size: it opens with the declared size.
    ReaderCase truncated = opened("DataCutShort", wave(chunk("fmt ", pcm8) + chunkDeclaring("data", 1000, {0x70, 0x90})),
                                  pcm8, 1, 400, {0x70, 0x90}, {-16, 16});
    truncated.dataSize = 1000;
    cases.push_back(truncated);
    return cases;
}

class WavReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WavReaderTable, OpensOrRefuses) {
    const ReaderCase& c = GetParam();
    Path path = writeNamedFile(std::string(RIFF_LAYER_NAME "_") + c.name + ".wav", c.file);
    HandleProbe probe(path);
    WavFile wav;

    largestAllocation = 0;
    watchingAllocations = true;
    int result = openWavFile(path.c_str(), wav);
    watchingAllocations = false;
    EXPECT_LE(largestAllocation, 4096u) << "a damaged size must not reach the allocator";
    ASSERT_EQ(result, c.result);

    if (result != WAV_OK) {
        EXPECT_FALSE(wav.file.isOpen());
        EXPECT_EQ(wav.format, nullptr);
        EXPECT_FALSE(probe.heldOpen());
        return;
    }

    ASSERT_NE(wav.format, nullptr);
    EXPECT_EQ(Bytes(wav.format, wav.format + wav.formatSize), c.format);
    // The block as the sound output reads it: 18 bytes and cbSize more, all inside it.
    uint32_t announced = uint32_t(wav.format[16]) | uint32_t(wav.format[17]) << 8;
    EXPECT_LE(18 + announced, std::max<uint32_t>(wav.formatSize, 18)) << "the output would read past the block";
    EXPECT_EQ(wav.layout.frameSize, c.frameSize);
    EXPECT_EQ(wav.layout.bufferSize, c.bufferSize);
    EXPECT_EQ(wav.dataSize, c.dataSize);

    // The file stands at the data: the next bytes read are the data's.
    Bytes data(c.data.size() + 1);
    int32_t got = wav.file.read(data.data(), int32_t(c.data.size()));
    ASSERT_EQ(got, int32_t(c.data.size()));
    data.resize(c.data.size());
    EXPECT_EQ(data, c.data);
    if (c.dataSize > c.data.size()) {
        EXPECT_EQ(wav.file.read(data.data(), 1), 0) << "nothing after the cut";
    }

    std::vector<int8_t> samples(c.data.size());
    samples.resize(convertFrames(wav.layout, c.data.data(), uint32_t(c.data.size()), samples.data()));
    EXPECT_EQ(samples, c.samples);

    EXPECT_TRUE(probe.heldOpen()) << "the probe must see an open file";
    closeWavFile(wav);
    EXPECT_FALSE(wav.file.isOpen());
    EXPECT_EQ(wav.format, nullptr);
    EXPECT_FALSE(probe.heldOpen());
}

// The same bytes read forward as a stream give what the file gives: the result,
// the layout and the data. The streams here are the files, read without a seek.
TEST_P(WavReaderTable, StreamedGivesTheSame) {
    const ReaderCase& c = GetParam();
    Path path = writeNamedFile(std::string(RIFF_LAYER_NAME "_stream_") + c.name + ".wav", c.file);
    ByteStream stream;
    ASSERT_TRUE(stream.openFile(path.c_str()));
    SampleLayout layout;
    uint64_t dataBytes = 0;
    ASSERT_EQ(readWavStream(stream, layout, dataBytes), c.result);
    if (c.result != WAV_OK) return;
    EXPECT_EQ(layout.frameSize, c.frameSize);
    EXPECT_EQ(layout.bufferSize, c.bufferSize);
    bool open = c.openOnAStream || c.dataSize == 0;
    EXPECT_EQ(dataBytes, open ? uint64_t(TO_THE_END) : uint64_t(c.dataSize)) << "a size of 0 is left open";
    Bytes data(c.data.size());
    EXPECT_EQ(stream.readFull(data.data(), uint32_t(data.size())), c.data.size());
    EXPECT_EQ(data, c.data) << "the stream stands at the data";
}

INSTANTIATE_TEST_SUITE_P(CraftedFiles, WavReaderTable, ::testing::ValuesIn(readerCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(WavReader, MissingFileCannotBeOpened) {
    const std::string name = RIFF_LAYER_NAME "_NoSuchFile.wav";
    std::remove(name.c_str());
    Path path(name.begin(), name.end());
    WavFile wav;
    EXPECT_EQ(openWavFile(path.c_str(), wav), WAV_CANNOT_OPEN);
    EXPECT_FALSE(wav.file.isOpen());
    EXPECT_EQ(wav.format, nullptr);
}

// A folder is no file: on Linux fopen would open it and the reader would report
// a missing RIFF chunk instead.
TEST(WavReader, FolderCannotBeOpened) {
    const std::string name = RIFF_LAYER_NAME "_Folder.wav";
    std::filesystem::create_directory(name);
    Path path(name.begin(), name.end());
    WavFile wav;
    EXPECT_EQ(openWavFile(path.c_str(), wav), WAV_CANNOT_OPEN);
    EXPECT_FALSE(wav.file.isOpen());
}

// A file of 2 GiB or more opens as any other, up to the 4 GiB that RIFF sizes can
// state, and reads to the end of its data. Sparse files: a header and a few
// samples, then a hole.
TEST(WavReader, FilesBeyondTwoGigabytesOpenAndReadToTheirEnd) {
    const uint64_t sizes[] = {5ull << 29, 0xF9000000ull};  // 2.5 GiB and 3.89 GiB
    const Bytes samples = {0x90, 0x70, 0x80};
    for (uint64_t size : sizes) {
        SCOPED_TRACE(size);
        uint32_t dataSize = uint32_t(size - 44);
        Bytes head = text("RIFF") + le32(uint32_t(size - 8)) + text("WAVE") + chunk("fmt ", pcm8) +
                     chunkDeclaring("data", dataSize, samples);
        Path path = writeNamedFile(RIFF_LAYER_NAME "_Large.wav", head);
        std::error_code failed;
        std::filesystem::resize_file(path, size, failed);
        ASSERT_FALSE(failed) << failed.message();
        WavFile wav;
        ASSERT_EQ(openWavFile(path.c_str(), wav), WAV_OK);
        EXPECT_EQ(wav.dataSize, dataSize);
        Bytes first(samples.size());
        EXPECT_EQ(wav.file.read(first.data(), int32_t(first.size())), int32_t(first.size()));
        EXPECT_EQ(first, samples);
        // The rest in pieces of 4 MiB, past every 2 GiB boundary of a signed position.
        std::vector<uint8_t> piece(4u << 20);
        uint64_t total = first.size();
        int32_t got;
        while ((got = wav.file.read(piece.data(), int32_t(piece.size()))) > 0) total += uint32_t(got);
        EXPECT_EQ(got, 0) << "a read failed after " << total << " bytes";
        EXPECT_EQ(total, dataSize);
        closeWavFile(wav);
        std::filesystem::remove(path, failed);
    }
}

// A second file opened with the same record replaces the first cleanly.
TEST(WavReader, ReopensAfterClose) {
    Path first = writeNamedFile(RIFF_LAYER_NAME "_ReopenFirst.wav", fmtThenData(pcm8, {0x10}));
    Path second = writeNamedFile(RIFF_LAYER_NAME "_ReopenSecond.wav", fmtThenData(pcmFormat(1, 8000, 16), {0x00, 0x20}));
    WavFile wav;
    ASSERT_EQ(openWavFile(first.c_str(), wav), WAV_OK);
    closeWavFile(wav);
    ASSERT_EQ(openWavFile(second.c_str(), wav), WAV_OK);
    EXPECT_EQ(wav.layout.frameSize, 2u);
    uint8_t bytes[2] = {};
    EXPECT_EQ(wav.file.read(bytes, 2), 2);
    EXPECT_EQ(bytes[1], 0x20);
    closeWavFile(wav);
}

// What streaming writers put in a header before they know the length: the data
// then run to the end of the stream.
TEST(WavStream, OpenSizesRunToTheEnd) {
    const Bytes samples = {0x10, 0x20, 0x30};
    const struct {
        const char* name;
        uint32_t riffSize, dataSize;
    } cases[] = {{"ZeroSizes", 0, 0}, {"AllOnes", 0xFFFFFFFFu, 0xFFFFFFFFu}, {"OpenDataOnly", 4 + 24 + 8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = text("RIFF") + le32(c.riffSize) + text("WAVE") + chunk("fmt ", pcm8) +
                     chunkDeclaring("data", c.dataSize, samples);
        Path path = writeNamedFile(std::string(RIFF_LAYER_NAME "_open_") + c.name + ".wav", file);
        ByteStream stream;
        ASSERT_TRUE(stream.openFile(path.c_str()));
        SampleLayout layout;
        uint64_t dataBytes = 0;
        ASSERT_EQ(readWavStream(stream, layout, dataBytes), WAV_OK);
        EXPECT_EQ(dataBytes, uint64_t(TO_THE_END));
        Bytes data(8);
        EXPECT_EQ(stream.readFull(data.data(), 8), samples.size());
    }
}

// Headerless samples take the layout of a WAV file of the same encoding.
TEST(RawSamples, LayoutOfTheSameWavFile) {
    const struct {
        const char* encoding;
        uint32_t channels;
        Bytes format;
    } cases[] = {
        {"u8", 1, pcmFormat(1, 8000, 8)},          {"u8", 2, pcmFormat(2, 8000, 8)},
        {"s16le", 1, pcmFormat(1, 8000, 16)},      {"s16le", 2, pcmFormat(2, 8000, 16)},
        {"mulaw", 1, plainFormat(7, 1, 8000, 8)},  {"alaw", 1, plainFormat(6, 1, 8000, 8)},
        {"f32le", 1, plainFormat(3, 1, 8000, 32)}, {"f32le", 3, plainFormat(3, 3, 8000, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.channels));
        SampleLayout raw, wav;
        ASSERT_EQ(describeRawSamples(c.encoding, 8000, c.channels, raw), WAV_OK);
        ASSERT_EQ(describeSamples(c.format.data(), uint32_t(c.format.size()), wav), WAV_OK);
        EXPECT_EQ(raw.frameSize, wav.frameSize);
        EXPECT_EQ(raw.bufferSize, wav.bufferSize);
        EXPECT_EQ(raw.encoding, wav.encoding);
        EXPECT_EQ(raw.msbOffset, wav.msbOffset);
    }
    // The encodings no WAV tag spells: signed 8-bit, and 16-bit with the high byte first.
    const Bytes frames = {0x80, 0x7F, 0xFF, 0x01};
    const struct {
        const char* encoding;
        std::vector<int8_t> samples;
    } others[] = {{"s8", {-128, 127, -1, 1}}, {"s16be", {-128, -1}}};
    for (const auto& o : others) {
        SampleLayout layout;
        ASSERT_EQ(describeRawSamples(o.encoding, 8000, 1, layout), WAV_OK);
        std::vector<int8_t> samples(4);
        samples.resize(convertFrames(layout, frames.data(), 4, samples.data()));
        EXPECT_EQ(samples, o.samples) << o.encoding;
    }
    SampleLayout layout;
    EXPECT_EQ(describeRawSamples("s24le", 8000, 1, layout), WAV_UNSUPPORTED);
    EXPECT_EQ(describeRawSamples("u8", 0, 1, layout), WAV_BAD_FMT);
    EXPECT_EQ(describeRawSamples("u8", 8000, 0, layout), WAV_BAD_FMT);
    EXPECT_EQ(describeRawSamples("f32le", 0x7FFFFFFF, 0xFFFFFFFFu, layout), WAV_BAD_FMT) << "no overflow";
}

// Headerless samples are bounded as a format record bounds a WAV file: the most
// channels and the highest rate the limits give are taken, one more is not, and
// a WAV file of the same layout reads the same.
TEST(RawSamples, LimitsAreTheWavFilesOwn) {
    const struct {
        const char* encoding;
        uint32_t tag, bits, channels;
        uint32_t maxChannels, maxRate;  // for that many channels
    } cases[] = {
        {"u8", 1, 8, 1, 65535, 128u << 20},       {"s16le", 1, 16, 1, 32767, 64u << 20},
        {"s16le", 1, 16, 2, 32767, 32u << 20},    {"f32le", 3, 32, 1, 16383, 32u << 20},
        {"mulaw", 7, 8, 1000, 65535, 134217},     {"s16be", 0, 16, 32767, 32767, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.channels));
        uint32_t maxChannels = 0, maxRate = 0;
        ASSERT_TRUE(rawSampleLimits(c.encoding, c.channels, maxChannels, maxRate));
        EXPECT_EQ(maxChannels, c.maxChannels);
        EXPECT_EQ(maxRate, c.maxRate);
        SampleLayout layout;
        EXPECT_EQ(describeRawSamples(c.encoding, maxRate, c.channels, layout), WAV_OK);
        EXPECT_EQ(describeRawSamples(c.encoding, maxRate + 1, c.channels, layout), WAV_BAD_FMT);
        EXPECT_EQ(describeRawSamples(c.encoding, 1, maxChannels, layout), WAV_OK);
        EXPECT_EQ(describeRawSamples(c.encoding, 1, maxChannels + 1, layout), WAV_BAD_FMT);
        if (c.tag == 0) continue;  // no WAV tag spells it
        for (uint32_t rate : {maxRate, maxRate + 1}) {
            Bytes format = plainFormat(c.tag, c.channels, rate, c.bits);
            EXPECT_EQ(describeSamples(format.data(), uint32_t(format.size()), layout),
                      rate == maxRate ? WAV_OK : WAV_BAD_FMT) << rate;
        }
    }
    uint32_t maxChannels = 0, maxRate = 0;
    EXPECT_FALSE(rawSampleLimits("s24le", 1, maxChannels, maxRate));
}

}  // namespace
