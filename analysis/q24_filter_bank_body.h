// The one body of the q24 detector's kernels (q24_filter_bank.h), included inside
// an unnamed namespace by q24_filter_bank.cpp (the target's baseline, vectors of
// 16 bytes) and by q24_filter_bank_avx2.cpp (AVX2 and FMA, 32 bytes): the
// including file defines Q24_VECTOR_BYTES. Vectors of GCC's extension, which the
// compiler maps to the instructions each file is built for (to plain scalar code
// where the target has none). No library templates here: their out-of-line
// copies would be shared with the rest of the program, built for instructions it
// may not have. The including file has included analysis/q24_filter_bank.h and
// analysis/sine_series.h first.

typedef float FloatV __attribute__((vector_size(Q24_VECTOR_BYTES)));
typedef double DoubleV __attribute__((vector_size(Q24_VECTOR_BYTES)));
typedef float FloatHalfV __attribute__((vector_size(Q24_VECTOR_BYTES / 2)));
enum { FLOAT_LANES = Q24_VECTOR_BYTES / 4, DOUBLE_LANES = Q24_VECTOR_BYTES / 8 };
#define ALWAYS_INLINE __attribute__((always_inline)) inline
// The vectors never cross a call: the helpers are inlined, the kernels take pointers.
#pragma GCC diagnostic ignored "-Wpsabi"

