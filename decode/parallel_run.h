#pragma once
// ParallelRun: the inputs decoded on N threads, the output that of one thread
// byte for byte, for any detector; a Job (piece_jobs.h) says how one is cut,
// decoded and reported.
//
// The inputs are cut into pieces: a file whose length is known up front into
// runs of the job's units (blocks, or frames), a smaller file or one whose length
// is not known whole. The threads take the pieces in order; this thread hands
// each finished piece's results to the report in order, so that what crosses a
// cut comes out once, as on one thread. At most 8·N pieces are out at once, so
// memory stays bounded whatever the lengths. A stream (standard input, a FIFO or
// device named) is decoded on this thread, as it comes, once everything before it
// is out; so is the only piece of a run that has one (no thread is started then),
// and threads are started only as pieces wait for them.
//
// A Job has Input (GridInput, Q24Input, ClipInput) and Result types and:
//   WHOLE_FILE_BYTES  a file up to this size is one piece without opening it;
//   cut(opened, sizes)  false for an input decoded whole (PieceSizes);
//   decode(opened, piece)  the piece's results, its seconds and bytes decoded;
//   begin(name, piece), emit(name, result), end(name)  the report;
//   decodeOne(input, kind, decoder, progress)  an input straight into the report.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/format_name.h"
#include "decode/arguments.h"
#include "decode/decode_run.h"
#include "decode/output.h"
#include "decode/path_text.h"
#include "decode/progress.h"
#include "library/grid_decoder.h"
#include "library/piece_reader.h"

// A run of one input's units, or the whole input; what a thread made of it.
template <typename Result>
struct Piece {
    size_t input = 0;
    bool whole = true;  // else units first to first + count - 1
    uint64_t first = 0, count = 0;
    bool opens = true, ends = true;  // the input's first and last piece

    int result = WAV_OK;
    int systemError = 0;  // of the failed open, or of a read that ended the piece early
    FormatName format;    // of an input that is no WAV file
    std::string failure;  // PieceReader::failure, after opening or decoding
    bool failsLater = false;  // the input failed past the run's end, where the next run reports it
    BlockTiming timing;   // the input's rate (and the grid's blocks)
    double seconds = 0;   // of audio decoded, for the progress line
    uint64_t bytes = 0;
    std::vector<Result> results;
    bool done = false;
};

// How a file is cut: its units, the pieces' usual length and the least one near
// the end of the work, both whole multiples of step (in units).
struct PieceSizes {
    uint64_t units = 0, usual = 0, least = 0, step = 1;
};

// Standard input, or a FIFO or device named: read as it comes, to an end that may
// never come, so never held whole by a thread.
bool isStreamInput(const std::string& input);

template <typename Job>
class ParallelRun {
public:
    typedef typename Job::Input Input;
    typedef Piece<typename Job::Result> JobPiece;

    ParallelRun(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Job& job,
                Progress& progress)
        : inputs(inputs), kind(kind), threadCount(threads), window(8 * size_t(threads)), job(job),
          progress(progress) {}

