// vostik's three functions, recorded; see recording_display.h.
#include "tests/support/recording_display.h"

#include <algorithm>

#include "port/vostik.h"

namespace tessora {
namespace testing {

// Turns each vostik call into a text record held by one process-wide object. That object is a
// function-local static, built on first use, so the free functions and the test share the same
// script, records and counts. Opening is the one call whose answer comes from the script.
RecordingDisplay& recording_display() {
    static RecordingDisplay display;
    return display;
}

namespace {

void record(std::string text) {
    RecordingDisplay& display = recording_display();
    display.calls.push_back(text);
    // The hook runs after the push, so it finds the new record already in calls.
    if (display.on_record) display.on_record(text);
}

}  // namespace
}  // namespace testing

std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen) {
    testing::RecordingDisplay& display = testing::recording_display();
    const std::vector<std::int32_t>& results = display.script.open_results;
    // opens is read before it is raised: results {0, 1} answer three opens with 0, 1 and 1.
    const std::int32_t result =
        results.empty() ? 1 : results[std::min(display.opens, results.size() - 1)];
    ++display.opens;
    testing::record("open(\"" + std::string(title != nullptr ? title : "(null)") + "\", " +
                    std::to_string(width) + ", " + std::to_string(height) + ", " +
                    std::to_string(fullscreen) + ") -> " + std::to_string(result));
    return result;
}

void vostik_present(const std::uint32_t* frame) {
    testing::recording_display().last_frame = frame;
    testing::record("present");
}

void vostik_close() {
    testing::record("close");
}

}  // namespace tessora
