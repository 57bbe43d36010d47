#pragma once
// Every input through its stream decoder (input_decoders.h) into the report, in
// the order given: on this thread, each input decoded straight into the report as
// it comes; on N threads through a ParallelRun (parallel_run.h), whose output is
// the same byte for byte.
#include <string>
#include <vector>

#include "audio/format_name.h"
#include "decode/clip_report.h"
#include "decode/output.h"
#include "decode/path_text.h"
#include "decode/progress.h"
#include "decode/report.h"
#include "decode/arguments.h"
#include "library/input_decoders.h"

// False when any input could not be opened or was damaged (its message is on
// standard error, in its place among the others).
bool decodeInputs(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                  Progress& progress);
// Through the q24 detector.
bool decodePresses(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                   Progress& progress);
// Every input's caller-ID messages.
bool decodeCallerId(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                    ClipReport& report, Progress& progress);

// One input straight into the report, as its results come; false when it could
// not be opened or was damaged.
bool decodeGridInput(const std::string& input, const InputKind& kind, GridInput& decoder, Report& report,
                     Progress& progress);
bool decodeQ24Input(const std::string& input, const InputKind& kind, Q24Input& decoder, Report& report,
                    Progress& progress);
bool decodeClipInput(const std::string& input, const InputKind& kind, ClipInput& decoder, ClipReport& report,
                     Progress& progress);

// The message for an input that failed to open (result) or to be read (WAV_OK
// with the system's error), in its place among the output's lines. failure, the
// input's own text (PieceReader::failure: FFmpeg's words), replaces the rest when
// there is one.
void reportFailure(const std::string& name, int result, int systemError, const FormatName& format,
                   const std::string& failure, Progress& progress);

// Opens one input (GridInput, Q24Input or ClipInput), hands it to decode(opened,
// name) with its name as the output spells it, and closes it; false (its message
// on standard error) when it cannot be opened or a read fails (what was decoded
// before is out by then).
template <typename Input, typename Decode>
bool decodeOpened(const std::string& input, const InputKind& kind, Input& decoder, Progress& progress, Decode decode) {
    PathString path = platformPath(input);
    std::string name = pathText(path.c_str());
    int result = decoder.open(path.c_str(), kind);
    if (result != WAV_OK) {
        reportFailure(name, result, decoder.reader.systemError(), decoder.reader.foundFormat(),
                      decoder.reader.failure(), progress);
        progress.fileDone();
        return false;
    }
    decode(decoder, name);
    // Each input's lines are out before the next is opened, which may never end.
    flushOutput();
    int readError = decoder.reader.systemError();
    std::string failure = decoder.reader.failure();  // a damaged file: decoded as far as it goes, then named
    decoder.reader.close();
    if (readError || !failure.empty()) reportFailure(name, WAV_OK, readError, FormatName(), failure, progress);
    progress.fileDone();
    return readError == 0 && failure.empty();
}
