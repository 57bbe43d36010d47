#pragma once
// Every input through FileDecoders into the report, in the order given, on one
// thread or on several.
//
// On one thread each input is decoded straight into the report, as it comes.
// On N threads the inputs are cut into pieces: a file of more than PIECE_BLOCKS
// blocks into runs of PIECE_BLOCKS whole blocks (a block's phases follow from its
// index, so each run decodes on its own), a smaller file or one whose length is
// not known up front whole. The threads take the pieces in order; this thread
// hands each finished piece's blocks to the report in order, so that the output
// is the one thread's, byte for byte, and a press across a cut is one press. At
// most 4·N pieces are out at once, so memory stays bounded (about 64 KiB of
// blocks per piece and a decoder's pieces per thread) whatever the lengths.
// A stream (standard input, a FIFO or device named) is decoded on this thread,
// as it comes, once everything before it is out.
#include <functional>
#include <string>
#include <vector>

#include "decode/clip_report.h"
#include "decode/file_decoder.h"
#include "decode/progress.h"
#include "decode/report.h"

enum { PIECE_BLOCKS = 2048 };

// False when any input could not be opened (its message is on standard error, in
// its place among the others).
bool decodeInputs(const std::vector<std::string>& inputs, const InputKind& kind, unsigned threads, Report& report,
                  Progress& progress);

// Every input through the q24 detector into the report, one after another on
// this thread: its presses span blocks, and its state runs through the whole input.
bool decodePresses(const std::vector<std::string>& inputs, const InputKind& kind, Report& report, Progress& progress);
// Every input's caller-ID messages into the report, one after another on this thread.
bool decodeCallerId(const std::vector<std::string>& inputs, const InputKind& kind, ClipReport& report,
                    Progress& progress);

// Every input opened for the detector in turn, on this thread, handed to
// decodeOpen(decoder, name) and closed; false when any could not be opened or
// was damaged (its message on standard error, in its place).
bool decodeEachInput(const std::vector<std::string>& inputs, const InputKind& kind, DetectorKind detector,
                     Progress& progress, const std::function<void(FileDecoder&, const std::string&)>& decodeOpen);
