#pragma once
// sin x for |x| <= SINE_SERIES_REACH from its Taylor series, as a scalar double
// or in every lane of a GCC vector of doubles (double_lanes.h), without a call
// into the maths library: within 1e-15 of std::sin over the reach (the series
// stops at x^25, whose next term is under 4e-17 there; the rest is rounding),
// 0 for either zero. The q24 detector takes its few sines of bounded angles a
// frame from it, where the library's took a twentieth of its time.

#include <cfloat>

constexpr double SINE_SERIES_REACH = 2.75;

// Always inlined, so the vectors never pass between functions: no calling convention applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// (-1)^k / (2k + 1)!, k = 1 to 12.
constexpr double SINE_SERIES_TERMS[] = {
    -1.0 / 6,
    1.0 / 120,
    -1.0 / 5040,
    1.0 / 362880,
    -1.0 / 39916800,
    1.0 / 6227020800,
    -1.0 / 1307674368000,
    1.0 / 355687428096000,
    -1.0 / 121645100408832000,
    1.0 / 51090942171709440000.0,
    -1.0 / 25852016738884976640000.0,
    1.0 / 15511210043330985984000000.0,
};

template <typename Double>
inline __attribute__((always_inline)) Double sineSeries(Double x) {
    const double* C = SINE_SERIES_TERMS;
    Double u = x * x;
    Double p = u * C[11] + C[10];
    for (int k = 9; k >= 0; --k) p = p * u + C[k];
    return x + x * u * p;
}

// The sines of a few scalars, each rounded as sineSeries rounds it alone: their
// chains side by side, which one at a time wait on each other's twelve steps
// (no vector here: a 32-bit build would pass it back through memory).
template <int N>
inline __attribute__((always_inline)) void sineSeriesOf(const double (&x)[N], double (&out)[N]) {
#if FLT_EVAL_METHOD != 0
    // Where doubles are computed wider (the x87 of i686 builds) the arrays would
    // round what the scalar keeps in its registers: one at a time there.
    for (int i = 0; i < N; ++i) out[i] = sineSeries(x[i]);
#else
    const double* C = SINE_SERIES_TERMS;
    double u[N], p[N];
    for (int i = 0; i < N; ++i) u[i] = x[i] * x[i], p[i] = u[i] * C[11] + C[10];
    for (int k = 9; k >= 0; --k)
        for (int i = 0; i < N; ++i) p[i] = p[i] * u[i] + C[k];
    for (int i = 0; i < N; ++i) out[i] = x[i] + x[i] * u[i] * p[i];
#endif
}

#pragma GCC diagnostic pop
