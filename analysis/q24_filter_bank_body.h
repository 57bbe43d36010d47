// The one body of the q24 detector's kernels (q24_filter_bank.h), included inside
// an unnamed namespace by q24_filter_bank.cpp (the target's baseline) and by
// q24_filter_bank_avx2.cpp (AVX2 and FMA). Vectors of GCC's extension, eight
// floats or four doubles, which the compiler maps to the instructions each file
// is built for. No library templates here: their out-of-line copies would be
// shared with the rest of the program, built for instructions it may not have.
// The including file has included analysis/q24_filter_bank.h first.

typedef float Float8 __attribute__((vector_size(32)));
typedef double Double4 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));
#define ALWAYS_INLINE __attribute__((always_inline)) inline
// The 32-byte vectors never cross a call: the helpers are inlined, the kernels take pointers.
#pragma GCC diagnostic ignored "-Wpsabi"

ALWAYS_INLINE Float8 loadFloat8(const float* p) {
    Float8 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
ALWAYS_INLINE void storeFloat8(float* p, Float8 v) { __builtin_memcpy(p, &v, sizeof v); }
ALWAYS_INLINE Double4 loadDouble4(const double* p) {
    Double4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
ALWAYS_INLINE void storeDouble4(double* p, Double4 v) { __builtin_memcpy(p, &v, sizeof v); }
ALWAYS_INLINE Double4 widened(const float* p) {
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Double4);
}

// Eight filters to a vector, four vectors: s = c·s1 + (x - s2), where x - s2 does
// not wait for the previous sample's result, so each recurrence waits on one
// multiply-add per sample and the four run side by side.
double filterBody(Q24FilterBank& bank, const float* x, size_t count) {
    Float8 c0 = loadFloat8(bank.coefficient), c1 = loadFloat8(bank.coefficient + 8);
    Float8 c2 = loadFloat8(bank.coefficient + 16), c3 = loadFloat8(bank.coefficient + 24);
    Float8 p0 = loadFloat8(bank.s1), p1 = loadFloat8(bank.s1 + 8), p2 = loadFloat8(bank.s1 + 16), p3 = loadFloat8(bank.s1 + 24);
    Float8 q0 = loadFloat8(bank.s2), q1 = loadFloat8(bank.s2 + 8), q2 = loadFloat8(bank.s2 + 16), q3 = loadFloat8(bank.s2 + 24);
    // Two samples a turn, p and q taking turns as the newer value: nothing to move.
    size_t n = 0;
    for (; n + 2 <= count; n += 2) {
        Float8 v = Float8{} + x[n];
        q0 = c0 * p0 + (v - q0), q1 = c1 * p1 + (v - q1), q2 = c2 * p2 + (v - q2), q3 = c3 * p3 + (v - q3);
        v = Float8{} + x[n + 1];
        p0 = c0 * q0 + (v - p0), p1 = c1 * q1 + (v - p1), p2 = c2 * q2 + (v - p2), p3 = c3 * q3 + (v - p3);
    }
    if (n < count) {
        Float8 v = Float8{} + x[n];
        Float8 t0 = c0 * p0 + (v - q0), t1 = c1 * p1 + (v - q1), t2 = c2 * p2 + (v - q2), t3 = c3 * p3 + (v - q3);
        q0 = p0, q1 = p1, q2 = p2, q3 = p3;
        p0 = t0, p1 = t1, p2 = t2, p3 = t3;
    }
    storeFloat8(bank.s1, p0), storeFloat8(bank.s1 + 8, p1), storeFloat8(bank.s1 + 16, p2), storeFloat8(bank.s1 + 24, p3);
    storeFloat8(bank.s2, q0), storeFloat8(bank.s2 + 8, q1), storeFloat8(bank.s2 + 16, q2), storeFloat8(bank.s2 + 24, q3);

    // The energy in double, four sums side by side (a float's square is exact in double).
    Double4 sums = {0, 0, 0, 0};
    for (n = 0; n + 4 <= count; n += 4) {
        Double4 v = widened(x + n);
        sums += v * v;
    }
    double energy = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; n < count; ++n) energy += double(x[n]) * double(x[n]);
    return energy;
}

