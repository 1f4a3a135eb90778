// LineSwarm (fast loop, vector passes) and the whole fast frame pass against their straightforward
// twins, over thousands of passes and over swarms in odd states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "driver/frame_pass.h"
#include "driver/intro_state.h"
#include "effect/lcg_jump.h"
#include "effect/line_swarm.h"
#include "effect/segment_kernels.h"
#include "tests/support/reference_frame_pass.h"
#include "tests/support/reference_line_swarm.h"

namespace tessora::testing {
namespace {

// Everything but the generator type must match: fields, segments bit for bit, and the draws.
template <class A, class B>
::testing::AssertionResult same_swarm(const A& a, const B& b, const std::uint32_t* frame_a,
                                      const std::uint32_t* frame_b) {
    // The return stops at the first group that differs, so the failure text names the earliest
    // mismatch in this order: sizes and counters, segments, level and threshold, generator,
    // cursor.
    if (a.width != b.width || a.height != b.height || a.count != b.count || a.burst != b.burst) {
        return ::testing::AssertionFailure() << "size, count or burst differ";
    }
    // Bytes are compared rather than floats because the odd-state tests put NaN in the
    // coordinates. NaN == NaN is false, which would report a difference between identical swarms,
    // while 0.0f == -0.0f is true and would hide a real one. The two segment arrays must therefore
    // share one layout.
    if (std::memcmp(a.segments, b.segments, sizeof a.segments) != 0) {
        return ::testing::AssertionFailure() << "segments differ";
    }
    // Bitwise for the same reason: one test feeds a NaN spectrum bin, and a NaN that reached these
    // fields in both swarms must still count as a match.
    if (std::memcmp(&a.level, &b.level, sizeof a.level) != 0 ||
        std::memcmp(&a.threshold, &b.threshold, sizeof a.threshold) != 0) {
        return ::testing::AssertionFailure() << "level or threshold differ";
    }
    // The two swarms wrap their generators differently, hence the different accessors. Comparing
    // the state after an update shows up an extra or missing draw even when the pixels happen to
    // agree.
    if (a.draws().state() != b.draws().lcg.state()) {
        return ::testing::AssertionFailure() << "generator states differ";
    }
    // Each cursor points into its own swarm's frame, so the raw pointers can't be compared. They
    // become pixel offsets, and a null cursor becomes -1, which no pixel of the frame has.
    const auto at = [](const std::uint32_t* cursor, const std::uint32_t* frame) {
        return cursor == nullptr ? std::int64_t{-1} : cursor - frame;
    };
    if (at(a.cursor, frame_a) != at(b.cursor, frame_b)) {
        return ::testing::AssertionFailure() << "cursors differ";
    }
    return ::testing::AssertionSuccess();
}

// The intro after start-up, once with the fast swarm (the IntroState's own) and once with the
// straightforward one over buffers of its own that start as the run's.
struct TwinIntros {
    // Must stay declared ahead of the two references below: members are initialised in declaration
    // order, and both references bind to parts of this object.
    IntroState run;
    IntroBuffers& fast_buffers = run.buffers;
    LineSwarm& fast = run.swarm;
    IntroBuffers reference_buffers{};
    ReferenceLineSwarm reference;

    // The order matters. start() fills the run's buffers, and the copy must come after it so that
    // both sides begin with identical bytes. The copy covers the whole struct, so IntroBuffers has
    // to stay free of pointers into itself and of members that own memory.
    TwinIntros() {
        run.start();
        std::memcpy(&reference_buffers, &fast_buffers, sizeof fast_buffers);
        reference.init(kFrameWidth, kFrameHeight);
    }
    // A member-wise copy would leave the new object's references pointing at the old object's run,
    // so copying is ruled out.
    TwinIntros(const TwinIntros&) = delete;
    TwinIntros& operator=(const TwinIntros&) = delete;

