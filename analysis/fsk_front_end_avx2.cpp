// The front end's loops built for AVX2 (this file alone is compiled with
// -mavx2, and without contraction into fused multiply-adds, whose single
// rounding would part its numbers from the baseline's).
#include "analysis/fsk_front_end.h"

#include "analysis/processor_features.h"

#ifdef __AVX2__
#include "analysis/fsk_front_end_loops.h"

__attribute__((flatten)) uint32_t prepareFskAvx2(FskFrontEndState& state, const float* samples, uint32_t count,
                                             FskPrepared& out) {
    return fsk_front_end::prepare<DoubleQuad>(state, samples, count, out);
}

bool fskAvx2Available() { return processorHasAvx2(); }
#else
// A compiler or target without AVX2: the baseline stands in, never chosen.
uint32_t prepareFskAvx2(FskFrontEndState& state, const float* samples, uint32_t count, FskPrepared& out) {
    return prepareFskBaseline(state, samples, count, out);
}

bool fskAvx2Available() { return false; }
#endif
