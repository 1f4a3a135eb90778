// End-to-end tests of the tessora-render program: its frames against in-process passes, its errors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "driver/frame_pass.h"
#include "render_test_support.h"
#include "render/render_intro.h"

namespace tessora {
namespace {

using namespace render_test;

// Spectrum values for pass n of a test file: flashes, quiet passes, bursts.
float test_bin(std::int32_t n, std::int32_t bin) {
    switch (bin) {
        case 12:
            return n % 3 == 0 ? 0.3f : 0.0f;
        case 20:
            return n % 2 == 0 ? 0.0f : 0.001f;
        case 300:
            return n == 1 ? 0.2f : 0.0f;
        case 500:
            return 0.01f * static_cast<float>(n);
        default:
            return static_cast<float>(bin) * 1e-6f;
    }
}

std::string little_endian(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    std::string s(4, '\0');
    for (int b = 0; b < 4; ++b) {
        s[b] = static_cast<char>((w >> (8 * b)) & 0xFFu);
    }
    return s;
}

TEST_F(RenderCli, RawFramesMatchInProcessPassesSilentAndWithASpectrumFile) {
    // Two and a half passes of spectrum: pass 2 has bins 0..511 and zeros above, pass 3 is silent.
    std::string spectrum;
    for (std::int32_t n = 0; n < 3; ++n) {
        for (std::int32_t bin = 0; bin < (n == 2 ? 512 : 1024); ++bin) {
            spectrum += little_endian(test_bin(n, bin));
        }
    }
    write_file(dir / "spectrum.bin", spectrum);

    struct Case {
        std::string args;
        bool with_file;
        BarFlags bars;
        std::int32_t fps;
    };
    const Case cases[] = {
        {"--frames 4 --raw frames.raw", false, BarFlags{}, 60},
        {"--frames 4 --fps 25 --spectrum spectrum.bin --top-bar off --bottom-bar on --raw "
         "frames.raw",
         true, BarFlags{false, true}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = run(c.args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        EXPECT_EQ(o.out, "");
        const std::string raw = read_file(dir / "frames.raw");
        ASSERT_EQ(raw.size(), 4 * kFrameBytes);

        auto ref = std::make_unique<Reference>();
        for (std::int32_t n = 0; n < 4; ++n) {
            for (std::int32_t bin = 0; bin < kSpectrumBins; ++bin) {
                const bool present = c.with_file && (n < 2 || (n == 2 && bin < 512));
                ref->buffers.spectrum[bin] = present ? test_bin(n, bin) : 0.0f;
            }
            ref->pass(n * 1000 / c.fps, c.bars);
            EXPECT_TRUE(
                raw.compare(n * kFrameBytes, kFrameBytes, frame_bytes(ref->buffers.frame)) == 0)
                << "pass " << n;
        }
        EXPECT_EQ(stray_files({"frames.raw", "spectrum.bin"}), std::vector<std::string>{});
    }
}

TEST_F(RenderCli, RawToStandardOutput) {
    const Outcome o = run("--frames 2 --raw -");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    ASSERT_EQ(o.out.size(), 2 * kFrameBytes);
    auto ref = std::make_unique<Reference>();
    for (std::int32_t n = 0; n < 2; ++n) {
        ref->pass(n * 1000 / 60);
        EXPECT_TRUE(o.out.compare(n * kFrameBytes, kFrameBytes, frame_bytes(ref->buffers.frame)) ==
                    0)
            << n;
    }
}

TEST_F(RenderCli, TheTitleAppearsAfter98Seconds) {
    // At 1 fps pass 98 reads 98000 ms (no title) and pass 99 reads 99000 ms (title).
    const Outcome o = run("--frames 100 --fps 1 --raw frames.raw");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const std::string last_two = read_file(dir / "frames.raw", 98 * kFrameBytes);
    ASSERT_EQ(last_two.size(), 2 * kFrameBytes);
    auto ref = std::make_unique<Reference>();
    for (std::int32_t n = 0; n < 100; ++n) {
        ref->pass(n * 1000);
        if (n == 98) {
            EXPECT_TRUE(last_two.compare(0, kFrameBytes, frame_bytes(ref->buffers.frame)) == 0);
        }
    }
    EXPECT_TRUE(last_two.compare(kFrameBytes, kFrameBytes, frame_bytes(ref->buffers.frame)) == 0);
    const auto red_in_title = [](const std::string& bytes, std::size_t frame_offset) {
        std::int32_t red = 0;
        for (std::int32_t y = 230; y < 249; ++y) {
            for (std::int32_t x = 280; x < 360; ++x) {
                const std::size_t at = frame_offset + 4 * static_cast<std::size_t>(y * 640 + x);
                red += bytes.compare(at, 4, std::string("\0\0\xff\0", 4)) == 0;
            }
        }
        return red;
    };
    EXPECT_GT(red_in_title(last_two, kFrameBytes), 100);
    EXPECT_LT(red_in_title(last_two, 0), 10);
}

TEST_F(RenderCli, PngEveryKthPassAndTheSummaryLine) {
    const Outcome o = run("--frames 5 --png shots --every 2");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    for (const char* name : {"frame-000000.png", "frame-000002.png", "frame-000004.png"}) {
        const std::string png = read_file(dir / "shots" / name);
        ASSERT_GT(png.size(), 33u) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8))
            << name;  // 640 x 480
    }
    EXPECT_FALSE(fs::exists(dir / "shots" / "frame-000001.png"));
    EXPECT_FALSE(fs::exists(dir / "shots" / "frame-000003.png"));

    const Outcome summary = run("--frames 3");
    ASSERT_EQ(summary.exit_code, 0) << summary.err;
    EXPECT_EQ(summary.out.rfind("3 passes, ", 0), 0u) << summary.out;
    EXPECT_NE(summary.out.find(" ms per pass\n"), std::string::npos) << summary.out;

    const Outcome help = run("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--spectrum"), std::string::npos);
}

TEST_F(RenderCli, FailuresGiveOneLineAnExitCodeAndNoOutput) {
    write_file(dir / "odd.bin", std::string(4097, '\0'));
    write_file(dir / "kept.raw", "old contents");
    write_file(dir / "plain", "x");
    fs::create_directory(dir / "folder.mp4");
    struct Case {
        std::string args;
        int exit_code;
        std::string before = "";
    };
    const Case cases[] = {
        {"--frames 2 --bogus", 2},
        {"--fps 0 --raw out.raw", 2},
        {"--every 3", 2},
        {"--frames 2 --spectrum missing.bin --raw out.raw", 1},
        {"--frames 2 --spectrum odd.bin --raw kept.raw", 1},
        {"--frames 2 --spectrum . --raw out.raw", 1},
        {"--frames 2 --raw no-such-dir/out.raw", 1},
        {"--frames 2 --raw .", 1},
        {"--frames 2 --png plain", 1},
        {"--frames 2 --raw out.raw --png plain/sub", 1},
        {"--frames 2 --png no-such-dir/shots", 1},
        {"--frames 2 --contact-sheet folder.mp4", 1},
        {"--frames 2 --contact-sheet no-such-dir/sheet.png", 1},
        {"--frames 2 --music m.ogg --silent", 2},
        {"--frames 2 --spectrum odd.bin --music m.ogg", 2},
        {"--frames 2 --video out.avi", 2},
        {"--frames 2 --video out.mp4.partial", 2},
        {"--frames 0 --video out.mp4", 2},
        {"--frames 2 --video no-such-dir/out.mp4", 1},
        {"--frames 2 --video plain/out.webm", 1},
        {"--frames 2 --video folder.mp4", 1},
        {"--frames 2 --raw out.raw --video no-such-dir/out.mp4", 1},
        {"--frames 2 --video out.mp4", 1, "PATH=/nonexistent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = run(c.args, c.before);
        EXPECT_EQ(o.exit_code, c.exit_code);
        EXPECT_EQ(o.out, "");
        one_line(o.err);
        EXPECT_EQ(read_file(dir / "kept.raw"), "old contents");
        EXPECT_EQ(stray_files({"odd.bin", "kept.raw", "plain", "folder.mp4"}),
                  std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(dir / "folder.mp4"));
    }
}

// One check for every output before the first pass, with one wording: a directory named as a file
// (40000 passes would take seconds before a late check), a missing folder, never made for --png.
TEST_F(RenderCli, EveryDestinationIsCheckedBeforeTheFirstPassInOneWording) {
    fs::create_directory(dir / "folder");
    const std::string missing = "its directory 'no-such-dir' does not exist";
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--frames 40000 --contact-sheet folder",
         "cannot write the contact sheet 'folder': it is a directory"},
        {"--frames 40000 --raw folder", "cannot write raw frames to 'folder': it is a directory"},
        {"--frames 2 --raw no-such-dir/out.raw",
         "cannot write raw frames to 'no-such-dir/out.raw': " + missing},
        {"--frames 2 --png no-such-dir/shots",
         "cannot write PNG frames into 'no-such-dir/shots': " + missing},
        {"--frames 2 --contact-sheet no-such-dir/s.png",
         "cannot write the contact sheet 'no-such-dir/s.png': " + missing},
        {"--frames 2 --video no-such-dir/v.mp4",
         "cannot make the video 'no-such-dir/v.mp4': " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = run(c.args);
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(one_line(o.err), "tessora-render: " + c.says);
        EXPECT_EQ(stray_files({"folder"}), std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(dir / "folder"));
    }
    // The folder --png names is made when its parent exists.
    const Outcome made = run("--frames 1 --png folder/shots");
    EXPECT_EQ(made.exit_code, 0) << made.err;
    EXPECT_TRUE(fs::exists(dir / "folder" / "shots" / "frame-000000.png"));
}

TEST_F(RenderCli, AFailureInTheMiddleOfARunRemovesWhatItWrote) {
    // A pipe delivers one and a half passes of spectrum and then ends inside a float32 value:
    // pass 0 is rendered and written, pass 1 fails.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    write_file(dir / "kept.raw", "old contents");
    const Outcome o = run("--frames 5 --spectrum pipe --raw kept.raw --png shots",
                          "{ head -c 6150 /dev/zero > pipe & } ;");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find("ends inside a float32 value"), std::string::npos) << o.err;
    EXPECT_EQ(read_file(dir / "kept.raw"), "old contents");
    // The PNG folder this run made goes too.
    EXPECT_EQ(stray_files({"pipe", "kept.raw"}), std::vector<std::string>{});
}