    bool run() {
        std::vector<std::thread> threads;
        static Input streamDecoder;
        bool planned = true;
        for (;;) {
            // Only this thread adds or removes pieces. Until the threads are started,
            // only as many as there are threads: planning opens each file, and the
            // threads can start on the first while the rest are planned.
            size_t planAhead = threads.size() < threadCount ? std::min(window, size_t(threadCount)) : window;
            while (planned && pieces.size() < planAhead) planned = planMore();
            if (!planned && nextInput == inputs.size() && !allPlanned) {
                // A thread that finds no piece left ends now, beside the others' last
                // pieces, rather than all of them at the end, one after another.
                std::lock_guard<std::mutex> lock(guard);
                allPlanned = true;
                workReady.notify_all();
            }
            if (pieces.empty()) {
                if (nextInput == inputs.size()) break;
                // A stream, once everything before it is out.
                allDecoded = job.decodeOne(inputs[nextInput++], kind, streamDecoder, progress) && allDecoded;
                planned = true;
                continue;
            }
            if (threads.empty() && !planned && nextInput == inputs.size() && pieces.size() == 1 &&
                pieces.front()->whole) {
                // The only piece of work: on this thread, as -j 1 decodes it.
                size_t input = pieces.front()->input;
                pieces.clear();
                allDecoded = job.decodeOne(inputs[input], kind, streamDecoder, progress) && allDecoded;
                continue;
            }
            if (threads.size() < threadCount && threads.size() < pieces.size()) {
                // Holding the lock, so that every thread is started before the first
                // takes a piece: once they decode, a busy machine may leave this one
                // no core for milliseconds to start the rest.
                std::lock_guard<std::mutex> lock(guard);
                while (threads.size() < threadCount && threads.size() < pieces.size())
                    threads.emplace_back([this] { work(); });
                if (planned) continue;  // the rest of the window, while they decode
            }
            std::unique_ptr<JobPiece> front;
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

private:
    void push(std::unique_ptr<JobPiece> piece) {
        std::lock_guard<std::mutex> lock(guard);
        pieces.push_back(std::move(piece));
        workReady.notify_one();
    }

    // Adds the next piece or pieces; false when only a stream or nothing is left.
    bool planMore() {
        if (splitNext < splitTotal) {
            std::unique_ptr<JobPiece> piece(new JobPiece);
            piece->input = splitInput;
            piece->whole = false;
            piece->first = splitNext;
            piece->count = splitNext == 0 ? splitFirst : nearTheEnd(splitTotal - splitNext);
            if (piece->count > splitTotal - splitNext) piece->count = splitTotal - splitNext;
            piece->opens = splitNext == 0;
            splitNext += piece->count;
            piece->ends = splitNext == splitTotal;
            push(std::move(piece));
            return true;
        }
        if (nextInput == inputs.size() || isStreamInput(inputs[nextInput])) return false;
        size_t input = nextInput++;
        PathString path = platformPath(inputs[input]);
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(path, error);
        PieceSizes sizes;
        bool large = !error && size > Job::WHOLE_FILE_BYTES;
        if (large && !planner) planner.reset(new Input);
        if (large && planner->open(path.c_str(), kind) == WAV_OK && job.cut(*planner, sizes)) {
            // A file longer than the usual piece has its first cut there; a shorter
            // one is cut only near the end of the work.
            cutSizes = sizes;
            unitBytes = planner->reader.unitBytes();
            uint64_t first = sizes.units > sizes.usual ? sizes.usual : nearTheEnd(sizes.units);
            if (first + sizes.least <= sizes.units) {
                splitInput = input;
                splitNext = 0;
                splitTotal = sizes.units;
                splitFirst = first;
                planner->reader.close();
                return planMore();
            }
        }
        if (planner) planner->reader.close();
        std::unique_ptr<JobPiece> piece(new JobPiece);
        piece->input = input;
        push(std::move(piece));
        return true;
    }

    // The next piece's units with left units of the input being cut: the usual,
    // or near the end of the work the threads' share of what is left, down to the least.
    uint64_t nearTheEnd(uint64_t left) {
        const uint64_t usual = cutSizes.usual, least = cutSizes.least, step = cutSizes.step;
        uint64_t after = bytesAfter();
        if (after == UINTMAX_MAX || unitBytes == 0) return usual;
        uint64_t share = (left + after / unitBytes) / threadCount;
        if (share >= usual) return usual;
        share = (share + step - 1) / step * step;
        return share > least ? share : least;
    }

    // The bytes of the files after the input being cut, UINTMAX_MAX where they are
    // more than a few (or any is a stream, or cannot be measured): the work is not near its end.
    uint64_t bytesAfter() {
        const size_t AHEAD = 2 * size_t(threadCount);
        if (inputs.size() - nextInput > AHEAD) return UINTMAX_MAX;
        uint64_t total = 0;
        for (size_t input = nextInput; input < inputs.size(); ++input) {
            std::error_code error;
            uintmax_t size = std::filesystem::file_size(platformPath(inputs[input]), error);
            if (error || isStreamInput(inputs[input])) return UINTMAX_MAX;
            total += size;
        }
        return total;
    }

    void decodePiece(JobPiece& piece, Input& decoder) {
        PathString path = platformPath(inputs[piece.input]);
        piece.result = decoder.open(path.c_str(), kind);
        if (piece.result != WAV_OK) {
            piece.systemError = decoder.reader.systemError();
            piece.format = decoder.reader.foundFormat();
            piece.failure = decoder.reader.failure();
            return;
        }
        job.decode(decoder, piece);
        if (!piece.failsLater) {
            piece.systemError = decoder.reader.systemError();
            piece.failure = decoder.reader.failure();
        }
        decoder.reader.close();
    }

    void work() {
        Input decoder;
        for (;;) {
            JobPiece* piece;
            {
                std::unique_lock<std::mutex> lock(guard);
                workReady.wait(lock, [&] { return closing || allPlanned || takenPieces < pieces.size(); });
                if (takenPieces == pieces.size()) return;  // nothing left, and nothing to come
                piece = pieces[takenPieces++].get();
            }
            decodePiece(*piece, decoder);
            std::lock_guard<std::mutex> lock(guard);
            piece->done = true;
            pieceDone.notify_all();
        }
    }

    void emit(JobPiece& piece) {
        if (skipping && piece.input == skippedInput) return;
        skipping = false;
        bool failed = piece.result != WAV_OK || piece.systemError != 0 || !piece.failure.empty();
        if (piece.opens) name = pathText(platformPath(inputs[piece.input]).c_str());
        if (piece.opens && piece.result != WAV_OK) {
            reportFailure(name, piece.result, piece.systemError, piece.format, piece.failure, progress);
            progress.fileDone();
            allDecoded = false;
            skipping = !piece.ends;
            skippedInput = piece.input;
            return;
        }
        if (piece.opens) job.begin(name, piece);
        for (const typename Job::Result& result : piece.results) job.emit(name, result);
        progress.audioDone(piece.seconds, piece.bytes);
        // A read that failed ends the input where it failed, as on one thread.
        if (piece.ends || failed) {
            job.end(name);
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

    const std::vector<std::string>& inputs;
    const InputKind& kind;
    unsigned threadCount;
    size_t window;
    Job& job;
    Progress& progress;

    std::mutex guard;
    std::condition_variable workReady, pieceDone;
    std::deque<std::unique_ptr<JobPiece>> pieces;  // in input order; the front is emitted next
    size_t takenPieces = 0;                        // of the pieces in the deque, taken by a thread
    bool closing = false;
    bool allPlanned = false;  // every piece is in the deque or was

    // The planner (this thread only).
    size_t nextInput = 0;
    size_t splitInput = 0;
    uint64_t splitNext = 0, splitTotal = 0, splitFirst = 0;  // units of the input being cut
    PieceSizes cutSizes;                     // its pieces' lengths
    uint64_t unitBytes = 0;                  // its unit's bytes
    std::unique_ptr<Input> planner;  // made for the first input large enough to be cut
    bool allDecoded = true;
    bool skipping = false;  // the pieces of an input whose first piece failed to open
    size_t skippedInput = 0;
    std::string name;       // of the input being emitted, as the output spells it
};
