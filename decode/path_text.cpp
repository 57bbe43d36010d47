/*
 * Spells a path as output bytes: on Windows, UTF-16 units are joined into code points, each
 * encoded as one to four UTF-8 bytes; elsewhere the bytes are copied.
 */
#include "decode/path_text.h"

#include <cstdint>

#ifdef _WIN32
static void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string wideText(const wchar_t* text, bool keepLoneSurrogates) {
    const uint32_t REPLACEMENT = 0xFFFD;
    std::string out;
    for (const wchar_t* p = text; *p; ++p) {
        uint32_t unit = uint16_t(*p);
        // At the text's end p[1] is the terminating zero, which fails the range test, so a final
        // high surrogate counts as unpaired.
        if (unit >= 0xD800 && unit < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // Consumes the low half too: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            uint32_t low = uint16_t(*++p);
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= 0xD800 && unit < 0xE000 && !keepLoneSurrogates) {
            appendUtf8(out, REPLACEMENT);
        } else {
            // A kept lone surrogate takes appendUtf8's three-byte branch.
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string pathText(const PathChar* path) { return wideText(path, false); }
#else
std::string pathText(const PathChar* path) { return std::string(path); }
#endif
