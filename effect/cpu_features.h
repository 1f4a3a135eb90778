// Which vector instruction set the effect's pixel loops use; asked by the fast passes, tests and
// benchmarks.
//
// Every path computes exactly the same words; they differ only in speed. `portable` is plain C++
// and builds everywhere; `sse2` is the baseline of x86-64 (and is used on 32-bit x86 only when
// the compiler targets SSE2); `avx2` and `avx512` are compiled into translation units of their
// own and chosen at run time only when the processor (and the operating system) reports AVX2,
// respectively AVX-512F. The page's WebAssembly build has `simd128` (WebAssembly's 128-bit
// vectors, compiled in with -msimd128). On other architectures only `portable` exists.
#pragma once

namespace tessora {

enum class VectorPath {
    portable,  // scalar C++, any processor
    sse2,      // 4 pixels per instruction
    avx2,      // 8 pixels per instruction
    avx512,    // 16 pixels per instruction (the swarm's segment kernel uses its AVX2 one)
    simd128,   // WebAssembly, 4 pixels per instruction
};

// True when this build contains `path` and the processor running it can execute it.
bool vector_path_supported(VectorPath path);

// The widest supported path; decided once (on the first call) and then cached. Called by the
// fast passes on every call, so it is cheap after the first.
VectorPath best_vector_path();

// "portable", "sse2", "avx2", "avx512" or "simd128", for test names and benchmark labels.
const char* vector_path_name(VectorPath path);

}  // namespace tessora
