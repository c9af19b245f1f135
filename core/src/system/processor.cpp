#include "system/processor.h"

namespace kelvra::detail {
namespace {

// Compiled for the baseline, as every check must be: it runs before anyone knows what the
// processor has.
ProcessorFeatures Find() {
    ProcessorFeatures features;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    // __builtin_cpu_supports takes string literals only.
#define KELVRA_HAS(feature) (__builtin_cpu_supports(feature) != 0)
    const bool bitScans = KELVRA_HAS("bmi") && KELVRA_HAS("bmi2") && KELVRA_HAS("popcnt");
    features.Avx2 = KELVRA_HAS("avx2") && bitScans;
    features.Avx512 = features.Avx2 && KELVRA_HAS("avx512f") && KELVRA_HAS("avx512bw") &&
                      KELVRA_HAS("avx512dq") && KELVRA_HAS("avx512vl") &&
                      KELVRA_HAS("avx512vbmi2") && KELVRA_HAS("avx512bitalg");
    features.Avx512MaskScans = KELVRA_HAS("avx512f") && KELVRA_HAS("avx512bw") && bitScans;
    features.Avx512Numbers = KELVRA_HAS("avx512f") && KELVRA_HAS("avx512bw") &&
                             KELVRA_HAS("avx512cd") && KELVRA_HAS("avx512dq") &&
                             KELVRA_HAS("avx512vl");
#undef KELVRA_HAS
#endif
    return features;
}

}  // namespace

const ProcessorFeatures& Processor() {
    static const ProcessorFeatures features = Find();
    return features;
}

}  // namespace kelvra::detail