    // Writes both spectra at once. Setting a bin in one set of buffers alone would make the twins
    // diverge through their input rather than through the code under test.
    void set_spectrum(std::int32_t bin, float value) {
        fast_buffers.spectrum[bin] = value;
        reference_buffers.spectrum[bin] = value;
    }
};

// One scripted run. With music off, the spectra stay as start-up left them and the bar flags keep
// their defaults.
struct RunCase {
    const char* name;
    std::int32_t passes;
    bool music;  // random spectra (bursts, quiet passes without a flash) instead of silence
    std::int32_t first_ms;  // elapsed time of the first pass; 16 ms per pass after it
};

// At 16 ms per pass, the 1000 passes of the first run end at 999 * 16 = 15984 ms, and those of the
// second at 97000 + 15984 = 112984 ms.
const RunCase kRuns[] = {
    {"silence", 1000, false, 0},
    {"music, bars flipping, into the title", 1000, true, 97000},
};

TEST(FastFramePass, MatchesTheStraightforwardPassForThousandsOfPasses) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        // Two full sets of frame and source buffers are too much for the stack. A new pair per run
        // also keeps one run's state out of the next.
        auto twins = std::make_unique<TwinIntros>();
        // The fixed seed makes a failing pass number reproducible.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> bin(0.0f, 0.12f);
        std::int32_t bursts = 0;
        std::int32_t flashes = 0;
        for (std::int32_t n = 0; n < run.passes; ++n) {
            BarFlags bars;
            if (run.music) {
                twins->set_spectrum(12, bin(rng));
                // Bin 500 is non-zero in about one pass in five, and the next line silences bin 20
                // in about one in three. The mix is meant to give passes with and without a flash,
                // which the counts after the loop confirm.
                twins->set_spectrum(500, rng() % 5 == 0 ? bin(rng) : 0.0f);
                twins->set_spectrum(20, rng() % 3 == 0 ? 0.0f : bin(rng) * 0.01f);
                twins->set_spectrum(300, bin(rng) * 0.002f);
                // The top bar starts on and flips every 97 passes, the bottom bar starts off and
                // flips every 41. The unequal periods bring up different combinations: pass 0 has
                // the top bar alone, pass 41 both, and pass 97 neither.
                bars.top = (n / 97) % 2 == 0;
                bars.bottom = (n / 41) % 2 == 1;
            }
            const std::int32_t elapsed = run.first_ms + n * 16;
            flashes += flash_triggered(twins->fast_buffers.spectrum);
            // A changed threshold is the test's sign that a burst happened, so the old value has
            // to be read before the pass runs.
            const double threshold_before = twins->fast.threshold;
            twins->run.pass(elapsed, bars);
            run_reference_frame_pass(twins->reference, twins->run.font, twins->reference_buffers,
                                     bars, elapsed);
            bursts += twins->fast.threshold != threshold_before;
            // The frame carries over from pass to pass, so one wrong pixel would spread. ASSERT
            // ends the test at the first pass that differs, which is the one to look at.
            ASSERT_EQ(std::memcmp(twins->fast_buffers.frame, twins->reference_buffers.frame,
                                  sizeof twins->fast_buffers.frame),
                      0)
                << "frame, pass " << n;
            ASSERT_EQ(std::memcmp(twins->fast_buffers.source, twins->reference_buffers.source,
                                  sizeof twins->fast_buffers.source),
                      0)
                << "source layer, pass " << n;
            ASSERT_TRUE(same_swarm(twins->fast, twins->reference, twins->fast_buffers.frame,
                                   twins->reference_buffers.frame))
                << "pass " << n;
        }
        // Guards against a run that agrees merely because nothing happened. It applies to the
        // silent run too, so a silent spectrum is expected to trigger the flash.
        EXPECT_GT(flashes, 0);
        if (run.music) {
            EXPECT_GT(bursts, 10);           // kicks were exercised
            EXPECT_LT(flashes, run.passes);  // and passes without a flash
        }
    }
}

// Coordinates that no normal run reaches: the rasteriser's rejection and the truncation rules.
const float kOddCoordinates[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 3.4e38f,
                                 -3.4e38f,
                                 2147483648.0f,
                                 -2147483648.0f,
                                 2147483520.0f,
                                 -2147483520.0f,
                                 4294967296.0f,
                                 -0.5f,
                                 -0.99999f,
                                 -1.0f,
                                 0.0f,
                                 -0.0f,
                                 1e-45f,
                                 0.99999f,
                                 1.0f,
                                 2.5f,
                                 3.0f,
                                 4.0f,
                                 16.99f,
                                 17.0f,
                                 1e7f,
                                 16777216.0f,
                                 16777215.5f};

