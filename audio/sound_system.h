// The real AudioLibrary: music streams mixed into one output device, with the live spectrum; built
// by make_audio_library().
//
// Threads: every public operation runs on the caller's (main) thread; render() runs on the
// output's playback thread. mutex_ guards the streams, the volume and the output's frame
// accounting, so that a spectrum fetch sees the stream's rendered count and the device's queue
// at one instant. Output calls that may wait for the playback thread (resume, pause, close) are
// made without holding mutex_.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "audio/audio_library.h"
#include "port/audio_output.h"
#include "audio/music_stream.h"
#include "audio/spectrum_analyser.h"

namespace tessora {

class SoundSystem final : public AudioLibrary, public AudioSource {
  public:
    // Opens the output for a device number at a rate, pulling from `source`; null when that device
    // cannot be used at all. The default opener (default_output_opener) falls back to the silent
    // output and says so on stderr.
    using OutputOpener =
        std::function<std::unique_ptr<AudioOutput>(int device, int rate, AudioSource& source)>;

    static constexpr int kMaxStreams = 8;  // streams open at once

    explicit SoundSystem(OutputOpener opener);
    ~SoundSystem() override;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    std::uint32_t version_word() const override { return kAudioLibraryVersion; }
    bool init_output(int device, std::uint32_t rate, std::uint32_t flags, void* window) override;
    std::uint32_t create_file_stream(const char* path, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override;
    bool set_output_volume(float volume) override;
    bool play(std::uint32_t handle, bool restart) override;
    std::int32_t fetch_data(std::uint32_t handle, void* buffer, std::uint32_t request) override;
    bool stop_output() override;
    bool release() override;

    // AudioSource: mixes the playing streams at the output volume.
    void render(float* out, int frames) override;

    // The open output, for tests that drive a scripted device; null before init_output.
    AudioOutput* output() { return output_.get(); }

  private:
    struct Slot {
        std::uint32_t handle = 0;  // 0: free
        std::unique_ptr<MusicStream> stream;
    };
    Slot* find_locked(std::uint32_t handle);

    OutputOpener opener_;
    std::unique_ptr<AudioOutput> output_;  // set and reset on the main thread only
    int rate_ = 0;                         // output rate, Hz; 0 before init_output

    std::mutex mutex_;  // guards slots_, volume_ and the output's accounting
    std::array<Slot, kMaxStreams> slots_;
    float volume_ = 1.0f;                   // 0..1
    std::uint32_t next_handle_ = 1;         // handles are never reused within one object
    AudioOutput* render_output_ = nullptr;  // output_ as render() sees it

    std::mutex fetch_mutex_;  // guards the analysis scratch below
    SpectrumAnalyser analyser_;
    std::array<float, kFftSize> window_{};  // mono samples of the fetch being analysed
};

// The opener used by make_audio_library(): device 0 the silent output; 1 or -1 the system's
// default device; n >= 2 its (n-1)-th listed device (open_system_output, system_output.h). When
// 1/-1 or a listed device cannot be opened, one line on stderr and the silent output at the same
// rate.
std::unique_ptr<AudioOutput> default_output_opener(int device, int rate, AudioSource& source);

}  // namespace tessora
