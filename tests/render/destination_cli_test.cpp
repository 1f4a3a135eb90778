// End-to-end tests of where tessora-render's outputs go: devices, FIFOs, links and standard output
// written into and never replaced, two outputs naming one file refused, all outputs put in place
// or none, temporary names no other run blocks, the encoder's whole group ended on Ctrl-C.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "render_test_support.h"

namespace tessora {
namespace {

using namespace render_test;

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool is_character_device(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// A stand-in for ffmpeg that copies the frames it reads to the output it is given.
void install_copying_ffmpeg(const fs::path& dir) {
    fs::create_directories(dir / "bin");
    write_file(dir / "bin" / "ffmpeg",
               "#!/bin/sh\nfor a; do out=\"$a\"; done; exec cat > \"${out#file:}\"\n");
    fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
}

// Every output against a device node, a FIFO with a reader, a link to a file and a link to
// standard output's descriptor: the output lands where the name leads, and the name stays what
// it was.
TEST_F(RenderCli, DevicesFifosLinksAndStandardOutputAreWrittenIntoNeverReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    install_copying_ffmpeg(dir);
    const std::string path = "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin'";
    struct Output {
        std::string option;
        std::string extension;
        std::string starts;  // what the bytes written start with ("" : frame words)
    };
    const Output outputs[] = {
        {"--raw", ".raw", ""}, {"--contact-sheet", ".png", kPngSignature}, {"--video", ".mkv", ""}};
    for (const Output& out : outputs) {
        SCOPED_TRACE(out.option);
        const auto check_bytes = [&](const std::string& bytes) {
            if (out.starts.empty()) {
                EXPECT_EQ(bytes.size(), 3 * kFrameBytes);
            } else {
                EXPECT_EQ(bytes.substr(0, out.starts.size()), out.starts);
            }
        };
        // A device node of the null device, made in the work directory.
        const fs::path device = dir / ("device" + out.extension);
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        Outcome o =
            run("--frames 3 --silent " + out.option + " " + device.filename().string(), path);
        EXPECT_EQ(o.exit_code, 0) << o.err;
        EXPECT_TRUE(is_character_device(device));
        // A FIFO whose reader copies what arrives.
        const fs::path fifo = dir / ("fifo" + out.extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        o = run("--frames 3 --silent " + out.option + " " + fifo.filename().string(),
                path + "; { cat " + fifo.filename().string() + " > got & } ;");
        EXPECT_EQ(o.exit_code, 0) << o.err;
        EXPECT_EQ(std::system(("cd '" + dir.string() + "' && wait; sleep 0.2").c_str()), 0);
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
        check_bytes(read_file(dir / "got"));
        // A link to a file: the file takes the output, the link stays.
        const fs::path target = dir / ("target" + out.extension);
        const fs::path link = dir / ("link" + out.extension);
        write_file(target, "old");
        fs::create_symlink(target.filename(), link);
        o = run("--frames 3 --silent " + out.option + " " + link.filename().string(), path);
        EXPECT_EQ(o.exit_code, 0) << o.err;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(fs::read_symlink(link), target.filename());
        check_bytes(read_file(target));
        // Standard output by a link to its descriptor (as /dev/stdout is), redirected to a file:
        // written into, not replaced. (The link is made here, so that a renderer that replaced
        // it would spoil only the test's own.)
        const fs::path stdout_link = dir / ("stdout" + out.extension);
        fs::create_symlink("/proc/self/fd/1", stdout_link);
        o = run("--frames 3 --silent " + out.option + " " + stdout_link.filename().string(), path);
        EXPECT_EQ(fs::read_symlink(stdout_link), "/proc/self/fd/1");
        if (out.option == "--video") {
            // ffmpeg would take the name for its own descriptor: refused before the first pass.
            EXPECT_EQ(o.exit_code, 1);
            EXPECT_NE(one_line(o.err).find("it names a descriptor of the renderer"),
                      std::string::npos);
        } else {
            EXPECT_EQ(o.exit_code, 0) << o.err;
            check_bytes(o.out);
        }
        for (const fs::path& made : {device, fifo, target, link, stdout_link, dir / "got"})
            fs::remove(made);
        EXPECT_EQ(stray_files({"bin"}), std::vector<std::string>{});
    }
    // An MP4 file is finished by seeking back: refused into a device before the first pass.
    ASSERT_EQ(::mknod((dir / "device.mp4").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const Outcome o = run("--frames 40000 --silent --video device.mp4", path);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(one_line(o.err),
              "tessora-render: cannot make the video 'device.mp4': an MP4 video cannot be written "
              "into a pipe or a device (.mkv and .webm can)");
    EXPECT_TRUE(is_character_device(dir / "device.mp4"));
}

// Two outputs naming one file, by the same name, another spelling or a link, and an option given
// twice: a usage error before the first pass (40000 passes would take minutes), nothing touched.
TEST_F(RenderCli, TwoOutputsNamingOneFileAreAUsageErrorAndTouchNothing) {
    install_copying_ffmpeg(dir);
    fs::create_directories(dir / "shots");
    fs::create_directories(dir / "sub");
    const std::map<fs::path, std::string> earlier = {
        {"x", "old x"}, {"x.mkv", "old video"}, {fs::path("shots") / "frame-000000.png", "old 0"}};
    for (const auto& [name, bytes] : earlier) write_file(dir / name, bytes);
    fs::create_symlink("x", dir / "link");
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--raw x --contact-sheet x", "--raw 'x' and --contact-sheet 'x' name the same file"},
        {"--raw x.mkv --video x.mkv", "--raw 'x.mkv' and --video 'x.mkv' name the same file"},
        {"--raw new --contact-sheet sub/../new",
         "--raw 'new' and --contact-sheet 'sub/../new' name the same file"},
        {"--raw link --contact-sheet x", "--raw 'link' and --contact-sheet 'x' name the same file"},
        {"--png shots --contact-sheet shots/frame-000000.png",
         "--png 'shots/frame-000000.png' and --contact-sheet 'shots/frame-000000.png' name the "
         "same file"},
        {"--png shots --every 7 --raw ./shots/frame-000007.png",
         "--raw './shots/frame-000007.png' and --png 'shots/frame-000007.png' name the same "
         "file"},
        {"--png a --png shots", "--png was given more than once (try --help)"},
        {"--raw a --raw x", "--raw was given more than once (try --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = run("--frames 40000 --silent " + c.args,
                              "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin'");
        EXPECT_EQ(o.exit_code, 2);
        EXPECT_EQ(one_line(o.err), "tessora-render: " + c.says);
        for (const auto& [name, bytes] : earlier) EXPECT_EQ(read_file(dir / name), bytes) << name;
        EXPECT_EQ(stray_files({"bin", "shots", "sub", "x", "x.mkv", "link"}),
                  std::vector<std::string>{});
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shots"), fs::directory_iterator()),
                  1);
    }
}

// Three outputs are put in place one after the other; the one that cannot be (a folder put where
// it goes while the run was rendering) gives every output before it back: whichever it is, the
// earlier files are as they were and nothing of the run is left.
TEST_F(RenderCli, AnOutputThatCannotBePutInPlaceLeavesEveryOutputAsItWas) {
    struct Case {
        std::string victim;  // the destination replaced by a folder during the run
        std::string says;
    };
    const Case cases[] = {
        {"keep.raw", "cannot write raw frames to 'keep.raw': "},
        {"shots/frame-000001.png", "cannot write PNG frame 'shots/frame-000001.png': "},
        {"sheet.png", "cannot write the contact sheet 'sheet.png': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victim);
        fs::remove_all(dir);
        fs::create_directories(dir / "shots");
        std::map<fs::path, std::string> earlier = {
            {"keep.raw", "old frames"},
            {fs::path("shots") / "frame-000000.png", "old frame 0"},
            {fs::path("shots") / "frame-000002.png", "old frame 2"},
            {"sheet.png", "old sheet"},
        };
        for (const auto& [name, bytes] : earlier) write_file(dir / name, bytes);
        earlier.erase(c.victim);
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        // Two passes of spectrum; once pass 1's frame is written, the victim's place becomes a
        // folder with something in it, and the last pass follows.
        const Outcome o = run(
            "--frames 3 --spectrum pipe --raw keep.raw --png shots --contact-sheet sheet.png",
            "{ (head -c 8192 /dev/zero; "
            "   for i in $(seq 2400); do ls shots/frame-000001.png.partial-* >/dev/null 2>&1 && "
            "   break; sleep 0.05; done; rm -f " +
                c.victim + "; mkdir -p " + c.victim +
                "/inside; head -c 4096 /dev/zero) > pipe & } ;");
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_NE(one_line(o.err).find(c.says), std::string::npos) << o.err;
        for (const auto& [name, bytes] : earlier) EXPECT_EQ(read_file(dir / name), bytes) << name;
        EXPECT_TRUE(fs::is_directory(dir / c.victim / "inside"));
        std::vector<std::string> shots;
        for (const auto& entry : fs::directory_iterator(dir / "shots"))
            shots.push_back(entry.path().filename().string());
        std::sort(shots.begin(), shots.end());
        std::vector<std::string> expected = {"frame-000000.png", "frame-000002.png"};
        if (c.victim == "shots/frame-000001.png")
            expected.insert(expected.begin() + 1, "frame-000001.png");
        EXPECT_EQ(shots, expected);
        EXPECT_EQ(stray_files({"pipe", "shots", "keep.raw", "sheet.png"}),
                  std::vector<std::string>{});
    }
}

// A temporary file left by a killed run (its name holds that run's process id, which in a new
// process namespace every run has) blocks no later run, and is not this run's to remove.
TEST_F(RenderCli, StaleTemporaryFilesOfAnotherRunDoNotBlock) {
    install_copying_ffmpeg(dir);
    const std::vector<std::string> stale = {"out.raw.partial-1", "out.raw.partial-2",
                                            "sheet.png.partial-1", "v.mkv.partial-1"};
    for (const std::string& name : stale) write_file(dir / name, "stale");
    const bool namespaces = std::system("unshare --pid --fork true 2>/dev/null") == 0;
    const Outcome o =
        run("--frames 2 --silent --raw out.raw --contact-sheet sheet.png --video v.mkv",
            "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin' " +
                (namespaces ? "unshare --pid --fork" : ""));
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(fs::file_size(dir / "out.raw"), 2 * kFrameBytes);
    EXPECT_EQ(read_file(dir / "sheet.png").substr(0, 8), kPngSignature);
    EXPECT_EQ(fs::file_size(dir / "v.mkv"), 2 * kFrameBytes);
    for (const std::string& name : stale) EXPECT_EQ(read_file(dir / name), "stale") << name;
}

// An "ffmpeg" that is a script starting the encoder without exec: on Ctrl-C the renderer ends
// with 130 and the encoder is gone too, whether it is reading or stopped (the renderer's write
// then waits on a full pipe, and the signal cuts it short).
TEST_F(RenderCli, TheEncoderBehindAWrapperEndsWithTheRenderer) {
    // (A job in the background reads /dev/null unless told otherwise: the frames go through 3.)
    const std::string encoders[] = {"cat > /dev/null; sleep 30", "kill -STOP $$"};
    for (const std::string& encoder : encoders) {
        SCOPED_TRACE(encoder);
        fs::create_directories(dir / "bin");
        write_file(dir / "bin" / "ffmpeg", "#!/bin/sh\nexec 3<&0\nsh -c 'echo $$ > encoder.pid; " +
                                               encoder + "' <&3 3<&- &\nwait\n");
        fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
        const std::string script =
            "cd '" + dir.string() + "' || exit 1; PATH='" + (dir / "bin").string() +
            ":/usr/bin:/bin' '" + TESSORA_WITH_DEFAULT_SIGNALS + "' '" + TESSORA_RENDER_EXE +
            "' --frames 1000000 --silent --video out.mkv 2> err.txt & pid=$!; "
            "for i in $(seq 2400); do [ -s encoder.pid ] && break; sleep 0.05; done; sleep 0.3; "
            "kill -INT $pid; wait $pid; echo $? > code.txt; e=$(cat encoder.pid); "
            // Gone: no such process, or one that has ended and waits to be reaped.
            "for i in $(seq 100); do s=$(cut -d' ' -f3 /proc/$e/stat 2>/dev/null); "
            "  [ -z \"$s\" ] || [ \"$s\" = Z ] && break; sleep 0.05; done; "
            "s=$(cut -d' ' -f3 /proc/$e/stat 2>/dev/null); "
            "if [ -z \"$s\" ] || [ \"$s\" = Z ]; then echo gone; else echo running; kill -9 $e; fi "
            "> encoder.txt";
        ASSERT_EQ(std::system(script.c_str()), 0);
        EXPECT_EQ(read_file(dir / "code.txt"), "130\n") << read_file(dir / "err.txt");
        EXPECT_EQ(read_file(dir / "encoder.txt"), "gone\n");
        EXPECT_EQ(
            one_line(read_file(dir / "err.txt")).rfind("tessora-render: interrupted after ", 0),
            0u);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

// Standard output closed by its reader ends the run quietly, as a filter ends; a full disk is a
// failure that says so.
TEST_F(RenderCli, AClosedStandardOutputEndsQuietlyAndAFullDiskSaysSo) {
    const std::string script = "cd '" + dir.string() + "' || exit 1; { '" +
                               std::string(TESSORA_RENDER_EXE) +
                               "' --frames 300 --silent --raw - 2> err.txt; echo $? > code.txt; "
                               "} | head -c 1000 > /dev/null";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(dir / "code.txt"), "141\n");
    EXPECT_EQ(read_file(dir / "err.txt"), "");
    // A full disk: a node of the "full" device, made here rather than the system's /dev/full,
    // which a renderer that replaced devices would destroy.
    if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    ASSERT_EQ(::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    for (const std::string option : {"--raw", "--contact-sheet"}) {
        const Outcome o = run("--frames 2 --silent " + option + " full");
        EXPECT_EQ(o.exit_code, 1);
        const std::string line = one_line(o.err);
        EXPECT_EQ(line.substr(line.size() - 25), ": No space left on device") << line;
        EXPECT_TRUE(is_character_device(dir / "full"));
    }
}

}  // namespace
}  // namespace tessora
