#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/phase_angle.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The angle of one vector, taken in the given lane with other vectors beside it.
double angleInLane(double y, double x, int lane) {
    DoubleQuad ys = {0.3, -2, 0, 1e-9}, xs = {-1, 0.5, -0.0, 7};
    ys[lane] = y;
    xs[lane] = x;
    DoubleQuad angles = phaseAngles(ys, xs);
    return angles[lane];
}

// Every octant and its edges, the axes with both signs of zero, and lengths from
// a baseband far below the receiver's silence floor to full scale and beyond,
// in every lane.
TEST(PhaseAngle, AgreesWithTheLibraryWithinANanoradianEverywhere) {
    const double points[][2] = {
        {0, 1},      {0, -1},     {-0.0, 1},   {-0.0, -1},  {1, 0},     {-1, 0},    {1, -0.0},  {-1, -0.0},
        {0, 0},      {-0.0, 0},   {0, -0.0},   {-0.0, -0.0}, {1, 1},    {-1, 1},    {1, -1},    {-1, -1},
        {0.41, 1},   {1, 0.41},   {-0.41, -1}, {-1, 0.41},  {1e-20, 3e-20}, {3e30, -1e30}, {5e-324, 1},
        {1, 5e-324}, {0.999999, 1}, {1, 0.999999},
    };
    for (const auto& p : points) {
        for (int lane = 0; lane < 4; ++lane) {
            SCOPED_TRACE(testing::Message() << "y " << p[0] << ", x " << p[1] << ", lane " << lane);
            double angle = angleInLane(p[0], p[1], lane);
            EXPECT_NEAR(angle, std::atan2(p[0], p[1]), 1e-9);
            EXPECT_EQ(std::signbit(angle), std::signbit(std::atan2(p[0], p[1])));
        }
    }
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI), length(-12, 3);
    double worst = 0;
    for (int k = 0; k < 250000; ++k) {
        DoubleQuad y, x;
        for (int lane = 0; lane < 4; ++lane) {
            double a = angle(random), r = std::pow(10.0, length(random));
            y[lane] = r * std::sin(a);
            x[lane] = r * std::cos(a);
        }
        DoubleQuad got = phaseAngles(y, x);
        for (int lane = 0; lane < 4; ++lane) worst = std::max(worst, std::fabs(got[lane] - std::atan2(y[lane], x[lane])));
    }
    EXPECT_LT(worst, 1e-9);
}

}  // namespace
