/*
 * Formats a time with six decimals: 1.5 gives "1.500000".
 */
#include "decode/seconds_text.h"

#include <cstdio>

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}
