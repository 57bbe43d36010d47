#include "decode/wav_error_text.h"

#include <cstring>

#include "audio/wav_error_texts.h"
#include "audio/wav_reader.h"

namespace {

// What follows the name of a format that is not text: a build with FFmpeg has
// tried it already (this is for what no decoder takes); one without says what it reads.
#ifdef ZERBAFON_FFMPEG
const char OTHER_FORMAT[] = ", not WAV";
#else
const char OTHER_FORMAT[] = "; this build reads WAV and raw PCM";
#endif

}  // namespace

const char* wavErrorText(int result) {
    switch (result) {
    case WAV_CANNOT_OPEN: return TEXT_CANNOT_OPEN_WAV;
    case WAV_NO_RIFF: return TEXT_NO_RIFF;
    case WAV_NO_FMT: return TEXT_NO_FMT;
    case WAV_BAD_FMT: return TEXT_BAD_FMT;
    case WAV_NO_DATA: return TEXT_NO_DATA;
    case WAV_UNSUPPORTED: return TEXT_UNSUPPORTED;
    default: return TEXT_CANNOT_OPEN_WAV;
    }
}

std::string inputFailureText(const std::string& name, int result, int systemError, const FormatName& format) {
    if (result == WAV_CANNOT_OPEN)
        return name + ": " + TEXT_CANNOT_OPEN_WAV + (systemError ? std::string(": ") + std::strerror(systemError) : "");
    if (systemError) return name + ": Cannot read the input: " + std::strerror(systemError);
    if (result == WAV_NO_RIFF && format.name && std::strcmp(format.name, "WAV") != 0)
        return name + " is " + format.article + " " + format.name + " file" +
               (std::strstr(format.name, "text") ? ", not WAV" : OTHER_FORMAT);
    return name + ": " + wavErrorText(result);
}
