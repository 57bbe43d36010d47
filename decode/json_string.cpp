#include "json_string.h"

#include <cstdint>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s (n bytes left), or 0 with bad set to the
// length of the maximal prefix that could have begun one (at least 1).
size_t validSequence(const uint8_t* s, size_t n, size_t& bad) {
    uint8_t lead = s[0];
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else {
        bad = 1;
        return 0;
    }
    if (lead == 0xE0) low = 0xA0;       // overlong
    if (lead == 0xED) high = 0x9F;      // surrogates
    if (lead == 0xF0) low = 0x90;       // overlong
    if (lead == 0xF4) high = 0x8F;      // above U+10FFFF
    for (size_t k = 1; k < length; ++k) {
        uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (k >= n || s[k] < lo || s[k] > hi) {
            bad = k;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string jsonString(const std::string& bytes) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size();
    std::string out = "\"";
    for (size_t i = 0; i < n;) {
        size_t bad = 0;
        size_t length = validSequence(s + i, n - i, bad);
        if (!length) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            i += bad;
            continue;
        }
        uint8_t c = s[i];
        if (length > 1) {
            out.append(bytes, i, length);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
        i += length;
    }
    out += '"';
    return out;
}