ALWAYS_INLINE FloatV loadFloats(const float* p) {
    FloatV v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
ALWAYS_INLINE void storeFloats(float* p, FloatV v) { __builtin_memcpy(p, &v, sizeof v); }
ALWAYS_INLINE DoubleV loadDoubles(const double* p) {
    DoubleV v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
ALWAYS_INLINE void storeDoubles(double* p, DoubleV v) { __builtin_memcpy(p, &v, sizeof v); }
// DOUBLE_LANES floats, widened.
ALWAYS_INLINE DoubleV widened(const float* p) {
    FloatHalfV v;
    __builtin_memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, DoubleV);
}

// Every lane x, as 0 + x.
ALWAYS_INLINE FloatV broadcast(float x) { return FloatV{} + x; }

// Four vectors of filters from the first: s = c·s1 + (x - s2), where x - s2 does
// not wait for the previous sample's result, so each recurrence waits on one
// multiply-add per sample and the four run side by side; two samples a turn, p
// and q taking turns as the newer value, so nothing is moved.
ALWAYS_INLINE void filterPass(Q24FilterBank& bank, int first, const float* x, size_t count) {
    enum { L = FLOAT_LANES };
    float* a = bank.s1 + first;
    float* b = bank.s2 + first;
    const float* k = bank.coefficient + first;
    FloatV c0 = loadFloats(k), c1 = loadFloats(k + L), c2 = loadFloats(k + 2 * L), c3 = loadFloats(k + 3 * L);
    FloatV p0 = loadFloats(a), p1 = loadFloats(a + L), p2 = loadFloats(a + 2 * L), p3 = loadFloats(a + 3 * L);
    FloatV q0 = loadFloats(b), q1 = loadFloats(b + L), q2 = loadFloats(b + 2 * L), q3 = loadFloats(b + 3 * L);
    size_t n = 0;
    for (; n + 2 <= count; n += 2) {
        FloatV v = FloatV{} + x[n];
        q0 = c0 * p0 + (v - q0), q1 = c1 * p1 + (v - q1), q2 = c2 * p2 + (v - q2), q3 = c3 * p3 + (v - q3);
        v = FloatV{} + x[n + 1];
        p0 = c0 * q0 + (v - p0), p1 = c1 * q1 + (v - p1), p2 = c2 * q2 + (v - p2), p3 = c3 * q3 + (v - p3);
    }
    if (n < count) {
        FloatV v = FloatV{} + x[n];
        FloatV t0 = c0 * p0 + (v - q0), t1 = c1 * p1 + (v - q1), t2 = c2 * p2 + (v - q2), t3 = c3 * p3 + (v - q3);
        q0 = p0, q1 = p1, q2 = p2, q3 = p3;
        p0 = t0, p1 = t1, p2 = t2, p3 = t3;
    }
    storeFloats(a, p0), storeFloats(a + L, p1), storeFloats(a + 2 * L, p2), storeFloats(a + 3 * L, p3);
    storeFloats(b, q0), storeFloats(b + L, q1), storeFloats(b + 2 * L, q2), storeFloats(b + 3 * L, q3);
}

double filterBody(Q24FilterBank& bank, const float* x, size_t count, double* copy) {
    for (int first = 0; first < Q24_BANK_BINS; first += 4 * FLOAT_LANES) filterPass(bank, first, x, count);
    // The copy, and the energy in double, sums side by side (a float's square is
    // exact in double).
    DoubleV sums = DoubleV{} + 0.0;
    size_t n = 0;
    for (; n + DOUBLE_LANES <= count; n += DOUBLE_LANES) {
        DoubleV v = widened(x + n);
        storeDoubles(copy + n, v);
        sums += v * v;
    }
    double energy = 0;
    for (int k = 0; k < DOUBLE_LANES; ++k) energy += sums[k];
    for (; n < count; ++n) {
        copy[n] = x[n];
        energy += double(x[n]) * double(x[n]);
    }
    return energy;
}

// The lanes of a and b interleaved (a0 b0 a1 b1 ...) within each 16 bytes, as
// the processor's unpack instructions do: the first half of each and the second;
// __builtin_shufflevector is understood by GCC (12 on) and clang alike; PAIR_AT:
// where each DOUBLE_LANES of the two land in the output, in doubles from the
// vectors' first bin.
#if Q24_VECTOR_BYTES == 32
ALWAYS_INLINE FloatV interleavedLow(FloatV a, FloatV b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13); }
ALWAYS_INLINE FloatV interleavedHigh(FloatV a, FloatV b) { return __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15); }
const int PAIR_AT[4] = {0, 8, 4, 12};
#else
ALWAYS_INLINE FloatV interleavedLow(FloatV a, FloatV b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
ALWAYS_INLINE FloatV interleavedHigh(FloatV a, FloatV b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }
const int PAIR_AT[4] = {0, 2, 4, 6};
#endif

void turnBody(Q24FilterBank& bank, Q24Rotation& rotation, int turned, double* out) {
    for (int b = 0; b < turned; b += FLOAT_LANES) {
        // X = e^{-iw(M-1)}(s1 - e^{-iw}s2) is the sub-block's DFT from its own start;
        // the reference turns it to the start of the signal.
        FloatV s1 = loadFloats(bank.s1 + b), s2 = loadFloats(bank.s2 + b);
        FloatV re = s1 - loadFloats(rotation.cosW + b) * s2;
        FloatV im = loadFloats(rotation.sinW + b) * s2;
        FloatV rRe = loadFloats(rotation.re + b), rIm = loadFloats(rotation.im + b);
        // In double, re and im of each bin side by side: interleaved as floats
        // within each 16 bytes (one instruction each way), then widened.
        float pairs[2 * FLOAT_LANES];
        storeFloats(pairs, interleavedLow(rRe * re - rIm * im, rRe * im + rIm * re));
        storeFloats(pairs + FLOAT_LANES, interleavedHigh(rRe * re - rIm * im, rRe * im + rIm * re));
        // pairs holds bins b, b + 1 | b + 4, b + 5 | b + 2, b + 3 | b + 6, b + 7 with
        // AVX2, b | b + 1 | b + 2 | b + 3 otherwise: DOUBLE_LANES floats to PAIR_AT each.
        for (int k = 0; k < 2 * FLOAT_LANES; k += DOUBLE_LANES)
            storeDoubles(out + 2 * b + PAIR_AT[k / DOUBLE_LANES], widened(pairs + k));
        FloatV stepRe = loadFloats(rotation.stepRe + b), stepIm = loadFloats(rotation.stepIm + b);
        FloatV nextRe = rRe * stepRe - rIm * stepIm, nextIm = rRe * stepIm + rIm * stepRe;
        // One Newton step back to the unit circle keeps rounding from piling up.
        FloatV scale = 1.5f - 0.5f * (nextRe * nextRe + nextIm * nextIm);
        storeFloats(rotation.re + b, nextRe * scale);
        storeFloats(rotation.im + b, nextIm * scale);
    }
    // Unrolled: as a loop it becomes a call of memset, slow for so few bytes.
#pragma GCC unroll 8
    for (int b = 0; b < Q24_BANK_BINS; b += FLOAT_LANES) {
        storeFloats(bank.s1 + b, FloatV{});
        storeFloats(bank.s2 + b, FloatV{});
    }
}

void sumFrameBody(const double* previous, const double* last, double* pair, const double* const pairs[4], double* frame,
                  int count) {
    for (int k = 0; k < count; k += DOUBLE_LANES) storeDoubles(pair + k, loadDoubles(previous + k) + loadDoubles(last + k));
    for (int k = 0; k < count; k += DOUBLE_LANES)
        storeDoubles(frame + k, (loadDoubles(pairs[0] + k) + loadDoubles(pairs[1] + k)) +
                                    (loadDoubles(pairs[2] + k) + loadDoubles(pairs[3] + k)));
}

// Per group: the inputs' columns first (they do not wait for the state), in two
// sums of float; the state's four columns last, two and two, so that one group
// waits on the one before for two multiply-adds and two additions, not for its
// inputs.
void lowPassBody(const double* stateColumns, const float* inputColumns, uint32_t inputs, double* state, const float* x,
                 size_t groups, float* out) {
    enum { ROWS = Q24_LOW_PASS_ROWS, V = ROWS / DOUBLE_LANES, FV = ROWS / FLOAT_LANES };
    double s[4] = {state[0], state[1], state[2], state[3]};
    for (size_t g = 0; g < groups; ++g, x += inputs, out += 4) {
        FloatV even[FV], odd[FV];
        for (int r = 0; r < FV; ++r) even[r] = odd[r] = FloatV{};
        uint32_t j = 0;
#pragma GCC unroll 4
        for (; j + 2 <= inputs; j += 2) {
            const float* c = inputColumns + j * ROWS;
            FloatV a = broadcast(x[j]), b = broadcast(x[j + 1]);
#pragma GCC unroll 2
            for (int r = 0; r < FV; ++r) {
                even[r] += loadFloats(c + r * FLOAT_LANES) * a;
                odd[r] += loadFloats(c + ROWS + r * FLOAT_LANES) * b;
            }
        }
        if (j < inputs) {
            const float* c = inputColumns + j * ROWS;
            FloatV a = broadcast(x[j]);
#pragma GCC unroll 2
            for (int r = 0; r < FV; ++r) even[r] += loadFloats(c + r * FLOAT_LANES) * a;
        }
        float fromInputs[ROWS];
#pragma GCC unroll 2
        for (int r = 0; r < FV; ++r) storeFloats(fromInputs + r * FLOAT_LANES, even[r] + odd[r]);
        double next[ROWS];
#pragma GCC unroll 4
        for (int r = 0; r < V; ++r) {
            const double* c = stateColumns + r * DOUBLE_LANES;
            DoubleV first = widened(fromInputs + r * DOUBLE_LANES) + loadDoubles(c) * s[0] + loadDoubles(c + ROWS) * s[1];
            DoubleV second = loadDoubles(c + 2 * ROWS) * s[2] + loadDoubles(c + 3 * ROWS) * s[3];
            storeDoubles(next + r * DOUBLE_LANES, first + second);
        }
        for (int k = 0; k < 4; ++k) s[k] = next[k], out[k] = float(next[4 + k]);
    }
    for (int k = 0; k < 4; ++k) state[k] = s[k];
}

// The frame's four quarters run as separate recurrences side by side, in
// float: lanes hold (frequency, quarter) in turn, so each recurrence waits on
// one multiply-add per four samples of the frame, and a vector of eight floats
// carries two frequencies. Each quarter's result s1 - e^{-iw}s2 is its DFT up
// to a common turn; quarter j's is turned by e^{-iwjQ} (Q = length / 4, found
// by squaring) and the four added, in double. Over a quarter (20 to 56 samples
// at the bank's rate) float keeps a power within about 2e-8 of the frame's
// scale N·Σx² over sin w (the tests'); the voicing reads powers a thousandth
// of that scale and more.
ALWAYS_INLINE FloatV quartersAt(const float* x, size_t n) {
#if Q24_VECTOR_BYTES == 32
    FloatHalfV v;
    __builtin_memcpy(&v, x + 4 * n, sizeof v);
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3);
#else
    return loadFloats(x + 4 * n);
#endif
}

