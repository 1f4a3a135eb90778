// The whole intro over the scripted desktop, with a scripted clock, a hook per pass and one log of
// the run's calls; used by the driver and reliability tests.
//
// The display is the vostik the test program links: the recording display of the driver's tests
// (recording_display.h), or the DirectDraw display over the scripted window system of the
// reliability tests (directdraw_intro.h). The fixture is given that display's record of calls and
// copies it into its log.
//
// Construct it in a test (one at a time), adjust `desktop.script` and the display's script, then
// run(). The launcher is the program's own, answered with Enter unless the script says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_library.h"
#include "driver/play_intro.h"
#include "tests/support/scripted_desktop.h"

namespace tessora::testing {

class ScriptedIntro {
  public:
    // `display_calls`: the display's record of calls, borrowed for the fixture's life. Throws
    // std::runtime_error if the program's launcher does not parse.
    explicit ScriptedIntro(const std::vector<std::string>& display_calls);
    ~ScriptedIntro();
    ScriptedIntro(const ScriptedIntro&) = delete;
    ScriptedIntro& operator=(const ScriptedIntro&) = delete;

    // Runs the intro once with `audio`: the start stamp reads `start`, pass n reads
    // start + times[n] (the last reading repeats if the run goes on). Starts a new log().
    std::int32_t run(AudioLibrary& audio, const std::vector<std::uint32_t>& times,
                     std::uint32_t start = 1000, const IntroStart& from = IntroStart{});

    // Passes the last run made (clock readings after the start stamp).
    std::size_t passes() const { return passes_; }
    // What the last run wrote to its notes (each run is given a new, empty file).
    std::string notes() const;

    // Adds a record to the log, after the display calls made so far: for an audio library that
    // records (FakeAudio::on_record), or a test's own marks.
    void record(const std::string& text);

    // The last run's desktop ("desktop."), display ("display.") and recorded calls, in the order
    // they happened (call_order.h reads it). Display records made before the run are left out.
    const std::vector<std::string>& log();

    platform::ScriptedDesktop desktop;
    std::unique_ptr<IntroState> state = std::make_unique<IntroState>();
    // Called when pass n reads the clock, before the pass's work; empty: nothing.
    std::function<void(std::size_t pass)> each_pass;

  private:
    void take_display_calls();

    const std::vector<std::string>& display_calls_;
    std::vector<std::string> log_;
    std::size_t display_seen_ = 0;  // display_calls_ already copied into log_
    std::size_t passes_ = 0;
    std::FILE* notes_ = nullptr;  // owned; the last run's notes
};

// Everything written to a file, read from its start.
std::string text_of(std::FILE* file);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace tessora::testing
