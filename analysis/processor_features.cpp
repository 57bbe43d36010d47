/*
 * Picks at compile time how AVX2 and FMA support is found, with a plain no as the last resort.
 */
#include "analysis/processor_features.h"

#include <cstddef>  // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>

bool processorHasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }
bool processorHasAvx2AndFma() { return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(FMA); }
#elif defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
bool processorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// The order matters: processorHasAvx2 initialises the processor data that the FMA lookup then
// reads.
bool processorHasAvx2AndFma() { return processorHasAvx2() && __builtin_cpu_supports("fma"); }
#else
bool processorHasAvx2() { return false; }
bool processorHasAvx2AndFma() { return false; }
#endif
