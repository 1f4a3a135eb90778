// Tests of VorbisDecoder and DecodedMusic: channel counts and rates, damaged and foreign files, the
// offline spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "audio/decoded_music.h"
#include "audio/vorbis_decoder.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

using testing::ScratchDir;

struct FormatCase {
    int channels;
    int rate;
};

class DecodesFormat : public ::testing::TestWithParam<FormatCase> {};

// Every layout and rate decodes to its exact length and, converted to 44.1 kHz, keeps its pitch.
TEST_P(DecodesFormat, ExactLengthAndPitch) {
    const FormatCase c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("tone.ogg");
    // 495 Hz: low enough for the 8 kHz file that linear interpolation keeps 98 % of its level.
    const double freq = testing::bin_centre_hz(23, 44100);
    const double seconds = 0.4;
    testing::write_fixture(path,
                           testing::sine_on_all_channels(c.channels, c.rate, seconds, freq, 0.5),
                           c.channels, c.rate);

    DecodedMusic native;
    ASSERT_TRUE(native.load(path.c_str()));
    EXPECT_EQ(native.rate(), c.rate);
    EXPECT_EQ(native.channels(), c.channels);
    EXPECT_EQ(native.frames(), static_cast<std::int64_t>(seconds * c.rate));

    DecodedMusic converted;
    ASSERT_TRUE(converted.load(path.c_str(), 44100));
    EXPECT_NEAR(converted.seconds(), seconds, 0.001);
    float spectrum[1024];
    converted.spectrum_at(300, spectrum);
    EXPECT_EQ(testing::peak_bin(spectrum, 1024), 23);
    // The down-mix keeps a tone common to all channels at its level (LFE aside, which 6 and 8
    // channel layouts drop and whose share the normalisation restores).
    EXPECT_NEAR(spectrum[23], 0.5, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodesFormat,
                         ::testing::Values(FormatCase{1, 8000}, FormatCase{1, 22050},
                                           FormatCase{2, 44100}, FormatCase{2, 48000},
                                           FormatCase{3, 32000}, FormatCase{6, 44100},
                                           FormatCase{8, 96000}),
                         [](const auto& info) {
                             return std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate) + "Hz";
                         });

// A damaged or foreign file: `opens` says whether it opens (and then plays what decodes).
struct BadFileCase {
    const char* name;
    std::vector<unsigned char> (*make)(const std::vector<unsigned char>& good);
    bool opens;
};

std::vector<unsigned char> nothing(const std::vector<unsigned char>&) {
    return {};
}
std::vector<unsigned char> text(const std::vector<unsigned char>&) {
    const char s[] = "this is not music at all, just a few words in a file\n";
    return {s, s + sizeof s - 1};
}
std::vector<unsigned char> noise(const std::vector<unsigned char>&) {
    std::vector<unsigned char> b(20000);
    std::uint32_t seed = 7;
    for (auto& v : b) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<unsigned char>(seed >> 24);
    }
    return b;
}
std::vector<unsigned char> wave_header(const std::vector<unsigned char>&) {
    // Made at full size, then the header written over its start: growing a short vector with
    // resize() draws a false -Warray-bounds from GCC 12 at -O3.
    static constexpr unsigned char kHeader[] = {'R', 'I', 'F', 'F', 0x24, 0x10, 0,   0,
                                                'W', 'A', 'V', 'E', 'f',  'm',  't', ' '};
    std::vector<unsigned char> b(4096, 0);
    std::copy(std::begin(kHeader), std::end(kHeader), b.begin());
    return b;
}
std::vector<unsigned char> ogg_of_another_codec(const std::vector<unsigned char>& good) {
    std::vector<unsigned char> b = good;  // an Ogg container whose first packet is not Vorbis
    for (std::size_t i = 0; i + 6 <= b.size() && i < 200; ++i) {
        if (std::equal(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 6,
                       "vorbis")) {
            b[i] = 'X';
            break;
        }
    }
    return b;
}
std::vector<unsigned char> cut_in_headers(const std::vector<unsigned char>& good) {
    return {good.begin(), good.begin() + 120};
}
std::vector<unsigned char> cut_in_music(const std::vector<unsigned char>& good) {
    return {good.begin(), good.begin() + static_cast<long>(good.size() * 6 / 10)};
}
std::vector<unsigned char> hole_in_music(const std::vector<unsigned char>& good) {
    std::vector<unsigned char> b = good;
    for (std::size_t i = b.size() / 2; i < b.size() / 2 + 3000 && i < b.size(); ++i) b[i] = 0;
    return b;
}

