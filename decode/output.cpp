#include "decode/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::function<void()> clearBeforeFailure;

void check(bool written) {
    if (written) return;
    int reason = errno;
    if (clearBeforeFailure) clearBeforeFailure();
    std::fprintf(stderr, "zerbafon-decode: cannot write the output: %s\n",
                 reason ? std::strerror(reason) : "unknown error");
    std::fflush(stderr);
    // Not exit(): the decoding threads may still be running, and what stdio still
    // holds for standard output cannot be written anyway.
    std::_Exit(1);
}

}  // namespace

void outputText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int written = std::vprintf(format, arguments);
    va_end(arguments);
    check(written >= 0);
}

void outputChar(char c) { check(std::putchar(static_cast<unsigned char>(c)) != EOF); }

void flushOutput() { check(std::fflush(stdout) == 0); }

void finishOutput() {
    flushOutput();
    // Whatever wrote past these functions still leaves the stream's error mark.
    check(!std::ferror(stdout));
}

void beforeOutputFailure(std::function<void()> clear) { clearBeforeFailure = clear; }