void turnBody(Q24FilterBank& bank, Q24Rotation& rotation, int turned, double* out) {
    for (int b = 0; b < turned; b += 4) {
        // X = e^{-iw(M-1)}(s1 - e^{-iw}s2) is the sub-block's DFT from its own start;
        // the reference turns it to the start of the signal.
        Double4 s1 = widened(bank.s1 + b), s2 = widened(bank.s2 + b);
        Double4 re = s1 - loadDouble4(rotation.cosW + b) * s2;
        Double4 im = loadDouble4(rotation.sinW + b) * s2;
        Double4 rRe = loadDouble4(rotation.re + b), rIm = loadDouble4(rotation.im + b);
        Double4 outRe = rRe * re - rIm * im, outIm = rRe * im + rIm * re;
        for (int k = 0; k < 4; ++k) {
            out[2 * (b + k)] = outRe[k];
            out[2 * (b + k) + 1] = outIm[k];
        }
        Double4 stepRe = loadDouble4(rotation.stepRe + b), stepIm = loadDouble4(rotation.stepIm + b);
        Double4 nextRe = rRe * stepRe - rIm * stepIm, nextIm = rRe * stepIm + rIm * stepRe;
        // One Newton step back to the unit circle keeps rounding from piling up.
        Double4 scale = 1.5 - 0.5 * (nextRe * nextRe + nextIm * nextIm);
        storeDouble4(rotation.re + b, nextRe * scale);
        storeDouble4(rotation.im + b, nextIm * scale);
    }
    for (int b = 0; b < Q24_BANK_BINS; b += 8) {
        storeFloat8(bank.s1 + b, Float8{});
        storeFloat8(bank.s2 + b, Float8{});
    }
}

// Per group: the inputs' columns first (they do not wait for the state), in two
// sums; the state's four columns last, two and two, so that one group waits on
// the one before for two multiply-adds and an addition, not for its inputs.
void lowPassBody(const double* matrix, uint32_t inputs, double* state, const float* x, size_t groups, float* out) {
    const double* inputColumns = matrix + 4 * Q24_LOW_PASS_ROWS;
    Double4 s = loadDouble4(state);
    for (size_t g = 0; g < groups; ++g, x += inputs, out += 4) {
        Double4 lo0 = {0, 0, 0, 0}, hi0 = lo0, lo1 = lo0, hi1 = lo0;
        uint32_t j = 0;
        for (; j + 2 <= inputs; j += 2) {
            const double* c = inputColumns + j * Q24_LOW_PASS_ROWS;
            double a = x[j], b = x[j + 1];
            lo0 += loadDouble4(c) * a, hi0 += loadDouble4(c + 4) * a;
            lo1 += loadDouble4(c + 8) * b, hi1 += loadDouble4(c + 12) * b;
        }
        if (j < inputs) {
            const double* c = inputColumns + j * Q24_LOW_PASS_ROWS;
            lo0 += loadDouble4(c) * double(x[j]), hi0 += loadDouble4(c + 4) * double(x[j]);
        }
        lo0 += loadDouble4(matrix) * s[0] + loadDouble4(matrix + 8) * s[1];
        hi0 += loadDouble4(matrix + 4) * s[0] + loadDouble4(matrix + 12) * s[1];
        lo1 += loadDouble4(matrix + 16) * s[2] + loadDouble4(matrix + 24) * s[3];
        hi1 += loadDouble4(matrix + 20) * s[2] + loadDouble4(matrix + 28) * s[3];
        s = lo0 + lo1;
        Float4 y = __builtin_convertvector(hi0 + hi1, Float4);
        __builtin_memcpy(out, &y, sizeof y);
    }
    storeDouble4(state, s);
}

