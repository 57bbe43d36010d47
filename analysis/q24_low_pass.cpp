/*
 * Turns the two filter sections into matrices once, in design(), then advances the signal a whole
 * group of inputs at a time through the kernel. run() and flush() share the filter state and the
 * buffer of waiting inputs, so design() has to come first and flush() last, with clear() before an
 * unrelated signal.
 */
#include "analysis/q24_low_pass.h"

#include <algorithm>
#include <cstring>

#include "analysis/biquad.h"

namespace {

// Column c of the map from (state, inputs) to (next state, kept outputs): the two
// sections run from unit state c (c < 4), or from rest over unit input c - 4.
std::vector<double> blockMatrix(const LowPassBiquad (&design)[2], uint32_t inputs, uint32_t step) {
    std::vector<double> matrix(size_t(4 + inputs) * Q24_LOW_PASS_ROWS, 0.0);
    for (uint32_t c = 0; c < 4 + inputs; ++c) {
        LowPassBiquad f[2] = {design[0], design[1]};
        double unit[4] = {0, 0, 0, 0};
        if (c < 4) unit[c] = 1;
        f[0].setState(unit[0], unit[1]);
        f[1].setState(unit[2], unit[3]);
        double* column = matrix.data() + size_t(c) * Q24_LOW_PASS_ROWS;
        for (uint32_t j = 0; j < inputs; ++j) {
            double y = f[1].filter(f[0].filter(c >= 4 && j == c - 4 ? 1.0 : 0.0));
            // Rows 0 to 3 hold the next state, so kept outputs start at row 4: with step 3, j = 2
            // fills row 4 and j = 5 row 5.
            if ((j + 1) % step == 0) column[4 + (j + 1) / step - 1] = y;
        }
        f[0].getState(column[0], column[1]);
        f[1].getState(column[2], column[3]);
    }
    return matrix;
}

// The inputs' columns (those after the state's four), in float.
std::vector<float> inputColumnsOf(const std::vector<double>& matrix) {
    return std::vector<float>(matrix.begin() + 4 * Q24_LOW_PASS_ROWS, matrix.end());
}

}  // namespace

void Q24LowPass::design(uint32_t rate, double cutoff, uint32_t decimation) {
    step = decimation;
    // Butterworth of 4th order as two sections (the Q of each pole pair).
    const LowPassBiquad sections[2] = {LowPassBiquad(rate, cutoff, 0.54119610), LowPassBiquad(rate, cutoff, 1.30656296)};
    group = blockMatrix(sections, GROUP_OUTPUTS * step, step);
    single = blockMatrix(sections, step, step);
    groupInputs = inputColumnsOf(group);
    singleInputs = inputColumnsOf(single);
    // Cut down to the state's columns only after the input columns have been copied out above.
    group.resize(4 * Q24_LOW_PASS_ROWS);
    single.resize(4 * Q24_LOW_PASS_ROWS);
    waiting.assign(size_t(GROUP_OUTPUTS) * step, 0.0f);
    clear();
}

void Q24LowPass::clear() {
    std::fill(state, state + 4, 0.0);
    waitingCount = 0;
}

size_t Q24LowPass::run(const Q24Kernels& kernels, const float* in, size_t count, float* out, size_t& produced) {
    const size_t inputs = waiting.size();
    produced = 0;
    // A partly filled group is completed before input is read directly, which keeps samples in
    // order; the call then returns, leaving the remainder of in to the next one.
    if (waitingCount > 0 || count < inputs) {
        size_t taken = std::min(inputs - waitingCount, count);
        std::memcpy(waiting.data() + waitingCount, in, taken * sizeof(float));
        waitingCount += taken;
        if (waitingCount == inputs) {
            kernels.lowPass(group.data(), groupInputs.data(), uint32_t(inputs), state, waiting.data(), 1, out);
            produced = GROUP_OUTPUTS;
            waitingCount = 0;
        }
        return taken;
    }
    // With step 3 a group is 12 inputs: 1000 samples hold 83 groups, capped at 64, so 768 are
    // taken and 256 outputs made.
    size_t groups = std::min(count / inputs, size_t(MOST_OUTPUTS / GROUP_OUTPUTS));
    kernels.lowPass(group.data(), groupInputs.data(), uint32_t(inputs), state, in, groups, out);
    produced = groups * GROUP_OUTPUTS;
    return groups * inputs;
}

size_t Q24LowPass::flush(const Q24Kernels& kernels, float* out) {
    size_t outputs = waitingCount / step;
    for (size_t k = 0; k < outputs; ++k) {
        float four[GROUP_OUTPUTS];
        // The single matrix has one output row filled, so only four[0] carries a result.
        kernels.lowPass(single.data(), singleInputs.data(), step, state, waiting.data() + k * step, 1, four);
        out[k] = four[0];
    }
    size_t rest = waitingCount - outputs * step;
    // Fewer than step inputs remain; they move to the front, where run() appends.
    std::memmove(waiting.data(), waiting.data() + outputs * step, rest * sizeof(float));
    waitingCount = rest;
    return outputs;
}
