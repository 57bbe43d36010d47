/*
 * Adds up finished files, decoded seconds and bytes, and rewrites one status line on standard
 * error from those totals. The constructor starts the clock and sums the input sizes; fileDone and
 * audioDone add to the totals and then call draw, which decides by the clock whether to write.
 * clear blanks the line before other output, and a later update may draw it again.
 */
#include "decode/progress.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "decode/arguments.h"
#include "library/standard_input.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const double FIRST_DRAW = 1.0;   // seconds of work before the line appears
const double REDRAW = 0.25;      // seconds between two drawings
const size_t LINE_WIDTH = 79;    // within an 80-column terminal, so the line never wraps

double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

}  // namespace

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

Progress::Progress(bool shown, const std::vector<std::string>& inputs) : shown(shown), files(inputs.size()) {
    started = lastDrawn = std::chrono::steady_clock::now();
    if (!shown) return;
    // The time left is reckoned from bytes: the inputs' sizes, summed once.
    for (const std::string& input : inputs) {
        std::error_code error;
        uintmax_t size = isStandardInput(input) ? 0 : std::filesystem::file_size(platformPath(input), error);
        // On an error file_size returns the largest uintmax_t, which would wreck the sum, so such
        // an input adds nothing.
        if (!error) totalBytes += size;
    }
}

void Progress::fileDone() {
    ++filesDone;
    draw();
}

void Progress::audioDone(double seconds, uint64_t bytes) {
    secondsDone += seconds;
    bytesDone += bytes;
    draw();
}

void Progress::draw() {
    if (!shown) return;
    auto now = std::chrono::steady_clock::now();
    double elapsed = secondsBetween(started, now);
    // After clear, drawn is false, so the next update redraws at once instead of waiting out
    // REDRAW.
    if (elapsed < FIRST_DRAW || (drawn && secondsBetween(lastDrawn, now) < REDRAW)) return;
    lastDrawn = now;
    drawn = true;
    double speed = secondsDone / elapsed;
    char left[32] = "?";
    // Guards the division and the unsigned subtraction: when more bytes are done than were summed,
    // the time left stays "?".
    if (bytesDone > 0 && totalBytes >= bytesDone) {
        // 10 s spent on 25 of 100 bytes gives 10 * 75 / 25 = 30, shown as 0:30.
        double rest = elapsed * double(totalBytes - bytesDone) / double(bytesDone);
        std::snprintf(left, sizeof left, "%d:%02d", int(rest / 60), int(rest) % 60);
    }
    char line[LINE_WIDTH + 1];
    std::snprintf(line, sizeof line, "%zu of %zu files, %.2f h of audio, %.0f times real time, %s left", filesDone,
                  files, secondsDone / 3600, speed, left);
    // Spaces rather than a terminal's erase code: every console shows them.
    std::fprintf(stderr, "\r%-*s", int(LINE_WIDTH), line);
    std::fflush(stderr);
}

void Progress::clear() {
    if (!drawn) return;
    std::fprintf(stderr, "\r%*s\r", int(LINE_WIDTH), "");
    std::fflush(stderr);
    drawn = false;
}
