/*
 * Rewrites a name for a column when it cannot stand there as it is. columnText looks for a reason
 * to quote, then walks the name a second time and sends each byte that needs an escape to
 * appendEscaped. Both walks ask controlLength, so a control that forces the quotes is also
 * escaped.
 */
#include "decode/column_text.h"

#include <cstdio>

namespace {

// The length of the control character at name[k] (1, or 2 for a C1 control in
// UTF-8); 0 when there is none.
size_t controlLength(const std::string& name, size_t k) {
    unsigned char byte = static_cast<unsigned char>(name[k]);
    if (byte < 0x20 || byte == 0x7F) return 1;
    bool c1 = byte == 0xC2 && k + 1 < name.size() && static_cast<unsigned char>(name[k + 1]) >= 0x80 &&
              static_cast<unsigned char>(name[k + 1]) < 0xA0;
    return c1 ? 2 : 0;
}

void appendEscaped(std::string& out, unsigned char byte) {
    // Pairs of a byte and its escape letter. The walk ends at the literal's closing zero, so a
    // zero byte in a name finds no pair and gets octal digits.
    static const char LETTERS[] = "\aa\bb\tt\nn\vv\ff\rr\"\"\\\\";
    for (const char* p = LETTERS; *p; p += 2) {
        if (static_cast<unsigned char>(*p) == byte) {
            out += '\\';
            out += p[1];
            return;
        }
    }
    char octal[5];
    std::snprintf(octal, sizeof octal, "\\%03o", unsigned(byte));
    out += octal;
}

}  // namespace

std::string columnText(const std::string& name) {
    bool quoted = !name.empty() && name[0] == '"';
    for (size_t k = 0; k < name.size() && !quoted; ++k) quoted = controlLength(name, k) != 0;
    if (!quoted) return name;
    std::string out = "\"";
    for (size_t k = 0; k < name.size();) {
        size_t control = controlLength(name, k);
        unsigned char byte = static_cast<unsigned char>(name[k]);
        if (control || byte == '"' || byte == '\\') {
            // Moves k past both bytes of a C1 control, since controlLength gives 0 for the second
            // one alone.
            for (size_t end = k + (control ? control : 1); k < end; ++k)
                appendEscaped(out, static_cast<unsigned char>(name[k]));
        } else {
            out += name[k++];
        }
    }
    return out + "\"";
}
