// The vector blur passes, flash and bars against the straightforward ones, on every vector path,
// over random frames and sources full of values at the thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "effect/blur_passes.h"
#include "effect/blur_passes_fast.h"
#include "effect/cpu_features.h"
#include "effect/number_rules.h"
#include "effect/source_feedback.h"
#include "effect/source_feedback_fast.h"

namespace tessora {
namespace {

// Random 32-bit words, a third of them taken from values at the blur thresholds and the
// boundaries of the 32-bit word (plus the integer neighbours of `extra_threshold`).
class WordMaker {
  public:
    WordMaker(std::uint32_t seed, double extra_threshold) : rng_(seed) {
        if (extra_threshold > 2.0 && extra_threshold < 4294967290.0) {
            const auto t = static_cast<std::uint32_t>(extra_threshold);
            edges_.insert(edges_.end(), {t - 1u, t, t + 1u, t + 2u});
        }
    }

    std::uint32_t word() {
        switch (rng_() % 3) {
            case 0:
                return edges_[rng_() % edges_.size()];
            case 1:
                return rng_() % 600u;  // grey levels and a little above
            default:
                return static_cast<std::uint32_t>(rng_());  // top bytes set
        }
    }

    std::vector<std::uint32_t> words(std::size_t n) {
        std::vector<std::uint32_t> v(n);
        for (std::uint32_t& w : v) {
            w = word();
        }
        return v;
    }