// The known-good file: three seconds of melody, stereo, several Ogg pages.
constexpr int kGoodFrames = 3 * 44100;
std::vector<unsigned char> good_file(const ScratchDir& dir) {
    const std::string path = dir.file("good.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 3.0), 2, 44100);
    return testing::read_bytes(path);
}

class DamagedFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(DamagedFile, NeverCrashesAndDecodesWhatItCan) {
    const BadFileCase c = GetParam();
    ScratchDir dir;
    const std::vector<unsigned char> good = good_file(dir);
    const std::string path = dir.file("bad.ogg");
    testing::write_bytes(path, c.make(good));

    VorbisDecoder decoder;
    EXPECT_EQ(decoder.open(path.c_str()), c.opens) << c.name;
    DecodedMusic music;
    ASSERT_EQ(music.load(path.c_str()), c.opens) << c.name;
    float spectrum[1024];
    music.spectrum_at(500, spectrum);
    if (!c.opens) {
        EXPECT_EQ(music.frames(), 0);
        for (float v : spectrum) ASSERT_EQ(v, 0.0f);
    } else {
        EXPECT_GT(music.frames(), kGoodFrames / 4) << c.name;
        EXPECT_LT(music.frames(), kGoodFrames) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(BadFileCase{"empty", nothing, false}, BadFileCase{"text", text, false},
                      BadFileCase{"random bytes", noise, false},
                      BadFileCase{"a wave header", wave_header, false},
                      BadFileCase{"ogg of another codec", ogg_of_another_codec, false},
                      BadFileCase{"cut inside the headers", cut_in_headers, false},
                      BadFileCase{"cut in the music", cut_in_music, true},
                      BadFileCase{"zeroed bytes in the music", hole_in_music, true}),
    [](const auto& info) { return testing::test_name(info.param.name); });

TEST(VorbisDecoder, MissingFileDoesNotOpen) {
    ScratchDir dir;
    VorbisDecoder decoder;
    EXPECT_FALSE(decoder.open(dir.file("absent.ogg").c_str()));
    EXPECT_FALSE(decoder.open(nullptr));
    int rate = 0;
    float out[8];
    EXPECT_EQ(decoder.read_stereo(out, 4, &rate), 0);
}

// A stream may sit inside a larger file: offset and length select its bytes.
TEST(VorbisDecoder, OpensAByteRangeInsideAFile) {
    ScratchDir dir;
    const std::vector<unsigned char> good = good_file(dir);
    std::vector<unsigned char> wrapped(1000 + good.size() + 500, 0xAB);  // junk before and after
    std::copy(good.begin(), good.end(), wrapped.begin() + 1000);
    const std::string path = dir.file("wrapped.bin");
    testing::write_bytes(path, wrapped);

    VorbisDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str(), 1000, good.size()));
    EXPECT_EQ(decoder.total_frames(), kGoodFrames);
    EXPECT_FALSE(
        decoder.open(path.c_str(), 1100, 0));  // starts after the stream's first page began
    EXPECT_FALSE(decoder.open(path.c_str(), wrapped.size() + 10, 0));
}

