#pragma once
// Standard output, for every format and for --help and --version.
//
// Everything written there goes through these functions. The first write that
// fails (a full disk, /dev/full, a pipe whose reader has gone) ends the run at
// once, as it ends any program whose output is gone: nothing after it could be
// written, and a live input may never end. Standard error then says
// "zerbafon-decode: cannot write the output: REASON", and the exit status is 1.
// The main thread alone writes there.
#include <functional>

#if defined(__GNUC__) && !defined(_WIN32)
#define OUTPUT_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define OUTPUT_FORMAT
#endif

void outputText(const char* format, ...) OUTPUT_FORMAT;
void outputChar(char c);
void flushOutput();
// Flushes what is left.
void finishOutput();
// Called before the message of a failed write, so that the progress line is gone.
void beforeOutputFailure(std::function<void()> clear);
