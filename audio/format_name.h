#pragma once
// What kind of file a few first bytes come from, by their magic numbers: so that
// a file that is not WAV can be called what it is ("a FLAC file") rather than
// a WAV file without its RIFF chunk.
#include <cstddef>
#include <cstdint>

// Enough for every signature below (Ogg names its codec at byte 28).
enum { FORMAT_HEAD_BYTES = 64 };

struct FormatName {
    const char* name = nullptr;  // "FLAC", "Ogg Opus", "MP3", "text", ...; null when unknown
    const char* article = "a";   // "a" or "an", as the name is spoken
};

// The format of a file that begins with these count bytes (a file shorter than
// FORMAT_HEAD_BYTES gives all it has). A RIFF WAVE file is "WAV".
FormatName formatNameOf(const uint8_t* head, size_t count);
