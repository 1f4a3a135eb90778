// The WebAssembly SIMD128 kernels of the fast passes (4 words per instruction); built only for the
// page (Emscripten, -msimd128), where every engine that runs the module runs these instructions.
#include "effect/pixel_kernels.h"

#if TESSORA_HAVE_SIMD128_KERNELS

#include <wasm_simd128.h>

namespace tessora {
namespace {

struct Simd128Lanes {
    using Reg = v128_t;
    static constexpr ptrdiff_t lanes = 4;

    static Reg load(const std::uint32_t* p) { return wasm_v128_load(p); }
    static void store(std::uint32_t* p, Reg v) { wasm_v128_store(p, v); }
    static Reg splat(std::uint32_t v) { return wasm_u32x4_splat(v); }
    static Reg add(Reg a, Reg b) { return wasm_i32x4_add(a, b); }
    static Reg xor_(Reg a, Reg b) { return wasm_v128_xor(a, b); }
    static Reg shl16(Reg v) { return wasm_i32x4_shl(v, 16); }
    static Reg shr2(Reg v) { return wasm_u32x4_shr(v, 2); }
    static Reg replicate(Reg v) {
        return wasm_v128_or(wasm_v128_or(v, wasm_i32x4_shl(v, 8)), wasm_i32x4_shl(v, 16));
    }

    // The threshold mask holds the lanes ABOVE the bound (b > max_below) as all ones: a signed
    // comparison of both sides with their top bit flipped is the unsigned comparison, and in the
    // engines' x86 code two instructions where i32x4.gt_u takes four (about 5 % of the blur in
    // V8). Note wasm_v128_andnot(a, b) is a & ~b.
    using Mask = Reg;
    static Reg limit(std::uint32_t max_below) { return splat(max_below ^ 0x80000000u); }
    static Mask threshold_mask(Reg b, Reg limit) {
        return wasm_i32x4_gt(xor_(b, splat(0x80000000u)), limit);
    }
    static Reg add_below(Mask above, Reg a, Reg b) { return add(a, wasm_v128_andnot(b, above)); }
    static Reg select_below(Mask above, Reg x, Reg y) { return wasm_v128_bitselect(y, x, above); }
    static Reg mul(Reg a, Reg b) { return wasm_i32x4_mul(a, b); }
};

#include "effect/pixel_kernels_body.h"

}  // namespace

const PixelKernels kSimd128Kernels = kernels_of<Simd128Lanes>();

}  // namespace tessora

#endif  // TESSORA_HAVE_SIMD128_KERNELS
