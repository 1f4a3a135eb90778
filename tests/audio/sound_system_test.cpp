// Tests of SoundSystem over the scripted output device: handles, the live spectrum and its timing,
// volume, stop, release.
#include "audio/sound_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/decoded_music.h"
#include "tests/support/scripted_audio_output.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

using testing::ScratchDir;

constexpr int kRate = 44100;

class SoundSystemTest : public ::testing::Test {
  protected:
    SoundSystemTest()
        : system_(
              [this](int device, int rate, AudioSource& source) -> std::unique_ptr<AudioOutput> {
                  opened_device_ = device;
                  auto out = std::make_unique<ScriptedAudioOutput>(rate, source);
                  device_ = out.get();
                  return out;
              }) {}

    void SetUp() override {
        music_path_ = dir_.file("music.ogg");
        testing::write_fixture(music_path_, testing::melody(2, kRate, 1.0), 2, kRate);
        ASSERT_TRUE(reference_.load(music_path_.c_str(), kRate));
    }

    std::uint32_t start_music() {
        EXPECT_TRUE(system_.init_output(kDefaultDevice, kRate, 0, nullptr));
        const std::uint32_t handle = system_.create_file_stream(music_path_.c_str(), 0, 0, 0);
        EXPECT_NE(handle, 0u);
        return handle;
    }

    std::vector<float> fetch(std::uint32_t handle) {
        std::vector<float> s(kSpectrumBins, -1.0f);
        EXPECT_EQ(system_.fetch_data(handle, s.data(), kDataFft2048), 4096);
        return s;
    }

    std::vector<float> offline_ending_at(std::int64_t frame) {
        std::vector<float> s(kSpectrumBins);
        reference_.spectrum_ending_at(frame, s.data());
        return s;
    }

    static bool all_zero(const std::vector<float>& v) {
        for (float x : v) {
            if (x != 0.0f) return false;
        }
        return true;
    }

    ScratchDir dir_;
    std::string music_path_;
    DecodedMusic reference_;  // the same file decoded offline
    int opened_device_ = -99;
    ScriptedAudioOutput* device_ = nullptr;  // owned by system_
    SoundSystem system_;
};

TEST_F(SoundSystemTest, ReportsItsVersionWord) {
    EXPECT_EQ(system_.version_word(), 0x00010002u);
}

TEST_F(SoundSystemTest, InitPassesTheDeviceAndRefusesASecondStart) {
    EXPECT_FALSE(system_.init_output(kDefaultDevice, 0, 0, nullptr));
    EXPECT_TRUE(system_.init_output(kDefaultDevice, kRate, 0, nullptr));
    EXPECT_EQ(opened_device_, kDefaultDevice);
    EXPECT_FALSE(system_.init_output(kDefaultDevice, kRate, 0, nullptr));
}

TEST_F(SoundSystemTest, NothingWorksBeforeInit) {
    EXPECT_EQ(system_.create_file_stream(music_path_.c_str(), 0, 0, 0), 0u);
    EXPECT_FALSE(system_.set_output_volume(0.0f));
    EXPECT_FALSE(system_.play(1, false));
    EXPECT_FALSE(system_.stop_output());
    EXPECT_FALSE(system_.release());
}

// Before any playback the spectrum is all zeros; the fetch still succeeds and overwrites.
TEST_F(SoundSystemTest, FetchBeforeAnyDataGivesZeros) {
    const std::uint32_t handle = start_music();
    EXPECT_TRUE(all_zero(fetch(handle)));
    ASSERT_TRUE(system_.play(handle, false));
    EXPECT_TRUE(all_zero(fetch(handle)));  // played, but nothing pulled yet
}

// A bad handle or request delivers nothing and leaves the caller's buffer as it was.
TEST_F(SoundSystemTest, BadHandleOrRequestLeavesTheBufferAlone) {
    const std::uint32_t handle = start_music();
    std::vector<float> s(kSpectrumBins, 7.0f);
    EXPECT_EQ(system_.fetch_data(0, s.data(), kDataFft2048), -1);
    EXPECT_EQ(system_.fetch_data(handle + 1, s.data(), kDataFft2048), -1);
    EXPECT_EQ(system_.fetch_data(handle, s.data(), 0x80000001u), -1);
    EXPECT_EQ(system_.fetch_data(handle, nullptr, kDataFft2048), -1);
    for (float v : s) ASSERT_EQ(v, 7.0f);
    EXPECT_FALSE(system_.play(0, false));
}

// What leaves the output is the decoded music, frame for frame, in order.
TEST_F(SoundSystemTest, OutputIsTheDecodedMusicInOrder) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.play(handle, false));
    const std::vector<float>& ref = reference_.stereo();
    std::size_t at = 0;
    for (int frames : {1024, 333, 4096, 2048, 1}) {
        device_->pull(frames);
        const std::vector<float>& out = device_->last_output();
        ASSERT_EQ(out.size(), 2 * static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], ref[at + i]) << "sample " << at + i;
        at += out.size();
    }
}

// The spectrum is that of the 2048 frames heard last: rendered, less what the device holds.
TEST_F(SoundSystemTest, SpectrumFollowsThePositionNetOfTheDeviceQueue) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.play(handle, false));
    for (int i = 0; i < 12; ++i) device_->pull(1024);  // 12288 frames rendered
    struct Case {
        std::int64_t queued;
    };
    for (const Case c : {Case{0}, Case{1}, Case{1024}, Case{3000}, Case{12288 - 2048}}) {
        device_->set_queued(c.queued);
        EXPECT_EQ(fetch(handle), offline_ending_at(12288 - c.queued)) << "queued " << c.queued;
    }
    // Everything still queued: nothing heard yet.
    device_->set_queued(12288);
    EXPECT_TRUE(all_zero(fetch(handle)));
    device_->set_queued(0);
    EXPECT_FALSE(all_zero(fetch(handle)));
}

// At volume 0 the device gets silence while the stream plays on and keeps its spectrum.
TEST_F(SoundSystemTest, MuteSilencesTheOutputButNotTheSpectrum) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.set_output_volume(0.0f));
    ASSERT_TRUE(system_.play(handle, false));
    device_->pull(8192);
    for (float v : device_->last_output()) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(fetch(handle), offline_ending_at(8192));
    EXPECT_FALSE(all_zero(fetch(handle)));

    ASSERT_TRUE(system_.set_output_volume(0.5f));
    device_->pull(100);
    for (std::size_t i = 0; i < 200; ++i) {
        ASSERT_EQ(device_->last_output()[i], 0.5f * reference_.stereo()[2 * 8192 + i]);
    }
    ASSERT_TRUE(system_.set_output_volume(3.0f));  // clamped to full level
    device_->pull(10);
    EXPECT_EQ(device_->last_output()[0], reference_.stereo()[2 * 8292]);
}

TEST_F(SoundSystemTest, StopHoldsThePositionAndPlayResumesIt) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.play(handle, false));
    device_->pull(5000);
    ASSERT_TRUE(system_.stop_output());
    device_->pull(5000);  // a stopped device asks for nothing
    EXPECT_EQ(device_->rendered(), 5000);
    EXPECT_EQ(fetch(handle), offline_ending_at(5000));
    ASSERT_TRUE(system_.play(handle, false));
    device_->pull(10);
    EXPECT_EQ(device_->last_output()[0], reference_.stereo()[2 * 5000]);
    ASSERT_TRUE(system_.play(handle, true));  // from the top
    device_->pull(10);
    EXPECT_EQ(device_->last_output()[0], reference_.stereo()[0]);
}

// After the music's end the output is silent and the spectrum falls back to zero.
TEST_F(SoundSystemTest, AfterTheEndTheSpectrumReturnsToZero) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.play(handle, false));
    const auto total = static_cast<int>(reference_.frames());
    device_->pull(total - 1000);
    EXPECT_FALSE(all_zero(fetch(handle)));
    device_->pull(4000);  // 1000 frames of music, then 3000 of silence
    for (std::size_t i = 2 * 1000; i < device_->last_output().size(); ++i) {
        ASSERT_EQ(device_->last_output()[i], 0.0f);
    }
    EXPECT_TRUE(all_zero(fetch(handle)));
}

TEST_F(SoundSystemTest, ReleaseInvalidatesHandlesAndAllowsANewStart) {
    const std::uint32_t handle = start_music();
    ASSERT_TRUE(system_.play(handle, false));
    device_->pull(4096);
    ASSERT_TRUE(system_.release());
    std::vector<float> s(kSpectrumBins, 3.0f);
    EXPECT_EQ(system_.fetch_data(handle, s.data(), kDataFft2048), -1);
    EXPECT_EQ(s[0], 3.0f);
    EXPECT_FALSE(system_.play(handle, false));
    const std::uint32_t again = start_music();
    EXPECT_NE(again, handle);
}

