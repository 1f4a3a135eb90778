// Benchmarks of audio/: the cost of one spectrum fetch (what the intro pays per frame) and decoding
// speed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "tests/support/scripted_audio_output.h"
#include "audio/sound_system.h"
#include "audio/spectrum_analyser.h"
#include "audio/music_decoder.h"
#include "audio/vorbis_decoder.h"

namespace {

const char* music_path() {
    return TESSORA_BENCH_MUSIC;
}  // the intro's tess.ogg in the build directory

// The intro's music playing through a scripted output at 44100 Hz, pulled by the benchmark itself.
struct ScriptedPlayback {
    tessora::ScriptedAudioOutput* device = nullptr;  // owned by system; set by init_output
    tessora::SoundSystem system;
    std::uint32_t handle = 0;  // 0 when tess.ogg could not be opened

    ScriptedPlayback()
        : system([this](int, int rate, tessora::AudioSource& source) {
              auto out = std::make_unique<tessora::ScriptedAudioOutput>(rate, source);
              device = out.get();
              return std::unique_ptr<tessora::AudioOutput>(std::move(out));
          }) {
        system.init_output(tessora::kDefaultDevice, 44100, 0, nullptr);
        handle = system.create_file_stream(music_path(), 0, 0, 0);
        if (handle != 0) system.play(handle, false);
    }

    // True when the music plays; otherwise marks the benchmark as skipped.
    bool ready(benchmark::State& state) const {
        if (handle == 0) state.SkipWithError("tess.ogg not found");
        return handle != 0;
    }
};

// The transform alone: window, FFT, magnitudes.
void BM_SpectrumAnalyse(benchmark::State& state) {
    tessora::SpectrumAnalyser analyser;
    std::vector<float> window(2048);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = static_cast<float>((i * 7919 % 2000) / 1000.0 - 1.0);
    std::vector<float> out(1024);
    for (auto _ : state) {
        analyser.analyse(window.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SpectrumAnalyse)->Unit(benchmark::kMicrosecond);

// A whole fetch as the driver makes it: lock, position, window copy, transform, copy out.
void BM_SpectrumFetch(benchmark::State& state) {
    ScriptedPlayback playback;
    if (!playback.ready(state)) return;
    tessora::SoundSystem& system = playback.system;
    const std::uint32_t handle = playback.handle;
    playback.device->pull(44100 * 40);  // into the drop
    playback.device->set_queued(1024);
    std::vector<float> spectrum(1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(system.fetch_data(handle, spectrum.data(), tessora::kDataFft2048));
    }
}
BENCHMARK(BM_SpectrumFetch)->Unit(benchmark::kMicrosecond);

// Decoding the intro's music: seconds of music per second of work.
void BM_DecodeMusic(benchmark::State& state) {
    double seconds = 0.0;
    for (auto _ : state) {
        tessora::VorbisDecoder decoder;
        if (!decoder.open(music_path())) {
            state.SkipWithError("tess.ogg not found");
            return;
        }
        std::vector<float> buffer(2 * 4096);
        std::int64_t frames = 0;
        int rate = 0;
        for (int n; (n = decoder.read_stereo(buffer.data(), 4096, &rate)) > 0;) frames += n;
        seconds = static_cast<double>(frames) / decoder.rate();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeMusic)->Unit(benchmark::kMillisecond);

// Ten minutes of music in each format read, made once with ffmpeg (a tone sweep with noise, so
// that the coders have work) into the temporary directory; "" when ffmpeg fails.
std::string ten_minutes_of(const std::string& extension) {
    static std::map<std::string, std::string> made;
    if (auto found = made.find(extension); found != made.end()) return found->second;
    const std::string path = "/tmp/tessora-bench-10min." + extension;
    const std::string codec = extension == "flac"   ? "-c:a flac"
                              : extension == "mp3"  ? "-c:a libmp3lame -b:a 192k"
                              : extension == "opus" ? "-c:a libopus -b:a 160k"
                              : extension == "wav"  ? "-c:a pcm_s16le"
                                                    : "-c:a libvorbis -q:a 5";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i 'aevalsrc=0.4*sin(2*PI*(200+t)*t)+0.05*random(0)|"
        "0.4*sin(2*PI*(300+t)*t)+0.05*random(1):s=44100:d=600' " + codec + " " + path;
    made[extension] = std::system(command.c_str()) == 0 ? path : "";
    return made[extension];
}

// Opening a ten-minute file (what both programs do before the first frame: format, headers, the
// scan of an Ogg file, the first frames), per format: compare FLAC and MP3 with Ogg Vorbis.
void BM_OpenTenMinutes(benchmark::State& state, const char* extension) {
    const std::string path = ten_minutes_of(extension);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    for (auto _ : state) {
        tessora::MusicDecoder decoder;
        if (!decoder.open(path)) {
            state.SkipWithError("the file does not open");
            return;
        }
        benchmark::DoNotOptimize(decoder.rate());
    }
}
BENCHMARK_CAPTURE(BM_OpenTenMinutes, vorbis, "ogg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTenMinutes, flac, "flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTenMinutes, mp3, "mp3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTenMinutes, opus, "opus")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTenMinutes, wav, "wav")->Unit(benchmark::kMillisecond);

// Live playback's per-callback work: decode, convert, mix, record history (1024 frames).
void BM_RenderCallback(benchmark::State& state) {
    ScriptedPlayback playback;
    if (!playback.ready(state)) return;
    tessora::SoundSystem& system = playback.system;
    const std::uint32_t handle = playback.handle;
    std::vector<float> out(2 * 1024);
    std::int64_t rendered = 0;
    for (auto _ : state) {
        if (rendered > 44100LL * 110) {  // stay inside the music: measure decoding, not silence
            state.PauseTiming();
            system.play(handle, true);
            rendered = 0;
            state.ResumeTiming();
        }
        system.render(out.data(), 1024);
        rendered += 1024;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] =
        benchmark::Counter(1024.0 / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderCallback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
