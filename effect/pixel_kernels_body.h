// The vector kernels' loops, written once over a lane type; included by pixel_kernels_sse2.cpp and
// pixel_kernels_avx2.cpp inside their anonymous namespace (so every function here is private to
// the including unit and compiled for its instruction set only).
//
// `Lanes` supplies: `Reg` (a register of `lanes` unsigned 32-bit words), load/store (unaligned),
// splat, add, mul (low 32 bits), and_, andnot (~a & b), or_, xor_, shl8, shl16, shr2 (logical),
// and gt (signed 32-bit a > b, all ones or all zeros per lane). All word arithmetic wraps modulo
// 2^32, exactly as the scalar code's uint32_t arithmetic does.
//
// Why the blur is exact. The straightforward pass (blur_passes.cpp) rewrites pixel (x, y) from
// its four diagonal neighbours in rows y - 1 and y + 1 and from source (x, y); it never reads
// row y itself. When row y is reached, row y - 1 is finished and row y + 1 is untouched,
// whatever order the pixels of row y are rewritten in. So a whole row can be computed from
// rows y - 1, y + 1 and the source and stored directly, `lanes` pixels at a time. The last
// vector of a row is moved left to end on column width - 2; the columns it computes twice get
// the same value twice, since nothing it reads has changed. Columns 0 and width - 1 are never
// stored. The threshold test "b < T" (T a double) arrives as the integer bound "b <= max_below"
// (see blur_passes_fast.cpp), compared unsigned by flipping the top bit of both sides.
#pragma once

template <class Lanes>
inline typename Lanes::Reg replicate_lanes(typename Lanes::Reg v) {
    return Lanes::or_(Lanes::or_(v, Lanes::shl8(v)), Lanes::shl16(v));
}

// One vector of the rule; `above` is all ones in the lanes where b is not below the threshold.
template <class Lanes, BlurRule rule>
inline typename Lanes::Reg blur_lanes(typename Lanes::Reg p, typename Lanes::Reg b, typename Lanes::Reg above) {
    using L = Lanes;
    if constexpr (rule == BlurRule::feedback) {
        // replicate(below ? p + 2b : b) = replicate(b + (below ? p + b : 0))
        return replicate_lanes<L>(L::add(b, L::andnot(above, L::add(p, b))));
    } else {
        const typename L::Reg below_value = rule == BlurRule::overlay
                                                ? L::add(L::xor_(p, b), b)
                                                : L::add(L::xor_(L::add(p, b), b), b);
        return L::or_(L::and_(above, replicate_lanes<L>(b)), L::andnot(above, below_value));
    }
}

// The pass of `job` for rows of at least Lanes::lanes interior pixels (width - 2 >= lanes).
template <class Lanes, BlurRule rule, bool never_below>
void blur_rows_lanes(const BlurJob& job) {
    using L = Lanes;
    using Reg = typename L::Reg;
    const ptrdiff_t w = job.width;
    const ptrdiff_t last = w - 1 - L::lanes;  // first column of the row's last vector
    const Reg top_bit = L::splat(0x80000000u);
    const Reg limit = L::splat(job.max_below ^ 0x80000000u);
    for (ptrdiff_t y = 1; y <= job.height - 2; ++y) {
        uint32_t* row = job.frame + y * w;
        const uint32_t* up = row - w;    // finished in this pass
        const uint32_t* down = row + w;  // not yet touched by this pass
        const uint32_t* src = job.source + y * w;
        for (ptrdiff_t x = 1;; x += L::lanes) {
            if (x > last) {
                x = last;
            }
            const Reg b = L::load(src + x);
            Reg result;
            if constexpr (never_below) {
                result = replicate_lanes<L>(b);
            } else {
                const Reg sum = L::add(L::add(L::load(up + x - 1), L::load(up + x + 1)),
                                       L::add(L::load(down + x - 1), L::load(down + x + 1)));
                const Reg above = L::gt(L::xor_(b, top_bit), limit);
                result = blur_lanes<L, rule>(L::shr2(sum), b, above);
            }
            L::store(row + x, result);
            if (x == last) {
                break;
            }
        }
    }
}

template <class Lanes>
void blur_rows(const BlurJob& job) {
    if (job.width - 2 < Lanes::lanes) {
        portable_kernels.blur_rows(job);  // rows narrower than one vector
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
void shift_copy(uint32_t* dst, const uint32_t* src, ptrdiff_t count) {
    ptrdiff_t k = 0;
    for (; k + Lanes::lanes <= count; k += Lanes::lanes) {
        Lanes::store(dst + k, Lanes::shl16(Lanes::load(src + k)));
    }
    for (; k < count; ++k) {
        dst[k] = src[k] << 16;
    }
}

template <class Lanes>
void scale_copy(uint32_t* dst, const uint32_t* src, ptrdiff_t count, uint32_t factor) {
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
