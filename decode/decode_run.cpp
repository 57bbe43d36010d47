/*
 * Runs the inputs through a decoder into a report and puts their failures on standard error. The
 * last three functions share a shape: above one thread they hand over to a parallel run, otherwise
 * decodeEach passes a single decoder from input to input. The per-input functions leave opening,
 * closing and failure messages to decodeOpened and supply the part between, where results go to
 * the report as the decoder yields them.
 */
#include "decode/decode_run.h"

#include <cstdio>

#include "decode/column_text.h"
#include "decode/piece_jobs.h"
#include "library/wav_error_text.h"

void reportFailure(const std::string& name, int result, int systemError, const FormatName& format,
                   const std::string& failure, Progress& progress) {
    progress.clear();
    flushOutput();  // keeps the message after the lines of the inputs before it
    // A name with a line feed in it must not break the message into two lines.
    std::string shown = columnText(name);
    // A failure text from the input itself wins; result, systemError and format then go unused.
    std::string text = failure.empty() ? inputFailureText(shown, result, systemError, format) : shown + ": " + failure;
    std::fprintf(stderr, "zerbafon-decode: %s\n", text.c_str());
}

namespace {

// Each piece decoded, counted in the progress line.
struct PieceProgress {
    const PieceReader& reader;
    Progress& progress;
    void operator()(uint32_t frames) const {
        // Seconds of audio and bytes of input: 8000 frames of 2 bytes at 8000 a second count as
        // 1.0 and 16000. Without the cast to double, a piece shorter than a second could lose its
        // fraction.
        progress.audioDone(double(frames) / reader.sampleRate(), uint64_t(frames) * reader.layout().frameSize);
    }
};

// Every input in turn through one decoder on this thread.
template <typename Input, typename DecodeOne>
bool decodeEach(const std::vector<std::string>& inputs, DecodeOne decodeOne) {
    // A static in a template, so GridInput, Q24Input and ClipInput each get their own.
    // decodeOpened closes the reader after an input that opened, before the next one uses it.
    static Input decoder;  // one for the run: its pieces are allocated once
    bool allDecoded = true;
    // decodeOne stands left of && so that it runs even after an earlier input failed; the other
    // way round, the first failure would skip the rest.
    for (const std::string& input : inputs) allDecoded = decodeOne(input, decoder) && allDecoded;
    return allDecoded;
}

}  // namespace

bool decodeGridInput(const std::string& input, const InputKind& kind, GridInput& decoder, Report& report,
                     Progress& progress) {
    return decodeOpened(input, kind, decoder, progress, [&](GridInput& opened, const std::string& name) {
        // The timing belongs to the input just opened, so it is read here, ahead of the first
        // block.
        report.beginFile(name, opened.decoder.timing(), opened.reader.isStream());
        opened.decodeRest([&](const BlockResult& block) { report.block(block); }, PieceProgress{opened.reader, progress});
        report.endFile();
    });
}

bool decodeQ24Input(const std::string& input, const InputKind& kind, Q24Input& decoder, Report& report,
                    Progress& progress) {
    return decodeOpened(input, kind, decoder, progress, [&](Q24Input& opened, const std::string& name) {
        // The q24 detector yields presses and no blocks, so the timing is made from the reader's
        // rate with a group size of 1.
        report.beginFile(name, BlockTiming{opened.reader.sampleRate(), 1}, opened.reader.isStream());
        opened.decodeRest([&](const Q24Press& press) { report.press(press); }, PieceProgress{opened.reader, progress});
        report.endFile();
    });
}

bool decodeClipInput(const std::string& input, const InputKind& kind, ClipInput& decoder, ClipReport& report,
                     Progress& progress) {
    return decodeOpened(input, kind, decoder, progress, [&](ClipInput& opened, const std::string& name) {
        // The name goes with each message, as this report has no call that begins a file.
        opened.decodeRest([&](const CallerIdMessage& message) { report.message(name, message); },
                          PieceProgress{opened.reader, progress});
        report.endFile(name);
    });
}

bool decodeInputs(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                  Progress& progress) {
    bool allDecoded = threads > 1 ? decodeGridInParallel(inputs, kind, threads, report, progress)
                                  : decodeEach<GridInput>(inputs, [&](const std::string& input, GridInput& decoder) {
                                        return decodeGridInput(input, kind, decoder, report, progress);
                                    });
    // Reached after failures too, so the progress line is cleared however the run went.
    progress.clear();
    return allDecoded;
}

bool decodePresses(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                   Progress& progress) {
    bool allDecoded = threads > 1 ? decodePressesInParallel(inputs, kind, threads, report, progress)
                                  : decodeEach<Q24Input>(inputs, [&](const std::string& input, Q24Input& decoder) {
                                        return decodeQ24Input(input, kind, decoder, report, progress);
                                    });
    progress.clear();
    return allDecoded;
}

bool decodeCallerId(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                    ClipReport& report, Progress& progress) {
    bool allDecoded = threads > 1 ? decodeCallerIdInParallel(inputs, kind, threads, report, progress)
                                  : decodeEach<ClipInput>(inputs, [&](const std::string& input, ClipInput& decoder) {
                                        return decodeClipInput(input, kind, decoder, report, progress);
                                    });
    progress.clear();
    return allDecoded;
}
