#include "decode/parallel_run.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "decode/decode_run.h"
#include "library/standard_input.h"

namespace {

// A file of up to this many bytes holds at most PIECE_BLOCKS blocks (a block is
// at least 256 bytes), so it is one piece without opening it first.
const uint64_t WHOLE_FILE_BYTES = uint64_t(PIECE_BLOCKS) * 256;

// Standard input, or a FIFO or device named: read as it comes, to an end that may
// never come, so never held whole by a thread.
bool isStream(const std::string& input) {
    if (isStandardInput(input)) return true;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(platformPath(input), error);
    return !error && !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
}

// A run of blocks of one input, or the whole input; what a thread made of it.
struct Piece {
    size_t input = 0;
    bool whole = true;  // else blocks first to first + count - 1
    uint64_t first = 0, count = 0;
    bool opens = true, ends = true;  // the input's first and last piece

    int result = WAV_OK;
    int systemError = 0;  // of the failed open, or of a read that ended the piece early
    FormatName format;    // of an input that is no WAV file
    std::string failure;  // PieceReader::failure, after opening or decoding
    BlockTiming timing;
    uint64_t bytesPerBlock = 0;
    std::vector<BlockResult> blocks;
    bool done = false;
};

class ParallelRun {
public:
    ParallelRun(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                Progress& progress)
        : inputs(inputs), kind(kind), threadCount(threads), window(4 * size_t(threads)), report(report),
          progress(progress) {}

    bool run();

private:
    void work();
    void decodePiece(Piece& piece, GridInput& decoder);
    bool planMore();
    void push(std::unique_ptr<Piece> piece);
    void emit(Piece& piece);

    const std::vector<std::string>& inputs;
    const InputKind& kind;
    unsigned threadCount;
    size_t window;
    Report& report;
    Progress& progress;

    std::mutex guard;
    std::condition_variable workReady, pieceDone;
    std::deque<std::unique_ptr<Piece>> pieces;  // in input order; the front is emitted next
    size_t takenPieces = 0;                     // of the pieces in the deque, taken by a thread
    bool closing = false;

    // The planner (this thread only).
    size_t nextInput = 0;
    size_t splitInput = 0;
    uint64_t splitNext = 0, splitTotal = 0;  // blocks of the input being cut
    GridInput planner;
    bool allDecoded = true;
    bool skipping = false;  // the pieces of an input whose first piece failed to open
    size_t skippedInput = 0;
};

void ParallelRun::push(std::unique_ptr<Piece> piece) {
    std::lock_guard<std::mutex> lock(guard);
    pieces.push_back(std::move(piece));
    workReady.notify_one();
}

// Adds the next piece or pieces; false when only a stream or nothing is left.
bool ParallelRun::planMore() {
    if (splitNext < splitTotal) {
        std::unique_ptr<Piece> piece(new Piece);
        piece->input = splitInput;
        piece->whole = false;
        piece->first = splitNext;
        piece->count = splitTotal - splitNext < PIECE_BLOCKS ? splitTotal - splitNext : uint64_t(PIECE_BLOCKS);
        piece->opens = splitNext == 0;
        splitNext += piece->count;
        piece->ends = splitNext == splitTotal;
        push(std::move(piece));
        return true;
    }
    if (nextInput == inputs.size() || isStream(inputs[nextInput])) return false;
    size_t input = nextInput++;
    PathString path = platformPath(inputs[input]);
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > WHOLE_FILE_BYTES && planner.open(path.c_str(), kind) == WAV_OK && planner.knowsLength() &&
        planner.blockTotal() > PIECE_BLOCKS) {
        splitInput = input;
        splitNext = 0;
        splitTotal = planner.blockTotal();
        planner.reader.close();
        return planMore();
    }
    planner.reader.close();
    std::unique_ptr<Piece> piece(new Piece);
    piece->input = input;
    push(std::move(piece));
    return true;
}

void ParallelRun::decodePiece(Piece& piece, GridInput& decoder) {
    PathString path = platformPath(inputs[piece.input]);
    piece.result = decoder.open(path.c_str(), kind);
    if (piece.result != WAV_OK) {
        piece.systemError = decoder.reader.systemError();
        piece.format = decoder.reader.foundFormat();
        piece.failure = decoder.reader.failure();
        return;
    }
    piece.timing = decoder.decoder.timing();
    piece.bytesPerBlock = decoder.bytesPerBlock();
    // A file changed since it was planned: its run is left empty, as a failed read ends a file.
    if (!piece.whole && !decoder.restrict(piece.first, piece.count)) return;
    piece.blocks.reserve(piece.whole ? 0 : piece.count);
    decoder.decodeRest([&](const BlockResult& block) { piece.blocks.push_back(block); });
    piece.systemError = decoder.reader.systemError();
    piece.failure = decoder.reader.failure();
    decoder.reader.close();
}

void ParallelRun::work() {
    GridInput decoder;
    for (;;) {
        Piece* piece;
        {
            std::unique_lock<std::mutex> lock(guard);
            workReady.wait(lock, [&] { return closing || takenPieces < pieces.size(); });
            if (takenPieces == pieces.size()) return;  // closing, and nothing left
            piece = pieces[takenPieces++].get();
        }
        decodePiece(*piece, decoder);
        std::lock_guard<std::mutex> lock(guard);
        piece->done = true;
        pieceDone.notify_all();
    }
}

void ParallelRun::emit(Piece& piece) {
    if (skipping && piece.input == skippedInput) return;
    skipping = false;
    bool failed = piece.result != WAV_OK || piece.systemError != 0 || !piece.failure.empty();
    std::string name = piece.opens || failed ? pathText(platformPath(inputs[piece.input]).c_str()) : std::string();
    if (piece.opens && piece.result != WAV_OK) {
        reportFailure(name, piece.result, piece.systemError, piece.format, piece.failure, progress);
        progress.fileDone();
        allDecoded = false;
        skipping = !piece.ends;
        skippedInput = piece.input;
        return;
    }
    if (piece.opens) report.beginFile(name, piece.timing);
    for (const BlockResult& block : piece.blocks) report.block(block);
    progress.audioDone(piece.timing.blockStart(piece.blocks.size()), piece.blocks.size() * piece.bytesPerBlock);
    // A read that failed ends the input where it failed, as on one thread.
    if (piece.ends || failed) {
        report.endFile();
        flushOutput();
        if (failed) reportFailure(name, piece.result, piece.systemError, piece.format, piece.failure, progress);
        progress.fileDone();
    }
    if (failed) {
        allDecoded = false;
        skipping = !piece.ends;
        skippedInput = piece.input;
    }
}

bool ParallelRun::run() {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back([this] { work(); });
    GridInput streamDecoder;
    for (;;) {
        bool planned = true;
        while (planned && pieces.size() < window) planned = planMore();  // only this thread adds or removes
        if (pieces.empty()) {
            if (nextInput == inputs.size()) break;
            // A stream, once everything before it is out.
            allDecoded = decodeGridInput(inputs[nextInput++], kind, streamDecoder, report, progress) && allDecoded;
            continue;
        }
        std::unique_ptr<Piece> front;
        {
            std::unique_lock<std::mutex> lock(guard);
            pieceDone.wait(lock, [&] { return pieces.front()->done; });
            front = std::move(pieces.front());
            pieces.pop_front();
            --takenPieces;
        }
        emit(*front);
    }
    {
        std::lock_guard<std::mutex> lock(guard);
        closing = true;
        workReady.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    return allDecoded;
}

}  // namespace

bool decodeGridInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                          Report& report, Progress& progress) {
    ParallelRun run(inputs, kind, threads, report, progress);
    return run.run();
}