// The first page is looked for in the first MiB only: a file of anything else, however long, is
// given up after that much reading (libvorbisfile alone would search all of it).
TEST(VorbisDecoder, LooksForTheFirstPageInTheFirstMebibyteOnly) {
    ScratchDir dir;
    const std::vector<unsigned char> good = good_file(dir);
    struct Case {
        std::size_t junk;  // bytes of zeros before the stream
        bool shows;        // a page starts within the first kOggPageSearchBytes
    };
    const Case cases[] = {{0, true},
                          {100000, true},
                          {kOggPageSearchBytes - 1, true},
                          {kOggPageSearchBytes, false},
                          {3 * kOggPageSearchBytes, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.junk);
        std::vector<unsigned char> bytes(c.junk + good.size(), 0);
        std::copy(good.begin(), good.end(), bytes.begin() + static_cast<long>(c.junk));
        const std::string path = dir.file("junk-first.ogg");
        testing::write_bytes(path, bytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(shows_ogg_page(file, 0, bytes.size()), c.shows);
        // The same bytes seen from where the stream starts hold a page at once.
        EXPECT_TRUE(shows_ogg_page(file, c.junk, bytes.size()));
        std::fclose(file);
        VorbisDecoder decoder;
        EXPECT_EQ(decoder.open(path.c_str()), c.junk == 0);  // junk first is not Ogg Vorbis
    }
}

// A chained file: a mono 22.05 kHz link followed by a stereo 48 kHz one. Both keep their length
// and pitch when played at 44.1 kHz.
TEST(VorbisDecoder, ChainedLinksChangingRateAndLayoutKeepTheirPitch) {
    ScratchDir dir;
    const std::string first = dir.file("first.ogg");
    const std::string second = dir.file("second.ogg");
    testing::write_fixture(
        first, testing::sine(testing::bin_centre_hz(40, 44100), 22050, 0.5, 22050), 1, 22050);
    testing::write_fixture(
        second,
        testing::sine_on_all_channels(2, 48000, 1.0, testing::bin_centre_hz(150, 44100), 0.5), 2,
        48000, 2);  // a chain's links need distinct serial numbers
    std::vector<unsigned char> chained = testing::read_bytes(first);
    const std::vector<unsigned char> tail = testing::read_bytes(second);
    const std::size_t head = chained.size();
    chained.resize(head + tail.size());
    std::copy(tail.begin(), tail.end(), chained.begin() + static_cast<long>(head));
    const std::string path = dir.file("chained.ogg");
    testing::write_bytes(path, chained);

    DecodedMusic music;
    ASSERT_TRUE(music.load(path.c_str(), 44100));
    EXPECT_NEAR(music.seconds(), 2.0, 0.002);
    float s[1024];
    music.spectrum_at(600, s);
    EXPECT_EQ(testing::peak_bin(s, 1024), 40);
    music.spectrum_at(1600, s);
    EXPECT_EQ(testing::peak_bin(s, 1024), 150);
    EXPECT_NEAR(s[150], 0.5, 0.03);
}

TEST(DecodedMusic, ACancelledLoadStopsAndKeepsNothing) {
    ScratchDir dir;
    const std::string path = dir.file("long.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 3.0), 2, 44100);
    static int asked = 0;  // a plain function pointer carries no state of its own
    asked = 0;
    DecodedMusic music;
    EXPECT_FALSE(music.load(path.c_str(), 44100, 0, [] { return ++asked > 2; }));
    // Stopped at the look that said so (and one more, which tells a stop from damage), long
    // before the 3 s (33 chunks) are done.
    EXPECT_GE(asked, 3);
    EXPECT_LE(asked, 4);
    EXPECT_FALSE(music.loaded());
    EXPECT_EQ(music.frames(), 0);
    EXPECT_TRUE(music.load(path.c_str(), 44100, 0, [] { return false; }));
    EXPECT_NEAR(music.seconds(), 3.0, 0.002);
}

TEST(DecodedMusic, OfflineSpectrumFollowsTheMusicInTime) {
    ScratchDir dir;
    const std::string path = dir.file("tones.ogg");
    // 0.5 s at bin 40, then 0.5 s at bin 200.
    std::vector<float> a = testing::sine(testing::bin_centre_hz(40, 44100), 44100, 0.5, 22050);
    const std::vector<float> b =
        testing::sine(testing::bin_centre_hz(200, 44100), 44100, 0.5, 22050);
    a.insert(a.end(), b.begin(), b.end());
    testing::write_fixture(path, a, 1, 44100);
    DecodedMusic music;
    ASSERT_TRUE(music.load(path.c_str()));
    float s[1024];
    music.spectrum_at(400, s);
    EXPECT_EQ(testing::peak_bin(s, 1024), 40);
    music.spectrum_at(900, s);
    EXPECT_EQ(testing::peak_bin(s, 1024), 200);
    // Window ends at frame 400 * 44100 / 1000 = 17640: the same as asking for that frame.
    float by_frame[1024];
    music.spectrum_at(400, s);
    music.spectrum_ending_at(17640, by_frame);
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(s[k], by_frame[k]);
    // Before the start and long after the end: silence.
    for (std::int64_t t : {-100, 0, 1100}) {
        music.spectrum_at(t, s);
        for (int k = 0; k < 1024; ++k) ASSERT_EQ(s[k], 0.0f) << "t " << t;
    }
}

}  // namespace
}  // namespace tessora
