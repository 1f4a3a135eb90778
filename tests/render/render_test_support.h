// Helpers for the tests of tessora-render: a scratch directory, running the program, files, the
// in-process reference.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/frame_pass.h"
#include "driver/intro_state.h"

namespace tessora::render_test {

namespace fs = std::filesystem;

inline constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4;

struct Outcome {
    int exit_code;    // -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// The bytes of a file from `offset` on (all of it by default); "" when it cannot be read.
std::string read_file(const fs::path& path, std::size_t offset = 0);
void write_file(const fs::path& path, const std::string& bytes);

// Output of a shell command (its standard output), "" when it cannot run.
std::string command_output(const std::string& command);

// A fresh work directory per test, removed afterwards.
class RenderCli : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program with `args` (shell words) in the work directory, after the shell words
    // `before` when given (a command and ';', or an environment assignment), and collects its
    // exit code and output.
    Outcome run(const std::string& args, const std::string& before = "");

    // Names in the work directory other than the given ones.
    std::vector<std::string> stray_files(const std::vector<std::string>& expected);

    fs::path dir;
};

// The intro after start-up, stepped in this process.
struct Reference : IntroState {
    Reference();
};

// A frame as the raw output writes it: little-endian words.
std::string frame_bytes(const std::uint32_t* frame);

// 1024 little-endian float32 values: one pass of a --spectrum file.
std::string spectrum_bytes(const float* spectrum);

// Checks that `err` is exactly one line from the program; returns it without the newline.
std::string one_line(const std::string& err);

}  // namespace tessora::render_test
