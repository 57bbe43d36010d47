/*
 * Names a file format from its first bytes. formatNameOf() tries signatures in order and returns
 * at the first match, so a specific signature must precede a looser one it overlaps; the text test
 * runs last. Unknown bytes give a FormatName with a null name.
 */
#include "audio/format_name.h"

#include <cstring>

namespace {

// The length is checked first, so a head too short for a signature fails to match and is not read
// past its end.
bool startsWith(const uint8_t* head, size_t count, size_t at, const char* magic, size_t length) {
    return count >= at + length && std::memcmp(head + at, magic, length) == 0;
}

// Takes string literals only: sizeof counts the closing zero byte, which the - 1 drops.
#define HAS(at, magic) startsWith(head, count, at, magic, sizeof magic - 1)

FormatName named(const char* name, const char* article = "a") {
    FormatName format;
    format.name = name;
    format.article = article;
    return format;
}

// An MPEG audio frame header: 11 bits of sync, then version and layer.
FormatName mpegAudio(uint8_t second) {
    // The layer is in bits 1 and 2: 0xFB gives 1, so MP3, while 0xF1 gives 0, so ADTS.
    int layer = (second >> 1) & 3;
    if (layer == 0) return named("AAC (ADTS)", "an");
    if (layer == 1) return named("MP3", "an");
    return named("MPEG audio", "an");
}

// Printable ASCII, white space and well-formed UTF-8 only; a sequence cut off
// by the end of the head counts as well-formed.
bool looksLikeText(const uint8_t* head, size_t count) {
    if (count == 0) return false;
    for (size_t i = 0; i < count;) {
        uint8_t c = head[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || (c >= 0x20 && c < 0x7F)) {
            ++i;
            continue;
        }
        // The lead byte gives the sequence length. 0 rejects stray continuation bytes, control
        // characters, and C0, C1 and F5 upwards, which valid UTF-8 does not contain.
        size_t length = c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        if (length == 0) return false;
        // Checking stops at the end of the head, so a head ending in E2 82 passes although its
        // third byte is absent.
        for (size_t k = 1; k < length && i + k < count; ++k)
            if ((head[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace

FormatName formatNameOf(const uint8_t* head, size_t count) {
    if (HAS(0, "RIFF")) return HAS(8, "WAVE") ? named("WAV") : FormatName();  // a form of its own, or cut short
    if (HAS(0, "RIFX")) return named("RIFX (big-endian RIFF)");
    if (HAS(0, "RF64")) return named("RF64", "an");
    if (HAS(0, "fLaC")) return named("FLAC");
    if (HAS(0, "OggS")) {
        if (HAS(28, "OpusHead")) return named("Ogg Opus", "an");
        if (HAS(28, "\x01vorbis")) return named("Ogg Vorbis", "an");
        // The literal is split because F is a hex digit and would otherwise be read as part of the
        // \x7F escape.
        if (HAS(28, "\x7F" "FLAC")) return named("Ogg FLAC", "an");
        if (HAS(28, "Speex   ")) return named("Ogg Speex", "an");
        return named("Ogg", "an");
    }
    if (HAS(0, "ID3")) return named("MP3", "an");
    // Byte order marks: UTF-16's first, as FF FE would also pass for an MPEG frame.
    if (HAS(0, "\xFF\xFE") || HAS(0, "\xFE\xFF")) return named("UTF-16 text");
    if (HAS(0, "\xEF\xBB\xBF")) return named("text");
    if (count >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return mpegAudio(head[1]);
    if (HAS(4, "ftyp")) {
        if (HAS(8, "M4A ")) return named("M4A", "an");
        if (HAS(8, "3gp")) return named("3GP");
        if (HAS(8, "qt  ")) return named("QuickTime");
        return named("MP4", "an");
    }
    // Has to come before the plain AMR test, whose signature is a prefix of this one.
    if (HAS(0, "#!AMR-WB\n")) return named("AMR-WB", "an");
    if (HAS(0, "#!AMR")) return named("AMR", "an");
    if (HAS(0, ".snd")) return named("AU", "an");
    if (HAS(0, "FORM") && HAS(8, "AIFF")) return named("AIFF", "an");
    if (HAS(0, "FORM") && HAS(8, "AIFC")) return named("AIFF-C", "an");
    if (HAS(0, "caff")) return named("CAF");
    if (HAS(0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11")) return named("ASF (WMA, WMV)", "an");
    if (HAS(0, "\x1A\x45\xDF\xA3")) {
        // Both formats share the opening four bytes, so the word "webm" is searched for at each
        // later offset in the head.
        for (size_t i = 4; i + 4 <= count; ++i)
            if (std::memcmp(head + i, "webm", 4) == 0) return named("WebM");
        return named("Matroska");
    }
    if (looksLikeText(head, count)) return named("text");
    return FormatName();
}
