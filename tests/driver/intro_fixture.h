// Fixture for the driver tests: the intro over a scripted desktop, a scripted display and a fake audio library, with one merged call log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "driver/intro.h"
#include "driver/options.h"
#include "driver/program_resources.h"
#include "fake_audio.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/scripted_window_system.h"

namespace tessora::testing {

class IntroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state = std::make_unique<IntroState>();
        windows.recording = true;
        platform::install_window_system(&windows);
        desktop.events = &windows;
        ASSERT_TRUE(parse_dialog_template(launcher_dialog,
                                          static_cast<std::size_t>(launcher_dialog_size),
                                          desktop.script.dialog_template));
        desktop.script.dialog_input = {{platform::ScriptedDesktop::DialogInput::Kind::enter, 0}};
        desktop.on_record = [this](const std::string& s) { append("desktop." + s); };
        audio.on_record = [this](const std::string& s) { append(s); };
    }
    void TearDown() override { platform::install_window_system(nullptr); }

    // Runs the intro with the passes reading `times` (milliseconds since the start stamp), the start
    // stamp being `start`; the clock keeps returning the last reading afterwards.
    std::int32_t run(std::vector<std::uint32_t> times, std::uint32_t start = 1000,
                     const IntroStart& from = IntroStart{}) {
        desktop.script.clock = [start, times](std::uint64_t call) -> std::uint32_t {
            if (call == 0) return start;
            const std::size_t i =
                std::min<std::size_t>(static_cast<std::size_t>(call - 1), times.size() - 1);
            return start + times[i];
        };
        desktop.restart_counts();
        return run_intro(IntroServices{desktop, audio, nullptr}, *state, from);
    }

    std::size_t count(const std::string& prefix) const {
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    // Index of the first record starting with `prefix`, or log.size().
    std::size_t first(const std::string& prefix) const {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].rfind(prefix, 0) == 0) return i;
        }
        return log.size();
    }

    platform::ScriptedWindowSystem windows;
    platform::ScriptedDesktop desktop;
    FakeAudio audio;
    std::unique_ptr<IntroState> state;
    std::vector<std::string> log;  // desktop, audio and display calls in the order they happened

  private:
    // Display calls are recorded by the window system itself; pull them in before each other record.
    void append(const std::string& s) {
        sync_display();
        log.push_back(s);
    }
    void sync_display() {
        for (; display_seen_ < windows.calls.size(); ++display_seen_)
            log.push_back("display." + windows.calls[display_seen_]);
    }
    std::size_t display_seen_ = 0;

  public:
    const std::vector<std::string>& full_log() {
        sync_display();
        return log;
    }
};

}  // namespace tessora::testing
