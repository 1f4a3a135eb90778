// Helpers for the audio tests: a scratch directory, test signals and small Ogg Vorbis fixture
// files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tessora::testing {

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Frequency (Hz) of the centre of spectrum bin k at a rate.
inline double bin_centre_hz(int k, int rate) {
    return static_cast<double>(k) * rate / 2048.0;
}

// `count` samples of amp * sin(2 pi freq n / rate + phase).
std::vector<float> sine(double freq, double rate, double amp, int count, double phase = 0.0);

// A short piece of "music" for whole-path tests: a few notes with an envelope, changing over
// time so that every spectrum window differs; interleaved, every channel a little different.
std::vector<float> melody(int channels, int rate, double seconds);

// The same sine on every channel, interleaved.
std::vector<float> sine_on_all_channels(int channels, int rate, double seconds, double freq,
                                        double amp);

// Writes an Ogg Vorbis file (quality 0.6, the given Ogg serial number); fails the current test
// when the encoder refuses.
void write_fixture(const std::string& path, const std::vector<float>& interleaved, int channels,
                   int rate, std::uint32_t serial = 1);

// Whole file contents / writing raw bytes.
std::vector<unsigned char> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A readable test name: every character that is not a letter or digit becomes '_'.
std::string test_name(const std::string& text);

// Index of the largest value among out[0..count).
int peak_bin(const float* out, int count);

// How long a test waits for a playback thread to reach a state before calling it hung. Threads
// fall far behind real time on a loaded machine; only a hang takes this long.
inline constexpr std::chrono::seconds kHangLimit{120};

// Calls `reached` every 10 ms until it returns true (then true) or kHangLimit has passed (false).
template <typename Reached>
bool wait_until(Reached reached) {
    const auto give_up = std::chrono::steady_clock::now() + kHangLimit;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tessora::testing
