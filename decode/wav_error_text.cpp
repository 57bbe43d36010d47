#include "decode/wav_error_text.h"

#include "audio/wav_error_texts.h"
#include "audio/wav_reader.h"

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
