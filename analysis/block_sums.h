#pragma once
// The arithmetic of one whole block for ToneDetector::feedBuffer: fourteen dot
// products of the block's 256 windowed samples with rows of sine values (ToneRows),
// and the power sum.
//
// Integers only, so the order of the additions cannot change a result: a product
// is at most 122·128 in magnitude and a whole sum at most 256·122·128, far inside
// 32 bits. The same loop is compiled twice, for the target's baseline and with
// AVX2, and the AVX2 copy is chosen once at run time where the processor has it;
// the compiler vectorises both.
#include <cstdint>

enum { BLOCK_ROWS = 14 };  // a sine and a cosine row per tone

// sums[r] = Σ rows[r][j]·w[j] and power = Σ w[j]², j = 0 to 255.
void sumBlock(const int16_t* w, const int8_t* const rows[BLOCK_ROWS], int32_t sums[BLOCK_ROWS], uint32_t& power);
