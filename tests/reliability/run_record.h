// The intro's run as the driver shows it, for the reliability tests: the audio library's calls
// (one spectrum fetched per pass, then the shutdown) and the desktop's (the keys and the stop
// request the last pass read), in the fixture's log (intro_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_library.h"
#include "tests/support/call_order.h"

namespace tessora::testing {

// An audio library passed through to another, recording the calls the driver makes as
// FakeAudio does ("audio.fetch_data 7 2147483650") and keeping the handle of the stream the intro
// opens, so that a test can look at the music's spectrum between passes.
class RecordingLibrary final : public AudioLibrary {
  public:
    explicit RecordingLibrary(AudioLibrary& real) : real_(real) {}
    std::uint32_t version_word() const override { return real_.version_word(); }
    bool init_output(int device, std::uint32_t rate, std::uint32_t flags, void* window) override {
        return real_.init_output(device, rate, flags, window);
    }
    std::uint32_t create_file_stream(const char* path, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override {
        handle = real_.create_file_stream(path, offset, length, flags);
        return handle;
    }
    bool set_output_volume(float volume) override { return real_.set_output_volume(volume); }
    bool play(std::uint32_t h, bool restart) override { return real_.play(h, restart); }
    std::int32_t fetch_data(std::uint32_t h, void* buffer, std::uint32_t request) override {
        record("audio.fetch_data " + std::to_string(h) + " " + std::to_string(request));
        return real_.fetch_data(h, buffer, request);
    }
    bool stop_output() override {
        record("audio.stop_output");
        return real_.stop_output();
    }
    bool release() override {
        record("audio.release");
        return real_.release();
    }

    std::uint32_t handle = 0;  // the last stream opened, 0 before
    std::function<void(const std::string&)> on_record;

  private:
    void record(const std::string& text) {
        if (on_record) on_record(text);
    }

    AudioLibrary& real_;
};

// Why a run ended, as its last pass shows it.
enum class RunEnd {
    timeline,  // no key and no stop request: the pass read 118000 ms or more
    escape,    // Esc, read in the last pass
};

// Success when the log shows a run of `passes` passes (one spectrum fetched each) that ended as
// `end` says and then shut down (the audio output stopped, then released, and nothing fetched
// after). The log must hold the audio library's records (FakeAudio::on_record,
// RecordingLibrary::on_record) and the desktop's.
inline ::testing::AssertionResult ran_and_ended(const std::vector<std::string>& log,
                                                std::size_t passes, RunEnd end) {
    const std::size_t fetched = count_calls(log, "audio.fetch_data");
    if (fetched != passes) {
        return ::testing::AssertionFailure()
               << fetched << " spectra fetched for " << passes << " passes";
    }
    if (passes == 0) return ::testing::AssertionFailure() << "no pass";
    std::size_t last = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("audio.fetch_data", 0) == 0) last = i;
    }
    const std::vector<std::string> after(log.begin() + static_cast<std::ptrdiff_t>(last),
                                         log.end());
    const bool by_escape = find_call(after, "desktop.key_pressed escape down") < after.size();
    const bool stop_read = find_call(after, "desktop.stop_request none") < after.size();
    const bool stopped = find_call(after, "desktop.stop_request") < after.size() && !stop_read;
    if (stopped) return ::testing::AssertionFailure() << "a stop request ended the run";
    if (end == RunEnd::escape && !(by_escape && !stop_read)) {
        return ::testing::AssertionFailure() << "the last pass did not end on Esc";
    }
    if (end == RunEnd::timeline && (by_escape || !stop_read)) {
        return ::testing::AssertionFailure() << "the last pass ended on a key, not the timeline";
    }
    return in_order(after, {"audio.stop_output", "audio.release"});
}

}  // namespace tessora::testing
