// The AVX2 and FMA copy of the q24 kernels: built with -mavx2 -mfma where the
// target is x86-64 (CMakeLists.txt), an unavailable entry elsewhere.
#include "analysis/q24_filter_bank.h"

#if defined(__AVX2__) && defined(__FMA__)
namespace {

#define Q24_VECTOR_BYTES 32
#include "analysis/q24_filter_bank_body.h"

bool hasAvx2AndFma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace

const Q24Kernels Q24KernelsAvx2 = {"avx2", hasAvx2AndFma, filterBody, turnBody, lowPassBody, sumFrameBody, powersBody};
#else
namespace {
bool never() { return false; }
}  // namespace

const Q24Kernels Q24KernelsAvx2 = {"avx2", never, nullptr, nullptr, nullptr, nullptr, nullptr};
#endif
