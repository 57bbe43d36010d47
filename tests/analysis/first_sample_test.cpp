#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/first_sample.h"

namespace {

// The receiver's own test, (n - edge) / samplesPerBit >= bits, against a search
// from well before: the answer is the test's first sample wherever the inverse
// lands, on a whole number, within rounding of one, or far from zero where a
// double's steps are coarse.
TEST(FirstSample, IsTheTestsOwnFirstSample) {
    struct Case {
        double edge, samplesPerBit, bits;
    };
    std::vector<Case> cases = {
        {0, 20, 0.25},          {0, 20, 0.75},     {1.5, 40, 9.5},         {3, 6.666666666666667, 0.75},
        {0.1, 0.3, 1},          {1e10 + 0.5, 6.75, 0.25}, {4503599627370495.0, 1, 0.5}, {7, 36.75, 9.5},
    };
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> fraction(0, 1);
    for (int k = 0; k < 2000; ++k) {
        double samplesPerBit = 5 + 75 * fraction(random), bits = std::floor(40 * fraction(random)) / 4;
        // Edges that put the inverse on a whole number, within an ulp of one, and anywhere.
        double whole = std::floor(1e6 * fraction(random)), edge = whole - bits * samplesPerBit;
        cases.push_back({edge, samplesPerBit, bits});
        cases.push_back({std::nextafter(edge, 0.0), samplesPerBit, bits});
        cases.push_back({std::nextafter(edge, 1e300), samplesPerBit, bits});
        cases.push_back({edge + fraction(random), samplesPerBit, bits});
    }
    for (const Case& c : cases) {
        auto holds = [&](uint64_t n) { return (double(n) - c.edge) / c.samplesPerBit >= c.bits; };
        double at = c.edge + c.bits * c.samplesPerBit;
        uint64_t expected = at > 3 ? uint64_t(at) - 3 : 0;
        while (!holds(expected)) ++expected;
        ASSERT_EQ(firstSampleWhere(at, holds), expected)
            << "edge " << c.edge << ", " << c.samplesPerBit << " per bit, " << c.bits << " bits";
    }
}

}  // namespace
