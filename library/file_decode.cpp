/*
 * Decodes a whole file with one of three detectors and turns the outcome into a status number and
 * text. inputKindFor checks the caller's options and fills an InputKind, which decodeFile passes
 * to decodeWith along with a lambda that drives the chosen decoder. Records reach the sink while
 * the file is being read, and info collects what is learned on the way. The text functions work
 * afterwards from the status and that info, searching FILE_ERRORS in the opposite direction to
 * fileStatus.
 */
#include "library/file_decode.h"

#include <memory>
#include <new>
#include <string>

#include "audio/sample_layout.h"
#include "audio/wav_reader.h"
#include "library/input_decoders.h"
#include "library/press_grouper.h"
#include "library/wav_error_text.h"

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

// Called only for a failed open, so the WAV_OK row is never matched here; that row serves the
// lookups from status to result. A result without a row becomes the cannot-open status.
int fileStatus(int result) {
    for (const auto& error : FILE_ERRORS)
        if (error.result == result) return error.status;
    return ZERBAFON_ERROR_CANNOT_OPEN;
}

// Opens the input for the decoder (Input: GridInput, Q24Input or ClipInput) and
// hands every record to the sink; ZERBAFON_OK or the file's error.
template <typename Input, typename Decode>
int decodeWith(const char* path, const InputKind& kind, zerbafon_file_info& info, Decode decode) {
    std::unique_ptr<Input> input(new (std::nothrow) Input);
    if (!input) return ZERBAFON_ERROR_MEMORY;
    int result = input->open(path, kind);
    // Stored before the result is examined, so the early returns below carry it too.
    info.system_error = input->reader.systemError();
    if (result == INPUT_NO_CHANNEL) return ZERBAFON_ERROR_CHANNEL;
    if (result != WAV_OK) {
        info.format = input->reader.foundFormat().name;
        info.format_article = input->reader.foundFormat().article;
        return fileStatus(result);
    }
    info.sample_rate = input->reader.sampleRate();
    decode(*input);
    // Asked again because a read that fails midway just ends the decoding loop, and decode returns
    // nothing.
    info.system_error = input->reader.systemError();
    // FFmpeg's reader decoded past (or stopped at) a damaged part: the command
    // line counts the file as not decoded, and so does the library.
    bool damaged = !input->reader.failure().empty();
    input->reader.close();
    // A read error outranks damage when both occurred. Either way, records already handed to the
    // sink stay there.
    if (info.system_error) return ZERBAFON_ERROR_READ;
    return damaged ? ZERBAFON_ERROR_DAMAGED : ZERBAFON_OK;
}

}  // namespace

int inputKindFor(const zerbafon_file_options* options, InputKind& input) {
    input = InputKind();
    if (!options) return ZERBAFON_OK;
    input.channel = options->channel;
    // Without an encoding the header gives the layout, so a rate or a channel count above 1 is
    // refused; counts 0 and 1 pass. The channel to decode was already copied and still applies.
    if (!options->encoding) return options->rate || options->channels > 1 ? ZERBAFON_ERROR_LAYOUT : ZERBAFON_OK;
    input.raw = true;
    input.encoding = options->encoding;
    input.rate = options->rate;
    input.channels = options->channels ? options->channels : 1;
    uint32_t maxChannels = 0, maxRate = 0;
    // The call must stay first in this condition: it fills the two limits that the later operands
    // compare. Both limits are inclusive.
    if (!rawSampleLimits(options->encoding, input.channels, maxChannels, maxRate) || input.channels > maxChannels ||
        input.rate == 0 || input.rate > maxRate)
        return ZERBAFON_ERROR_LAYOUT;
    return ZERBAFON_OK;
}

int decodeFile(const char* path, DetectorKind kind, RecordSink& sink, zerbafon_file_info& info,
               const InputKind& input) {
    // Clears what an earlier call left, so an error or block count from another file cannot show
    // up here.
    info = zerbafon_file_info();
    if (kind == DETECTOR_GRID) {
        return decodeWith<GridInput>(path, input, info, [&](GridInput& opened) {
            PressGrouper grouper;
            Press ended;
            const BlockTiming& timing = opened.decoder.timing();
            opened.decodeRest([&](const BlockResult& block) {
                ++info.block_count;
                // A press is reported by the block that ends it: for keys 5, 5, 5, none, the
                // fourth block delivers a press of three blocks.
                if (grouper.add(block.key, ended)) sink.press(gridPressRecord(ended, timing));
            });
            // A press lasting to the final block has no later block to end it.
            if (grouper.finish(ended)) sink.press(gridPressRecord(ended, timing));
        });
    }
    if (kind == DETECTOR_Q24) {
        return decodeWith<Q24Input>(path, input, info, [&](Q24Input& opened) {
            uint32_t rate = opened.reader.sampleRate();
            opened.decodeRest([&](const Q24Press& press) { sink.press(q24PressRecord(press, rate)); });
        });
    }
    // Any kind other than the two above lands here. Only messages go to the sink; the presses
    // found under them meet the default callback, which ignores them.
    return decodeWith<ClipInput>(path, input, info, [&](ClipInput& opened) {
        opened.decodeRest([&](const CallerIdMessage& message) { sink.message(message); });
    });
}

const char* fileErrorText(int status) {
    // Tested ahead of the table, where this status is paired with WAV_OK and would yield the text
    // of a success.
    if (status == ZERBAFON_ERROR_READ) return "Cannot read the input";
    if (status == ZERBAFON_ERROR_CHANNEL) return "No such channel in the input";
    if (status == ZERBAFON_ERROR_DAMAGED) return "The input is damaged";
    for (const auto& error : FILE_ERRORS)
        if (error.status == status) return sourceResultText(error.result);
    return nullptr;
}

std::string fileMessage(const char* path, int status, const zerbafon_file_info& info) {
    // Kept for a status without a row. A read error turns into WAV_OK here, and info.system_error
    // then carries the cause.
    int result = WAV_CANNOT_OPEN;
    for (const auto& error : FILE_ERRORS)
        if (error.status == status) result = error.result;
    FormatName format;
    if (info.format) {
        format.name = info.format;
        format.article = info.format_article ? info.format_article : "a";
    }
    // A null path leaves the name empty, so the message may begin with a bare separator, which the
    // end of this function cuts: ": text" becomes "text".
    std::string name = path ? path : "";
    // The command line's own words here (FFmpeg's, the channel's count) are not in info.
    if (status == ZERBAFON_ERROR_CHANNEL || status == ZERBAFON_ERROR_DAMAGED)
        return (path ? name + ": " : "") + fileErrorText(status);
    std::string message = inputFailureText(name, result, info.system_error, format);
    if (path) return message;
    // Without the name: what follows it.
    size_t skip = message.compare(0, 2, ": ") == 0 ? 2 : message.compare(0, 1, " ") == 0 ? 1 : 0;
    return message.substr(skip);
}
