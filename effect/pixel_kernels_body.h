// The vector kernels' loops, written once over a lane type; included by the per-path units
// (pixel_kernels_sse2.cpp, _avx2.cpp, _avx512.cpp, _simd128.cpp) inside their anonymous
// namespace, so every function here is private to the including unit and compiled for its
// instruction set only.
//
// `Lanes` supplies: `Reg` (a register of `lanes` unsigned 32-bit words), load/store (unaligned),
// splat, add, xor_, mul (low 32 bits), shl16, shr2 (logical), replicate (v | v << 8 | v << 16),
// and the threshold test "b <= max_below" (unsigned) as a `Mask` of the path's own form:
// limit(max_below) prepares the bound, threshold_mask(b, limit) makes the mask, add_below(m, a, b)
// is a + (below ? b : 0) and select_below(m, x, y) is below ? x : y, lane by lane. All word
// arithmetic wraps modulo 2^32, exactly as the scalar code's uint32_t arithmetic does.
//
// Why the blur is exact. The straightforward pass (blur_passes.cpp) rewrites pixel (x, y) from
// its four diagonal neighbours in rows y - 1 and y + 1 and from source (x, y); it never reads
// row y itself. When row y is reached, row y - 1 is finished and row y + 1 is untouched,
// whatever order the pixels of row y are rewritten in. So a whole row can be computed from
// rows y - 1, y + 1 and the source and stored directly, `lanes` pixels at a time. The last
// vector of a row is moved left to end on column width - 2; the columns it computes twice get
// the same value twice, since nothing it reads has changed. Columns 0 and width - 1 are never
// stored. The threshold test "b < T" (T a double) arrives as the integer bound "b <= max_below"
// (set_blur_threshold in blur_passes_fast.cpp).
#pragma once

// One vector of the rule.
template <class Lanes, BlurRule rule>
inline typename Lanes::Reg blur_lanes(typename Lanes::Reg p, typename Lanes::Reg b,
                                      typename Lanes::Mask mask) {
    using L = Lanes;
    if constexpr (rule == BlurRule::feedback) {
        // replicate(below ? p + 2b : b) = replicate(b + (below ? p + b : 0))
        return L::replicate(L::add_below(mask, b, L::add(p, b)));
    } else {
        const typename L::Reg below_value = rule == BlurRule::overlay
                                                ? L::add(L::xor_(p, b), b)
                                                : L::add(L::xor_(L::add(p, b), b), b);
        return L::select_below(mask, below_value, L::replicate(b));
    }
}

// One vector of row `row` at column x: from the finished row above, the untouched row below and
// the source row.
template <class Lanes, BlurRule rule, bool never_below>
[[gnu::always_inline]] inline void blur_vector(std::uint32_t* row, const std::uint32_t* up,
                                               const std::uint32_t* down, const std::uint32_t* src,
                                               ptrdiff_t x, typename Lanes::Reg limit) {
    using L = Lanes;
    using Reg = typename L::Reg;
    const Reg b = L::load(src + x);
    if constexpr (never_below) {
        L::store(row + x, L::replicate(b));
    } else {
        const Reg sum = L::add(L::add(L::load(up + x - 1), L::load(up + x + 1)),
                               L::add(L::load(down + x - 1), L::load(down + x + 1)));
        L::store(row + x, blur_lanes<L, rule>(L::shr2(sum), b, L::threshold_mask(b, limit)));
    }
}

// The rows of `job`, whose rows hold at least Lanes::lanes interior pixels (width - 2 >= lanes).
template <class Lanes, BlurRule rule, bool never_below>
void blur_rows_lanes(const BlurJob& job) {
    using L = Lanes;
    const ptrdiff_t w = job.width;
    const ptrdiff_t last = w - 1 - L::lanes;  // first column of the row's last vector
    const typename L::Reg limit = L::limit(job.max_below);
    for (ptrdiff_t y = job.first_row; y < job.end_row; ++y) {
        std::uint32_t* row = job.frame + y * w;
        const std::uint32_t* up = row - w;    // finished in this pass
        const std::uint32_t* down = row + w;  // not yet touched by this pass
        const std::uint32_t* src = job.source + y * w;
#pragma GCC unroll 2
        for (ptrdiff_t x = 1; x < last; x += L::lanes) {
            blur_vector<L, rule, never_below>(row, up, down, src, x, limit);
        }
        blur_vector<L, rule, never_below>(row, up, down, src, last, limit);  // ends on column w - 2
    }
}

template <class Lanes>
void blur_rows(const BlurJob& job) {
    if (job.width - 2 < Lanes::lanes) {
        kPortableKernels.blur_rows(job);  // rows narrower than one vector
        return;
    }
    if (job.never_below) {
        blur_rows_lanes<Lanes, BlurRule::feedback, true>(job);  // every rule gives replicate(b)
        return;
    }
    switch (job.rule) {
        case BlurRule::feedback:
            blur_rows_lanes<Lanes, BlurRule::feedback, false>(job);
            break;
        case BlurRule::overlay:
            blur_rows_lanes<Lanes, BlurRule::overlay, false>(job);
            break;
        case BlurRule::accumulate:
            blur_rows_lanes<Lanes, BlurRule::accumulate, false>(job);
            break;
    }
}

template <class Lanes>
void shift_copy(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count) {
    ptrdiff_t k = 0;
    for (; k + Lanes::lanes <= count; k += Lanes::lanes) {
        Lanes::store(dst + k, Lanes::shl16(Lanes::load(src + k)));
    }
    for (; k < count; ++k) {
        dst[k] = src[k] << 16;
    }
}

template <class Lanes>
void scale_copy(std::uint32_t* dst, const std::uint32_t* src, ptrdiff_t count,
                std::uint32_t factor) {
    const typename Lanes::Reg m = Lanes::splat(factor);
    ptrdiff_t k = 0;
    for (; k + Lanes::lanes <= count; k += Lanes::lanes) {
        Lanes::store(dst + k, Lanes::mul(Lanes::load(src + k), m));
    }
    for (; k < count; ++k) {
        dst[k] = src[k] * factor;
    }
}

template <class Lanes>
constexpr PixelKernels kernels_of() {
    return PixelKernels{blur_rows<Lanes>, shift_copy<Lanes>, scale_copy<Lanes>};
}
