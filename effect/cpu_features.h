// Which vector instruction set the effect's pixel loops use; asked by the fast passes, tests and benchmarks.
//
// Every path computes exactly the same words; they differ only in speed. `portable` is plain C++
// and builds everywhere; `sse2` is the baseline of x86-64 (and is used on 32-bit x86 only when
// the compiler targets SSE2); `avx2` is compiled into its own translation unit and chosen at run
// time only when the processor reports AVX2. On other architectures only `portable` exists.
#pragma once

namespace tessora {

enum class VectorPath {
    portable,  // scalar C++, any processor
    sse2,      // 4 pixels per instruction
    avx2,      // 8 pixels per instruction
};

// True when this build contains `path` and the processor running it can execute it.
bool vector_path_supported(VectorPath path);

// The widest supported path; decided once (on the first call) and then cached. Called by the
// fast passes on every call, so it is cheap after the first.
VectorPath best_vector_path();

// "portable", "sse2" or "avx2", for test names and benchmark labels.
const char* vector_path_name(VectorPath path);

}  // namespace tessora
