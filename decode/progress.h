#pragma once
// Progress: one line on standard error, rewritten in place, while a long decode
// runs: files done of all, hours of audio done, the speed in times real time and
// the time left. Only when standard error is a terminal and the work has run
// for more than a second (shorter work shows nothing); never with --quiet. The
// line is cleared at the end and before any message, so messages stand alone.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class Progress {
public:
    // shown: whether a line may appear at all (a terminal, no --quiet).
    Progress(bool shown, const std::vector<std::string>& inputs);
    // One more input finished (decoded or failed).
    void fileDone();
    // Decoded audio: this many more seconds, of that many bytes of its input.
    void audioDone(double seconds, uint64_t bytes);
    // Removes the line, as before a message or at the end.
    void clear();

private:
    void draw();

    bool shown;
    size_t files = 0, filesDone = 0;
    uint64_t totalBytes = 0, bytesDone = 0;
    double secondsDone = 0;
    std::chrono::steady_clock::time_point started, lastDrawn;
    bool drawn = false;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();
