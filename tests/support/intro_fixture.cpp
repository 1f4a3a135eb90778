// The whole intro over the scripted desktop and display; see intro_fixture.h.
#include "tests/support/intro_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "driver/program_resources.h"

namespace tessora::testing {

// Plays the whole intro against scripted services and merges two streams of records into one
// ordered log. Desktop calls arrive through the on_record hook set here, while display calls are
// copied from the borrowed record just before another record is added and again when the log is
// read. The script's clock drives a run: its call count gives the pass number, which sets passes_,
// feeds the per-pass hook and picks the scripted time.
ScriptedIntro::ScriptedIntro(const std::vector<std::string>& display_calls)
    : display_calls_(display_calls) {
    if (!parse_dialog_template(launcher_dialog, static_cast<std::size_t>(kLauncherDialogSize),
                               desktop.script.dialog_template)) {
        throw std::runtime_error("the launcher's dialog template does not parse");
    }
    desktop.script.dialog_input = {{platform::ScriptedDesktop::DialogInput::Kind::enter, 0}};
    desktop.on_record = [this](const std::string& s) { record("desktop." + s); };
}

ScriptedIntro::~ScriptedIntro() {
    if (notes_ != nullptr) std::fclose(notes_);
}

std::int32_t ScriptedIntro::run(AudioLibrary& audio, const std::vector<std::uint32_t>& times,
                                std::uint32_t start, const IntroStart& from) {
    log_.clear();
    display_seen_ = display_calls_.size();
    passes_ = 0;
    if (notes_ != nullptr) std::fclose(notes_);
    notes_ = std::tmpfile();
    // times is captured by value because the closure stays in desktop.script after run() has
    // returned.
    desktop.script.clock = [this, start, times](std::uint64_t call) -> std::uint32_t {
        if (call == 0) return start;
        const auto pass = static_cast<std::size_t>(call - 1);
        passes_ = pass + 1;
        if (each_pass) each_pass(pass);
        // With start 1000 and times {0, 40}, passes 0, 1 and 2 read 1000, 1040 and 1040. times
        // needs at least one entry.
        return start + times[std::min(pass, times.size() - 1)];
    };
    // The clock takes call 0 as the start stamp, so the counts must be back at 0 before play_intro
    // begins.
    desktop.restart_counts();
    return play_intro(IntroServices{desktop, audio, notes_}, *state, from);
}

std::string ScriptedIntro::notes() const {
    return text_of(notes_);
}

void ScriptedIntro::record(const std::string& text) {
    take_display_calls();
    log_.push_back(text);
}

const std::vector<std::string>& ScriptedIntro::log() {
    take_display_calls();
    return log_;
}

// The display records its calls itself; they are copied in before each other record. A record
// the test cleared in between starts the copy again from its beginning.
void ScriptedIntro::take_display_calls() {
    if (display_seen_ > display_calls_.size()) display_seen_ = 0;
    for (; display_seen_ < display_calls_.size(); ++display_seen_)
        log_.push_back("display." + display_calls_[display_seen_]);
}

std::string text_of(std::FILE* file) {
    std::string text;
    if (file == nullptr) return text;
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

// A final line end adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> lines_of(const std::string& text) {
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
