#include "wav_error_text.h"

#include "audio/wav_reader.h"

const char* wavErrorText(int result) {
    switch (result) {
    case WAV_CANNOT_OPEN: return "Cannot open WAV file";
    case WAV_NO_RIFF: return "Cannot find RIFF chunk";
    case WAV_NO_FMT: return "Cannot find fmt chunk";
    case WAV_BAD_FMT: return "Cannot read fmt chunk";
    case WAV_NO_DATA: return "Cannot find data chunk";
    case WAV_UNSUPPORTED: return "Unsupported sample format";
    default: return "Cannot open WAV file";
    }
}
