// The portable kernels of the fast passes (plain C++, any processor) and the table lookup.
#include "effect/pixel_kernels.h"

#include "effect/number_rules.h"

namespace tessora {
namespace {

// With p = 10 and b = 20 below the threshold, feedback gives replicate(50) = 0x323232, overlay
// gives (10 ^ 20) + 20 = 50 and accumulate gives (30 ^ 20) + 20 = 30.
template <BlurRule rule>
std::uint32_t blur_pixel(std::uint32_t p, std::uint32_t b, bool below) {
    if (!below) {
        return replicate(b);
    }
    switch (rule) {
        case BlurRule::feedback:
            return replicate(p + 2u * b);
        case BlurRule::overlay:
            return (p ^ b) + b;
        case BlurRule::accumulate:
            return ((p + b) ^ b) + b;
    }
    return 0u;
}

template <BlurRule rule>
void blur_rows_with(const BlurJob& job) {
    const ptrdiff_t w = job.width;
    for (ptrdiff_t y = job.first_row; y < job.end_row; ++y) {
        std::uint32_t* row = job.frame + y * w;
        const std::uint32_t* up = row - w;    // finished in this pass
        const std::uint32_t* down = row + w;  // not yet touched by this pass
        const std::uint32_t* src = job.source + y * w;
        for (ptrdiff_t x = 1; x <= w - 2; ++x) {
            // The sum wraps modulo 2^32 before the shift, so four neighbours of 0x40000000 give p
            // = 0. Shifting each term first would change results and break agreement with the
            // vector kernels.
            const std::uint32_t p = (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]) >> 2;
            const std::uint32_t b = src[x];
            // The separate flag is needed because no max_below can reject every value: even a
            // bound of 0 lets b = 0 through.
            row[x] = blur_pixel<rule>(p, b, !job.never_below && b <= job.max_below);
        }
    }
}

// The rule is chosen once per job. Vector kernels hand rows narrower than one register to this
// function, so its results must match theirs bit for bit.
void blur_rows(const BlurJob& job) {
    switch (job.rule) {
        case BlurRule::feedback:
            blur_rows_with<BlurRule::feedback>(job);
            break;
        case BlurRule::overlay:
            blur_rows_with<BlurRule::overlay>(job);
            break;
        case BlurRule::accumulate:
            blur_rows_with<BlurRule::accumulate>(job);
            break;
    }
}

// A count of zero or less writes nothing.
void shift_copy(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count) {
    for (ptrdiff_t k = 0; k < count; ++k) {
        dst[k] = src[k] << 16;
    }
}

void scale_copy(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count,
                std::uint32_t factor) {
    for (ptrdiff_t k = 0; k < count; ++k) {
        dst[k] = src[k] * factor;
    }
}

}  // namespace

const PixelKernels kPortableKernels = {blur_rows, shift_copy, scale_copy};

const PixelKernels& pixel_kernels(VectorPath path) {
    switch (path) {
        case VectorPath::portable:
            break;
        case VectorPath::sse2:
#if TESSORA_HAVE_SSE2_KERNELS
            return kSse2Kernels;
#else
            break;
#endif
        case VectorPath::avx2:
#if TESSORA_HAVE_AVX2_KERNELS
            // The table's code would hit illegal instructions on a processor lacking AVX2, so an
            // unsupported request falls through to the portable table.
            if (vector_path_supported(VectorPath::avx2)) {
                return kAvx2Kernels;
            }
#endif
            break;
        case VectorPath::avx512:
#if TESSORA_HAVE_AVX512_KERNELS
            if (vector_path_supported(VectorPath::avx512)) {
                return kAvx512Kernels;
            }
#endif
            break;
        case VectorPath::simd128:
#if TESSORA_HAVE_SIMD128_KERNELS
            return kSimd128Kernels;
#else
            break;
#endif
    }
    return kPortableKernels;
}

}  // namespace tessora
