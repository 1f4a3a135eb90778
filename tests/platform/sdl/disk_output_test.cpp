// Whole-path test through SDL's disk audio driver: the device runs at the output rate, and the file
// it writes holds the decoded music, in order.
//
// The disk driver writes at its own pace, which on a loaded machine falls far behind real time;
// the test waits for what it needs to see (never for a time) and judges only content and order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "audio/audio_library.h"
#include "port/audio_output.h"
#include "audio/decoded_music.h"
#include "platform/sdl/sdl_audio_output.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

struct DiskCase {
    int channels;
    int rate;
    double seconds;
};

// Hands out silence and tells the output, as a source must.
class SilentSource final : public AudioSource {
  public:
    void render(float* out, int frames) override {
        std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
        if (output != nullptr) output->on_rendered(frames);
    }
    AudioOutput* output = nullptr;
};

void use_disk_driver(const std::string& written) {
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", written.c_str(), 1), 0);
}

std::vector<float> read_floats(const std::string& path) {
    if (!std::filesystem::exists(path)) return {};
    const std::vector<unsigned char> bytes = testing::read_bytes(path);
    std::vector<float> out(bytes.size() / sizeof(float));
    if (out.empty()) return out;  // the device may have made the file but written nothing yet
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::size_t first_sound(const std::vector<float>& samples) {
    std::size_t i = 0;
    while (i < samples.size() && samples[i] == 0.0f) ++i;
    return i;
}

// SDL converts our stream for the hardware, so the device we open reports the rate we ask for.
TEST(DiskDevice, ReportsTheOutputRate) {
    testing::ScratchDir dir;
    use_disk_driver(dir.file("out.raw"));
    SilentSource source;
    std::string error;
    auto output = SdlAudioOutput::open(-1, 44100, source, &error);
    ASSERT_NE(output, nullptr) << error;
    source.output = output.get();
    EXPECT_EQ(output->rate(), 44100);
    output->close();
}

class DiskOutput : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskOutput, WritesTheDecodedMusicInOrder) {
    const DiskCase c = GetParam();
    testing::ScratchDir dir;
    const std::string music = dir.file("music.ogg");
    const std::string written = dir.file("out.raw");
    testing::write_fixture(music, testing::melody(c.channels, c.rate, c.seconds), c.channels,
                           c.rate);
    use_disk_driver(written);
    DecodedMusic reference;
    ASSERT_TRUE(reference.load(music.c_str(), 44100));
    const std::vector<float>& ref = reference.stereo();
    const std::size_t first_ref = first_sound(ref);
    ASSERT_LT(first_ref, ref.size());

    auto library = make_audio_library();
    ASSERT_TRUE(library->init_output(kDefaultDevice, 44100, 0, nullptr));
    const std::uint32_t handle = library->create_file_stream(music.c_str(), 0, 0, 0);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(library->play(handle, false));

    // The device wrote silence until play; wait until the whole music has followed it.
    const bool whole = testing::wait_until([&] {
        const std::vector<float> out = read_floats(written);
        const std::size_t first_out = first_sound(out);
        return first_out < out.size() && out.size() - first_out >= ref.size() - first_ref;
    });
    ASSERT_TRUE(library->release());
    ASSERT_TRUE(whole) << "the music never reached the output in full";

    // From the first sound on the output is the music, sample for sample, then silence.
    const std::vector<float> out = read_floats(written);
    const std::size_t first_out = first_sound(out);
    ASSERT_GE(first_out, first_ref);
    const std::size_t start = first_out - first_ref;  // where frame 0 of the music went
    ASSERT_EQ(start % 2, 0u);
    ASSERT_GE(out.size(), start + ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(out[start + i], ref[i]) << "sample " << i;
    }
    for (std::size_t i = start + ref.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Music, DiskOutput,
                         ::testing::Values(DiskCase{2, 44100, 1.2}, DiskCase{1, 22050, 1.0}),
                         [](const auto& info) {
                             return std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate) + "Hz";
                         });

}  // namespace
}  // namespace tessora
