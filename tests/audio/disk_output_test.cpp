// Whole-path test through SDL's disk audio driver: the file it writes holds the decoded music, in order, at the output rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/audio_library.h"
#include "audio/decoded_music.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

using Clock = std::chrono::steady_clock;

// Plays a generated Ogg file through the audio library into a raw file on disk, then compares that
// file sample by sample with the same music decoded directly. Each case sets the source's
// channels, rate and length, while the output stays at 44100 Hz stereo. The environment must be
// set before the output starts, and the raw file is compared only after the library is released.
struct DiskCase {
    int channels;
    int rate;
    double seconds;
};

class DiskOutput : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskOutput, WritesTheDecodedMusicInOrderInRealTime) {
    const DiskCase c = GetParam();
    testing::ScratchDir dir;
    const std::string music = dir.file("music.ogg");
    const std::string written = dir.file("out.raw");
    testing::write_fixture(music, testing::melody(c.channels, c.rate, c.seconds), c.channels,
                           c.rate);
    // SDL reads both variables while starting its audio, so they have to be in place before
    // init_output.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", written.c_str(), 1), 0);

    auto library = make_audio_library();
    ASSERT_TRUE(library->init_output(kDefaultDevice, 44100, 0, nullptr));
    const std::uint32_t handle = library->create_file_stream(music.c_str(), 0, 0, 0);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(library->play(handle, false));

    // The driver writes in real time: measure its pace over the middle of the run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto t0 = Clock::now();
    const auto size0 = std::filesystem::file_size(written);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto size1 = std::filesystem::file_size(written);
    const double span = std::chrono::duration<double>(Clock::now() - t0).count();
    // A frame is two 4-byte floats, hence 8 bytes: 0.4 s at 44100 Hz adds 17640 frames, or 141120
    // bytes. Dividing by the measured span allows for a sleep that overruns.
    const double frames_per_second = static_cast<double>(size1 - size0) / 8.0 / span;
    EXPECT_NEAR(frames_per_second, 44100.0, 44100.0 * 0.15);

    // With the 550 ms already slept, this waits 350 ms past the music's length: 1550 ms for the
    // 1.2 s case.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<int>(c.seconds * 1000) - 200));
    ASSERT_TRUE(library->release());

    // The device wrote silence until play; from the first sound on it must match the music.
    DecodedMusic reference;
    ASSERT_TRUE(reference.load(music.c_str(), 44100));
    const std::vector<unsigned char> bytes = testing::read_bytes(written);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    const std::vector<float>& ref = reference.stereo();
    std::size_t first_ref = 0;
    while (first_ref < ref.size() && ref[first_ref] == 0.0f) ++first_ref;
    std::size_t first_out = 0;
    while (first_out < out.size() && out[first_out] == 0.0f) ++first_out;
    // An all-zero reference would leave nothing to align on.
    ASSERT_LT(first_ref, ref.size());
    // Keeps the unsigned subtraction below from wrapping.
    ASSERT_GE(first_out, first_ref);
    const std::size_t start = first_out - first_ref;  // where frame 0 of the music went
    // Samples are interleaved, so an odd offset would swap left and right.
    ASSERT_EQ(start % 2, 0u);
    ASSERT_GE(out.size(), start + ref.size()) << "the whole music reached the output";
    for (std::size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(out[start + i], ref[i]) << "sample " << i;
    }
    // Past the music only silence may follow, so a repeated or stray chunk fails here.
    for (std::size_t i = start + ref.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Music, DiskOutput,
                         ::testing::Values(DiskCase{2, 44100, 1.2}, DiskCase{1, 22050, 1.0}),
                         [](const auto& info) {
                             // Test names must be unique, and seconds is not part of them: two
                             // cases sharing channels and rate would clash.
                             return std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate) + "Hz";
                         });

}  // namespace
}  // namespace tessora
