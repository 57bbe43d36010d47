#include "library/file_decode.h"

#include <memory>
#include <new>
#include <string>

#include "audio/sample_layout.h"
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
    {WAV_OK, ZERBAFON_ERROR_READ},  // opened, then a read failed
};

// AudioInput's words for a channel the input lacks ("no channel 3 (it has 2)").
const char NO_CHANNEL[] = "no channel ";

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

int inputKindFor(const zerbafon_file_options* options, InputKind& input) {
    input = InputKind();
    if (!options) return ZERBAFON_OK;
    input.channel = options->channel;
    if (!options->encoding) return options->rate || options->channels > 1 ? ZERBAFON_ERROR_LAYOUT : ZERBAFON_OK;
    input.raw = true;
    input.encoding = options->encoding;
    input.rate = options->rate;
    input.channels = options->channels ? options->channels : 1;
    uint32_t maxChannels = 0, maxRate = 0;
    if (!rawSampleLimits(options->encoding, input.channels, maxChannels, maxRate) || input.channels > maxChannels ||
        input.rate == 0 || input.rate > maxRate)
        return ZERBAFON_ERROR_LAYOUT;
    return ZERBAFON_OK;
}

int decodeFile(const char* path, LibraryDetector kind, RecordSink& sink, zerbafon_file_info& info,
               const InputKind& input) {
    info = zerbafon_file_info();
    std::unique_ptr<FileDecoder> decoder(new (std::nothrow) FileDecoder);
    if (!decoder) return ZERBAFON_ERROR_MEMORY;
    int result = decoder->open(path, input, kind == LIBRARY_GRID ? DETECTOR_GRID : DETECTOR_Q24);
    info.system_error = decoder->systemError();
    if (result == INPUT_OTHER_FORMAT_FAILED && decoder->failure().compare(0, sizeof NO_CHANNEL - 1, NO_CHANNEL) == 0)
        return ZERBAFON_ERROR_CHANNEL;
    if (result != WAV_OK) {
        info.format = decoder->foundFormat().name;
        info.format_article = decoder->foundFormat().article;
        return fileStatus(result);
    }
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
    info.system_error = decoder->systemError();
    decoder->close();
    return info.system_error ? ZERBAFON_ERROR_READ : ZERBAFON_OK;
}

const char* fileErrorText(int status) {
    if (status == ZERBAFON_ERROR_READ) return "Cannot read the input";
    if (status == ZERBAFON_ERROR_CHANNEL) return "No such channel in the input";
    for (const auto& error : FILE_ERRORS)
        if (error.status == status) return sourceResultText(error.result);
    return nullptr;
}

std::string fileMessage(const char* path, int status, const zerbafon_file_info& info) {
    int result = WAV_CANNOT_OPEN;
    for (const auto& error : FILE_ERRORS)
        if (error.status == status) result = error.result;
    FormatName format;
    if (info.format) {
        format.name = info.format;
        format.article = info.format_article ? info.format_article : "a";
    }
    std::string name = path ? path : "";
    if (status == ZERBAFON_ERROR_CHANNEL) return (path ? name + ": " : "") + fileErrorText(status);
    std::string message = inputFailureText(name, result, info.system_error, format);
    if (path) return message;
    // Without the name: what follows it.
    size_t skip = message.compare(0, 2, ": ") == 0 ? 2 : message.compare(0, 1, " ") == 0 ? 1 : 0;
    return message.substr(skip);
}
