// Runs the whole intro over the scripted desktop and display with any audio library, a scripted clock and a hook per pass; used by the reliability tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/intro.h"
#include "driver/program_resources.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/scripted_window_system.h"

namespace tessora::testing {

class IntroHarness {
  public:
    IntroHarness() {
        platform::install_window_system(&windows);
        desktop.events = &windows;
        windows.recording = true;
        EXPECT_TRUE(parse_dialog_template(launcher_dialog,
                                          static_cast<std::size_t>(launcher_dialog_size),
                                          desktop.script.dialog_template));
        desktop.script.dialog_input = {{platform::ScriptedDesktop::DialogInput::Kind::enter, 0}};
    }
    ~IntroHarness() { platform::install_window_system(nullptr); }
    IntroHarness(const IntroHarness&) = delete;
    IntroHarness& operator=(const IntroHarness&) = delete;

    // Runs the intro: the start stamp reads `start`, pass n reads start + times[n] (the last reading
    // repeats if the run goes on). `each_pass(n)` runs when pass n reads the clock, before its work.
    std::int32_t run(AudioLibrary& audio, const std::vector<std::uint32_t>& times,
                     std::uint32_t start = 1000, std::FILE* notes = nullptr,
                     std::function<void(std::size_t pass)> each_pass = {}) {
        passes_ = 0;
        desktop.script.clock = [this, start, times,
                                each_pass](std::uint64_t call) -> std::uint32_t {
            if (call == 0) return start;
            const auto pass = static_cast<std::size_t>(call - 1);
            passes_ = pass + 1;
            if (each_pass) each_pass(pass);
            return start + times[std::min(pass, times.size() - 1)];
        };
        desktop.restart_counts();
        return run_intro(IntroServices{desktop, audio, notes}, *state);
    }

    std::size_t passes() const { return passes_; }

    // Display records starting with `prefix`.
    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(windows.calls.begin(), windows.calls.end(),
                          [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

    platform::ScriptedWindowSystem windows;
    platform::ScriptedDesktop desktop;
    std::unique_ptr<IntroState> state = std::make_unique<IntroState>();

  private:
    std::size_t passes_ = 0;
};

// Everything written to standard error (descriptor 2) while the object lives, for tests of what a
// run says there.
class StderrCapture {
  public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        if (file_ != nullptr) ::dup2(::fileno(file_), 2);
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was written.
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            text_ = read_all(file_);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text_;
    }

    static std::string read_all(std::FILE* f) {
        std::string text;
        if (f == nullptr) return text;
        std::fflush(f);
        std::rewind(f);
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
        return text;
    }

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

// Makes `dir` the working directory while the object lives.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace tessora::testing
