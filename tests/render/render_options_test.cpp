// Tests of tessora-render's option parser and of its timeline arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_options.h"
#include "render/render_intro.h"

namespace tessora {
namespace {

// Checks the option parser and the pass-to-milliseconds arithmetic without rendering a frame. The
// parser tests pass plain words to a helper that puts a program name in front, calls
// parse_render_options and hands back the result, leaving the parsed values and the error text in
// the caller's objects. The timeline tests call elapsed_of_pass and passes_of_run directly, the
// second with options whose fields are set by hand.
ParseResult parse(std::vector<std::string> words, RenderOptions& options, std::string& error) {
    // The program name fills argv[0], as in main. Unlike main's argv, this array has no null entry
    // after the last word, so the parser must stop at the count.
    std::vector<const char*> argv = {"tessora-render"};
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    return parse_render_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(RenderOptions, DefaultsAreTheIntros) {
    RenderOptions o;
    std::string error;
    ASSERT_EQ(parse({}, o, error), ParseResult::ok);
    EXPECT_EQ(o.fps, 60);
    // -1 stands for "--frames not given" and leaves the length to passes_of_run. It cannot come
    // from the command line, where --frames -1 is rejected, and it differs from 0, which is a
    // valid count.
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.spectrum, SpectrumKind::automatic);
    EXPECT_TRUE(o.bars.top);
    EXPECT_FALSE(o.bars.bottom);
    EXPECT_FALSE(o.has_output());
}

TEST(RenderOptions, AcceptsEveryOptionInBothForms) {
    RenderOptions o;
    std::string error;
    // Mixes "--name value" with "--name=value". The lone "-" after --raw must be taken as its
    // value, not as an option, and --every is valid only because --png is there too.
    ASSERT_EQ(parse({"--fps", "30", "--frames=12", "--spectrum", "s.bin", "--raw", "-", "--png=d",
                     "--every", "3", "--top-bar", "off", "--bottom-bar=on"},
                    o, error),
              ParseResult::ok)
        << error;
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.spectrum, SpectrumKind::file);
    EXPECT_EQ(o.spectrum_path, "s.bin");
    EXPECT_EQ(o.raw_path, "-");
    EXPECT_EQ(o.png_dir, "d");
    EXPECT_EQ(o.every, 3);
    EXPECT_FALSE(o.bars.top);
    EXPECT_TRUE(o.bars.bottom);
    EXPECT_TRUE(o.has_output());

    // A second object and parse are needed because --music, --spectrum and --silent exclude one
    // another. The ending .WebM is accepted whatever its case, and the path is kept as typed.
    RenderOptions music;
    ASSERT_EQ(parse({"--music", "a b.ogg", "--video=out.WebM", "--frames", "1"}, music, error),
              ParseResult::ok)
        << error;
    EXPECT_EQ(music.spectrum, SpectrumKind::music);
    EXPECT_EQ(music.music_path, "a b.ogg");
    EXPECT_EQ(music.video_path, "out.WebM");
    EXPECT_TRUE(music.has_output());

    RenderOptions silent;
    // 0 frames and 1 fps are the lowest accepted values: --fps 0 and --frames -1 are both refused.
    ASSERT_EQ(parse({"--silent", "--frames", "0", "--fps", "1"}, silent, error), ParseResult::ok);
    EXPECT_EQ(silent.spectrum, SpectrumKind::silent);
    EXPECT_EQ(silent.frames, 0);

    RenderOptions help;
    ASSERT_EQ(parse({"-h"}, help, error), ParseResult::ok);
    EXPECT_TRUE(help.help);

