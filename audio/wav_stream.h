#pragma once
// The WAV reader's steps on a stream that cannot seek (standard input, a pipe):
// the same walk over the chunks, done by reading forward and dropping what is
// skipped, with the same results as openWavFile for the same bytes in a file.
//
// What a stream cannot know is left open: a "fmt " size is bounded only by the
// largest format record (the bytes must then arrive), and the sizes that
// streaming writers put in a header before they know the length mean "up to the
// end of the stream": 0 or 0xFFFFFFFF as the RIFF size (the chunks then run on),
// and as the "data" size. Only the first 64 bytes of the "fmt " body are kept
// (everything describeSamples reads); nothing is allocated.
//
// Only RIFF chunks stand at the top level of a RIFF file: the first chunk that is
// not one ends the search for the WAVE form, so a stream of anything else (zeros,
// another format) is refused after its first 12 bytes, not walked to 4 GiB; and
// the WAVE form is looked for among the first MOST_FORMS_SEARCHED forms only.
#include <cstdint>

#include "audio/byte_stream.h"
#include "audio/format_name.h"
#include "audio/wav_reader.h"

enum : uint64_t { TO_THE_END = ~uint64_t(0) };

// WAV_OK with the layout, the data's size in bytes (TO_THE_END when the header
// leaves it open) and the stream at the first data byte; otherwise a negative
// SourceResult (WAV_CANNOT_OPEN is never given: the stream is open).
// With a head, a stream that does not start with a RIFF chunk leaves its first
// bytes there (up to FORMAT_HEAD_BYTES), to be named by formatNameOf.
struct StreamHead {
    uint8_t bytes[FORMAT_HEAD_BYTES];
    uint32_t count = 0;
};
int readWavStream(ByteStream& stream, SampleLayout& layout, uint64_t& dataBytes, StreamHead* head = nullptr);
