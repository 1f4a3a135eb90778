// Tests of the renderer's system-independent checks: where an output may be made, and the line of
// ffmpeg's messages that becomes the error (run on Linux and, cross-built, under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/destination.h"
#include "render/output_checks.h"
#include "render/video_checks.h"

namespace tessora {
namespace {

TEST(FfmpegFailureReason, TakesTheLastTellingLine) {
    struct Case {
        const char* messages;
        const char* reason;
    };
    const Case cases[] = {
        {"", ""},
        {"\n\r\n  \n", ""},
        {"Conversion failed!\n", ""},
        {"[libx264 @ 0x5555] Unknown encoder setting\nConversion failed!\n",
         "Unknown encoder setting"},
        // Windows line ends and trailing blanks go; a line without a final newline counts.
        {"first\r\nout.mp4: Permission denied  \r\n", "out.mp4: Permission denied"},
        {"early\nlast words", "last words"},
        // Only a "[name @ address] " prefix is taken off, not any bracketed start.
        {"[in#0] no stream\n", "[in#0] no stream"},
        {"[mp4 @ 0x1] \n", "[mp4 @ 0x1]"},
        {"[a] b @ c] d\n", "[a] b @ c] d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ffmpeg_failure_reason(c.messages), c.reason) << "messages: " << c.messages;
    }
}

TEST(OutputChecks, NameWhatIsWrongWithThePlaceInOneWording) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tessora-output-checks-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.mp4");
    std::ofstream(dir / "plain-file") << "x";
    const std::string d = dir.string();
    struct Case {
        std::string path;
        std::string as_file;    // Destination::examine
        std::string as_folder;  // folder_destination_problem
    };
    const std::string missing = "its directory '" + d + "/missing' does not exist";
    const Case cases[] = {
        {d + "/out.mp4", "", ""},
        {"out-in-current-directory.mp4", "", ""},
        {d + "/folder.mp4", "it is a directory", ""},
        {d + "/folder.mp4/", "it is a directory", ""},
        {d + "/missing/out.mp4", missing, missing},
        {d + "/missing/", "it names a directory", ""},
        {d + "/plain-file/out.mp4", "'" + d + "/plain-file' is not a directory",
         "'" + d + "/plain-file' is not a directory"},
        {d + "/plain-file", "", "it is not a directory"},
    };
    for (const Case& c : cases) {
        Destination destination;
        EXPECT_EQ(destination.examine(c.path), c.as_file) << c.path;
        EXPECT_EQ(folder_destination_problem(c.path), c.as_folder) << c.path;
    }
    std::filesystem::remove_all(dir);
}

// A file destination put in place, then given back or settled: the earlier file returns byte for
// byte, or the name is free again, and no temporary name is left either way.
TEST(Destination, PutInPlaceThenRestoreOrSettle) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tessora-destination-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto contents = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        return found;
    };
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        const std::filesystem::path out = dir / "out.bin";
        if (earlier) std::ofstream(out, std::ios::binary) << "old";
        for (const bool settle : {false, true}) {
            Destination destination;
            ASSERT_EQ(destination.examine(out.string()), "");
            std::FILE* file = destination.open();
            ASSERT_NE(file, nullptr);
            std::fputs("new", file);
            ASSERT_TRUE(destination.close());
            EXPECT_EQ(names().size(), earlier ? 2u : 1u);  // the temporary file beside it
            std::string why;
            ASSERT_TRUE(destination.put_in_place(why)) << why;
            EXPECT_EQ(contents(out), "new");
            if (settle) {
                destination.settle();
                EXPECT_EQ(contents(out), "new");
            } else {
                destination.restore();
                EXPECT_EQ(std::filesystem::exists(out), earlier);
                if (earlier) {
                    EXPECT_EQ(contents(out), "old");
                }
            }
            const std::vector<std::string> left = names();
            EXPECT_EQ(left, (earlier || settle ? std::vector<std::string>{"out.bin"}
                                               : std::vector<std::string>{}));
        }
        std::filesystem::remove(out);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessora
