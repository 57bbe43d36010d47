/*
 * Decides by its ending whether a file name counts as audio. The list and the name are compared in
 * lower case, and lowerCase folds ASCII letters only, so hasExtension needs a list that is already
 * lower case.
 */
#include "decode/audio_extensions.h"

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

}  // namespace

std::vector<std::string> defaultExtensions() {
#ifdef ZERBAFON_FFMPEG
    return {".wav", ".flac", ".ogg", ".opus", ".mp3", ".m4a", ".aac", ".amr", ".gsm", ".au", ".aiff", ".caf",
            ".wma", ".mka", ".webm", ".mp4"};
#else
    return {".wav"};
#endif
}

bool parseExtensions(const std::string& text, std::vector<std::string>& extensions) {
    extensions.clear();
    // The <= allows one more pass at the very end, so "wav," gives ".wav", then an empty entry and
    // false; empty text fails likewise.
    for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string entry = lowerCase(text.substr(start, comma - start));
        if (!entry.empty() && entry[0] != '.') entry = "." + entry;
        if (entry.size() < 2) return false;
        extensions.push_back(entry);
        start = comma + 1;
    }
    return true;
}

bool hasExtension(const std::string& name, const std::vector<std::string>& extensions) {
    std::string lower = lowerCase(name);
    // The name must be longer than the extension: a file called just ".wav" does not match.
    for (const std::string& extension : extensions)
        if (lower.size() > extension.size() && lower.compare(lower.size() - extension.size(), std::string::npos,
                                                             extension) == 0)
            return true;
    return false;
}
