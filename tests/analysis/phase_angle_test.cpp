#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/phase_angle.h"

namespace {

// Every octant and its edges, the axes with both signs of zero, and lengths from
// a baseband far below the receiver's silence floor to full scale and beyond.
TEST(PhaseAngle, AgreesWithTheLibraryWithinANanoradianEverywhere) {
    const double points[][2] = {
        {0, 1},      {0, -1},     {-0.0, 1},   {-0.0, -1},  {1, 0},     {-1, 0},    {1, -0.0},  {-1, -0.0},
        {0, 0},      {-0.0, 0},   {0, -0.0},   {-0.0, -0.0}, {1, 1},    {-1, 1},    {1, -1},    {-1, -1},
        {0.41, 1},   {1, 0.41},   {-0.41, -1}, {-1, 0.41},  {1e-20, 3e-20}, {3e30, -1e30}, {5e-324, 1},
        {1, 5e-324}, {0.999999, 1}, {1, 0.999999},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "y " << p[0] << ", x " << p[1]);
        EXPECT_NEAR(phaseAngle(p[0], p[1]), std::atan2(p[0], p[1]), 1e-9);
        EXPECT_EQ(std::signbit(phaseAngle(p[0], p[1])), std::signbit(std::atan2(p[0], p[1])));
    }
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI), length(-12, 3);
    double worst = 0;
    for (int k = 0; k < 1000000; ++k) {
        double a = angle(random), r = std::pow(10.0, length(random));
        double y = r * std::sin(a), x = r * std::cos(a);
        worst = std::max(worst, std::fabs(phaseAngle(y, x) - std::atan2(y, x)));
    }
    EXPECT_LT(worst, 1e-9);
}

}  // namespace
