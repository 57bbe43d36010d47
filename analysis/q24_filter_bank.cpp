/*
 * Compiles the shared kernel body at the baseline width and picks, once, the first listed set
 * whose available() returns true.
 */
#include "analysis/q24_filter_bank.h"

#include "analysis/sine_series.h"

namespace {

// Needed before the include: 16 bytes give 4 float or 2 double lanes.
#define Q24_VECTOR_BYTES 16
#include "analysis/q24_filter_bank_body.h"

bool always() { return true; }

}  // namespace

const Q24Kernels Q24KernelsBaseline = {"baseline", always, filterBody, turnBody, lowPassBody, sumFrameBody, powersBody};

const Q24Kernels* const Q24KernelSets[Q24_KERNEL_SETS] = {&Q24KernelsAvx2, &Q24KernelsBaseline};

const Q24Kernels& chosenQ24Kernels() {
    static const Q24Kernels* const chosen = [] {  // thread-safe once
        for (const Q24Kernels* set : Q24KernelSets)
            if (set->available()) return set;
        // Not reached while the list holds the baseline, whose test always passes.
        return &Q24KernelsBaseline;
    }();
    return *chosen;
}
