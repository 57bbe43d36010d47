#include "decode/file_decoder.h"

#include <new>

#include "analysis/key_classifier.h"
#include "analysis/notification_queue.h"
#include "analysis/tone_tables.h"
#include "audio/sample_conversion.h"

// The window builds both tables when its dialog initialises; here the first file does.
static void buildTablesOnce() {
    if (windowTable.length() == ToneDetector::BLOCK_LENGTH) return;
    buildSineTable(SineTable);
    windowTable.build(ToneDetector::BLOCK_LENGTH);
}

// Blocks left by a previous file must not reach the next one.
static void discardNotifications() {
    Notification n;
    while (notificationQueue.take(n))
        if (n.message == WM_TONEENERGIES) releaseToneEnergies(reinterpret_cast<ToneEnergies*>(n.lParam));
}

int FileDecoder::open(const PathChar* path) {
    close();
    buildTablesOnce();
    int result = openWavFile(path, wav);
    if (result != WAV_OK) return result;
    const SampleLayout& layout = wav.layout;
    bytes = new (std::nothrow) uint8_t[layout.bufferSize + 1];
    samples = new (std::nothrow) int8_t[layout.bufferSize / layout.frameSize + 1];
    isOpen = true;
    if (!bytes || !samples) {
        close();
        return WAV_BAD_FMT;  // a buffer the format asks for cannot be had
    }
    ended = false;
    remaining = wav.dataSize;
    taken = 0;
    detector = ToneDetector();  // phases 0, as at program start
    detector.setRate(layout.sampleRate);
    detector.reset();
    return WAV_OK;
}

bool FileDecoder::decodeBuffer() {
    if (!isOpen || ended) return false;
    const SampleLayout& layout = wav.layout;
    uint32_t wanted = remaining < layout.bufferSize ? remaining : layout.bufferSize;
    int32_t got = wav.file.read(bytes, int32_t(wanted));
    uint32_t length = got > 0 ? uint32_t(got) : 0;
    uint32_t count = convertFrames(layout, bytes, length, samples);
    for (uint32_t k = 0; k < count; ++k) detector.feed(samples[k]);
    // The player's end: an empty buffer, a piece shorter than one frame, or a short read.
    if (count == 0 || length != wanted) {
        ended = true;
        return false;
    }
    remaining -= wanted;
    return true;
}

bool FileDecoder::takeBlock(BlockResult& block) {
    Notification n;
    while (notificationQueue.take(n)) {
        if (n.message != WM_TONEENERGIES) continue;
        ToneEnergies* energies = reinterpret_cast<ToneEnergies*>(n.lParam);
        block.index = taken++;
        block.energies = *energies;
        block.key = classifyKey(*energies);
        releaseToneEnergies(energies);
        return true;
    }
    return false;
}

void FileDecoder::close() {
    discardNotifications();
    delete[] bytes;
    delete[] samples;
    bytes = nullptr;
    samples = nullptr;
    if (isOpen) closeWavFile(wav);
    isOpen = false;
}

double FileDecoder::blockStart(uint64_t index) const {
    uint64_t sample = index * ToneDetector::BLOCK_LENGTH * detector.groupSize();
    return double(sample) / double(wav.layout.sampleRate);
}
