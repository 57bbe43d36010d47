#include "decode/json_escape.h"

#include <nlohmann/json.hpp>

std::string jsonEscaped(const std::string& bytes) {
    // The replacing handler turns every maximal invalid piece into one U+FFFD.
    std::string literal =
        nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // JSON leaves DEL as it is; escaped, every line stays printable. It is never
    // part of a multi-byte sequence, so the bytes can be replaced one by one.
    std::string out;
    out.reserve(literal.size());
    for (char c : literal) {
        if (c == '\x7f') out += "\\u007f";
        else out += c;
    }
    return out;
}
