#include "decode/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool failed = false;
int failure = 0;  // errno of the first failed write

void note(bool ok) {
    if (ok || failed) return;
    failed = true;
    failure = errno;
}

}  // namespace

void outputText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    note(std::vprintf(format, arguments) >= 0);
    va_end(arguments);
}

void outputChar(char c) { note(std::putchar(static_cast<unsigned char>(c)) != EOF); }

void flushOutput() { note(std::fflush(stdout) == 0); }

bool finishOutput() {
    flushOutput();
    // Whatever wrote past these functions still leaves the stream's error mark.
    note(!std::ferror(stdout));
    if (!failed) return true;
    std::fprintf(stderr, "zerbafon-decode: cannot write the output: %s\n",
                 failure ? std::strerror(failure) : "unknown error");
    return false;
}
