// The effect fed what a long or broken run can feed it: segments drifted to +-1e9 and to the float
// limits, spectra of NaN, infinities, negative and huge values, extreme clock readings.
//
// Every buffer sits between guard zones of canary words that must come out untouched, and the
// fast code (LineSwarm, run_frame_pass) must give bit for bit what the straightforward code
// gives, so that "defined" means one result, whatever the input. This file also compiles the
// straightforward swarm itself (BasicLineSwarm over a draws type of its own), so that the sanitizer
// build's float-to-integer conversion checks cover the swarm's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/frame_pass.h"
#include "driver/intro_state.h"
#include "effect/line_swarm_impl.h"
#include "effect/source_feedback.h"
#include "tests/support/reference_frame_pass.h"
#include "tests/support/reference_line_swarm.h"

namespace tessora::testing {
namespace {

constexpr std::size_t kPixels = 640 * 480;
constexpr std::size_t kGuard = 8192;  // words of canary on each side
constexpr std::uint32_t kCanary = 0xDEADBEEFu;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The generator of the swarm compiled here: the program's draws under a type of this file's own.
struct LocalDraws {
    LcgRandom lcg;
    std::int32_t next() { return lcg.next(); }
};
using LocalSwarm = BasicLineSwarm<LocalDraws>;

// A swarm on the heap behind a plain holder: the swarm has no virtual destructor (its table of
// operations has no slot for one), so it is deleted as the complete object it is.
template <typename Swarm>
struct Owned {
    Swarm swarm;
};

// 640 x 480 words with a guard zone before and after.
class GuardedLayer {
  public:
    GuardedLayer() : words_(kGuard + kPixels + kGuard, kCanary) {
        std::fill(data(), data() + kPixels, 0u);
    }
    std::uint32_t* data() { return words_.data() + kGuard; }
    const std::uint32_t* data() const { return words_.data() + kGuard; }
    bool guards_intact() const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (words_[i] != kCanary || words_[kGuard + kPixels + i] != kCanary) return false;
        }
        return true;
    }

  private:
    std::vector<std::uint32_t> words_;
};

// The intro's buffers with guard zones before the frame and after the spectrum. (An IntroState
// holds its font and swarm beside its buffers, where no guard zone fits, so the passes here run
// on these.)
struct GuardedBuffers {
    std::uint32_t before[kGuard];
    IntroBuffers buffers;
    std::uint32_t after[kGuard];
    GuardedBuffers() : buffers{} {
        std::fill(std::begin(before), std::end(before), kCanary);
        std::fill(std::begin(after), std::end(after), kCanary);
    }
    bool guards_intact() const {
        return std::all_of(std::begin(before), std::end(before),
                           [](std::uint32_t w) { return w == kCanary; }) &&
               std::all_of(std::begin(after), std::end(after),
                           [](std::uint32_t w) { return w == kCanary; });
    }
};

const std::vector<float>& extreme_coordinates() {
    static const std::vector<float> values = {
        1e9f,          -1e9f,          FLT_MAX,       -FLT_MAX, kInf,
        -kInf,         kNaN,           FLT_MIN,       -FLT_MIN, 1e-40f /* subnormal */,
        2147483648.0f, -2147483648.0f, 4294967296.0f, 639.99f,  479.99f,
        -0.5f,         -1.0f,          0.0f,          320.0f,   240.0f};
    return values;
}

// The extreme values scattered over the swarm: every pair of values meets in some segment, and some
// segments keep an end inside the frame so that their lines start in it and run off to the limits.
Segment drifted_segment(std::size_t i) {
    const auto& v = extreme_coordinates();
    const std::size_t n = v.size();
    return Segment{v[i % n], v[(i / n) % n], i % 3 == 0 ? 320.5f : v[(i / 7) % n],
                   i % 5 == 0 ? 240.5f : v[(i / 11) % n]};
}

// Swarms whose segments a run could never reach, updated in turn.
struct SegmentCase {
    std::string name;
    std::function<Segment(std::size_t)> segment;  // segment i of the swarm, after init
    std::vector<std::int32_t> modes;              // the updates, by mode, in order
    float bin12;   // spectrum[12] (the rest zero): 0.3 is loud, so bursts kick the segments too
    bool picture;  // the source layer holds picture(), else zeros
};

// The drifted swarm in every mode, loud; then each extreme coordinate alone as both ends of every
// segment (the other end at x = 100 in every second one), silent, in mode 0.
std::vector<SegmentCase> segment_cases() {
    std::vector<SegmentCase> cases = {
        {"drifted", drifted_segment, {0, 0, 1, 2, 3, -1, 0}, 0.3f, true},
    };
    for (const float value : extreme_coordinates()) {
        std::ostringstream name;
        name << value << " alone";
        cases.push_back({name.str(),
                         [value](std::size_t i) {
                             return Segment{value, value, i % 2 == 0 ? 100.0f : value, value};
                         },
                         {0, 0},
                         0.0f,
                         false});
    }
    return cases;
}

