#pragma once
// Paths as the output spells them: UTF-8 bytes.
#include <string>

#include "audio/path.h"

// Elsewhere the path's own bytes, unchanged. On Windows the wide path in UTF-8,
// each unpaired surrogate as U+FFFD.
std::string pathText(const PathChar* path);

#ifdef _WIN32
// Wide text in UTF-8; an unpaired surrogate becomes U+FFFD, or with
// keepLoneSurrogates its own three bytes (WTF-8), so that the text converts back.
std::string wideText(const wchar_t* text, bool keepLoneSurrogates);
#endif
