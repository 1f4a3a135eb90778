// Run-time choice of the vector path (see cpu_features.h).
#include "effect/cpu_features.h"

#include "effect/pixel_kernels.h"

namespace tessora {
namespace {

// The build macro is tested first, so a build without the AVX2 kernels answers false even on a
// processor that has AVX2.
bool processor_has_avx2() {
#if TESSORA_HAVE_AVX2_KERNELS
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool processor_has_avx512() {
#if TESSORA_HAVE_AVX512_KERNELS
    // AVX2 is required too because the segment kernel of the avx512 path is the AVX2 one; a build
    // without AVX2 kernels therefore rules out avx512 as well.
    return __builtin_cpu_supports("avx512f") && processor_has_avx2();
#else
    return false;
#endif
}

}  // namespace

bool vector_path_supported(VectorPath path) {
    switch (path) {
        case VectorPath::portable:
            return true;
        case VectorPath::sse2:
            // Settled at build time, as for simd128: the macro must be defined, as 0 or 1, since
            // it is used here in an ordinary expression.
            return TESSORA_HAVE_SSE2_KERNELS != 0;
        case VectorPath::avx2:
            return processor_has_avx2();
        case VectorPath::avx512:
            return processor_has_avx512();
        case VectorPath::simd128:
            return TESSORA_HAVE_SIMD128_KERNELS != 0;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

VectorPath best_vector_path() {
    // Tested widest first, so AVX2 without AVX-512F gives avx2; portable needs no test.
    // Initialisation of a static local is thread-safe.
    static const VectorPath best = vector_path_supported(VectorPath::avx512) ? VectorPath::avx512
                                   : vector_path_supported(VectorPath::avx2) ? VectorPath::avx2
                                   : vector_path_supported(VectorPath::sse2) ? VectorPath::sse2
                                   : vector_path_supported(VectorPath::simd128)
                                       ? VectorPath::simd128
                                       : VectorPath::portable;
    return best;
}

// Returns string literals, which the caller must not free.
const char* vector_path_name(VectorPath path) {
    switch (path) {
        case VectorPath::portable:
            return "portable";
        case VectorPath::sse2:
            return "sse2";
        case VectorPath::avx2:
            return "avx2";
        case VectorPath::avx512:
            return "avx512";
        case VectorPath::simd128:
            return "simd128";
    }
    return "unknown";
}

}  // namespace tessora
