// The AVX-512 kernels of the fast passes (16 words per instruction, mask registers and three-way
// logic); compiled with -mavx512f and entered only when the processor reports AVX-512F
// (cpu_features.cpp). Like the AVX2 unit, it includes nothing with inline functions of external
// linkage.
#include "effect/pixel_kernels.h"

#if TESSORA_HAVE_AVX512_KERNELS && defined(__AVX512F__)

#include <immintrin.h>

namespace tessora {
namespace {

struct Avx512Lanes {
    using Reg = __m512i;
    static constexpr ptrdiff_t lanes = 16;
    static constexpr __mmask16 kAllLanes = 0xFFFF;

    static Reg load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static void store(std::uint32_t* p, Reg v) { _mm512_storeu_si512(p, v); }
    static Reg splat(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static Reg add(Reg a, Reg b) { return _mm512_add_epi32(a, b); }
    static Reg xor_(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
    // The shifts in their zero-masking form with every lane selected: the same instruction, but
    // GCC 12's plain forms trip -Wmaybe-uninitialized inside the compiler's own header.
    static Reg shl8(Reg v) { return _mm512_maskz_slli_epi32(kAllLanes, v, 8); }
    static Reg shl16(Reg v) { return _mm512_maskz_slli_epi32(kAllLanes, v, 16); }
    static Reg shr2(Reg v) { return _mm512_maskz_srli_epi32(kAllLanes, v, 2); }
    // v | v << 8 | v << 16 in one three-input OR (truth table 0xFE).
    static Reg replicate(Reg v) { return _mm512_ternarylogic_epi32(v, shl8(v), shl16(v), 0xFE); }

    // The threshold mask holds the lanes BELOW the bound (b <= max_below, unsigned) as set bits.
    using Mask = __mmask16;
    static Reg limit(std::uint32_t max_below) { return splat(max_below); }
    static Mask threshold_mask(Reg b, Reg limit) { return _mm512_cmple_epu32_mask(b, limit); }
    static Reg add_below(Mask below, Reg a, Reg b) { return _mm512_mask_add_epi32(a, below, a, b); }
    static Reg select_below(Mask below, Reg x, Reg y) {
        return _mm512_mask_blend_epi32(below, y, x);
    }
    static Reg mul(Reg a, Reg b) { return _mm512_mullo_epi32(a, b); }
};

#include "effect/pixel_kernels_body.h"

}  // namespace

const PixelKernels kAvx512Kernels = kernels_of<Avx512Lanes>();

}  // namespace tessora

#elif TESSORA_HAVE_AVX512_KERNELS
#error "pixel_kernels_avx512.cpp must be compiled with -mavx512f"
#endif
