#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "analysis/double_lanes.h"
#include "analysis/sine_series.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The series as a scalar, in every lane of two and of four and among three
// scalars at once, other angles beside it, against the library over the whole reach: its ends, zero, the
// smallest angles (exact there) and a sweep.
TEST(SineSeries, AgreesWithTheLibraryOverItsReach) {
    const double points[] = {0,    -0.0, 5e-324, -1e-300, 1e-12, -3e-8, 0.016, 0.5, -1,
                             M_PI / 2, 2.0, -2.5, 2.7, -SINE_SERIES_REACH, SINE_SERIES_REACH};
    auto check = [](double x) {
        SCOPED_TRACE(testing::Message() << "x " << x);
        double expected = std::sin(x);
        double bound = std::fabs(x) < 1e-8 ? 0 : 1e-15;
        EXPECT_NEAR(sineSeries(x), expected, bound);
        for (int lane = 0; lane < 4; ++lane) {
            DoubleQuad four = {0.3, -2, 1e-9, 2.7};
            four[lane] = x;
            EXPECT_NEAR(sineSeries(four)[lane], expected, bound) << "lane " << lane << " of four";
            if (lane >= 2) continue;
            DoublePair two = {-1.2, 0.7};
            two[lane] = x;
            EXPECT_NEAR(sineSeries(two)[lane], expected, bound) << "lane " << lane << " of two";
        }
        // A few scalars at once: each exactly as alone.
        for (int at = 0; at < 3; ++at) {
            double three[3] = {-0.4, 2.6, 1e-7}, out[3];
            three[at] = x;
            sineSeriesOf(three, out);
            for (int k = 0; k < 3; ++k) {
#if FLT_EVAL_METHOD == 0
                EXPECT_EQ(out[k], sineSeries(three[k])) << "value " << k << " of three";
#else
                // x87: what each call keeps at the registers' width depends on where it is inlined.
                EXPECT_NEAR(out[k], sineSeries(three[k]), 1e-16 * (1 + std::fabs(out[k]))) << "value " << k << " of three";
#endif
            }
        }
    };
    for (double x : points) check(x);
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> angle(-SINE_SERIES_REACH, SINE_SERIES_REACH);
    double worst = 0;
    for (int k = 0; k < 200000; ++k) {
        double x = angle(random);
        worst = std::max(worst, std::fabs(sineSeries(x) - std::sin(x)));
    }
    EXPECT_LT(worst, 1e-15);
}

}  // namespace
