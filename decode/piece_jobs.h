#pragma once
// Each detector's inputs on N threads (parallel_run.h): how a file is cut, how a
// piece is decoded, how its results are reported.
//
//   grid  runs of PIECE_BLOCKS whole blocks: a block's phases follow from its
//         index, so each run decodes on its own, exactly;
//   q24   runs of about PIECE_SECONDS, each starting at a whole number of the
//         detector's frame pairs from the start (the voicing is measured every
//         other frame), decoded from WARM_UP_SECONDS before the run so that the
//         detector has settled by its start, and on past its end until every press
//         begun in it has ended and the detector has no run open; a run keeps the
//         presses that start in it;
//   clip  the same, until no message begun in the run can still be under way
//         (ClipDecoder::pendingFrom); a run keeps the messages that start in it.
// Near the end of the work the runs after an input's first shrink, to an eighth
// of PIECE_BLOCKS or to LEAST_PIECE_SECONDS (parallel_run.h).
// The output is that of one thread byte for byte: every cut is tested inside a
// press, across a press's bridged gap and inside a caller-ID message.
#include <string>
#include <vector>

#include "decode/clip_report.h"
#include "decode/progress.h"
#include "decode/report.h"
#include "library/piece_reader.h"

enum { PIECE_BLOCKS = 2048 };
constexpr double PIECE_SECONDS = 60;
constexpr double LEAST_PIECE_SECONDS = 10;  // near the end of the work (parallel_run.h)
constexpr double WARM_UP_SECONDS = 1;

// False when any input could not be opened or was damaged.
bool decodeGridInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                          Report& report, Progress& progress);
bool decodePressesInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                             Report& report, Progress& progress);
bool decodeCallerIdInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                              ClipReport& report, Progress& progress);
