#include "library/wav_error_text.h"

#include <cstring>

#include "audio/source_results.h"

namespace {

// What follows the name of a format that is not text: a build with FFmpeg has
// tried it already (this is for what no decoder takes); one without says what it reads.
#ifdef ZERBAFON_FFMPEG
const char OTHER_FORMAT[] = ", not WAV";
#else
const char OTHER_FORMAT[] = "; this build reads WAV and raw PCM";
#endif

}  // namespace

std::string inputFailureText(const std::string& name, int result, int systemError, const FormatName& format) {
    if (result == WAV_CANNOT_OPEN)
        return name + ": " + sourceResultText(WAV_CANNOT_OPEN) + (systemError ? std::string(": ") + std::strerror(systemError) : "");
    if (systemError) return name + ": Cannot read the input: " + std::strerror(systemError);
    if (result == WAV_NO_RIFF && format.name && std::strcmp(format.name, "WAV") != 0)
        return name + " is " + format.article + " " + format.name + " file" +
               (std::strstr(format.name, "text") ? ", not WAV" : OTHER_FORMAT);
    return name + ": " + sourceResultText(result);
}
