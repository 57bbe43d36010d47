#pragma once
// Which files a folder stands for: the names ending in one of a list of
// extensions, in any case.
#include <string>
#include <vector>

// The build's list, lower case with the dot: every audio format it reads
// (".wav .flac .ogg .opus .mp3 ..." with FFmpeg, ".wav" without).
std::vector<std::string> defaultExtensions();

// --ext's text, "wav,flac" or ".WAV,.flac": false when an entry is empty.
bool parseExtensions(const std::string& text, std::vector<std::string>& extensions);

// Whether the file name ends in one of the extensions, in any case.
bool hasExtension(const std::string& name, const std::vector<std::string>& extensions);
