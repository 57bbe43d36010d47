/*
 * Copies the command line into strings from argv[1] on, and turns such a string back into a path.
 * The Windows branch decodes the multi-byte sequences by hand into UTF-16 units, while the other
 * branch copies both ways.
 */
#include "decode/arguments.h"

#include <cstdint>

#include "decode/path_text.h"

#ifdef _WIN32
std::vector<std::string> argumentTexts(int argc, PathChar** argv) {
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) texts.push_back(wideText(argv[i], true));
    return texts;
}

PathString platformPath(const std::string& text) {
    PathString path;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint32_t c = s[i];
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + length > n) length = 1;  // a cut-off sequence: its bytes as they are
        if (length == 2) c = (c & 0x1F) << 6 | (s[i + 1] & 0x3F);
        if (length == 3) c = (c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
        if (length == 4) c = (c & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
        // Values past 0xFFFF take two units: 0x1F600 less 0x10000 is 0xF600, whose top bits 0x3D
        // give 0xD83D and low ten bits 0x200 give 0xDE00.
        if (c >= 0x10000) {
            path += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            path += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            // An unpaired surrogate spelt in three bytes passes through here unchanged.
            path += wchar_t(c);
        }
        i += length;
    }
    return path;
}
#else
std::vector<std::string> argumentTexts(int argc, PathChar** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

PathString platformPath(const std::string& text) { return text; }
#endif
