#pragma once
// The whole message for an input that failed.
#include <string>

#include "audio/format_name.h"

// What follows "zerbafon-decode: " for the input called name: its result's text,
// with the system's reason when there is one ("a.wav: Cannot open WAV file: No
// such file or directory"); a read that failed, WAV_OK or not ("a.wav: Cannot read
// the input: Input/output error"); or, for a file of another format, what it is
// ("notes.wav is a text file, not WAV"; in a build without FFmpeg "a.flac is a
// FLAC file; this build reads WAV and raw PCM").
std::string inputFailureText(const std::string& name, int result, int systemError, const FormatName& format);
