// The fast passes' inner loops, one table per vector path; used only by the fast passes in effect/.
//
// A kernel is a plain loop over whole rows or runs of words; the callers (blur_passes_fast.cpp,
// source_feedback_fast.cpp) check the sizes, turn the threshold into an integer bound and set
// the scan cursor. Each vector path lives in a translation unit of its own
// (pixel_kernels_sse2.cpp, pixel_kernels_avx2.cpp, pixel_kernels_avx512.cpp; the last two
// compiled for their instruction sets and entered only when the processor has them;
// pixel_kernels_simd128.cpp for WebAssembly). This header therefore declares data and functions
// only: an inline function defined here could be compiled with AVX2 instructions in the AVX2 unit
// and then picked by the linker for everybody.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effect/cpu_features.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TESSORA_HAVE_SSE2_KERNELS 1
#else
#define TESSORA_HAVE_SSE2_KERNELS 0
#endif

// TESSORA_AVX2_KERNELS and TESSORA_AVX512_KERNELS are defined by effect/CMakeLists.txt when it
// builds the AVX2 and AVX-512 units.
#if defined(TESSORA_AVX2_KERNELS) && TESSORA_HAVE_SSE2_KERNELS
#define TESSORA_HAVE_AVX2_KERNELS 1
#else
#define TESSORA_HAVE_AVX2_KERNELS 0
#endif
#if defined(TESSORA_AVX512_KERNELS) && TESSORA_HAVE_AVX2_KERNELS
#define TESSORA_HAVE_AVX512_KERNELS 1
#else
#define TESSORA_HAVE_AVX512_KERNELS 0
#endif

// WebAssembly's 128-bit vectors: the page's build compiles everything with -msimd128, and an engine
// without them refuses the whole module, so where they are compiled they can run.
#if defined(__wasm_simd128__)
#define TESSORA_HAVE_SIMD128_KERNELS 1
#else
#define TESSORA_HAVE_SIMD128_KERNELS 0
#endif

namespace tessora {

// The pixel rule of a blur pass (effect/blur_passes.h); p = diagonal average, b = source value.
enum class BlurRule {
    feedback,    // below: replicate(p + 2b); else replicate(b)
    overlay,     // below: (p ^ b) + b;       else replicate(b)
    accumulate,  // below: ((p + b) ^ b) + b; else replicate(b)
};

// An in-place blur pass, or the rows first_row .. end_row - 1 of one (a pass runs its rows 1 ..
// height - 2 in increasing order; it may be cut into consecutive ranges), columns 1 .. width-2,
// as the kernels see it. The caller has turned the pass's threshold into `never_below` /
// `max_below` (set_blur_threshold), so that "b is below the threshold" is exactly
// !never_below && b <= max_below for every 32-bit b. frame and source must not overlap.
struct BlurJob {
    std::uint32_t* frame;         // width x height words, row-major, read and written
    const std::uint32_t* source;  // width x height words, read
    ptrdiff_t width;              // pixels, 3 or more
    ptrdiff_t height;             // pixels, 3 or more
    ptrdiff_t first_row;          // first row to rewrite, 1 or more
    ptrdiff_t end_row;            // one past the last row to rewrite, at most height - 1
    BlurRule rule;
    bool never_below;         // true: every pixel takes the replicate rule
    std::uint32_t max_below;  // otherwise: the largest source value below the threshold
};

// Sets never_below / max_below so that the test above is exactly "double(b) < t" (t may be any
// double: fractional, negative, NaN, infinite). Defined in blur_passes_fast.cpp.
void set_blur_threshold(BlurJob& job, double t);

struct PixelKernels {
    // The rows of `job`, one after the other (each row depends only on the finished row above,
    // the untouched row below and the source, never on its own left neighbour).
    void (*blur_rows)(const BlurJob& job);
    // dst[k] = src[k] << 16 (unsigned, top 16 bits lost) for k in 0 .. count-1; no overlap.
    void (*shift_copy)(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count);
    // dst[k] = src[k] * factor mod 2^32 for k in 0 .. count-1; no overlap.
    void (*scale_copy)(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count,
                       std::uint32_t factor);
};

extern const PixelKernels kPortableKernels;
#if TESSORA_HAVE_SSE2_KERNELS
extern const PixelKernels kSse2Kernels;
#endif
#if TESSORA_HAVE_AVX2_KERNELS
extern const PixelKernels kAvx2Kernels;
#endif
#if TESSORA_HAVE_AVX512_KERNELS
extern const PixelKernels kAvx512Kernels;
#endif
#if TESSORA_HAVE_SIMD128_KERNELS
extern const PixelKernels kSimd128Kernels;
#endif

// The table of `path`, which must be supported (vector_path_supported); others give the portable
// one.
const PixelKernels& pixel_kernels(VectorPath path);

}  // namespace tessora