std::uint32_t draw_state(const LcgRandom& d) {
    return d.state();
}
template <class D>
std::uint32_t draw_state(const D& d) {
    return d.lcg.state();
}

// Two swarms agree bit for bit (NaNs compared by their bits).
template <class A, class B>
void expect_same_swarm(const A& a, const B& b) {
    EXPECT_EQ(std::memcmp(a.segments, b.segments, sizeof a.segments), 0);
    EXPECT_EQ(std::memcmp(&a.level, &b.level, sizeof a.level), 0);
    EXPECT_EQ(std::memcmp(&a.threshold, &b.threshold, sizeof a.threshold), 0);
    EXPECT_EQ(a.burst, b.burst);
    EXPECT_EQ(draw_state(a.draws()), draw_state(b.draws()));
}

std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> p(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i)
        p[i] = static_cast<std::uint32_t>((i * 2654435761u) >> 24);
    return p;
}

struct SpectrumCase {
    const char* name;
    float everywhere;  // every bin
    float bin12, bin20, bin300, bin500;
};

const SpectrumCase kSpectra[] = {
    {"zeros", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"all NaN", kNaN, kNaN, kNaN, kNaN, kNaN},
    {"all plus infinity", kInf, kInf, kInf, kInf, kInf},
    {"all minus infinity", -kInf, -kInf, -kInf, -kInf, -kInf},
    {"negative", -1.0f, -0.5f, -1e-3f, -2.0f, -7.0f},
    {"huge", FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX},
    {"huge negative", -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX},
    {"subnormal", 1e-40f, 1e-40f, 1e-40f, 1e-40f, 1e-40f},
    {"infinities that cancel", 0.0f, kInf, kInf, -kInf, -kInf},
    {"NaN in the level bins only", 0.25f, kNaN, 0.25f, 0.25f, kNaN},
    {"NaN in the flash bins only", 0.25f, 0.25f, kNaN, kNaN, 0.25f},
    {"loud with NaN beside", kNaN, 0.3f, 0.3f, 0.3f, 0.3f},
};

void fill_spectrum(float* spectrum, const SpectrumCase& c) {
    std::fill(spectrum, spectrum + kSpectrumBins, c.everywhere);
    spectrum[12] = c.bin12;
    spectrum[20] = c.bin20;
    spectrum[300] = c.bin300;
    spectrum[500] = c.bin500;
}

// Swarm updates over extreme segments: the guard zones hold, the rasteriser skips what lies
// outside, and the fast swarm, the reference swarm and the swarm compiled here agree; then the
// blur passes by themselves, at factors no run uses, over the fast swarm's guarded frame.
TEST(EffectExtremes, ExtremeSegmentsDrawOnlyInsideTheFrameAndAgree) {
    const std::vector<std::uint32_t> pic = picture();
    for (const SegmentCase& c : segment_cases()) {
        SCOPED_TRACE(c.name);
        auto fast_holder = std::make_unique<Owned<LineSwarm>>();
        LineSwarm* fast = &fast_holder->swarm;
        auto reference_holder = std::make_unique<Owned<ReferenceLineSwarm>>();
        ReferenceLineSwarm* reference = &reference_holder->swarm;
        auto local_holder = std::make_unique<Owned<LocalSwarm>>();
        LocalSwarm* local = &local_holder->swarm;
        fast->init(640, 480);
        reference->init(640, 480);
        local->init(640, 480);
        for (int i = 0; i < kSwarmSegments; ++i) {
            fast->segments[i] = reference->segments[i] = local->segments[i] =
                c.segment(static_cast<std::size_t>(i));
        }
        GuardedLayer frames[3], sources[3];
        if (c.picture) {
            for (auto& s : sources) std::copy(pic.begin(), pic.end(), s.data());
        }
        float spectrum[1024] = {};
        spectrum[12] = c.bin12;
        for (const std::int32_t mode : c.modes) {
            fast->update(frames[0].data(), sources[0].data(), spectrum, 0, mode);
            reference->update(frames[1].data(), sources[1].data(), spectrum, 0, mode);
            local->update(frames[2].data(), sources[2].data(), spectrum, 0, mode);
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(frames[k].guards_intact()) << "mode " << mode << ", swarm " << k;
                ASSERT_TRUE(sources[k].guards_intact()) << "mode " << mode << ", swarm " << k;
            }
            ASSERT_EQ(std::memcmp(frames[0].data(), frames[1].data(), kPixels * 4), 0)
                << "mode " << mode;
            ASSERT_EQ(std::memcmp(frames[1].data(), frames[2].data(), kPixels * 4), 0)
                << "mode " << mode;
            expect_same_swarm(*fast, *reference);
            expect_same_swarm(*reference, *local);
        }
        fast->blur_overlay(frames[0].data(), sources[0].data(), kInf);
        fast->blur_overlay(frames[0].data(), sources[0].data(), kNaN);
        fast->blur_accumulate(frames[0].data(), sources[0].data(), -FLT_MAX);
        fast->blur_feedback(frames[0].data(), sources[0].data(), kNaN);
        EXPECT_TRUE(frames[0].guards_intact());
        EXPECT_TRUE(sources[0].guards_intact());
    }
}

