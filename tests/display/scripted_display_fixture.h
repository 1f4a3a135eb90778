// Test fixture for vostik over the scripted window system: installs it, closes the display after
// each test, and helps read records and surfaces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "port/vostik.h"
#include "display/vostik_window_proc.h"
#include "display/vostik_state.h"
#include "tests/support/scripted_window_system.h"

namespace tessora::test {

inline constexpr std::int32_t kWidth = 640;
inline constexpr std::int32_t kHeight = 480;

class ScriptedDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::install_window_system(&system);
        frame.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                // Distinct channels everywhere, and a top byte that must not reach the 24/16/15-bit
                // surfaces.
                const auto ux = static_cast<std::uint32_t>(x);
                const auto uy = static_cast<std::uint32_t>(y);
                frame[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                    ((ux * 7 + uy) & 0xFF) << 24 | ((ux + uy * 3) & 0xFF) << 16 |
                    ((ux ^ uy) & 0xFF) << 8 | ((ux * 5 + uy * 11) & 0xFF);
            }
        }
    }
    void TearDown() override {
        vostik_close();
        platform::install_window_system(nullptr);
    }

    // The calls recorded from index `mark` on.
    std::vector<std::string> calls_since(std::size_t mark) const {
        return {system.calls.begin() + static_cast<std::ptrdiff_t>(mark), system.calls.end()};
    }
    // Runs `action` and returns the calls it made.
    template <typename Action>
    std::vector<std::string> calls_of(Action action) {
        const std::size_t mark = system.calls.size();
        action();
        return calls_since(mark);
    }
    bool called(const std::string& prefix) const {
        for (const auto& call : system.calls) {
            if (call.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
    // Delivers `message` through the window system, as the event pump would.
    void deliver_by_pump(std::uint32_t message, platform::WParam wparam) {
        system.script.messages.push_back({"pump_events", message, wparam, 0, false});
        system.pump_events();
    }

    platform::ScriptedWindowSystem system;
    std::vector<std::uint32_t> frame;
};

// Every pixel byte of every row of `buffer` is zero, and every byte between rows still holds the
// fill.
inline ::testing::AssertionResult black_with_untouched_padding(
    const platform::ScriptedBuffer* buffer) {
    if (buffer == nullptr) return ::testing::AssertionFailure() << "no buffer";
    const std::size_t row_bytes = std::size_t{buffer->width} * buffer->bytes_per_pixel;
    for (std::uint32_t y = 0; y < buffer->height; ++y) {
        const std::uint8_t* row = buffer->row(y);
        for (std::size_t i = 0; i < static_cast<std::size_t>(buffer->pitch); ++i) {
            const std::uint8_t want = i < row_bytes ? 0 : platform::kScriptedFill;
            if (row[i] != want) {
                return ::testing::AssertionFailure() << "row " << y << " byte " << i << " is "
                                                     << int{row[i]} << ", want " << int{want};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tessora::test
