// The AVX2 kernels of the fast passes (8 words per instruction); compiled with -mavx2 and entered
// only when the processor reports AVX2 (cpu_features.cpp). Includes nothing with inline functions
// of external linkage, so no AVX2 code can leak into the rest of the program.
#include "effect/pixel_kernels.h"

#if TESSORA_HAVE_AVX2_KERNELS && defined(__AVX2__)

#include <immintrin.h>

namespace tessora {
namespace {

struct Avx2Lanes {
    using Reg = __m256i;
    static constexpr ptrdiff_t lanes = 8;

    static Reg load(const std::uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void store(std::uint32_t* p, Reg v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Reg splat(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Reg add(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg xor_(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    static Reg shl16(Reg v) { return _mm256_slli_epi32(v, 16); }
    static Reg shr2(Reg v) { return _mm256_srli_epi32(v, 2); }
    static Reg replicate(Reg v) {
        return _mm256_or_si256(_mm256_or_si256(v, _mm256_slli_epi32(v, 8)),
                               _mm256_slli_epi32(v, 16));
    }

    // The threshold mask holds the lanes ABOVE the bound (b > max_below) as all ones: a signed
    // comparison of both sides with their top bit flipped is the unsigned comparison.
    using Mask = Reg;
    static Reg limit(std::uint32_t max_below) { return splat(max_below ^ 0x80000000u); }
    static Mask threshold_mask(Reg b, Reg limit) {
        return _mm256_cmpgt_epi32(xor_(b, splat(0x80000000u)), limit);
    }
    static Reg add_below(Mask above, Reg a, Reg b) { return add(a, _mm256_andnot_si256(above, b)); }
    static Reg select_below(Mask above, Reg x, Reg y) {
        return _mm256_or_si256(_mm256_andnot_si256(above, x), _mm256_and_si256(above, y));
    }
    static Reg mul(Reg a, Reg b) { return _mm256_mullo_epi32(a, b); }
};

#include "effect/pixel_kernels_body.h"

}  // namespace

const PixelKernels kAvx2Kernels = kernels_of<Avx2Lanes>();

}  // namespace tessora

#elif TESSORA_HAVE_AVX2_KERNELS
#error "pixel_kernels_avx2.cpp must be compiled with -mavx2"
#endif