// A frame size together with the count and burst forced onto the swarm after init, and the mode
// handed to update.
struct OddSwarmCase {
    std::int32_t width;
    std::int32_t height;
    std::int32_t count;
    std::int32_t burst;
    std::int32_t mode;
};

// Besides ordinary sizes, the rows cover 3-pixel-wide or 3-pixel-high frames with a single
// interior row or column, a count of 0, a negative and a very large burst, three non-zero modes,
// and empty or negative sizes.
const OddSwarmCase kOddSwarms[] = {
    {3, 3, 3000, 0, 0},      {4, 4, 3000, 1, 0},  {5, 5, 3000, 15, 0}, {17, 17, 3000, 7, 0},
    {17, 3, 17, 5000, 0},    {3, 17, 1, 1, 0},    {17, 17, 0, 3, 0},   {5, 4, 3000, -3, 0},
    {640, 480, 3000, 15, 0}, {17, 5, 3000, 2, 1}, {17, 5, 3000, 2, 2}, {17, 5, 3000, 2, 3},
    {0, 0, 3000, 4, 0},      {-4, 6, 3000, 4, 0},
};

TEST(FastSwarm, MatchesTheStraightforwardSwarmInOddStates) {
    static LineSwarm fast;  // 48 KiB each: not on the stack
    static ReferenceLineSwarm reference;
    std::uint32_t seed = 11;
    for (const OddSwarmCase& c : kOddSwarms) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << ", count " << c.count
                                          << ", burst " << c.burst << ", mode " << c.mode);
        std::mt19937 rng(++seed);
        // The swarms are static and outlive each case, so both are reset here. Otherwise generator
        // state and segments would leak from one row of the table into the next.
        fast = LineSwarm{};
        reference = ReferenceLineSwarm{};
        fast.init(c.width, c.height);
        reference.init(c.width, c.height);
        for (std::int32_t i = 0; i < kSwarmSegments; ++i) {
            // Walks the segment as four consecutive floats starting at x1. This holds as long as
            // Segment begins with x1 and its four coordinates stay adjacent floats.
            float* f = &fast.segments[i].x1;
            float* r = &reference.segments[i].x1;
            for (int k = 0; k < 4; ++k) {
                if (rng() % 2 == 0) {  // half the coordinates odd, the rest random about the frame
                    f[k] = kOddCoordinates[rng() % std::size(kOddCoordinates)];
                } else {
                    f[k] = std::uniform_real_distribution<float>(-3.0f, 20.0f)(rng);
                }
                r[k] = f[k];
            }
        }
        // Set after init, so that init cannot replace the values of the case.
        fast.count = reference.count = c.count;
        fast.burst = reference.burst = c.burst;
        // A size with no pixels still gets one cell, so the pointers passed on are valid and a
        // stray write to that cell would show in the comparison. Width is widened before the
        // multiplication.
        const std::size_t cells =
            c.width > 0 && c.height > 0 ? static_cast<std::size_t>(c.width) * c.height : 1;
        std::vector<std::uint32_t> source(cells);
        std::vector<std::uint32_t> fast_frame(cells);
        for (std::size_t k = 0; k < cells; ++k) {
            // Three quarters of the source values fall in 0..299, on both sides of the feedback
            // threshold of 255 at factor 1.0. The rest are full 32-bit words whose sums can wrap.
            source[k] = rng() % 4 == 0 ? static_cast<std::uint32_t>(rng()) : rng() % 300u;
            fast_frame[k] = rng() % 2 == 0 ? static_cast<std::uint32_t>(rng()) : 0u;
        }
        std::vector<std::uint32_t> reference_frame = fast_frame;
        std::vector<float> spectrum(1024, 0.0f);
        for (std::int32_t n = 0; n < 6; ++n) {
            spectrum[12] = std::uniform_real_distribution<float>(0.0f, 0.3f)(rng);
            // The NaN appears in update 3 alone. Updates 4 and 5 then check that both swarms carry
            // on alike from whatever state it left.
            spectrum[500] = n == 3 ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
            fast.update(fast_frame.data(), source.data(), spectrum.data(), n, c.mode);
            reference.update(reference_frame.data(), source.data(), spectrum.data(), n, c.mode);
            ASSERT_EQ(fast_frame, reference_frame) << "update " << n;
            ASSERT_TRUE(same_swarm(fast, reference, fast_frame.data(), reference_frame.data()))
                << "update " << n;
        }
        // The other two blur operations of the table, at a fractional factor.
        fast.blur_overlay(fast_frame.data(), source.data(), 0.7f);
        // The blurs run on the frames the six updates left, without a reset, so each builds on the
        // result before it.
        reference.blur_overlay(reference_frame.data(), source.data(), 0.7f);
        fast.blur_accumulate(fast_frame.data(), source.data(), 0.7f);
        reference.blur_accumulate(reference_frame.data(), source.data(), 0.7f);
        ASSERT_EQ(fast_frame, reference_frame);
        ASSERT_TRUE(same_swarm(fast, reference, fast_frame.data(), reference_frame.data()));
    }
}

