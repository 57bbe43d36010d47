#include "audio/wav_stream.h"

#include <cstring>

#include "audio/little_endian.h"
#include "audio/sample_layout.h"

namespace {

const uint32_t RIFF_ID = fourCC('R', 'I', 'F', 'F');
const uint32_t KEPT_FORMAT = 64;  // describeSamples reads at most 40 bytes
const uint64_t LAST_HEADER = 0xFFFFFFFFull - 12;  // chunk offsets are 32-bit, as in a file
const uint32_t OPEN_SIZE = 0xFFFFFFFFu;

// The stream with the offset of its next byte, and room to give back the few
// header bytes read past a chunk shorter than a RIFF header.
class Forward {
public:
    explicit Forward(ByteStream& stream) : stream(stream) {}

    uint64_t offset() const { return position; }

    uint32_t read(uint8_t* out, uint32_t count) {
        uint32_t taken = count < backCount ? count : backCount;
        std::memcpy(out, back, taken);
        std::memmove(back, back + taken, backCount - taken);
        backCount -= taken;
        uint32_t got = taken + stream.readFull(out + taken, count - taken);
        position += got;
        return got;
    }

    bool skip(uint64_t count) {
        uint8_t scratch[256];
        while (count > 0) {
            uint32_t piece = count < sizeof scratch ? uint32_t(count) : uint32_t(sizeof scratch);
            if (read(scratch, piece) != piece) return false;
            count -= piece;
        }
        return true;
    }

    // Gives back the last count bytes read (count at most 12, nothing else given back).
    void unread(const uint8_t* bytes, uint32_t count) {
        std::memcpy(back, bytes, count);
        backCount = count;
        position -= count;
    }

private:
    ByteStream& stream;
    uint64_t position = 0;
    uint8_t back[12];
    uint32_t backCount = 0;
};

uint64_t paddedSize(uint32_t size) { return uint64_t(size) + (size & 1); }

// The stream's first bytes: the header read so far and as many more as come.
void keepHead(Forward& in, const uint8_t* header, uint32_t got, StreamHead* head) {
    if (!head) return;
    std::memcpy(head->bytes, header, got);
    head->count = got;
    if (got == 12) head->count += in.read(head->bytes + 12, sizeof head->bytes - 12);
}

// From the start: the RIFF chunk of form WAVE, standing after its form type.
bool findWave(Forward& in, uint64_t& riffEnd, StreamHead* head) {
    for (int form = 0; form < MOST_FORMS_SEARCHED; ++form) {
        uint64_t start = in.offset();
        uint8_t header[12];
        if (start > LAST_HEADER) return false;
        uint32_t got = in.read(header, 12);
        uint32_t id = got >= 4 ? littleEndian32(header) : 0;
        if (id != RIFF_ID || got != 12) {
            if (start == 0) keepHead(in, header, got, head);
            return false;
        }
        uint32_t size = littleEndian32(header + 4);
        if (littleEndian32(header + 8) == fourCC('W', 'A', 'V', 'E')) {
            riffEnd = size == 0 || size == OPEN_SIZE ? ~uint64_t(0) : start + 8 + size;
            return true;
        }
        // Another form, skipped (a RIFF size below 4 holds not even the form type).
        uint64_t total = 8 + paddedSize(size);
        if (total < 12) in.unread(header + total, uint32_t(12 - total));
        else if (!in.skip(total - 12)) return false;
    }
    return false;
}

// From here to the parent's end: the chunk with this identifier, standing at its body.
bool findChunk(Forward& in, uint64_t parentEnd, uint32_t wanted, uint32_t& size) {
    while (in.offset() < parentEnd && in.offset() <= LAST_HEADER) {
        uint8_t header[8];
        if (in.read(header, 8) != 8) return false;
        size = littleEndian32(header + 4);
        if (littleEndian32(header) == wanted) return true;
        if (!in.skip(paddedSize(size))) return false;
    }
    return false;
}

}  // namespace

int readWavStream(ByteStream& stream, SampleLayout& layout, uint64_t& dataBytes, StreamHead* head) {
    layout = SampleLayout();
    dataBytes = 0;
    if (head) head->count = 0;
    Forward in(stream);
    uint64_t riffEnd = 0;
    if (!findWave(in, riffEnd, head)) return WAV_NO_RIFF;
    uint32_t formatSize = 0;
    if (!findChunk(in, riffEnd, fourCC('f', 'm', 't', ' '), formatSize)) return WAV_NO_FMT;
    if (formatSize > MAX_FORMAT_SIZE) return WAV_BAD_FMT;
    uint8_t format[KEPT_FORMAT];
    uint32_t kept = formatSize < KEPT_FORMAT ? formatSize : KEPT_FORMAT;
    if (in.read(format, kept) != kept || !in.skip(formatSize - kept)) return WAV_BAD_FMT;
    if (!extraBytesFit(format, kept, formatSize)) return WAV_BAD_FMT;
    int described = describeSamples(format, kept, layout);
    if (described == WAV_BAD_FMT) return described;
    // The pad byte after an odd body; a stream that ends here has no data chunk.
    uint32_t size = 0;
    if (!in.skip(formatSize & 1) || !findChunk(in, riffEnd, fourCC('d', 'a', 't', 'a'), size)) return WAV_NO_DATA;
    if (described != WAV_OK) return described;
    dataBytes = size == 0 || size == OPEN_SIZE ? uint64_t(TO_THE_END) : size;
    return WAV_OK;
}
