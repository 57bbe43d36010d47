#include "decode/piece_jobs.h"

#include "decode/decode_run.h"
#include "decode/parallel_run.h"
#include "library/standard_input.h"

bool isStreamInput(const std::string& input) {
    if (isStandardInput(input)) return true;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(platformPath(input), error);
    return !error && !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
}

namespace {

struct GridJob {
    typedef GridInput Input;
    typedef BlockResult Result;
    // A file of up to this many bytes holds at most PIECE_BLOCKS blocks (a block is
    // at least 256 bytes), so it is one piece without opening it first.
    static constexpr uint64_t WHOLE_FILE_BYTES = uint64_t(PIECE_BLOCKS) * 256;
    Report& report;

    bool cut(GridInput& opened, PieceSizes& sizes) const {
        sizes.units = opened.blockTotal();
        sizes.usual = PIECE_BLOCKS;
        sizes.least = PIECE_BLOCKS / 8;
        sizes.step = 1;
        return opened.knowsLength();
    }
    void decode(GridInput& opened, Piece<BlockResult>& piece) const {
        piece.timing = opened.decoder.timing();
        // A file changed since it was planned: its run is left empty, as a failed read ends a file.
        if (!piece.whole && !opened.restrict(piece.first, piece.count)) return;
        piece.results.reserve(piece.whole ? 0 : piece.count);
        opened.decodeRest([&](const BlockResult& block) { piece.results.push_back(block); });
        piece.seconds = piece.timing.blockStart(piece.results.size());
        piece.bytes = piece.results.size() * opened.bytesPerBlock();
    }
    void begin(const std::string& name, const Piece<BlockResult>& piece) const {
        report.beginFile(name, piece.timing);
    }
    void emit(const std::string&, const BlockResult& block) const { report.block(block); }
    void end(const std::string&) const { report.endFile(); }
    bool decodeOne(const std::string& input, const InputKind& kind, GridInput& decoder, Progress& progress) const {
        return decodeGridInput(input, kind, decoder, report, progress);
    }
};

// The q24 and caller-ID inputs: cut in frames, at whole pairs of the detector's frames.
template <typename Input>
bool cutInFrames(Input& opened, PieceSizes& sizes) {
    uint64_t pair = 2 * uint64_t(opened.decoder.frameStep());
    if (!opened.reader.knowsLength() || pair == 0 || opened.reader.unitBytes() != opened.reader.layout().frameSize)
        return false;
    auto pairsOf = [&](double seconds) {
        uint64_t frames = uint64_t(seconds * opened.reader.sampleRate());
        return (frames + pair - 1) / pair * pair;
    };
    sizes.units = opened.reader.unitTotal();
    sizes.usual = pairsOf(PIECE_SECONDS);
    sizes.least = pairsOf(LEAST_PIECE_SECONDS);
    sizes.step = pair;
    return true;
}

// A run of frames decoded from WARM_UP_SECONDS before it (whole frame pairs) on,
// begin(from) numbering the decoder's samples from there; after each read piece
// take() moves its results on, and past the run's end, once settled(end) holds,
// it stops. A whole input, or the last run, goes on to the input's end and finish.
template <typename Decoder, typename Result, typename Begin, typename Take, typename Settled>
void decodeRun(PieceReader& reader, Decoder& decoder, Piece<Result>& piece, Begin begin, Take take, Settled settled) {
    uint32_t rate = reader.sampleRate();
    piece.timing = BlockTiming{rate, 1};
    uint64_t from = 0;
    if (!piece.whole) {
        uint64_t pair = 2 * uint64_t(decoder.frameStep());
        uint64_t warm = (uint64_t(WARM_UP_SECONDS * rate) + pair - 1) / pair * pair;
        from = piece.first > warm ? piece.first - warm : 0;
        if (!reader.restrict(from, reader.unitTotal() - from)) return;
        begin(from);
    }
    uint64_t end = piece.first + piece.count;
    uint64_t position = from;
    const uint8_t* bytes;
    uint32_t length;
    bool reachedEnd = true;
    while (reader.next(bytes, length)) {
        decoder.feed(reader.layout(), bytes, length);
        position += length / reader.layout().frameSize;
        take();
        if (piece.whole || piece.ends) continue;
        if (position < end) {
            reader.readPiecesOf(end - position);  // the read that reaches the run's end stops there
            continue;
        }
        if (settled(end)) {
            reachedEnd = false;
            break;
        }
        reader.readPiecesOf(rate / 20);  // past the run: 50 ms at a time until it has settled
    }
    if (reachedEnd) {
        decoder.finish();
        take();
        // A read that failed past the run's end ended it as it ends the whole input
        // there; the run that holds the failure names it.
        piece.failsLater = !piece.whole && !piece.ends && position >= end;
    }
    uint64_t frames = (piece.whole ? position : std::min(position, end)) - piece.first;
    piece.seconds = double(frames) / rate;
    piece.bytes = frames * reader.layout().frameSize;
}

// Whether a result's start lies in the piece (a whole input keeps all).
template <typename Result>
bool startsIn(const Piece<Result>& piece, double start, double rate) {
    return piece.whole || (start >= double(piece.first) / rate && start < double(piece.first + piece.count) / rate);
}

struct PressJob {
    typedef Q24Input Input;
    typedef Q24Press Result;
    // A file of up to this many bytes lasts at most PIECE_SECONDS (4000 Hz, 8-bit).
    static constexpr uint64_t WHOLE_FILE_BYTES = uint64_t(PIECE_SECONDS * 4000);
    Report& report;