// Runs the program with `outputs` on a spectrum pipe that delivers three passes and then stays
// open without data, so the program waits inside pass 3; once frame 2's PNG is written it gets
// Ctrl-C. It is started with SIGINT at its default (a shell's background job has it ignored,
// which the program would keep). Returns its standard error.
std::string interrupt_in_pass_three(const fs::path& dir, const std::string& outputs) {
    EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string script =
        "cd '" + dir.string() + "' || exit 1; ('" + TESSORA_WITH_DEFAULT_SIGNALS + "' '" +
        TESSORA_RENDER_EXE + "' --frames 10 --spectrum pipe " + outputs +
        " 2> err.txt & echo $! > render.pid; wait) & " +
        "(head -c 12288 /dev/zero; exec sleep 300) > pipe & feeder=$!; "
        // Frame 2's file, under its temporary name until the run ends.
        "for i in $(seq 1200); do [ -n \"$(ls shots/frame-000002.png* 2>/dev/null)\" ] && "
        "break; sleep 0.05; done; "
        "kill -INT $(cat render.pid); "
        "while kill -0 $(cat render.pid) 2>/dev/null; do sleep 0.05; done; kill $feeder; wait";
    EXPECT_EQ(std::system(script.c_str()), 0);
    const std::string err = read_file(dir / "err.txt");
    fs::remove(dir / "err.txt");
    fs::remove(dir / "render.pid");
    fs::remove(dir / "pipe");
    return err;
}

