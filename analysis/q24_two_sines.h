#pragma once
// Two sines in a sequence of DFT values of one bin, taken at a fixed hop with
// one phase reference: a steady sine turns its value by one angle from each to
// the next, so v[f] = c1·z1^f + c2·z2^f for two sines, and v[f + 2] =
// a1·v[f + 1] + a2·v[f] with z1, z2 the roots of z² - a1·z - a2. The fit takes
// a1 and a2 by least squares over the sequence, then c1 and c2 for those roots.
//
// The steady press (Q24Detector) measures a key's tone with it where speech or
// music fills the tone's bin: one sine's mean turn is pulled toward the other
// sound's, the two sines' model gives the tone its own turn.
#include <complex>
#include <cstddef>

struct Q24TwoSines {
    bool found = false;  // two roots, one of them near the unit circle
    double turn = 0;     // radians per hop of the root nearest no turn at all
    double otherTurn = 0;
    double share = 0;    // that sine's power over both sines' power
};

// values: count of them, one per hop. A root counts as a sine within
// 1 ± magnitudeSlack of the unit circle; found is false where the sequence is
// too short (under four values) or holds one sine only (the system is singular).
Q24TwoSines fitTwoSines(const std::complex<double>* values, size_t count, double magnitudeSlack);
