// Tests of the tessora program's answers to --help, --version and bad options: exit codes and the
// usage line, run through a POSIX shell (not built for Windows).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "driver/command_line.h"

namespace tessora {
namespace {

struct ProgramCase {
    const char* args;
    int exit_code;
    bool usage_on_stderr;
};

TEST(TessoraProgram, AnswersHelpVersionAndBadOptionsWithoutADisplay) {
    const ProgramCase cases[] = {
        {"--help", 0, false}, {"--version", 0, false}, {"--bogus", 2, true},
        {"--music", 2, true}, {"stray", 2, true},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") +
                                    TESSORA_EXE + "' " + c.args + " 2>&1 >/dev/null";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, got);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
        EXPECT_EQ(err.find(usage_line()) != std::string::npos, c.usage_on_stderr) << err;
    }
}

}  // namespace
}  // namespace tessora
