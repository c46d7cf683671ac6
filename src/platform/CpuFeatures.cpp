/*
 * Answers which processor features the running machine offers, so that callers can choose a code
 * path. The file-local queries read cpuid, and the public functions keep each answer in a static
 * that is set on the first call. Builds for other processors answer false.
 */
#include "platform/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vorlinde::platform {

namespace {

bool QueryMmx()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

bool QueryFastGathers()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return false;
    const bool amd = b == 0x68747541u && d == 0x69746e65u && c == 0x444d4163u;  // "AuthenticAMD"
    if (!amd || !__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned base = (a >> 8) & 0xF;
    // The extended family counts only when the base field is 0xF: base 0xF plus extended 0xA gives
    // 0x19, the lowest family accepted here.
    const unsigned family = base == 0xF ? base + ((a >> 20) & 0xFF) : base;
    return family >= 0x19;
#else
    return false;
#endif
}

} // namespace

bool HasMmx()
{
    // Asked once: every scene's cylinder renderer asks, and cpuid traps to
    // the hypervisor in a virtual machine, which costs microseconds a time.
    static const bool mmx = QueryMmx();
    return mmx;
}

bool HasAvx2()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool HasFastGathers()
{
    // The family test alone is not enough: AVX2 must be usable too, since the gather instructions
    // belong to it.
    static const bool fast = QueryFastGathers() && HasAvx2();
    return fast;
}

} // namespace vorlinde::platform
