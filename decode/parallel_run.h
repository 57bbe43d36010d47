#pragma once
// The inputs decoded on N threads, the output that of one thread byte for byte.
//
// The inputs are cut into pieces: a file of more than PIECE_BLOCKS blocks into
// runs of PIECE_BLOCKS whole blocks (a block's phases follow from its index, so
// each run decodes on its own), a smaller file or one whose length is not known
// up front whole. The threads take the pieces in order; this thread hands each
// finished piece's blocks to the report in order, so that a press across a cut is
// one press. At most 4·N pieces are out at once, so memory stays bounded (about
// 64 KiB of blocks per piece and a decoder's pieces per thread) whatever the
// lengths. A stream (standard input, a FIFO or device named) is decoded on this
// thread, as it comes, once everything before it is out.
#include <string>
#include <vector>

#include "decode/progress.h"
#include "decode/report.h"
#include "library/piece_reader.h"

enum { PIECE_BLOCKS = 2048 };

// False when any input could not be opened or was damaged.
bool decodeGridInParallel(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads,
                          Report& report, Progress& progress);
