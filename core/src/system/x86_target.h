// Compiling part of a file for an x86 instruction set that the processor may lack: its callers
// check for it at run time before they call in. Internal to the core. Around the code:
//   KELVRA_TARGET_BEGIN("avx2,bmi2")
//   ...
//   KELVRA_TARGET_END()
// after the includes, which are compiled for the baseline.
#pragma once

#define KELVRA_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define KELVRA_TARGET_BEGIN(isa) \
    KELVRA_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define KELVRA_TARGET_END() KELVRA_PRAGMA(clang attribute pop)
#else
// GCC 12's AVX-512 headers make their "undefined" registers from themselves, which
// -Wmaybe-uninitialized reports wherever they are inlined (GCC bug 105593).
#define KELVRA_TARGET_BEGIN(isa)                                  \
    KELVRA_PRAGMA(GCC diagnostic push)                            \
    KELVRA_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized") \
    KELVRA_PRAGMA(GCC push_options)                               \
    KELVRA_PRAGMA(GCC target(isa))
#define KELVRA_TARGET_END() KELVRA_PRAGMA(GCC pop_options) KELVRA_PRAGMA(GCC diagnostic pop)
#endif
