/*
 * Sums a block in one shared loop body that is compiled into two functions, of which sumBlock
 * picks one on its first call and goes through that pointer from then on. Both copies give
 * identical results, so the choice affects only speed.
 */
#include "analysis/block_sums.h"

#include "analysis/processor_features.h"

namespace {

enum { LENGTH = 256 };

// One body for both copies: inlined into each, it is vectorised for each one's instructions.
__attribute__((always_inline)) inline void sumBlockBody(const int16_t* w, const int8_t* const rows[BLOCK_ROWS],
                                                         int32_t sums[BLOCK_ROWS], uint32_t& power) {
    for (int r = 0; r < BLOCK_ROWS; ++r) {
        const int8_t* row = rows[r];
        int32_t sum = 0;
        for (int j = 0; j < LENGTH; ++j) sum += int32_t(row[j]) * w[j];
        sums[r] = sum;
    }
    // Unlike the row sums, which fit 32 bits for any int16_t input, this one relies on small
    // samples: 256 equal samples of magnitude 2896 still fit, 2897 would overflow.
    int32_t squares = 0;
    for (int j = 0; j < LENGTH; ++j) squares += int32_t(w[j]) * w[j];
    power = uint32_t(squares);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZERBAFON_AVX2_COPY 1
__attribute__((target("avx2"))) void sumBlockAvx2(const int16_t* w, const int8_t* const rows[BLOCK_ROWS],
                                                  int32_t sums[BLOCK_ROWS], uint32_t& power) {
    sumBlockBody(w, rows, sums, power);
}
#endif

void sumBlockBaseline(const int16_t* w, const int8_t* const rows[BLOCK_ROWS], int32_t sums[BLOCK_ROWS],
                      uint32_t& power) {
    sumBlockBody(w, rows, sums, power);
}

typedef void (*SumBlock)(const int16_t*, const int8_t* const*, int32_t*, uint32_t&);

SumBlock chooseSumBlock() {
#ifdef ZERBAFON_AVX2_COPY
    // The AVX2 copy must stay behind this test, as its instructions fault on a processor without
    // them.
    if (processorHasAvx2()) return sumBlockAvx2;
#endif
    return sumBlockBaseline;
}

}  // namespace

void sumBlock(const int16_t* w, const int8_t* const rows[BLOCK_ROWS], int32_t sums[BLOCK_ROWS], uint32_t& power) {
    static const SumBlock chosen = chooseSumBlock();  // thread-safe once
    chosen(w, rows, sums, power);
}
