// Helpers for the audio tests: scratch directory, signals, fixture files.
#include "audio_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

#include "audio/vorbis_writer.h"

namespace tessora::testing {

namespace {
// Makes inputs for the audio tests: synthetic signals as float samples, Ogg Vorbis files encoded
// from them, and scratch directories to hold the files. The multichannel generators return
// interleaved frames, the layout write_fixture expects, while sine returns a single channel.
constexpr double kPi = 3.14159265358979323846;
// The process id separates test processes and this counter separates objects within one; being
// atomic, it gives threads distinct numbers too.
std::atomic<int> g_scratch_serial{0};
}  // namespace

ScratchDir::ScratchDir() {
    path_ =
        std::filesystem::temp_directory_path() /
        ("tessora-audio-" + std::to_string(::getpid()) + "-" + std::to_string(g_scratch_serial++));
    // Process ids get reused, so a directory left by a killed run may bear this name; clearing it
    // guarantees an empty start.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The overload taking an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<float> sine(double freq, double rate, double amp, int count, double phase) {
    std::vector<float> out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        out[static_cast<std::size_t>(n)] =
            static_cast<float>(amp * std::sin(2.0 * kPi * freq * n / rate + phase));
    }
    return out;
}

std::vector<float> melody(int channels, int rate, double seconds) {
    const int frames = static_cast<int>(seconds * rate);
    const double notes[] = {220.0, 277.18, 329.63, 440.0, 554.37, 659.26, 880.0, 493.88};
    const double note_len = 0.125;  // seconds
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // At t = 0.3 s this is note 2, with local = 0.05 s and f = 329.63 Hz. The eight notes
        // repeat after one second.
        const int note = static_cast<int>(t / note_len);
        const double local = t - note * note_len;
        const double f = notes[note % 8];
        // The attack rises from 0.02 to full within about 2.5 ms, softening the click at a note
        // change; the decay leaves about 0.22 at the end of a note.
        const double env = std::exp(-local * 12.0) * std::min(1.0, local * 400.0 + 0.02);
        // The peak stays below 0.4 * 1.3 + 0.1 = 0.62, so nothing clips. The 110 Hz tone is
        // outside the envelope and sounds on between notes.
        const double v =
            0.4 * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t)) +
            0.1 * std::sin(2 * kPi * 110.0 * t + 0.3);
        for (int c = 0; c < channels; ++c) {
            // Channel 0 keeps the full level, channel 1 gets 0.9 of it, so swapped channels can be
            // told apart.
            out[static_cast<std::size_t>(i) * channels + c] =
                static_cast<float>(v * (1.0 - 0.1 * c));
        }
    }
    return out;
}

std::vector<float> sine_on_all_channels(int channels, int rate, double seconds, double freq,
                                        double amp) {
    const int frames = static_cast<int>(seconds * rate);
    const std::vector<float> one = sine(freq, rate, amp, frames);
    std::vector<float> out(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            out[static_cast<std::size_t>(i) * channels + c] = one[static_cast<std::size_t>(i)];
    }
    return out;
}

void write_fixture(const std::string& path, const std::vector<float>& interleaved, int channels,
                   int rate, std::uint32_t serial) {
    VorbisWriteOptions options;
    options.serial = serial;
    options.channels = channels;
    options.rate = rate;
    options.quality = 0.6f;
    std::string error;
    // The encoder takes a count of frames, hence the division by channels, which must not be zero.
    const bool ok =
        write_ogg_vorbis(path, interleaved.data(),
                         static_cast<std::int64_t>(interleaved.size()) / channels, options, &error);
    // ASSERT_TRUE needs a void function and returns only from this one; the caller runs on after a
    // failure.
    ASSERT_TRUE(ok) << "encoding " << path << ": " << error;
}

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes. A file that cannot be opened yields an empty
    // vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string test_name(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The cast matters because isalnum is undefined for negative char values. "5.1 front left"
        // becomes "5_1_front_left", which GoogleTest accepts as a parameter name.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return out;
}

int peak_bin(const float* out, int count) {
    int best = 0;
    for (int k = 1; k < count; ++k) {
        // The strict comparison gives ties to the lowest index. A count of 1 or less returns 0
        // without reading the array.
        if (out[k] > out[best]) best = k;
    }
    return best;
}

}  // namespace tessora::testing