// A class derived from LineSwarm that overrides draw_line: update must still reach the override
// through the table for every segment (the fast loop calls the rasteriser directly only for an
// object that is exactly a LineSwarm).
struct CountingLineSwarm : LineSwarm {
    // Counts the calls that arrive through the override. It is not reset between updates, so it
    // holds the total over the test.
    std::int32_t lines = 0;
    void draw_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t colour, std::uint32_t* frame,
                   const std::uint32_t* source) override {
        // Forwarding to the base drawing keeps the pixels the same as a plain swarm's, which lets
        // the test compare frames as well as calls.
        ++lines;
        LineSwarm::draw_line(x1, y1, x2, y2, colour, frame, source);
    }
};

TEST(FastSwarm, ADerivedClassStillGetsEveryDrawLineCall) {
    static CountingLineSwarm derived;
    static ReferenceLineSwarm reference;
    derived.init(64, 48);
    reference.init(64, 48);
    std::vector<std::uint32_t> source(64 * 48);
    for (std::size_t k = 0; k < source.size(); ++k) {
        // Since 7 and 256 have no common factor, the values run through all of 0..255 before
        // repeating. The 3072 pixels hold each value 12 times.
        source[k] = static_cast<std::uint32_t>(k * 7 % 256);
    }
    std::vector<std::uint32_t> derived_frame(64 * 48, 0u);
    std::vector<std::uint32_t> reference_frame(64 * 48, 0u);
    const std::vector<float> spectrum(1024, 0.0f);
    for (std::int32_t n = 0; n < 3; ++n) {
        derived.update(derived_frame.data(), source.data(), spectrum.data(), 0, 0);
        reference.update(reference_frame.data(), source.data(), spectrum.data(), 0, 0);
    }
    // Three updates of 3000 segments make 9000 calls. The test does not set count, so this also
    // relies on init leaving it at 3000.
    EXPECT_EQ(derived.lines, 3 * 3000);
    EXPECT_EQ(derived_frame, reference_frame);
    EXPECT_TRUE(same_swarm(derived, reference, derived_frame.data(), reference_frame.data()));
}

// The jump table is the generator itself: k single steps from any state land where one jump does.
TEST(SegmentKernels, JumpsMatchSingleStepsOfTheGenerator) {
    for (const std::uint32_t start : {1u, 0u, 0xFFFFFFFFu, 0x12345678u}) {
        LcgRandom single;
        single.set_state(start);
        for (std::int32_t k = 1; k <= 16; ++k) {
            // next() both advances the generator and returns the draw, so it must run before
            // state() is read below.
            const std::int32_t draw = single.next();
            // The jump is applied to the starting state, not to the previous result: entry k has
            // to cover k steps in one go. The table therefore needs valid entries up to index 16.
            EXPECT_EQ(kLcgJumps[k].apply(start), single.state()) << k;
            EXPECT_EQ(lcg_draw(kLcgJumps[k].apply(start)), draw) << k;
        }
    }
}

