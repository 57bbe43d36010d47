#pragma once
// The q24 detector's front end above 8400 Hz: the 4th-order Butterworth low-pass
// (two LowPassBiquad sections) with every step-th output kept, so that the filter
// bank runs at the rate / step.
//
// The two sections are one linear system of four state values. Run a sample at
// a time, each sample waits on the one before through both sections; here four
// kept outputs are made at once from the state and the 4·step inputs that lead
// to them, as a matrix found by running the sections themselves on unit states
// and unit inputs. The inputs' part does not wait on the state, so the work runs
// side by side; the results are those of the sections to rounding (the
// inputs' part in float, about 1e-7 of the signal). Groups
// start at the first sample after clear(): the outputs do not depend on how
// the input is cut into calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/q24_filter_bank.h"

class Q24LowPass {
public:
    enum { GROUP_OUTPUTS = 4, MOST_OUTPUTS = 256 };

    void design(uint32_t rate, double cutoff, uint32_t step);
    void clear();

    // Takes up to count samples (at least one) and writes the outputs that
    // complete (at most MOST_OUTPUTS) to out; returns the samples taken. Inputs
    // short of a group of 4·step wait for the next call.
    size_t run(const Q24Kernels& kernels, const float* in, size_t count, float* out, size_t& produced);
    // The end of the signal: the waiting inputs, one output for each whole step
    // of them; returns the outputs written (fewer than GROUP_OUTPUTS).
    size_t flush(const Q24Kernels& kernels, float* out);

private:
    uint32_t step = 1;
    // Columns of Q24_LOW_PASS_ROWS: four outputs from 4·step inputs, one from
    // step; the state's four in double, the inputs' in float.
    std::vector<double> group, single;
    std::vector<float> groupInputs, singleInputs;
    double state[4] = {};
    std::vector<float> waiting;
    size_t waitingCount = 0;
};