    bool cut(Q24Input& opened, PieceSizes& sizes) const { return cutInFrames(opened, sizes); }
    void decode(Q24Input& opened, Piece<Q24Press>& piece) const {
        Q24Decoder& decoder = opened.decoder;
        uint32_t rate = opened.reader.sampleRate();
        uint64_t end = piece.first + piece.count;
        decodeRun(
            opened.reader, decoder, piece,
            [&](uint64_t from) {
                decoder.begin(rate, from);
                decoder.settleBefore(end);
            },
            [&] {
                Q24Press press;
                while (decoder.takePress(press))
                    if (piece.whole || (press.startSample >= piece.first && press.startSample < end))
                        piece.results.push_back(press);
            },
            [&](uint64_t) { return decoder.settled(); });
    }
    void begin(const std::string& name, const Piece<Q24Press>& piece) const { report.beginFile(name, piece.timing); }
    void emit(const std::string&, const Q24Press& press) const { report.press(press); }
    void end(const std::string&) const { report.endFile(); }
    bool decodeOne(const std::string& input, const InputKind& kind, Q24Input& decoder, Progress& progress) const {
        return decodeQ24Input(input, kind, decoder, report, progress);
    }
};

struct ClipJob {
    typedef ClipInput Input;
    typedef CallerIdMessage Result;
    static constexpr uint64_t WHOLE_FILE_BYTES = PressJob::WHOLE_FILE_BYTES;
    ClipReport& report;

    bool cut(ClipInput& opened, PieceSizes& sizes) const { return cutInFrames(opened, sizes); }
    void decode(ClipInput& opened, Piece<CallerIdMessage>& piece) const {
        ClipDecoder& decoder = opened.decoder;
        double rate = opened.reader.sampleRate();
        decodeRun(
            opened.reader, decoder, piece, [&](uint64_t from) { decoder.begin(uint32_t(rate), from); },
            [&] {
                CallerIdMessage message;
                while (decoder.takeMessage(message))
                    if (startsIn(piece, message.start, rate)) piece.results.push_back(message);
            },
            [&](uint64_t sample) { return decoder.pendingFrom() >= double(sample) / rate; });
    }
    void begin(const std::string&, const Piece<CallerIdMessage>&) const {}
    void emit(const std::string& name, const CallerIdMessage& message) const { report.message(name, message); }
    void end(const std::string& name) const { report.endFile(name); }
    bool decodeOne(const std::string& input, const InputKind& kind, ClipInput& decoder, Progress& progress) const {
        return decodeClipInput(input, kind, decoder, report, progress);
    }
};

template <typename Job, typename Output>
bool runInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Output& report,
                   Progress& progress) {
    Job job{report};
    ParallelRun<Job> run(inputs, kind, threads, job, progress);
    return run.run();
}

}  // namespace

bool decodeGridInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                          Report& report, Progress& progress) {
    return runInParallel<GridJob>(inputs, kind, threads, report, progress);
}

bool decodePressesInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                             Report& report, Progress& progress) {
    return runInParallel<PressJob>(inputs, kind, threads, report, progress);
}

bool decodeCallerIdInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                              ClipReport& report, Progress& progress) {
    return runInParallel<ClipJob>(inputs, kind, threads, report, progress);
}