// Every kernel notes the same lines and leaves the same segments and generator state as the
// portable one, over batches of every length modulo 4 with odd coordinates mixed in.
TEST(SegmentKernels, EveryPathMatchesThePortableKernel) {
    std::mt19937 rng(5);
    std::int32_t paths_run = 0;
    // The portable path is left out because it is the yardstick the others are measured against.
    for (const VectorPath path :
         {VectorPath::sse2, VectorPath::avx2, VectorPath::avx512, VectorPath::simd128}) {
        if (!vector_path_supported(path)) {
            continue;
        }
        ++paths_run;
        const PrepareSegments prepare = prepare_segments_for(path);
        for (const std::int32_t count : {1, 3, 4, 5, 8, 17, 255, 256}) {
            std::vector<Segment> expected(300);
            for (Segment& s : expected) {
                float* f = &s.x1;
                for (int k = 0; k < 4; ++k) {
                    f[k] = rng() % 4 == 0
                               ? kOddCoordinates[rng() % std::size(kOddCoordinates)]
                               : std::uniform_real_distribution<float>(-2.0f, 26.0f)(rng);
                }
                if (rng() % 4 == 0) {
                    // An integer minus a tiny float: the rounded difference is the integer, the
                    // exact one lies just beside it, and the truncation must see that.
                    const float tiny = rng() % 2 == 0 ? 1e-45f : -1e-45f;
                    // With x1 = 5 and x2 = 1e-45, x1 - x2 rounds to 5.0f, yet the exact value is
                    // just under 5 and truncates to 4. With the opposite sign it truncates to 5.
                    // The cast to a signed type comes before the subtraction so that the range is
                    // -30..30.
                    s.x1 = static_cast<float>(static_cast<std::int32_t>(rng() % 61) - 30);
                    s.x2 = tiny;
                    s.y2 = static_cast<float>(rng() % 20);
                    s.y1 = -tiny;
                }
            }
            std::vector<Segment> actual = expected;
            // Of 300 segments, a batch of 256 fits only if it runs downwards from 280. That leaves
            // segments above and below it which a kernel must not touch.
            const std::int32_t top = 280;
            SegmentBatch batch{expected.data(), top, count, 32u, 24u};
            std::vector<LineEnds> expected_lines(static_cast<std::size_t>(count));
            std::vector<LineEnds> actual_lines(static_cast<std::size_t>(count));
            std::uint32_t expected_state = rng();
            // Both kernels start from the same generator state and advance their own copy through
            // the reference they are given.
            std::uint32_t actual_state = expected_state;
            const std::int32_t expected_drawn =
                prepare_segments_portable(batch, expected_state, expected_lines.data());
            // The portable kernel has already rewritten the expected segments, so the batch is
            // pointed at the untouched copy before the vector kernel runs.
            batch.segments = actual.data();
            const std::int32_t actual_drawn = prepare(batch, actual_state, actual_lines.data());
            SCOPED_TRACE(::testing::Message()
                         << vector_path_name(path) << ", " << count << " segments");
            // Has to hold before the lines are compared, because the expected number sets how many
            // entries are read from both arrays.
            ASSERT_EQ(actual_drawn, expected_drawn);
            if (count >= 17) {
                EXPECT_GT(expected_drawn, 0);  // lines were noted (and compared)
            }
            // Entries past the number of lines noted are left out, as a kernel's result is defined
            // by its count and not by what lies beyond it.
            EXPECT_EQ(std::memcmp(actual_lines.data(), expected_lines.data(),
                                  expected_drawn * sizeof(LineEnds)),
                      0);
            // Covers all 300 segments rather than just the batch, so a write outside it fails
            // here. Bytes are compared because NaN coordinates are mixed in.
            EXPECT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(Segment)),
                      0);
            EXPECT_EQ(actual_state, expected_state);
        }
    }
#if defined(__x86_64__) || defined(__wasm_simd128__)
    // Unsupported paths are skipped silently, so without this check the test could pass on these
    // builds without comparing anything.
    EXPECT_GT(paths_run, 0);  // a vector kernel of this build was compared
#endif
}

}  // namespace
}  // namespace tessora::testing
