#pragma once
// JSON string literals from bytes that are meant to be UTF-8 but may not be.
//
// Valid UTF-8 passes through as it is. Each maximal piece of bytes that does not
// begin a valid sequence (a stray continuation byte, a cut-off, overlong or
// surrogate sequence, a byte above F4) becomes one U+FFFD, the same rule as
// Python's decode("utf-8", "replace"): the result is always valid UTF-8 and
// valid JSON. '"' and '\' are escaped, as are the control characters 0x00 to
// 0x1F (\b \f \n \r \t, the rest as \u00XX) and 0x7F (\u007f).
#include <string>

// The quoted, escaped literal.
std::string jsonEscaped(const std::string& bytes);
