#pragma once
// One input through one stream decoder: a PieceReader shared in form by all, and
// the grid, q24 or caller-ID decoder, each as zerbafon-decode reads an input
// (piece_reader.h for where the bytes come from).
//
//   GridInput  pieces of whole blocks, converted as the player converts them: the
//              blocks are the cells the grid shows for the first file played after
//              start-up (the frames after the last whole block make no cell); a
//              file can also be decoded from any block on (restrict);
//   Q24Input   every whole frame at the input's own resolution; only presses;
//   ClipInput  the same samples, caller-ID messages (and the presses under them).
// Each decodeRest reads the rest of the input, hands every result to its callback
// in order and, once a piece's results are out, the piece's frames to onPiece.
#include <cstdint>

#include "library/clip_decoder.h"
#include "library/grid_decoder.h"
#include "library/piece_reader.h"
#include "library/q24_decoder.h"

// What is done after each piece when nothing is to be done.
struct NoPiece {
    void operator()(uint32_t) const {}
};

// Every piece of the rest of the input into the decoder, then its finish; after
// each (the finish with 0 frames) takeResults(frames).
template <typename Decoder, typename TakeResults>
void decodePieces(PieceReader& reader, Decoder& decoder, TakeResults takeResults) {
    const uint8_t* bytes;
    uint32_t length;
    while (reader.next(bytes, length)) {
        decoder.feed(reader.layout(), bytes, length);
        takeResults(length / reader.layout().frameSize);
    }
    decoder.finish();
    takeResults(0);
}

// The same, every result the decoder's take gives handed to onResult after each piece.
template <typename Decoder, typename Result, typename OnResult, typename OnPiece>
void decodePieces(PieceReader& reader, Decoder& decoder, bool (Decoder::*take)(Result&), OnResult onResult,
                  OnPiece onPiece) {
    Result result;
    decodePieces(reader, decoder, [&](uint32_t frames) {
        while ((decoder.*take)(result)) onResult(result);
        onPiece(frames);
    });
}

struct GridInput {
    PieceReader reader;
    GridDecoder decoder;

    int open(const PathChar* path, const InputKind& kind = InputKind());
    // Files: the number of whole blocks, known before decoding.
    bool knowsLength() const;
    uint64_t blockTotal() const { return knowsLength() ? reader.unitTotal() : 0; }
    // The input bytes of one block (256·D frames).
    uint64_t bytesPerBlock() const { return uint64_t(decoder.blockLength()) * reader.layout().frameSize; }
    // Files: decodes only blocks first to first + count - 1 (numbered as in the whole file).
    bool restrict(uint64_t first, uint64_t count);

    template <typename OnBlock, typename OnPiece = NoPiece>
    void decodeRest(OnBlock onBlock, OnPiece onPiece = OnPiece()) {
        decodePieces(reader, decoder, &GridDecoder::takeBlock, onBlock, onPiece);
    }
};

struct Q24Input {
    PieceReader reader;
    Q24Decoder decoder;

    int open(const PathChar* path, const InputKind& kind = InputKind());

    template <typename OnPress, typename OnPiece = NoPiece>
    void decodeRest(OnPress onPress, OnPiece onPiece = OnPiece()) {
        decodePieces(reader, decoder, &Q24Decoder::takePress, onPress, onPiece);
    }
};

// What is done with each press when nothing is to be done.
struct NoPress {
    void operator()(const Q24Press&) const {}
};

struct ClipInput {
    PieceReader reader;
    ClipDecoder decoder;

    int open(const PathChar* path, const InputKind& kind = InputKind());

    // Every message in time order to onMessage, and every press the detector
    // finds to onPress as it ends.
    template <typename OnMessage, typename OnPiece = NoPiece, typename OnPress = NoPress>
    void decodeRest(OnMessage onMessage, OnPiece onPiece = OnPiece(), OnPress onPress = OnPress()) {
        CallerIdMessage message;
        Q24Press press;
        decodePieces(reader, decoder, [&](uint32_t frames) {
            while (decoder.takePress(press)) onPress(press);
            while (decoder.takeMessage(message)) onMessage(message);
            onPiece(frames);
        });
    }
};
