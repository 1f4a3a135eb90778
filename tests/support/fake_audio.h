// A recording stand-in for the audio library, for the driver and reliability tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_library.h"

namespace tessora::testing {

// Each call is logged as text through record() before its result is worked out, so a hook in
// on_record can still change the fields that the same call is about to use.
class FakeAudio final : public AudioLibrary {
  public:
    std::uint32_t version = kAudioLibraryVersion;
    // Set to 0 to simulate a stream that failed to open: play and fetch_data refuse that handle.
    std::uint32_t stream_handle = 7;  // what create_file_stream returns
    // A replacement must keep at least kSpectrumBins values, since fetch_data copies that many
    // without looking at the size.
    std::vector<float> spectrum =
        std::vector<float>(kSpectrumBins, 0.0f);  // what each fetch writes
    std::function<void(const std::string&)> on_record;
    std::vector<std::string> calls;

    std::uint32_t version_word() const override {
        // The interface makes this method const, yet the call must be logged; the cast requires
        // that the object itself is not declared const.
        const_cast<FakeAudio*>(this)->record("audio.version_word");
        return version;
    }
    bool init_output(int device, std::uint32_t rate, std::uint32_t flags, void* window) override {
        // Only whether a window was given is logged, as a pointer's value would differ between
        // runs.
        record("audio.init_output " + std::to_string(device) + " " + std::to_string(rate) + " " +
               std::to_string(flags) + (window ? " window" : " null"));
        return true;
    }
    std::uint32_t create_file_stream(const char* path, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override {
        record(std::string("audio.create_file_stream ") + path + " " + std::to_string(offset) +
               " " + std::to_string(length) + " " + std::to_string(flags));
        return stream_handle;
    }
    bool set_output_volume(float volume) override {
        // std::to_string writes six decimals, so 0.5 is logged as "0.500000".
        record("audio.set_output_volume " + std::to_string(volume));
        return true;
    }
    bool play(std::uint32_t handle, bool restart) override {
        record("audio.play " + std::to_string(handle) + (restart ? " restart" : " continue"));
        return handle != 0;
    }
    std::int32_t fetch_data(std::uint32_t handle, void* buffer, std::uint32_t request) override {
        record("audio.fetch_data " + std::to_string(handle) + " " + std::to_string(request));
        // A refused fetch is already in the log and leaves the buffer untouched; a successful one
        // returns the number of bytes copied, not of bins.
        if (handle == 0 || request != kDataFft2048) return -1;
        std::memcpy(buffer, spectrum.data(), sizeof(float) * kSpectrumBins);
        return static_cast<std::int32_t>(sizeof(float) * kSpectrumBins);
    }
    bool stop_output() override {
        record("audio.stop_output");
        return true;
    }
    bool release() override {
        record("audio.release");
        return true;
    }

  private:
    void record(std::string text) {
        // The hook runs before the append, so it does not yet find its own record in calls.
        if (on_record) on_record(text);
        calls.push_back(std::move(text));
    }
};

}  // namespace tessora::testing
