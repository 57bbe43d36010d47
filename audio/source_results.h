#pragma once
// What the sources (the WAV reader, the file player, the live recorder) return
// when they fail: one row per result with its code, the identifier of its string
// in the program's string table, and the text, which the window's message boxes
// and the command line show alike. A source's code c is string 16 - c.
//
// The table is a macro so that the resource script, which knows only the
// preprocessor, builds its string table from the same rows the code uses.
#include "resources/resource.h"

// ROW(name, code, string id, text)
#define SOURCE_RESULTS(ROW)                                                  \
    ROW(WAV_CANNOT_OPEN, -1, IDS_CANNOT_OPEN_WAV, "Cannot open WAV file")    \
    ROW(WAV_NO_RIFF, -2, IDS_NO_RIFF, "Cannot find RIFF chunk")              \
    ROW(WAV_NO_FMT, -3, IDS_NO_FMT, "Cannot find fmt chunk")                 \
    /* also short, unreadable, or unusable numbers */                        \
    ROW(WAV_BAD_FMT, -4, IDS_BAD_FMT, "Cannot read fmt chunk")               \
    ROW(WAV_NO_DATA, -5, IDS_NO_DATA, "Cannot find data chunk")              \
    ROW(WAVE_OUT_FAILED, -6, IDS_NO_WAVEOUT, "Cannot open waveout device")   \
    ROW(WAVE_IN_FAILED, -7, IDS_NO_WAVEIN, "Cannot open wavein device")      \
    ROW(WAV_UNSUPPORTED, -8, IDS_UNSUPPORTED, "Unsupported sample format")

#ifndef RC_INVOKED
#define SOURCE_RESULT_ENUM(name, code, id, text) name = code,
enum SourceResult { WAV_OK = 0, SOURCE_RESULTS(SOURCE_RESULT_ENUM) };
#undef SOURCE_RESULT_ENUM

// The window shows code c as string 16 - c.
enum { SOURCE_STRING_BASE = 16 };
#define SOURCE_RESULT_ID_CHECK(name, code, id, text) static_assert(id == SOURCE_STRING_BASE - (code), #name);
SOURCE_RESULTS(SOURCE_RESULT_ID_CHECK)
#undef SOURCE_RESULT_ID_CHECK

// The text of a failure; "Cannot open WAV file" for a code that is none.
inline const char* sourceResultText(int code) {
    switch (code) {
#define SOURCE_RESULT_TEXT(name, code, id, text) \
    case code: return text;
        SOURCE_RESULTS(SOURCE_RESULT_TEXT)
#undef SOURCE_RESULT_TEXT
    }
    return sourceResultText(WAV_CANNOT_OPEN);
}
#endif
