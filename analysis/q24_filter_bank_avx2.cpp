// The AVX2 and FMA copy of the q24 kernels: built with -mavx2 -mfma where the
// target is x86-64 (CMakeLists.txt), an unavailable entry elsewhere.
#include "analysis/q24_filter_bank.h"

#include "analysis/processor_features.h"
#include "analysis/sine_series.h"

#if defined(__AVX2__) && defined(__FMA__)
namespace {

#define Q24_VECTOR_BYTES 32
#include "analysis/q24_filter_bank_body.h"

}  // namespace

const Q24Kernels Q24KernelsAvx2 = {"avx2", processorHasAvx2AndFma, filterBody, turnBody, lowPassBody, sumFrameBody, powersBody};
#else
namespace {
bool never() { return false; }
}  // namespace

const Q24Kernels Q24KernelsAvx2 = {"avx2", never, nullptr, nullptr, nullptr, nullptr, nullptr};
#endif