  private:
    std::mt19937 rng_;
    std::vector<std::uint32_t> edges_ = {
        0u,          1u,          2u,          110u,        111u,        112u,
        113u,        126u,        127u,        128u,        129u,        253u,
        254u,        255u,        256u,        257u,        0xFFFFu,     0x10000u,
        0x00FFFFFFu, 0x01000000u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFEFFu,
        0xFFFFFF00u, 0xFFFFFF01u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x00808080u, 0x3FFFFFFFu};
};

std::string path_name(const ::testing::TestParamInfo<VectorPath>& info) {
    return vector_path_name(info.param);
}

const VectorPath kPaths[] = {VectorPath::portable, VectorPath::sse2, VectorPath::avx2,
                             VectorPath::avx512, VectorPath::simd128};

class FastPasses : public ::testing::TestWithParam<VectorPath> {
  protected:
    void SetUp() override {
        if (!vector_path_supported(GetParam())) {
            GTEST_SKIP() << vector_path_name(GetParam()) << " is not available here";
        }
    }
};

enum class Rule { feedback, overlay, accumulate };

struct Size {
    std::int32_t width;
    std::int32_t height;
};

// Narrower and wider than one vector, a row that is exactly one or two vectors wide (6, 10, 18
// columns), the intro's frame, and sizes where the pass does nothing.
const Size kSizes[] = {{3, 3},
                       {4, 4},
                       {5, 5},
                       {17, 17},
                       {3, 17},
                       {17, 3},
                       {4, 5},
                       {5, 4},
                       {6, 6},
                       {7, 3},
                       {9, 4},
                       {10, 5},
                       {11, 7},
                       {18, 3},
                       {33, 9},
                       {640, 480},
                       {34, 4},
                       {2, 5},
                       {5, 2},
                       {1, 1},
                       {0, 4},
                       {-3, 6},
                       {6, -2147483647 - 1}};

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Thresholds T = factor * 255 (feedback) or factor * 112 (overlay) at and around every special
// case: fractional, zero, negative, NaN, infinite, and at the top of the 32-bit range.
const float kFactors[] = {1.0f,        0.5f,   0.0f,    -0.0f,       -1.0f,       0.99999f,
                          1.00001f,    1e-40f, 2.0f,    16843008.0f, 16843010.0f, 38347920.0f,
                          38347924.0f, 1e30f,  3.4e38f, kInf,        -kInf,       kNan};

// The intro's frame at the factors that matter most (the others are covered by the small sizes).
const float kIntroFactors[] = {1.0f, 0.5f, 16843008.0f, kNan};

TEST_P(FastPasses, BlurPassesMatchTheStraightforwardOnes) {
    const VectorPath path = GetParam();
    std::uint32_t seed = 1;
    for (const Size& size : kSizes) {
        const std::int64_t cells64 =
            size.width > 0 && size.height > 0 ? std::int64_t{size.width} * size.height : 1;
        const auto cells = static_cast<std::size_t>(cells64);
        const bool intro_size = size.width == 640 && size.height == 480;
        for (const float factor :
             intro_size ? std::vector<float>(std::begin(kIntroFactors), std::end(kIntroFactors))
                        : std::vector<float>(std::begin(kFactors), std::end(kFactors))) {
            for (const Rule rule : {Rule::feedback, Rule::overlay, Rule::accumulate}) {
                const double t =
                    static_cast<double>(factor) * (rule == Rule::overlay ? 112.0 : 255.0);
                WordMaker maker(++seed, t);
                std::vector<std::uint32_t> expected = maker.words(cells);
                std::vector<std::uint32_t> actual = expected;
                const std::vector<std::uint32_t> source = maker.words(cells);
                std::uint32_t* expected_cursor = nullptr;
                std::uint32_t* actual_cursor = nullptr;
                for (int pass = 0; pass < 3; ++pass) {  // the later passes feed on the earlier ones
                    switch (rule) {
                        case Rule::feedback:
                            blur_feedback_pass(expected.data(), source.data(), size.width,
                                               size.height, factor, expected_cursor);
                            blur_feedback_pass_on(path, actual.data(), source.data(), size.width,
                                                  size.height, factor, actual_cursor);
                            break;
                        case Rule::overlay:
                            blur_overlay_pass(expected.data(), source.data(), size.width,
                                              size.height, factor, expected_cursor);
                            blur_overlay_pass_on(path, actual.data(), source.data(), size.width,
                                                 size.height, factor, actual_cursor);
                            break;
                        case Rule::accumulate:
                            blur_accumulate_pass(expected.data(), source.data(), size.width,
                                                 size.height, expected_cursor);
                            blur_accumulate_pass_on(path, actual.data(), source.data(), size.width,
                                                    size.height, actual_cursor);
                            break;
                    }
                }
                ASSERT_EQ(actual, expected) << size.width << " x " << size.height << ", factor "
                                            << factor << ", rule " << static_cast<int>(rule);
                // The same cursor: the pixel the straightforward walk rewrote last, or untouched.
                const auto offset = [](const std::uint32_t* cursor,
                                       const std::vector<std::uint32_t>& frame) {
                    return cursor == nullptr ? std::int64_t{-1} : cursor - frame.data();
                };
                ASSERT_EQ(offset(actual_cursor, actual), offset(expected_cursor, expected));
            }
        }
    }
}

// A uniform source at each value around the factor-1.0 threshold, over a frame of wrapping
// neighbours: the whole interior takes one rule or the other.
TEST_P(FastPasses, FeedbackThresholdAtFactorOne) {
    const std::uint32_t sources[] = {0u, 253u, 254u, 255u, 256u, 0x80000000u, 0xFFFFFFFFu};
    for (const std::uint32_t b : sources) {
        std::vector<std::uint32_t> expected(17 * 5, 0xFFFFFFFFu);
        std::vector<std::uint32_t> actual = expected;
        const std::vector<std::uint32_t> source(17 * 5, b);
        std::uint32_t* cursor = nullptr;
        blur_feedback_pass(expected.data(), source.data(), 17, 5, 1.0f, cursor);
        blur_feedback_pass_on(GetParam(), actual.data(), source.data(), 17, 5, 1.0f, cursor);
        EXPECT_EQ(actual, expected) << b;
        // Row 1: four neighbours of 0xFFFFFFFF sum to 0xFFFFFFFC, so p = 0x3FFFFFFF.
        EXPECT_EQ(actual[17 + 8], b < 255u ? replicate(0x3FFFFFFFu + 2u * b) : replicate(b)) << b;
    }
}

struct BarsCase {
    std::int32_t elapsed;
    bool top;
    bool bottom;
};

const BarsCase kBars[] = {
    {0, true, false},         {31, true, true},
    {32, false, true},        {95, false, false},
    {17, true, true},         {-1, true, true},
    {-33, true, false},       {-2147483647 - 1, true, true},
    {2147483647, true, true}, {98001, false, true},
};

TEST_P(FastPasses, FlashAndBarsMatchTheStraightforwardOnesAndStayInTheLayer) {
    const VectorPath path = GetParam();
    constexpr std::size_t guard = 37;  // words on each side of the layer that must stay untouched
    WordMaker maker(99, 255.0);
    std::uint32_t seed = 0;
    for (const BarsCase& c : kBars) {
        const std::vector<std::uint32_t> frame = maker.words(kFramePixels);
        std::vector<std::uint32_t> expected = maker.words(kFramePixels + 2 * guard);
        std::vector<std::uint32_t> actual = expected;
        ++seed;
        if (seed % 2 == 1) {
            flash_source(expected.data() + guard, frame.data());
            flash_source_on(path, actual.data() + guard, frame.data());
            ASSERT_EQ(actual, expected) << "flash";
        }
        update_letterbox_bars(expected.data() + guard, frame.data(), c.elapsed, c.top, c.bottom);
        update_letterbox_bars_on(path, actual.data() + guard, frame.data(), c.elapsed, c.top,
                                 c.bottom);
        ASSERT_EQ(actual, expected)
            << "bars at " << c.elapsed << " ms, top " << c.top << ", bottom " << c.bottom;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, FastPasses, ::testing::ValuesIn(kPaths), path_name);

TEST(VectorPaths, TheBestPathIsSupportedAndPortableAlwaysIs) {
    EXPECT_TRUE(vector_path_supported(VectorPath::portable));
    EXPECT_TRUE(vector_path_supported(best_vector_path()));
#if defined(__x86_64__)
    EXPECT_TRUE(vector_path_supported(VectorPath::sse2));  // the x86-64 baseline
    EXPECT_NE(best_vector_path(), VectorPath::portable);
    EXPECT_FALSE(vector_path_supported(VectorPath::simd128));
#endif
#if defined(__wasm_simd128__)
    EXPECT_EQ(best_vector_path(), VectorPath::simd128);  // the page's build
#endif
    if (vector_path_supported(VectorPath::avx512)) {
        EXPECT_EQ(best_vector_path(), VectorPath::avx512);
    } else if (vector_path_supported(VectorPath::avx2)) {
        EXPECT_EQ(best_vector_path(), VectorPath::avx2);
    }
}

}  // namespace
}  // namespace tessora
