// Benchmark of the video capture: `tessora-render --video` against ffmpeg encoding the same frames
// and music alone.
//
// For each length (30 s, and the whole 118 s run), the frames and the sound track are first
// rendered into raw files (not timed). Then, per repetition, in alternating order:
//   capture: tessora-render --frames N --music tess.ogg --video capture.mp4   (wall time)
//   ffmpeg:  ffmpeg with the capture's own arguments, reading the raw files    (wall time)
// and the ratio capture / ffmpeg, whose target is at most 1.2. Every figure comes from the same
// run of this program. The scratch files (2.2 GB for 30 s, 8.7 GB for 118 s) go under
// $TESSORA_BENCH_SCRATCH or the system's temporary directory and are removed at the end.
// A quick run: tessora_render_bench --benchmark_filter=seconds:30
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "port/child_process.h"
#include "render/ffmpeg_command.h"

namespace tessora {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kFps = 60;

fs::path scratch_dir() {
    static const fs::path dir = [] {
        const char* base = std::getenv("TESSORA_BENCH_SCRATCH");
        fs::path path = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                        ("tessora-capture-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return dir;
}

// Runs a program to its end with its output thrown away; the wall time in seconds, or -1 when
// it fails.
double run_timed(const std::string& program, const std::vector<std::string>& args,
                 std::string& error) {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildLaunch launch;
    launch.program = program;
    launch.args = args;
    launch.fds = {{1, null_fd}, {2, null_fd}};
    ChildProcess child;
    const auto start = std::chrono::steady_clock::now();
    const bool started = child.start(launch, error);
    ::close(null_fd);
    if (!started) {
        return -1.0;
    }
    const int status = child.wait();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        error = program + " ended with " + describe_status(status);
        return -1.0;
    }
    return seconds;
}

// The arguments that make tessora-render capture `passes` passes (the whole run for 7081).
std::vector<std::string> render_args(std::int64_t passes) {
    std::vector<std::string> args = {"tessora-render", "--music", TESSORA_BENCH_MUSIC};
    if (passes != 118 * kFps + 1) {
        args.insert(args.end(), {"--frames", std::to_string(passes)});
    }
    return args;
}

struct RawInputs {
    fs::path frames;
    fs::path sound;
};

// The raw frames and sound track of `passes` passes, made once per length.
bool raw_inputs(std::int64_t passes, RawInputs& inputs, std::string& error) {
    static std::map<std::int64_t, RawInputs> made;
    if (const auto found = made.find(passes); found != made.end()) {
        inputs = found->second;
        return true;
    }
    inputs.frames = scratch_dir() / ("frames-" + std::to_string(passes) + ".raw");
    inputs.sound = scratch_dir() / ("sound-" + std::to_string(passes) + ".f32");
    std::vector<std::string> args = render_args(passes);
    args.insert(args.end(), {"--raw", inputs.frames.string()});
    if (run_timed(TESSORA_RENDER_EXE, args, error) < 0) {
        return false;
    }
    // The sound track exactly as the capture sends it: the music at 44100 Hz, cut or padded.
    DecodedMusic music;
    if (!music.load(TESSORA_BENCH_MUSIC, kCaptureAudioRate)) {
        error = std::string("cannot decode ") + TESSORA_BENCH_MUSIC;
        return false;
    }
    std::vector<float> sound(static_cast<std::size_t>(2 * capture_audio_frames(passes, kFps)),
                             0.0f);
    std::copy_n(music.stereo().begin(), std::min(sound.size(), music.stereo().size()),
                sound.begin());
    std::FILE* file = std::fopen(inputs.sound.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(sound.data(), sizeof(float), sound.size(),
                                                        file) == sound.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        error = "cannot write " + inputs.sound.string();
        return false;
    }
    made[passes] = inputs;
    return true;
}

void BM_CaptureAgainstEncoderAlone(benchmark::State& state) {
    const std::int64_t seconds = state.range(0);
    const std::int64_t passes = seconds == 118 ? 118 * kFps + 1 : seconds * kFps;
    const std::string ffmpeg = find_on_path("ffmpeg");
    std::string error;
    RawInputs inputs;
    if (ffmpeg.empty()) {
        state.SkipWithError("ffmpeg is not on PATH");
        return;
    }
    if (!raw_inputs(passes, inputs, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> capture = render_args(passes);
    capture.insert(capture.end(), {"--video", (scratch_dir() / "capture.mp4").string()});
    const std::vector<std::string> alone = ffmpeg_arguments(
        VideoFormat::mp4, kFps,
        EncodeInputs{file_url(inputs.frames.string()), file_url(inputs.sound.string())},
        (scratch_dir() / "alone.mp4").string());

    static std::int64_t round = 0;
    double capture_s = 0.0;
    double alone_s = 0.0;
    for (auto _ : state) {
        const bool capture_first = round++ % 2 == 0;
        for (int step = 0; step < 2; ++step) {
            const bool capture_now = (step == 0) == capture_first;
            const double t = capture_now ? run_timed(TESSORA_RENDER_EXE, capture, error)
                                         : run_timed(ffmpeg, alone, error);
            if (t < 0) {
                state.SkipWithError(error.c_str());
                return;
            }
            (capture_now ? capture_s : alone_s) = t;
        }
        state.SetIterationTime(capture_s);
    }
    state.counters["capture_s"] = capture_s;
    state.counters["ffmpeg_s"] = alone_s;
    state.counters["ratio"] = capture_s / alone_s;
    state.counters["passes"] = static_cast<double>(passes);
    state.SetLabel("ratio target <= 1.2");
}

BENCHMARK(BM_CaptureAgainstEncoderAlone)
    ->ArgName("seconds")
    ->Arg(30)
    ->Arg(118)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

}  // namespace
}  // namespace tessora

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(tessora::scratch_dir(), ignored);
    return 0;
}
