/*
 * Turns SineTable into rows of 256 values, one per tone and starting phase, so that a block's sums
 * need no table lookups. rowSteps walks a tone's phase once, and makeRow shifts those steps by a
 * start and looks them up; ToneRows::build does this for every tone and start. SineTable must be
 * filled first, because the rows are copies of its values.
 */
#include "analysis/tone_rows.h"

#include <new>

#include "analysis/processor_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZERBAFON_ROW_AVX2 1
#endif

ToneRows::~ToneRows() { delete[] values; }

bool ToneRows::build(const uint16_t increments[TONE_COUNT]) {
    // The size does not depend on the increments, so a second build overwrites the same array; no
    // other thread may be reading the rows then.
    if (!values) values = new (std::nothrow) int8_t[size_t(TONE_COUNT) * STARTS * ROW_LENGTH];
    if (!values) return false;
    for (int i = 0; i < TONE_COUNT; ++i) {
        built[i] = increments[i];
        uint8_t steps[ROW_LENGTH];
        rowSteps(increments[i], steps);
        for (int o = 0; o < STARTS; ++o) makeRow(steps, uint8_t(o), values + (size_t(i) * STARTS + o) * ROW_LENGTH);
    }
    return true;
}

bool ToneRows::fits(const uint16_t increments[TONE_COUNT]) const {
    if (!values) return false;
    for (int i = 0; i < TONE_COUNT; ++i)
        if (built[i] != increments[i]) return false;
    return true;
}

void rowSteps(uint16_t increment, uint8_t steps[ToneRows::ROW_LENGTH]) {
    uint16_t phase = 0;
    // The phase keeps its lower byte so that carries arrive on time: increment 5709 gives steps 0,
    // 22, 44, 66, 89, the last one larger by a carry.
    for (int j = 0; j < ToneRows::ROW_LENGTH; ++j, phase = uint16_t(phase + increment)) steps[j] = uint8_t(phase >> 8);
}

namespace {

void makeRowPlain(const uint8_t steps[ToneRows::ROW_LENGTH], uint8_t start, int8_t row[ToneRows::ROW_LENGTH]) {
    // The cast wraps the index round the circle: start 250 with step 10 reads entry 4.
    for (int j = 0; j < ToneRows::ROW_LENGTH; ++j) row[j] = SineTable[uint8_t(start + steps[j])];
}

#ifdef ZERBAFON_ROW_AVX2
// The table read 32 indices at a time, a sixteenth of SineTable after another by
// a byte shuffle: with 16·c taken off, the indices of part c lie in 0..15, and a
// saturating 0x70 added sends every other past 0x7F, which the shuffle reads as 0.
__attribute__((target("avx2"))) void makeRowWide(const uint8_t steps[ToneRows::ROW_LENGTH], uint8_t start,
                                                 int8_t row[ToneRows::ROW_LENGTH]) {
    const __m256i base = _mm256_set1_epi8(char(start));
    const __m256i part = _mm256_set1_epi8(16);
    const __m256i outside = _mm256_set1_epi8(0x70);
    for (int j = 0; j < ToneRows::ROW_LENGTH; j += 64) {
        __m256i a = _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + j)), base);
        __m256i b = _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + j + 32)), base);
        __m256i valuesA = _mm256_setzero_si256(), valuesB = _mm256_setzero_si256();
        for (int c = 0; c < 16; ++c) {
            // The shuffle looks up within each 128-bit half separately, so both halves need the
            // same 16 entries.
            __m256i table =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(SineTable + 16 * c)));
            // Index 0x25 reads 0 at c = 0 (0x95), entry 5 at c = 2 (0x75), and 0 again at c = 3,
            // where 0xF5 saturates to 0xFF; a wrapping add would give 0x65 and a false hit. One
            // part at most contributes per byte, so OR merges them.
            valuesA = _mm256_or_si256(valuesA, _mm256_shuffle_epi8(table, _mm256_adds_epu8(a, outside)));
            valuesB = _mm256_or_si256(valuesB, _mm256_shuffle_epi8(table, _mm256_adds_epu8(b, outside)));
            a = _mm256_sub_epi8(a, part);
            b = _mm256_sub_epi8(b, part);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), valuesA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j + 32), valuesB);
    }
}
#endif

MakeRow chooseMakeRow() {
#ifdef ZERBAFON_ROW_AVX2
    if (processorHasAvx2()) return makeRowWide;
#endif
    return makeRowPlain;
}

}  // namespace

const MakeRow makeRowBaseline = makeRowPlain;
#ifdef ZERBAFON_ROW_AVX2
const MakeRow makeRowAvx2 = makeRowWide;
#else
const MakeRow makeRowAvx2 = nullptr;
#endif

void makeRow(const uint8_t steps[ToneRows::ROW_LENGTH], uint8_t start, int8_t row[ToneRows::ROW_LENGTH]) {
    static const MakeRow chosen = chooseMakeRow();  // thread-safe once
    chosen(steps, start, row);
}