enum { POWER_VECTORS = 6, POWERS_PER_VECTOR = FLOAT_LANES / 4 };

ALWAYS_INLINE void powersPass(const float* x, size_t quarter, const float* coefficient, FloatV (&p)[POWER_VECTORS],
                              FloatV (&q)[POWER_VECTORS]) {
    // Each vector's coefficients from broadcasts: lanes written one by one
    // would be read back through memory as a whole, which waits for them.
    FloatV c[POWER_VECTORS];
    for (int k = 0; k < POWER_VECTORS; ++k) {
        const float* w = coefficient + k * POWERS_PER_VECTOR;
#if Q24_VECTOR_BYTES == 32
        c[k] = __builtin_shufflevector(FloatV{} + w[0], FloatV{} + w[1], 0, 1, 2, 3, 12, 13, 14, 15);
#else
        c[k] = FloatV{} + w[0];
#endif
    }
    // Named, so that all twelve stay in registers.
    FloatV p0 = FloatV{}, p1 = p0, p2 = p0, p3 = p0, p4 = p0, p5 = p0;
    FloatV q0 = p0, q1 = p0, q2 = p0, q3 = p0, q4 = p0, q5 = p0;
    size_t n = 0;
    for (; n + 2 <= quarter; n += 2) {
        FloatV v = quartersAt(x, n);
        q0 = c[0] * p0 + (v - q0), q1 = c[1] * p1 + (v - q1), q2 = c[2] * p2 + (v - q2);
        q3 = c[3] * p3 + (v - q3), q4 = c[4] * p4 + (v - q4), q5 = c[5] * p5 + (v - q5);
        v = quartersAt(x, n + 1);
        p0 = c[0] * q0 + (v - p0), p1 = c[1] * q1 + (v - p1), p2 = c[2] * q2 + (v - p2);
        p3 = c[3] * q3 + (v - p3), p4 = c[4] * q4 + (v - p4), p5 = c[5] * q5 + (v - p5);
    }
    if (n < quarter) {
        FloatV v = quartersAt(x, n);
        FloatV t0 = c[0] * p0 + (v - q0), t1 = c[1] * p1 + (v - q1), t2 = c[2] * p2 + (v - q2);
        FloatV t3 = c[3] * p3 + (v - q3), t4 = c[4] * p4 + (v - q4), t5 = c[5] * p5 + (v - q5);
        q0 = p0, q1 = p1, q2 = p2, q3 = p3, q4 = p4, q5 = p5;
        p0 = t0, p1 = t1, p2 = t2, p3 = t3, p4 = t4, p5 = t5;
    }
    p[0] = p0, p[1] = p1, p[2] = p2, p[3] = p3, p[4] = p4, p[5] = p5;
    q[0] = q0, q[1] = q1, q[2] = q2, q[3] = q3, q[4] = q4, q[5] = q5;
}

