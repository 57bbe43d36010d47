#include "library/file_decode.h"

#include <memory>
#include <new>

#include "audio/wav_reader.h"
#include "decode/clip_decoder.h"
#include "decode/file_decoder.h"
#include "decode/press_grouper.h"
#include "decode/wav_error_text.h"

namespace {

// The reader's failures and the library's numbers for them.
const struct {
    int result, status;
} FILE_ERRORS[] = {
    {WAV_CANNOT_OPEN, ZERBAFON_ERROR_CANNOT_OPEN}, {WAV_NO_RIFF, ZERBAFON_ERROR_NO_RIFF},
    {WAV_NO_FMT, ZERBAFON_ERROR_NO_FMT},           {WAV_BAD_FMT, ZERBAFON_ERROR_BAD_FMT},
    {WAV_NO_DATA, ZERBAFON_ERROR_NO_DATA},         {WAV_UNSUPPORTED, ZERBAFON_ERROR_UNSUPPORTED},
};

int fileStatus(int result) {
    for (const auto& error : FILE_ERRORS)
        if (error.result == result) return error.status;
    return ZERBAFON_ERROR_CANNOT_OPEN;
}

void decodeGrid(FileDecoder& decoder, RecordSink& sink, zerbafon_file_info& info) {
    PressGrouper grouper;
    Press ended;
    decoder.decodeRest([&](const BlockResult& block) {
        ++info.block_count;
        if (grouper.add(block.key, ended)) sink.press(gridPressRecord(ended, decoder.blockTiming()));
    });
    if (grouper.finish(ended)) sink.press(gridPressRecord(ended, decoder.blockTiming()));
}

}  // namespace

int decodeFile(const char* path, LibraryDetector kind, RecordSink& sink, zerbafon_file_info& info) {
    info = zerbafon_file_info();
    std::unique_ptr<FileDecoder> decoder(new (std::nothrow) FileDecoder);
    if (!decoder) return ZERBAFON_ERROR_MEMORY;
    int result = decoder->open(path, InputKind(), kind == LIBRARY_GRID ? DETECTOR_GRID : DETECTOR_Q24);
    if (result != WAV_OK) return fileStatus(result);
    info.sample_rate = decoder->sampleRate();
    if (kind == LIBRARY_GRID) {
        decodeGrid(*decoder, sink, info);
    } else if (kind == LIBRARY_Q24) {
        uint32_t rate = decoder->sampleRate();
        decoder->decodeRestPresses([&](const Q24Press& press) { sink.press(q24PressRecord(press, rate)); });
    } else {
        std::unique_ptr<ClipDecoder> clip(new (std::nothrow) ClipDecoder);
        if (!clip) return ZERBAFON_ERROR_MEMORY;
        clip->decodeRest(*decoder, [&](const CallerIdMessage& message) { sink.message(message); });
    }
    decoder->close();
    return ZERBAFON_OK;
}

const char* fileErrorText(int status) {
    for (const auto& error : FILE_ERRORS)
        if (error.status == status) return wavErrorText(error.result);
    return nullptr;
}