TEST_F(RenderCli, AnInterruptedPngRunKeepsTheFramesItFinished) {
    EXPECT_EQ(one_line(interrupt_in_pass_three(dir, "--png shots")),
              "tessora-render: interrupted after 3 passes; the PNG frames written are kept");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "shots")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                               "frame-000002.png"}));
    for (const std::string& name : names) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "shots" / name).c_str()), 0)
            << name;
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 480u);
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        EXPECT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << name;
        png_image_free(&image);
    }
}

TEST_F(RenderCli, AnInterruptedRawRunStillKeepsNothingOfItsRawFile) {
    EXPECT_EQ(one_line(interrupt_in_pass_three(dir, "--raw frames.raw --png shots")),
              "tessora-render: interrupted after 3 passes; the PNG frames written are kept, "
              "nothing else");
    EXPECT_EQ(stray_files({"shots"}), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shots"), fs::directory_iterator()), 3);
}

TEST_F(RenderCli, EndlessMusicInputsAreRefusedAtOnceAndNothingIsWritten) {
    // A device that never ends and a FIFO that nobody ever writes to or closes: both would hold a
    // reader forever. Neither can be decoded (the decoder seeks), so neither is read, and music
    // the user named that gives nothing ends the run before its first pass.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string music : {"/dev/zero", "fifo"}) {
        SCOPED_TRACE(music);
        const Outcome o = run("--frames 2 --music " + music + " --raw out.raw");
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(one_line(o.err), "tessora-render: music file '" + music +
                                       "' is not a regular file (a pipe or a device cannot be "
                                       "decoded)");
        EXPECT_EQ(stray_files({"fifo"}), std::vector<std::string>{});
    }
}

TEST_F(RenderCli, CtrlCWhileAStepBeforeThePassesIsBlockedEndsWith130AndKeepsNothing) {
    // The spectrum's FIFO has no writer: opening it blocks until Ctrl-C arrives, before any PNG
    // frame is written, so none is said to be kept. The signal is
    // sent once the program is seen waiting inside that open (x86-64 Linux: openat is call 257).
    if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall here";
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string script =
        "cd '" + dir.string() + "' || exit 1; '" + TESSORA_WITH_DEFAULT_SIGNALS + "' '" +
        TESSORA_RENDER_EXE +
        "' --frames 5 --spectrum pipe --raw out.raw --png shots 2> err.txt & pid=$!; "
        "for i in $(seq 2400); do "
        "  [ \"$(cut -d' ' -f1 /proc/$pid/syscall 2>/dev/null)\" = 257 ] && break; sleep 0.05; "
        "done; kill -INT $pid; wait $pid; echo $? > code.txt";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(dir / "code.txt"), "130\n");
    EXPECT_EQ(one_line(read_file(dir / "err.txt")),
              "tessora-render: interrupted after 0 passes; nothing kept");
    EXPECT_EQ(stray_files({"pipe", "err.txt", "code.txt"}), std::vector<std::string>{});
}

// The Unix rule: a signal ignored when the program started stays ignored. Started as under nohup
// (SIGHUP ignored), the renderer gets a SIGHUP in the middle of its run, waiting for the second
// pass's spectrum, and still finishes its capture.
TEST_F(RenderCli, ARunStartedWithSighupIgnoredKeepsGoingThroughASighup) {
    if (!fs::exists("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall here";
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The feeder sends one pass, waits for go.txt, then sends the rest and ends. The signal is
    // sent once the renderer is seen waiting inside read (x86-64 Linux: call 0) for pass 1.
    const std::string script =
        "cd '" + dir.string() +
        "' || exit 1; "
        "(trap '' HUP; exec '" +
        TESSORA_RENDER_EXE +
        "' --frames 4 --spectrum pipe --raw out.raw 2> err.txt) & pid=$!; "
        "(head -c 4096 /dev/zero; while [ ! -e go.txt ]; do sleep 0.05; done; "
        " head -c 12288 /dev/zero) > pipe & "
        "for i in $(seq 2400); do "
        "  [ -n \"$(ls out.raw.partial-* 2>/dev/null)\" ] && "
        "  [ \"$(cut -d' ' -f1 /proc/$pid/syscall 2>/dev/null)\" = 0 ] && break; sleep 0.05; "
        "done; kill -HUP $pid; sleep 0.2; touch go.txt; wait $pid; echo $? > code.txt; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(dir / "code.txt"), "0\n") << read_file(dir / "err.txt");
    EXPECT_EQ(read_file(dir / "err.txt"), "");
    EXPECT_EQ(fs::file_size(dir / "out.raw"), 4 * kFrameBytes);
    EXPECT_EQ(stray_files({"pipe", "err.txt", "code.txt", "go.txt", "out.raw"}),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace tessora
