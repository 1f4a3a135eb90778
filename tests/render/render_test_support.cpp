// Helpers for the tests of tessora-render (see render_test_support.h).
#include "render_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tessora::render_test {

// Runs the program through the shell in a scratch directory and turns files, frames and spectra
// into byte strings that tests can compare. RenderCli makes the directory before each test and
// deletes it afterwards; run() keeps its two capture files there only until it has read them, so
// stray_files() does not report them.
std::string read_file(const fs::path& path, std::size_t offset) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return "";
    }
    const std::size_t size = static_cast<std::size_t>(in.tellg());
    // Also keeps the unsigned subtraction below from wrapping when the offset lies past the end.
    if (offset >= size) {
        return "";
    }
    std::string bytes(size - offset, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string command_output(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    // Reads by count, not by line, because the output may be binary, such as decoded video with
    // zero bytes.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, got);
    }
    ::pclose(pipe);
    return text;
}

void RenderCli::SetUp() {
    // The process id keeps test programs running at the same time apart, and the test name
    // separates tests within one process.
    dir = fs::temp_directory_path() /
          ("tessora-render-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void RenderCli::TearDown() {
    fs::remove_all(dir);
}

Outcome RenderCli::run(const std::string& args, const std::string& before) {
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    // The paths are quoted, but `before` and `args` are left for the shell to split. With before =
    // "PATH='x'" the line reads cd 'dir' && PATH='x' 'program' args, so the assignment holds for
    // the program alone.
    const std::string command = std::string("cd '") + dir.string() + "' && " + before + " '" +
                                TESSORA_RENDER_EXE + "' " + args + " > '" + out.string() +
                                "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
    fs::remove(out);
    fs::remove(err);
    return o;
}

std::vector<std::string> RenderCli::stray_files(const std::vector<std::string>& expected) {
    std::vector<std::string> stray;
    // Looks only at the top level and counts directories too. The order of entries is unspecified,
    // and an expected name that is absent is not reported.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            stray.push_back(name);
        }
    }
    return stray;
}

Reference::Reference() {
    start();
}

std::string frame_bytes(const std::uint32_t* frame) {
    std::string bytes(kFrameBytes, '\0');
    for (std::size_t k = 0; k < kFrameBytes / 4; ++k) {
        for (int b = 0; b < 4; ++b) {
            // Shifting gives little-endian bytes on any host: 0x80FF0010 becomes 10 00 FF 80.
            bytes[4 * k + b] = static_cast<char>((frame[k] >> (8 * b)) & 0xFFu);
        }
    }
    return bytes;
}

std::string spectrum_bytes(const float* spectrum) {
    std::string bytes(static_cast<std::size_t>(kSpectrumBins) * 4, '\0');
    for (std::int32_t i = 0; i < kSpectrumBins; ++i) {
        std::uint32_t w = 0;
        // Copies the bit pattern without converting the number: 1.0f is 0x3F800000 and is written
        // as 00 00 80 3F.
        std::memcpy(&w, &spectrum[i], 4);
        for (int b = 0; b < 4; ++b) {
            bytes[4 * static_cast<std::size_t>(i) + b] = static_cast<char>((w >> (8 * b)) & 0xFFu);
        }
    }
    return bytes;
}

std::string one_line(const std::string& err) {
    EXPECT_EQ(err.rfind("tessora-render: ", 0), 0u) << err;
    // Needed separately: for an empty string, find() returns npos and size() - 1 wraps to the same
    // value, so the newline check would pass.
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // exactly one line
    return err.empty() ? err : err.substr(0, err.size() - 1);
}

}  // namespace tessora::render_test
