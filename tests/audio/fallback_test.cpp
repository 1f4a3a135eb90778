// Test of the fallback when no sound device opens: one line on stderr, then the music plays
// silently by the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/audio_library.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

TEST(NoSoundDevice, FallsBackToTheSilentOutputAndSaysSoOnce) {
    // An audio driver that does not exist: SDL cannot start its audio at all.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    testing::ScratchDir dir;
    const std::string path = dir.file("music.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 1.0), 2, 44100);

    auto library = make_audio_library();
    ::testing::internal::CaptureStderr();
    const bool started = library->init_output(kDefaultDevice, 44100, 0, nullptr);
    const std::uint32_t handle = library->create_file_stream(path.c_str(), 0, 0, 0);
    const bool playing = library->play(handle, false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(started);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(playing);
    EXPECT_NE(said.find("plays silently"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;

    // The silent output plays the music by the clock: its spectrum comes alive.
    std::vector<float> spectrum(kSpectrumBins);
    EXPECT_TRUE(testing::wait_until([&] {
        EXPECT_EQ(library->fetch_data(handle, spectrum.data(), kDataFft2048), 4096);
        return spectrum[testing::peak_bin(spectrum.data(), kSpectrumBins)] > 0.01f;
    })) << "the spectrum never came alive";
    EXPECT_TRUE(library->release());
}

}  // namespace
}  // namespace tessora
