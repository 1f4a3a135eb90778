// vostik's three functions as a recording display: what a test of the code that drives the display
// (the driver) links instead of a real one, to read the calls in the display's own terms.
//
// Each call becomes one record in recording_display().calls:
//   open("TITLE", WIDTH, HEIGHT, FULLSCREEN) -> RESULT
//   present
//   close
// vostik_open answers from the script; present keeps the address of the frame it was given.
// Nothing is shown and nothing waits.
//
// Limitations: one display per process, as vostik is; single-threaded; allocates on every call
// (tests only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessora::testing {

struct RecordingDisplay {
    struct Script {
        // vostik_open's answers, one per call in order; the last repeats. Empty: every open
        // succeeds (1).
        std::vector<std::int32_t> open_results;
    };

    Script script;
    std::vector<std::string> calls;                     // one record per call, in order
    std::function<void(const std::string&)> on_record;  // also told each record, if set
    const std::uint32_t* last_frame = nullptr;          // what the last present was given
    std::size_t opens = 0;                              // vostik_open calls so far

    // Forgets the script, the records and the counts.
    void reset() { *this = RecordingDisplay{}; }
};

// The process's one recording display, which vostik_open, vostik_present and vostik_close use.
RecordingDisplay& recording_display();

}  // namespace tessora::testing