    RenderOptions version;
    // --video with --frames 0 is a usage error by itself, as the list of bad usage shows; with
    // --version the same pair has to pass.
    ASSERT_EQ(parse({"--version", "--frames", "0", "--video", "x.mp4"}, version, error),
              ParseResult::ok)
        << error;
    EXPECT_TRUE(version.version);
    EXPECT_EQ(render_version_line().rfind("tessora-render ", 0), 0u);
}

TEST(RenderOptions, RejectsBadUsageWithOneLine) {
    // Conflicting spectrum sources mostly appear in both orders, so that detection cannot depend
    // on which comes first. 2147483648 is one more than a signed 32-bit integer holds, and the
    // twenty-digit number overflows even 64 bits, so both must be refused rather than wrapped.
    const std::vector<std::vector<std::string>> bad = {
        {"--fps", "0"},
        {"--fps", "-5"},
        {"--fps", "1.5"},
        {"--fps", "abc"},
        {"--fps", ""},
        {"--fps"},
        {"--fps", "99999999999999999999"},
        {"--frames", "-1"},
        {"--frames", "2147483648"},
        {"--frames", "12x"},
        {"--every", "0"},
        {"--png", "d", "--every", "-2"},
        {"--every", "2"},  // without --png
        {"--top-bar", "yes"},
        {"--bottom-bar", "ON"},
        {"--bottom-bar"},
        {"--silent", "--spectrum", "f"},
        {"--spectrum", "f", "--silent"},
        {"--music", "m.ogg", "--silent"},
        {"--silent", "--music", "m.ogg"},
        {"--music", "m", "--spectrum", "f"},
        {"--music", ""},
        {"--music"},
        {"--video", "out.avi"},
        {"--video", "out"},
        {"--video", ""},
        {"--video", "mp4"},
        {"--video", "a.mp4", "--frames", "0"},
        {"--spectrum", ""},
        {"--raw", ""},
        {"--png", ""},
        {"--silent=yes"},
        {"--unknown"},
        {"frames"},
        {"-x"},
        {"--"},
    };
    for (const auto& words : bad) {
        RenderOptions o;
        std::string error;
        // The words are joined only to label failures, since all the cases share the same EXPECT
        // lines.
        std::string joined;
        for (const std::string& w : words) {
            joined += w + " ";
        }
        EXPECT_EQ(parse(words, o, error), ParseResult::usage_error) << joined;
        EXPECT_FALSE(error.empty()) << joined;
        EXPECT_EQ(error.find('\n'), std::string::npos) << joined;
    }
}

TEST(RenderOptions, VideoShapeAndFlashChoice) {
    struct Case {
        std::vector<std::string> words;
        std::int32_t scale;
        bool widescreen;
        bool limits_flashes;
    };
    // An explicit flash option decides; without one, the limiter is on exactly when there is a
    // --video, even if --raw is written as well. Scales 1 and 6 are the accepted ends, with 0 and
    // 7 refused further down.
    const Case cases[] = {
        {{}, 1, false, false},  // data outputs (or none): exact
        {{"--raw", "-"}, 1, false, false},
        {{"--raw", "-", "--limit-flashes"}, 1, false, true},
        {{"--video", "a.mp4"}, 1, false, true},  // a video is watched: limited
        {{"--video", "a.mkv", "--raw", "-"}, 1, false, true},
        {{"--video", "a.mp4", "--exact-flashes"}, 1, false, false},
        {{"--video", "a.webm", "--scale", "3", "--frame", "16:9"}, 3, true, true},
        {{"--video=a.mp4", "--scale=6", "--frame=4:3"}, 6, false, true},
        {{"--video", "a.mp4", "--scale", "1"}, 1, false, true},
    };
    for (const Case& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_EQ(parse(c.words, o, error), ParseResult::ok) << error;
        EXPECT_EQ(o.video_shape.scale, c.scale);
        EXPECT_EQ(o.video_shape.widescreen, c.widescreen);
        EXPECT_EQ(o.limits_flashes(), c.limits_flashes) << ::testing::PrintToString(c.words);
    }
    const std::vector<std::vector<std::string>> bad = {
        {"--video", "a.mp4", "--scale", "0"},
        {"--video", "a.mp4", "--scale", "7"},
        {"--video", "a.mp4", "--scale", "2.5"},
        {"--scale", "2"},  // without --video
        {"--frame", "16:9"},
        {"--video", "a.mp4", "--frame", "21:9"},
        {"--video", "a.mp4", "--frame", "16/9"},
        {"--exact-flashes", "--limit-flashes"},
        {"--exact-flashes=1"},
        {"--video", "a.avi"},
    };
    for (const auto& words : bad) {
        RenderOptions o;
        std::string error;
        EXPECT_EQ(parse(words, o, error), ParseResult::usage_error)
            << ::testing::PrintToString(words);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(RenderOptions, UsageListsEveryOption) {
    const std::string usage = render_usage("tessora-render");
    // The last two entries are not options: the usage text must also mention the .mkv ending and
    // tess.ogg.
    for (const char* name :
         {"--fps", "--frames", "--silent", "--spectrum", "--raw", "--png", "--every", "--top-bar",
          "--bottom-bar", "--help", "--music", "--video", "--scale", "--frame", "--exact-flashes",
          "--limit-flashes", ".mkv", "tess.ogg"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

TEST(RenderTimeline, ElapsedTimeIsIntegerDivision) {
    // The time is pass * 1000 / fps, rounded down: pass 1 at 60 fps is 16.67 and gives 16, pass 3
    // at 7 fps is 428.57 and gives 428.
    EXPECT_EQ(elapsed_of_pass(0, 60), 0);
    EXPECT_EQ(elapsed_of_pass(1, 60), 16);
    EXPECT_EQ(elapsed_of_pass(7079, 60), 117983);
    EXPECT_EQ(elapsed_of_pass(7080, 60), 118000);
    EXPECT_EQ(elapsed_of_pass(3, 7), 428);
    // The product needs 64 bits, and only its low 32 bits are kept. 2147483647000 is 500 * 2^32 -
    // 1000, so the expected value is -1000.
    EXPECT_EQ(elapsed_of_pass(2147483647, 1),
              static_cast<std::int32_t>(static_cast<std::uint32_t>(2147483647000LL)));
}

TEST(RenderTimeline, DefaultRunEndsWithTheFirstPassReaching118000) {
    // Passes count from 0, so the last one is passes - 1. It must be the first to reach 118000 ms,
    // which is why the pass before it must fall short. The rates include ones that do not divide
    // 1000 and one with steps shorter than a millisecond.
    for (std::int32_t fps : {1, 7, 24, 60, 144, 1000, 1001}) {
        RenderOptions o;
        o.fps = fps;
        const std::int64_t passes = passes_of_run(o);
        SCOPED_TRACE(fps);
        EXPECT_GE(elapsed_of_pass(passes - 1, fps), 118000);
        EXPECT_LT(elapsed_of_pass(passes - 2, fps), 118000);
    }
    RenderOptions sixty;
    // Pass 7080 is at 7080 * 1000 / 60 = 118000 ms, and pass 0 adds one to the count.
    EXPECT_EQ(passes_of_run(sixty), 7081);
    RenderOptions frames;
    frames.frames = 9000;  // --frames is the whole run, past the timeline's end too
    EXPECT_EQ(passes_of_run(frames), 9000);
}

}  // namespace
}  // namespace tessora
