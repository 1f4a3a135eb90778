// The SSE2 kernels of the fast passes (4 words per instruction); the x86-64 baseline.
#include "effect/pixel_kernels.h"

#if TESSORA_HAVE_SSE2_KERNELS

#include <emmintrin.h>

namespace tessora {
namespace {

struct Sse2Lanes {
    using Reg = __m128i;
    static constexpr ptrdiff_t lanes = 4;

    static Reg load(const std::uint32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void store(std::uint32_t* p, Reg v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static Reg splat(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Reg add(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    static Reg xor_(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    static Reg shl16(Reg v) { return _mm_slli_epi32(v, 16); }
    static Reg shr2(Reg v) { return _mm_srli_epi32(v, 2); }
    static Reg replicate(Reg v) {
        return _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_slli_epi32(v, 16));
    }

    // The threshold mask holds the lanes ABOVE the bound (b > max_below) as all ones: a signed
    // comparison of both sides with their top bit flipped is the unsigned comparison.
    using Mask = Reg;
    static Reg limit(std::uint32_t max_below) { return splat(max_below ^ 0x80000000u); }
    static Mask threshold_mask(Reg b, Reg limit) {
        return _mm_cmpgt_epi32(xor_(b, splat(0x80000000u)), limit);
    }
    static Reg add_below(Mask above, Reg a, Reg b) { return add(a, _mm_andnot_si128(above, b)); }
    static Reg select_below(Mask above, Reg x, Reg y) {
        return _mm_or_si128(_mm_andnot_si128(above, x), _mm_and_si128(above, y));
    }
    // Low 32 bits of each product: SSE2 multiplies lanes 0 and 2 (and, shifted, 1 and 3) to 64
    // bits.
    static Reg mul(Reg a, Reg b) {
        const Reg even = _mm_mul_epu32(a, b);
        const Reg odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
};

#include "effect/pixel_kernels_body.h"

}  // namespace

const PixelKernels kSse2Kernels = kernels_of<Sse2Lanes>();

}  // namespace tessora

#endif  // TESSORA_HAVE_SSE2_KERNELS
