#pragma once
// What the processor can run, for the loops that have a faster form.
//
// Where glibc has already asked the processor at start-up (Linux), its answer is
// read; elsewhere the compiler's run-time check asks. CPUID traps to the host in a
// virtual machine (about 6 µs a call measured on the build machine), and the
// compiler's check makes a dozen calls at start-up, a tenth of a millisecond for a
// program that may decode a 0.2 s file.
bool processorHasAvx2();
// AVX2 and the fused multiply-adds (FMA3) both.
bool processorHasAvx2AndFma();