// The two halves of x run as separate recurrences, side by side with a second
// frequency's: a vector holds (a, first half), (a, second half), (b, first),
// (b, second), so each recurrence waits on one multiply-add per two samples of
// x. Each half's result s1 - e^{-iw}s2 is its DFT up to a common turn; the second
// half's is turned by e^{-iwH} (H = length / 2, found by squaring) and added.
void powersBody(const double* x, size_t length, const double* omega, int count, double* power) {
    enum { PAIRS = 6 };
    static_assert(PAIRS * 2 == Q24_MOST_POWERS, "six pairs of frequencies");
    double cosW[Q24_MOST_POWERS], sinW[Q24_MOST_POWERS];
    for (int k = 0; k < Q24_MOST_POWERS; ++k) {
        // Unused lanes run at a quarter of the rate, where they stay bounded.
        cosW[k] = k < count ? __builtin_cos(omega[k]) : 0.0;
        sinW[k] = __builtin_sqrt(1 - cosW[k] * cosW[k]);
    }
    Double4 c[PAIRS];
    for (int k = 0; k < PAIRS; ++k) {
        double a = 2 * cosW[2 * k], b = 2 * cosW[2 * k + 1];
        c[k] = Double4{a, a, b, b};
    }
    // Named, so that all twelve stay in registers.
    Double4 p0 = {0, 0, 0, 0}, p1 = p0, p2 = p0, p3 = p0, p4 = p0, p5 = p0;
    Double4 q0 = p0, q1 = p0, q2 = p0, q3 = p0, q4 = p0, q5 = p0;
    const size_t half = length / 2;
    // Two samples a turn, p and q taking turns as the newer value: nothing to move.
    size_t n = 0;
    for (; n + 2 <= half; n += 2) {
        Double4 v = {x[n], x[n + half], x[n], x[n + half]};
        q0 = c[0] * p0 + (v - q0), q1 = c[1] * p1 + (v - q1), q2 = c[2] * p2 + (v - q2);
        q3 = c[3] * p3 + (v - q3), q4 = c[4] * p4 + (v - q4), q5 = c[5] * p5 + (v - q5);
        v = Double4{x[n + 1], x[n + 1 + half], x[n + 1], x[n + 1 + half]};
        p0 = c[0] * q0 + (v - p0), p1 = c[1] * q1 + (v - p1), p2 = c[2] * q2 + (v - p2);
        p3 = c[3] * q3 + (v - p3), p4 = c[4] * q4 + (v - p4), p5 = c[5] * q5 + (v - p5);
    }
    if (n < half) {
        Double4 v = {x[n], x[n + half], x[n], x[n + half]};
        Double4 t0 = c[0] * p0 + (v - q0), t1 = c[1] * p1 + (v - q1), t2 = c[2] * p2 + (v - q2);
        Double4 t3 = c[3] * p3 + (v - q3), t4 = c[4] * p4 + (v - q4), t5 = c[5] * p5 + (v - q5);
        q0 = p0, q1 = p1, q2 = p2, q3 = p3, q4 = p4, q5 = p5;
        p0 = t0, p1 = t1, p2 = t2, p3 = t3, p4 = t4, p5 = t5;
    }
    const Double4 p[PAIRS] = {p0, p1, p2, p3, p4, p5}, q[PAIRS] = {q0, q1, q2, q3, q4, q5};
    // e^{-iwH} for each frequency, four at a time.
    double turnRe[Q24_MOST_POWERS], turnIm[Q24_MOST_POWERS];
    for (int k = 0; k < Q24_MOST_POWERS; k += 4) {
        Double4 baseRe = loadDouble4(cosW + k), baseIm = -loadDouble4(sinW + k);
        Double4 re = {1, 1, 1, 1}, im = {0, 0, 0, 0};
        for (size_t e = half; e > 0; e >>= 1) {
            if (e & 1) {
                Double4 r = re * baseRe - im * baseIm;
                im = re * baseIm + im * baseRe;
                re = r;
            }
            Double4 r = baseRe * baseRe - baseIm * baseIm;
            baseIm = 2 * baseRe * baseIm;
            baseRe = r;
        }
        storeDouble4(turnRe + k, re);
        storeDouble4(turnIm + k, im);
    }
    for (int k = 0; k < count; ++k) {
        int lane = 2 * (k % 2);
        double s1First = p[k / 2][lane], s2First = q[k / 2][lane];
        double s1Second = p[k / 2][lane + 1], s2Second = q[k / 2][lane + 1];
        double firstRe = s1First - cosW[k] * s2First, firstIm = sinW[k] * s2First;
        double secondRe = s1Second - cosW[k] * s2Second, secondIm = sinW[k] * s2Second;
        double re = firstRe + turnRe[k] * secondRe - turnIm[k] * secondIm;
        double im = firstIm + turnRe[k] * secondIm + turnIm[k] * secondRe;
        power[k] = re * re + im * im;
    }
}

#undef ALWAYS_INLINE
