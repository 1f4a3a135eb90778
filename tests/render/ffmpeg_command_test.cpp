// Tests of the capture's ffmpeg command line and sound track: picture sizes, filters, tags, sample
// formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render/ffmpeg_command.h"
#include "render/sound_track.h"

namespace tessora {
namespace {

// Checks how a 640 x 480 frame becomes a video by comparing plain values, without starting ffmpeg.
// A VideoShape gives the enlarged size and side bars, and ffmpeg_arguments turns it into scale and
// pad filters, so the same numbers appear in both tests. The archive format stays in RGB, while
// mp4 and webm are converted to YUV. The sound tests pin the exact sample bytes that must agree
// with the sample format named in the arguments.
TEST(VideoShape, EnlargesAndFramesTo16By9WithEvenSizesAndAnEvenOffset) {
    struct Case {
        std::int32_t scale;
        bool widescreen;
        std::int32_t width, height, left;
    };
    // Widescreen widths are height * 16 / 9 taken to the nearest even number: 853.33 gives 854,
    // 1706.67 gives 1706. The left bar is half the spare width, rounded down to even: (854 - 640)
    // / 2 = 107 gives 106.
    const Case cases[] = {
        {1, false, 640, 480, 0},     {3, false, 1920, 1440, 0},  {6, false, 3840, 2880, 0},
        {1, true, 854, 480, 106},    {2, true, 1706, 960, 212},  {3, true, 2560, 1440, 320},
        {4, true, 3414, 1920, 426},  {5, true, 4266, 2400, 532}, {6, true, 5120, 2880, 640},
    };
    for (const Case& c : cases) {
        const VideoShape shape{c.scale, c.widescreen};
        SCOPED_TRACE(std::to_string(c.scale) + (c.widescreen ? " 16:9" : " 4:3"));
        EXPECT_EQ(shape.width(), c.width);
        EXPECT_EQ(shape.height(), c.height);
        EXPECT_EQ(shape.left(), c.left);
        // Each 4:2:0 block of 2 x 2 pixels starts on an even column: where a frame pixel starts.
        EXPECT_EQ(shape.left() % 2, 0);
        // Rounding the left bar down moves a column to the right one, so at scale 1 the bars are
        // 106 and 108, the largest difference allowed.
        const std::int32_t right = shape.width() - shape.left() - 640 * c.scale;
        EXPECT_GE(right, shape.left());
        EXPECT_LE(right - shape.left(), 2);
    }
}

// Finds only the first occurrence of a name. An absent name and one with nothing after it both
// give "".
std::string argument_after(const std::vector<std::string>& args, const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    return it == args.end() || it + 1 == args.end() ? "" : *(it + 1);
}

TEST(FfmpegArguments, SharedCapturesAreEnlargedBeforeTheyAreConvertedAndTaggedBt709) {
    // ffmpeg reads pipe:N from file descriptor N: the frames come on 0 and the sound on 3.
    const EncodeInputs inputs{"pipe:0", "pipe:3"};
    for (VideoFormat format : {VideoFormat::mp4, VideoFormat::webm}) {
        const auto args = ffmpeg_arguments(format, 60, inputs, "out", VideoShape{3, true});
        const std::string filters = argument_after(args, "-vf");
        // Enlarging must come first: 4:2:0 keeps one colour sample per 2 x 2 block, so converting
        // at 640 x 480 would blend the colours of neighbouring pixels.
        const std::size_t enlarge = filters.find("scale=1920:1440:flags=neighbor");
        const std::size_t pad = filters.find("pad=2560:1440:320:0");
        const std::size_t convert = filters.find("out_color_matrix=bt709:out_range=tv");
        const std::size_t yuv = filters.find("format=yuv420p");
        ASSERT_NE(enlarge, std::string::npos) << filters;
        EXPECT_LT(enlarge, pad) << filters;
        EXPECT_LT(pad, convert) << filters;
        EXPECT_LT(convert, yuv) << filters;
        // The tags only describe the stream and convert nothing, so they must match the matrix and
        // range the filter used, or players show wrong colours.
        for (const char* tag : {"-colorspace", "-color_primaries", "-color_trc"}) {
            EXPECT_EQ(argument_after(args, tag), "bt709") << tag;
        }
        EXPECT_EQ(argument_after(args, "-color_range"), "tv");
        EXPECT_EQ(argument_after(args, "-f"), "rawvideo");  // the first -f: the frames' input
        EXPECT_NE(std::find(args.begin(), args.end(), "f32le"), args.end());
    }
    // At scale 1 nothing is enlarged, but the conversion is the same.
    const auto plain = ffmpeg_arguments(VideoFormat::mp4, 60, inputs, "out");
    // A missing -vf would pass this check too; the next one, which needs the conversion in the
    // string, rules that out.
    EXPECT_EQ(argument_after(plain, "-vf").find("neighbor,format=bgr0"), std::string::npos);
    EXPECT_NE(argument_after(plain, "-vf").find("out_color_matrix=bt709"), std::string::npos);
}

TEST(FfmpegArguments, TheArchiveIsFfv1InBgr0AndFlacOf24BitSamples) {
    VideoFormat format{};
    // The upper-case extension shows that letter case does not matter.
    ASSERT_TRUE(video_format_of("run.MKV", format));
    ASSERT_EQ(format, VideoFormat::mkv);
    EXPECT_EQ(sample_format_of(VideoFormat::mkv), SampleFormat::s24_in_s32);
    EXPECT_EQ(sample_format_of(VideoFormat::mp4), SampleFormat::f32);
    const auto args = ffmpeg_arguments(format, 60, EncodeInputs{"pipe:0", "pipe:3"}, "out.mkv");
    EXPECT_EQ(argument_after(args, "-c:v"), "ffv1");
    EXPECT_EQ(argument_after(args, "-pix_fmt"), "bgr0");  // the input's, and the stored one
    EXPECT_EQ(std::count(args.begin(), args.end(), "bgr0"), 2);
    EXPECT_EQ(argument_after(args, "-c:a"), "flac");
    EXPECT_NE(std::find(args.begin(), args.end(), "s32le"), args.end());
    EXPECT_EQ(std::find(args.begin(), args.end(), "-vf"), args.end());  // nothing converted
    // The file: prefix keeps ffmpeg from reading a name with a colon in it as a protocol.
    EXPECT_EQ(args.back(), "file:out.mkv");
    const auto big =
        ffmpeg_arguments(format, 60, EncodeInputs{"pipe:0", ""}, "o.mkv", VideoShape{2, true});
    // Comparing the whole string also proves that no YUV conversion follows the padding.
    EXPECT_EQ(argument_after(big, "-vf"),
              "scale=1280:960:flags=neighbor,format=bgr0,"
              "pad=1706:960:212:0:color=black");
    EXPECT_EQ(std::find(big.begin(), big.end(), "-c:a"), big.end());  // no music, no sound track
}

TEST(SoundTrack, SamplesRoundTo24BitsAndClamp) {
    const float step = 1.0f / 8388608.0f;  // 2^-23
    struct Case {
        float sample;
        std::int32_t value;  // before the shift by 8
    };
    // Positive full scale would be 8388608, one more than 24 signed bits hold, so only that side
    // loses a step. NaN becomes silence.
    const Case cases[] = {
        {0.0f, 0},
        {step, 1},
        {-step, -1},
        {0.49f * step, 0},
        {0.51f * step, 1},
        {1.5f * step, 2},  // halfway: to even
        {2.5f * step, 2},
        {0.5f, 4194304},
        {-0.5f, -4194304},
        {1.0f, 8388607},  // full scale clamps to the largest step
        {-1.0f, -8388608},
        {1.7f, 8388607},
        {-3.0f, -8388608},
        {std::numeric_limits<float>::infinity(), 8388607},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        // The 24-bit value sits in the upper bits of the 32-bit sample with the low 8 bits zero;
        // -8388608 * 256 is exactly the smallest int32.
        EXPECT_EQ(to_24_bit_sample(c.sample), c.value * 256) << c.sample;
    }
}

TEST(SoundTrack, ChunksHoldTheMusicThenSilence) {
    const std::vector<float> music = {0.25f, -0.25f, 0.5f, -0.5f, 1.0f, -1.0f};  // 3 frames
    std::string bytes;
    // Start and length count frames, each a left and a right sample of 4 bytes, hence 8 bytes a
    // frame.
    sound_track_chunk(SampleFormat::f32, music, 1, 4, bytes);  // frames 1, 2, then silence
    ASSERT_EQ(bytes.size(), 4u * 8);
    std::vector<float> floats(8);
    std::memcpy(floats.data(), bytes.data(), bytes.size());
    EXPECT_EQ(floats, (std::vector<float>{0.5f, -0.5f, 1.0f, -1.0f, 0, 0, 0, 0}));

    // The same string is reused: its size must drop from 32 to 16 bytes, so a chunk replaces the
    // old contents.
    sound_track_chunk(SampleFormat::s24_in_s32, music, 0, 2, bytes);
    std::vector<std::int32_t> ints(4);
    ASSERT_EQ(bytes.size(), 2u * 8);
    std::memcpy(ints.data(), bytes.data(), bytes.size());
    EXPECT_EQ(ints, (std::vector<std::int32_t>{2097152 * 256, -2097152 * 256, 4194304 * 256,
                                               -4194304 * 256}));

    // A start beyond the music still gives a chunk of full length, so the sound can last as long
    // as the picture.
    sound_track_chunk(SampleFormat::s24_in_s32, music, 10, 3, bytes);  // all past the end
    EXPECT_EQ(bytes, std::string(3 * 8, '\0'));
}

}  // namespace
}  // namespace tessora
