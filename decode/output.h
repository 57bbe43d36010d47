#pragma once
// Standard output, for every format and for --help and --version.
//
// Everything written there goes through these functions, so that a write that
// fails (a full disk, /dev/full, a closed descriptor) is not lost wherever it
// happens, in a printf, in a flush before a message or at the end: the first
// failure is kept with the system's reason, and finishOutput reports it once.
// The main thread alone writes there.

#if defined(__GNUC__) && !defined(_WIN32)
#define OUTPUT_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define OUTPUT_FORMAT
#endif

void outputText(const char* format, ...) OUTPUT_FORMAT;
void outputChar(char c);
void flushOutput();
// Flushes what is left; false, with "zerbafon-decode: cannot write the output:
// REASON" on standard error, when any write to standard output failed.
bool finishOutput();
