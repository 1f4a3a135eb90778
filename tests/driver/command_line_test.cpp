// Tests of the intro's command line (the option table, the program's exit codes) and of where it
// finds its music.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "driver/command_line.h"
#include "driver/music_search.h"
#include "driver/program_start.h"
#include "tests/support/intro_fixture.h"
#include "port/executable_path.h"

namespace tessora {
namespace {

// The program's name goes in first, so the options start at index 1 and an empty list still gives
// an argc of 1. The pointers borrow from words, which stays alive until the parse returns.
CommandLine parse(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"tessora"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

using Action = CommandLine::Action;

// What a parse gives, in one line: "run" and the options that differ from the designed run, or
// "help", "version", "usage error".
std::string describe(const CommandLine& line) {
    switch (line.action) {
        case Action::help:
            return "help";
        case Action::version:
            return "version";
        case Action::usage_error:
            return "usage error";
        case Action::run:
            break;
    }
    // The parts are added in a fixed order, whatever order the options were typed in:
    // --exact-flashes --mute gives "run mute exact-flashes". The four switches are named when
    // their flag is false, because the designed run has all of them on.
    std::string d = "run";
    if (!line.start.fullscreen) d += " windowed";
    if (!line.start.sound) d += " mute";
    if (!line.start.launcher) d += " no-launcher";
    if (!line.start.limit_flashes) d += " exact-flashes";
    if (!line.music.empty()) d += " music=" + line.music;
    return d;
}

struct OptionCase {
    std::vector<std::string> words;
    std::string gives;
};

TEST(CommandLine, EachArgumentListGivesItsOptionsOrAUsageError) {
    // The rows also settle how options combine: the later of two --music options wins, --help wins
    // over an option before it, and an empty file name is refused just like a missing one.
    const OptionCase cases[] = {
        {{}, "run"},
        {{"--windowed"}, "run windowed"},
        {{"--mute"}, "run mute"},
        {{"--no-launcher"}, "run no-launcher"},
        {{"--music", "a b.ogg"}, "run music=a b.ogg"},
        {{"--music=/x/y.ogg"}, "run music=/x/y.ogg"},
        {{"--music", "1.ogg", "--music", "2.ogg"}, "run music=2.ogg"},
        {{"--mute", "--windowed", "--no-launcher", "--music", "m.ogg"},
         "run windowed mute no-launcher music=m.ogg"},
        {{"--exact-flashes"}, "run exact-flashes"},
        {{"--exact-flashes", "--mute"}, "run mute exact-flashes"},
        {{"--help"}, "help"},
        {{"-h"}, "help"},
        {{"--windowed", "--help"}, "help"},
        {{"--version"}, "version"},
        {{"--bogus"}, "usage error"},
        {{"-w"}, "usage error"},
        {{"windowed"}, "usage error"},
        {{"--music"}, "usage error"},
        {{"--music", ""}, "usage error"},
        {{"--windowed=maybe"}, "usage error"},
        {{"--", "x"}, "usage error"},
    };
    for (const OptionCase& c : cases) {
        std::string joined;
        for (const std::string& w : c.words) joined += w + " ";
        SCOPED_TRACE(joined);
        const CommandLine line = parse(c.words);
        EXPECT_EQ(describe(line), c.gives) << line.text;
        if (line.action != Action::run) {
            // Stops the test here, since back() on an empty string is undefined.
            ASSERT_FALSE(line.text.empty());
            EXPECT_EQ(line.text.back(), '\n');
        }
        if (line.action == Action::usage_error) {
            // One line saying what is wrong, then the usage line.
            EXPECT_EQ(line.text.rfind("tessora: ", 0), 0u) << line.text;
            // The first line break must sit right before the usage line, which also shows that the
            // message itself is a single line. With a message of 20 characters and a usage line of
            // 50 the text has 71, and the break is at 71 - 50 - 1 = 20.
            EXPECT_EQ(line.text.find('\n'), line.text.size() - usage_line().size() - 1);
            EXPECT_EQ(line.text.substr(line.text.size() - usage_line().size()), usage_line());
        }
    }
}

// Compares with a default-constructed IntroStart, so the defaults of the parser and those of the
// struct can't drift apart.
TEST(CommandLine, NoOptionsIsTheDesignedRun) {
    const CommandLine line = parse({});
    const IntroStart designed;
    EXPECT_EQ(line.start.fullscreen, designed.fullscreen);
    EXPECT_EQ(line.start.sound, designed.sound);
    EXPECT_EQ(line.start.launcher, designed.launcher);
    EXPECT_TRUE(line.start.limit_flashes);  // the limiter is on unless --exact-flashes
    EXPECT_TRUE(designed.limit_flashes);
    EXPECT_EQ(designed.music, "tess.ogg");
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = parse({"--help"}).text;
    for (const char* name : {"--windowed", "--mute", "--music FILE", "--no-launcher",
                             "--exact-flashes", "--help", "--version"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the name and a space.
    EXPECT_EQ(parse({"--version"}).text.rfind("tessora ", 0), 0u);
}

TEST(ProgramStart, AnswersWithoutARunOnlyForHelpVersionAndErrors) {
    struct Case {
        std::vector<std::string> words;
        // The exit status to end with, or -1 when there is nothing to answer and the run should go
        // ahead.
        int answer;
        bool to_out;  // the text goes to `out` (else to `err`, or nowhere for a run)
    };
    const Case cases[] = {
        {{"--help"}, 0, true},
        {{"--version"}, 0, true},
        {{"--bogus"}, kExitUsageError, false},
        {{"--mute", "--windowed"}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        const CommandLine line = parse(c.words);
        // Temporary files take the place of the two output streams so that the text of each can be
        // read back. They are removed when closed.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out != nullptr && err != nullptr);
        EXPECT_EQ(answer_without_running(line, out, err), c.answer);
        // At most one stream gets the text. For --bogus that is err while out stays empty, and for
        // a run (-1) both stay empty.
        const std::string expected_out = c.to_out ? line.text : "";
        const std::string expected_err = !c.to_out && c.answer >= 0 ? line.text : "";
        EXPECT_EQ(testing::text_of(out), expected_out);
        EXPECT_EQ(testing::text_of(err), expected_err);
        // With an empty text the comparisons above would hold even if nothing had been written.
        if (c.answer >= 0) {
            EXPECT_FALSE(line.text.empty());
        }
        std::fclose(out);
        std::fclose(err);
    }
}

// A port whose services must not be needed: it counts the calls and has nothing to give.
class UnopenedPort final : public IntroPort {
  public:
    IntroServices open_services(IntroState&) override {
        // Counted before the throw, so the call still shows in the test if the exception is caught
        // on the way out.
        ++opened;
        throw std::logic_error("the port was opened");
    }
    int opened = 0;
};

// Goes through run_program as a whole, where the test before it checks only the answering step.
TEST(ProgramStart, HelpVersionAndBadOptionsNeedNoServicesOfThePort) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--bogus"}, kExitUsageError},
        {{"--windowed", "extra"}, kExitUsageError},
    };
    for (const auto& [words, status] : cases) {
        SCOPED_TRACE(words.front());
        UnopenedPort port;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int answered = run_program(words, port);
        // Both streams are joined because only the presence of some text matters here; which
        // stream gets it is checked in the test above.
        const std::string said =
            ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answered, status);
        EXPECT_EQ(port.opened, 0);
        EXPECT_FALSE(said.empty());
    }
}

TEST(ProgramStart, TheNamedMusicIsTakenAsItIsElseTessOggIsLookedFor) {
    const std::vector<std::string> places = {"", "/opt/tessora/bin"};
    // Stands in for the check that a file exists. It says no to the working directory's tess.ogg,
    // so the search has to move on to the second place.
    const auto only_beside = [](const std::string& path) {
        return path == "/opt/tessora/bin/tess.ogg";
    };
    const IntroStart searched = start_of_run(parse({"--mute"}), places, only_beside);
    EXPECT_EQ(searched.music, "/opt/tessora/bin/tess.ogg");
    EXPECT_EQ(searched.music_searched, "");  // found: nothing to say about the search
    // With no file anywhere the bare name is kept, and the places are recorded for a message, the
    // empty one spelled out as "the working directory".
    const IntroStart not_found =
        start_of_run(parse({}), places, [](const std::string&) { return false; });
    EXPECT_EQ(not_found.music, "tess.ogg");
    EXPECT_EQ(not_found.music_searched, "the working directory, /opt/tessora/bin");
    // The switches of the command line have to survive the search: --mute turns the sound off and
    // leaves full screen as it was.
    EXPECT_FALSE(searched.sound);
    EXPECT_TRUE(searched.fullscreen);

    bool asked = false;
    // The assignment inside the return both notes that the question was asked and answers yes, so
    // a search would show in the flag even if it stopped at its first place.
    const IntroStart named = start_of_run(parse({"--music", "mine.ogg", "--windowed"}), places,
                                          [&](const std::string&) { return asked = true; });
    EXPECT_EQ(named.music, "mine.ogg");
    EXPECT_EQ(named.music_searched, "");
    EXPECT_FALSE(named.fullscreen);
    EXPECT_FALSE(asked) << "a named file is not searched for";
}

struct SearchCase {
    std::set<std::string> files;  // the paths that exist
    std::string path;             // what is opened
};

TEST(MusicSearch, WorkingDirectoryThenBesideTheProgramThenTheDataDirectory) {
    // The places are written with and without a closing slash, and the joined paths must have
    // exactly one before the file name in either case.
    const std::vector<std::string> places = {"", "/opt/tessora/bin", "/usr/share/tessora/"};
    // Each row takes away the place that won the row before, which shows the order of preference
    // one step at a time.
    const SearchCase cases[] = {
        {{"tess.ogg", "/opt/tessora/bin/tess.ogg", "/usr/share/tessora/tess.ogg"}, "tess.ogg"},
        {{"/opt/tessora/bin/tess.ogg", "/usr/share/tessora/tess.ogg"}, "/opt/tessora/bin/tess.ogg"},
        {{"/usr/share/tessora/tess.ogg"}, "/usr/share/tessora/tess.ogg"},
        {{}, "tess.ogg"},  // nowhere: the bare name, which fails as it always did
    };
    for (const SearchCase& c : cases) {
        std::vector<std::string> asked;
        const MusicSearch found = find_music("tess.ogg", places, [&](const std::string& path) {
            asked.push_back(path);
            return c.files.count(path) != 0;
        });
        EXPECT_EQ(found.path, c.path);
        // Every file in the table lies in one of the places, so a row finds its music exactly when
        // its set is not empty.
        EXPECT_EQ(found.found, !c.files.empty());
        // All the places are listed even when the first one has the file. It is start_of_run that
        // leaves the list empty after a successful search.
        EXPECT_EQ(found.searched, "the working directory, /opt/tessora/bin, /usr/share/tessora/");
    }
    const auto nowhere = [](const std::string&) { return false; };
    EXPECT_EQ(music_not_found(find_music("tess.ogg", places, nowhere)),
              "tess.ogg was not found (looked in the working directory, /opt/tessora/bin, "
              "/usr/share/tessora/)");
}

// Both programs' places: the working directory, the program's folder, the data directory reached
// from it, then the configured one.
TEST(MusicSearch, ThePlacesFollowTheProgramsFolder) {
    const std::vector<std::string> places = music_places("/opt/tessora/bin");
    // Guards the indexing below and also the subtraction at the end, which would wrap around for
    // fewer than two places.
    ASSERT_GE(places.size(), 3u);
    EXPECT_EQ(places[0], "");
    EXPECT_EQ(places[1], "/opt/tessora/bin");
    // In the system's own spelling (Windows writes its separators as backslashes).
    EXPECT_EQ(std::filesystem::path(places[2]).generic_string(), "/opt/tessora/share/tessora");
    // With the program's folder unknown, the folder itself and the data directory reached from it
    // both drop out, so four places would become two. The working directory stays first.
    const std::vector<std::string> unknown = music_places("");
    ASSERT_FALSE(unknown.empty());
    EXPECT_EQ(unknown[0], "");
    EXPECT_EQ(unknown.size(), places.size() - 2);  // no folder of the program, nothing from it
}

TEST(MusicSearch, TheExecutablesDirectoryHoldsThisProgram) {
    const std::string directory = platform::executable_directory();
    // An empty directory would turn the path below into a bare file name, which could match by
    // chance in the working directory.
    ASSERT_FALSE(directory.empty());
    // The name has to match the running test program's file exactly, including an extension where
    // the system uses one.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::path(directory) / TEST_DRIVER_FILE_NAME))
        << directory;
}

}  // namespace
}  // namespace tessora