class SpectrumExtremes : public ::testing::TestWithParam<SpectrumCase> {};

// Whole frame passes (swarm, flash, bars, title) with a hostile spectrum and a hostile clock: the
// guards hold, the fast pass equals the reference pass, and the level stays a defined value.
TEST_P(SpectrumExtremes, FramePassesStayInsideAndMatchTheReference) {
    static auto fast = std::make_unique<GuardedBuffers>();
    static auto reference = std::make_unique<GuardedBuffers>();
    static const auto started = [] {
        auto run = std::make_unique<IntroState>();
        run->start();
        return run;
    }();
    const BitmapFont& font = started->font;
    static LineSwarm fast_swarm;
    static ReferenceLineSwarm reference_swarm;
    // Both start where the intro does after start-up: the started run's buffers and swarm.
    std::memcpy(&fast->buffers, &started->buffers, sizeof started->buffers);
    std::memcpy(&reference->buffers, &started->buffers, sizeof started->buffers);
    fast_swarm = started->swarm;
    reference_swarm = ReferenceLineSwarm{};
    reference_swarm.init(640, 480);
    fill_spectrum(fast->buffers.spectrum, GetParam());
    fill_spectrum(reference->buffers.spectrum, GetParam());
    const BarFlags bars{true, true};
    for (const std::int32_t elapsed : {0, -1, INT32_MIN, 98001, INT32_MAX, -31, 31, 118000}) {
        run_frame_pass(fast_swarm, font, fast->buffers, bars, elapsed);
        run_reference_frame_pass(reference_swarm, font, reference->buffers, bars, elapsed);
        ASSERT_TRUE(fast->guards_intact()) << elapsed;
        ASSERT_TRUE(reference->guards_intact()) << elapsed;
        ASSERT_EQ(
            std::memcmp(fast->buffers.frame, reference->buffers.frame, sizeof fast->buffers.frame),
            0)
            << elapsed;
        ASSERT_EQ(std::memcmp(fast->buffers.source, reference->buffers.source,
                              sizeof fast->buffers.source),
                  0)
            << elapsed;
        expect_same_swarm(fast_swarm, reference_swarm);
        EXPECT_FALSE(fast_swarm.level > 1.0f)
            << elapsed;  // at most 1.0 (or NaN, which compares false)
        EXPECT_TRUE(std::isfinite(fast_swarm.threshold)) << elapsed;
        EXPECT_GE(fast_swarm.burst, 0);
        EXPECT_LE(fast_swarm.burst, 15);
    }
}

INSTANTIATE_TEST_SUITE_P(Spectra, SpectrumExtremes, ::testing::ValuesIn(kSpectra),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// The source-layer steps by themselves at the clock's limits and with any frame contents.
TEST(EffectExtremes, FlashAndBarsStayInsideTheSourceLayer) {
    GuardedLayer frame, source;
    const std::vector<std::uint32_t> pic = picture();
    for (std::size_t i = 0; i < kPixels; ++i) frame.data()[i] = pic[i] * 0x01010101u ^ 0x80000001u;
    flash_source(source.data(), frame.data());
    for (const std::int32_t elapsed :
         {INT32_MIN, INT32_MIN + 1, -32, -31, -1, 0, 31, 32, INT32_MAX}) {
        for (const bool top : {false, true}) {
            for (const bool bottom : {false, true})
                update_letterbox_bars(source.data(), frame.data(), elapsed, top, bottom);
        }
        ASSERT_TRUE(frame.guards_intact()) << elapsed;
        ASSERT_TRUE(source.guards_intact()) << elapsed;
    }
    // m = (elapsed rem 32) + 1: INT32_MIN rem 32 is 0, so m = 1 and the band is the frame itself.
    update_letterbox_bars(source.data(), frame.data(), INT32_MIN, true, true);
    EXPECT_EQ(std::memcmp(source.data(), frame.data(), 60 * 640 * 4), 0);
}

}  // namespace
}  // namespace tessora::testing