TEST_F(SoundSystemTest, TwoStreamsMixAndKeepTheirOwnSpectra) {
    const std::uint32_t a = start_music();
    const std::string tone_path = dir_.file("tone.ogg");
    testing::write_fixture(
        tone_path, testing::sine(testing::bin_centre_hz(300, kRate), kRate, 0.3, kRate), 1, kRate);
    const std::uint32_t b = system_.create_file_stream(tone_path.c_str(), 0, 0, 0);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(system_.play(a, false));
    device_->pull(4096);
    ASSERT_TRUE(system_.play(b, false));
    device_->pull(4096);
    EXPECT_EQ(fetch(a), offline_ending_at(8192));
    const std::vector<float> tone = fetch(b);
    EXPECT_EQ(testing::peak_bin(tone.data(), kSpectrumBins), 300);
    // The last pull is music (frames 4096..8191) plus the tone's first 4096 frames.
    DecodedMusic tone_ref;
    ASSERT_TRUE(tone_ref.load(tone_path.c_str()));
    EXPECT_EQ(device_->last_output()[0], reference_.stereo()[2 * 4096] + tone_ref.stereo()[0]);
}

struct BadPathCase {
    const char* name;
    const char* contents;  // null: no file at all
};

class BadMusicFile : public ::testing::TestWithParam<BadPathCase> {};

// A missing, empty or foreign file gives handle 0; with it every call fails quietly and the
// spectrum the driver holds stays all zeros.
TEST_P(BadMusicFile, GivesHandleZeroAndASilentRun) {
    ScratchDir dir;
    const std::string path = dir.file("tess.ogg");
    if (GetParam().contents != nullptr) {
        const std::string c = GetParam().contents;
        testing::write_bytes(path, {c.begin(), c.end()});
    }
    ScriptedAudioOutput* device = nullptr;
    SoundSystem system([&](int, int rate, AudioSource& source) -> std::unique_ptr<AudioOutput> {
        auto out = std::make_unique<ScriptedAudioOutput>(rate, source);
        device = out.get();
        return out;
    });
    ASSERT_TRUE(system.init_output(kDefaultDevice, kRate, 0, nullptr));
    const std::uint32_t handle = system.create_file_stream(path.c_str(), 0, 0, 0);
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(system.play(handle, false));
    device->resume();
    device->pull(4096);
    for (float v : device->last_output()) ASSERT_EQ(v, 0.0f);
    std::vector<float> spectrum(kSpectrumBins, 0.0f);
    EXPECT_EQ(system.fetch_data(handle, spectrum.data(), kDataFft2048), -1);
    for (float v : spectrum) ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(system.stop_output());
    EXPECT_TRUE(system.release());
}

INSTANTIATE_TEST_SUITE_P(Files, BadMusicFile,
                         ::testing::Values(BadPathCase{"missing", nullptr},
                                           BadPathCase{"empty", ""},
                                           BadPathCase{"text", "OggS but not really a stream"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file cut short plays what decodes, then the run goes on in silence.
TEST_F(SoundSystemTest, TruncatedFilePlaysWhatDecodes) {
    const std::string whole = dir_.file("long.ogg");
    testing::write_fixture(whole, testing::melody(2, kRate, 3.0), 2, kRate);
    std::vector<unsigned char> bytes = testing::read_bytes(whole);
    bytes.resize(bytes.size() / 2);
    const std::string cut = dir_.file("cut.ogg");
    testing::write_bytes(cut, bytes);
    ASSERT_TRUE(system_.init_output(kDefaultDevice, kRate, 0, nullptr));
    const std::uint32_t handle = system_.create_file_stream(cut.c_str(), 0, 0, 0);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(system_.play(handle, false));
    device_->pull(8192);
    EXPECT_FALSE(all_zero(fetch(handle)));
    for (int i = 0; i < 3 * 44; ++i) device_->pull(1024);  // past what the half file holds
    EXPECT_TRUE(all_zero(fetch(handle)));
}

}  // namespace
}  // namespace tessora
