// Tests of the silent output: pulls follow the clock, pause holds them, and the system plays
// against it.
#include "audio/silent_audio_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "audio/sound_system.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

using namespace std::chrono_literals;

// Counts the frames pulled and reports them to the output, as a source must.
class CountingSource final : public AudioSource {
  public:
    void render(float* out, int frames) override {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.25f;
        pulled_ += frames;
        if (output_ != nullptr) output_->on_rendered(frames);
    }
    AudioOutput* output_ = nullptr;
    std::atomic<std::int64_t> pulled_{0};
};

TEST(SilentAudioOutput, PullsByTheClockWhileRunning) {
    CountingSource source;
    SilentAudioOutput output(44100, source);
    source.output_ = &output;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(source.pulled_, 0);  // created paused

    const auto start = std::chrono::steady_clock::now();
    output.resume();
    // Running, it pulls (however slowly a loaded machine lets its thread run) ...
    EXPECT_TRUE(testing::wait_until([&] { return source.pulled_ >= 44100 / 5; }));
    output.pause();
    const double ran =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t pulled = source.pulled_;
    // ... but never ahead of the clock by more than its lead; a slower thread only pulls less.
    EXPECT_LE(pulled, static_cast<std::int64_t>(ran * 44100) + SilentAudioOutput::kLeadFrames);
    EXPECT_LE(output.queued_frames(), SilentAudioOutput::kLeadFrames);

    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(source.pulled_, pulled);  // paused: nothing more
    output.close();
}

// Device 0 is the silent output: the music plays by the clock and its spectrum comes alive.
TEST(SilentAudioOutput, SoundSystemPlaysAgainstIt) {
    testing::ScratchDir dir;
    const std::string path = dir.file("music.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 1.0), 2, 44100);
    SoundSystem system(&default_output_opener);
    ASSERT_TRUE(system.init_output(kSilentDevice, 44100, 0, nullptr));
    const std::uint32_t handle = system.create_file_stream(path.c_str(), 0, 0, 0);
    ASSERT_NE(handle, 0u);
    std::vector<float> spectrum(kSpectrumBins);
    ASSERT_EQ(system.fetch_data(handle, spectrum.data(), kDataFft2048), 4096);
    for (float v : spectrum) ASSERT_EQ(v, 0.0f);
    ASSERT_TRUE(system.play(handle, false));
    EXPECT_TRUE(testing::wait_until([&] {
        EXPECT_EQ(system.fetch_data(handle, spectrum.data(), kDataFft2048), 4096);
        return spectrum[testing::peak_bin(spectrum.data(), kSpectrumBins)] > 0.01f;
    })) << "the spectrum never came alive";
    EXPECT_TRUE(system.stop_output());
    EXPECT_TRUE(system.release());
}

}  // namespace
}  // namespace tessora
