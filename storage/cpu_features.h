#pragma once

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace pellik {

// The 512-bit vector instructions the CRC and the AES decryption use where
// the processor (and the system, which must save the 512-bit registers) has
// them: AVX-512 Foundation with VPCLMULQDQ, and with VAES.
#if defined(__x86_64__)
inline bool hasAvx512With(unsigned leaf7EcxBit) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return __builtin_cpu_supports("avx512f") && (c & leaf7EcxBit) != 0;
}
inline bool hasAvx512Vpclmulqdq() { return hasAvx512With(1u << 10); }
inline bool hasAvx512Vaes() { return hasAvx512With(1u << 9); }
#else
inline bool hasAvx512Vpclmulqdq() { return false; }
inline bool hasAvx512Vaes() { return false; }
#endif

}  // namespace pellik