void powersBody(const float* x, size_t length, const double* omega, int count, double* power) {
    enum { PER_PASS = POWER_VECTORS * POWERS_PER_VECTOR, QUARTERS = 4 };
    // cos w = 1 - 2 sin²(w / 2), every lane at once, rounded to the float the
    // recurrence runs on; the quarters' turns and sines are taken from that
    // float, so that all refer to one frequency. Unused lanes run at a quarter
    // of the rate, where they stay bounded.
    double cosW[Q24_MOST_POWERS], sinW[Q24_MOST_POWERS], halfW[Q24_MOST_POWERS];
    float coefficient[Q24_MOST_POWERS];
    for (int k = 0; k < Q24_MOST_POWERS; ++k) halfW[k] = k < count ? 0.5 * omega[k] : 0.7853981633974483;  // π / 4
    for (int k = 0; k < Q24_MOST_POWERS; k += DOUBLE_LANES) {
        DoubleV s = sineSeries(loadDoubles(halfW + k));
        FloatHalfV c = __builtin_convertvector(2.0 * (1.0 - 2.0 * s * s), FloatHalfV);
        __builtin_memcpy(coefficient + k, &c, sizeof c);
        storeDoubles(cosW + k, 0.5 * __builtin_convertvector(c, DoubleV));
    }
    for (int k = 0; k < Q24_MOST_POWERS; ++k) sinW[k] = __builtin_sqrt(1 - cosW[k] * cosW[k]);
    const size_t quarter = length / QUARTERS;
    // The state of each frequency's four quarters, lane 4k + j of the pass
    // holding frequency k's quarter j.
    float s1[Q24_MOST_POWERS * QUARTERS], s2[Q24_MOST_POWERS * QUARTERS];
    for (int first = 0; first < count; first += PER_PASS) {
        FloatV p[POWER_VECTORS], q[POWER_VECTORS];
        powersPass(x, quarter, coefficient + first, p, q);
        for (int v = 0; v < POWER_VECTORS; ++v) {
            storeFloats(s1 + QUARTERS * first + v * FLOAT_LANES, p[v]);
            storeFloats(s2 + QUARTERS * first + v * FLOAT_LANES, q[v]);
        }
    }
    // e^{-iwQ} for each frequency, by squaring.
    double turnRe[Q24_MOST_POWERS], turnIm[Q24_MOST_POWERS];
    for (int k = 0; k < Q24_MOST_POWERS; k += DOUBLE_LANES) {
        DoubleV baseRe = loadDoubles(cosW + k), baseIm = -loadDoubles(sinW + k);
        DoubleV re = DoubleV{} + 1.0, im = DoubleV{} + 0.0;
        for (size_t e = quarter; e > 0; e >>= 1) {
            if (e & 1) {
                DoubleV r = re * baseRe - im * baseIm;
                im = re * baseIm + im * baseRe;
                re = r;
            }
            DoubleV r = baseRe * baseRe - baseIm * baseIm;
            baseIm = 2 * baseRe * baseIm;
            baseRe = r;
        }
        storeDoubles(turnRe + k, re);
        storeDoubles(turnIm + k, im);
    }
    // The quarters from the last: sum = quarter j + turn · sum.
    for (int k = 0; k < count; ++k) {
        double re = 0, im = 0;
        for (int j = QUARTERS - 1; j >= 0; --j) {
            double r = turnRe[k] * re - turnIm[k] * im;
            double a = s1[QUARTERS * k + j], b = s2[QUARTERS * k + j];
            im = turnRe[k] * im + turnIm[k] * re + sinW[k] * b;
            re = r + a - cosW[k] * b;
        }
        power[k] = re * re + im * im;
    }
}

#undef ALWAYS_INLINE
