// Writes fuzz_music's seed corpus (small Ogg files of every shape the decoder meets); run by hand
// when the seeds change.
//
// Usage: fuzz_music_seeds DIR. Each seed is the fuzzer's 5-byte prefix (flags, range offset,
// range length) followed by a file: Vorbis in several layouts and rates, a chained file, a file
// cut in the middle, and, when ffmpeg is on the PATH, Opus and FLAC inside Ogg. Every file lasts
// a fraction of a second at the lowest quality, so that each seed stays a few KiB.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "audio/vorbis_writer.h"

namespace {

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A short rising tone on every channel, a little different per channel.
std::vector<float> tone(int channels, int rate, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(
                    0.4 * std::sin(2.0 * std::numbers::pi * (300.0 + 40.0 * c + 400.0 * t) * t));
        }
    }
    return s;
}

std::vector<unsigned char> vorbis(const std::string& scratch, int channels, int rate,
                                  double seconds, std::uint32_t serial = 1) {
    tessora::VorbisWriteOptions options;
    options.channels = channels;
    options.rate = rate;
    options.quality = -0.1f;
    options.serial = serial;
    const std::vector<float> samples = tone(channels, rate, seconds);
    std::string error;
    if (!tessora::write_ogg_vorbis(
            scratch, samples.data(),
            static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels)), options,
            &error)) {
        std::fprintf(stderr, "fuzz_music_seeds: %s\n", error.c_str());
        std::exit(1);
    }
    return read_file(scratch);
}

void write_seed(const std::string& dir, const char* name, unsigned char flags,
                const std::vector<unsigned char>& file, unsigned offset = 0, unsigned length = 0) {
    std::vector<unsigned char> seed = {
        flags, static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8),
        static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8)};
    seed.insert(seed.end(), file.begin(), file.end());
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.data()),
               static_cast<std::streamsize>(seed.size()));
    std::printf("%-24s %6zu bytes\n", name, seed.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_music_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string scratch = dir + "/.scratch.ogg";
    const auto stereo = vorbis(scratch, 2, 44100, 0.25);
    write_seed(dir, "stereo_44100", 0x00, stereo);
    write_seed(dir, "stereo_44100_restart", 0x11, stereo);
    write_seed(dir, "mono_8000", 0x03, vorbis(scratch, 1, 8000, 0.5));
    write_seed(dir, "six_channels_48000", 0x05, vorbis(scratch, 6, 48000, 0.1));
    write_seed(dir, "stereo_96000", 0x07, vorbis(scratch, 2, 96000, 0.1));
    std::vector<unsigned char> chained = vorbis(scratch, 1, 22050, 0.15, 1);
    const auto second = vorbis(scratch, 2, 32000, 0.15, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    write_seed(dir, "chained_22050_32000", 0x01, chained);
    write_seed(dir, "chained_second_link", 0x09, chained,
               static_cast<unsigned>(chained.size() - second.size()), 0);
    std::vector<unsigned char> cut(stereo.begin(),
                                   stereo.begin() + static_cast<long>(stereo.size() * 3 / 4));
    write_seed(dir, "cut_in_the_music", 0x01, cut);
    write_seed(dir, "not_ogg", 0x00, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});

    // Other codecs in Ogg, made by ffmpeg when it is there.
    const struct {
        const char* name;
        const char* codec;
    } others[] = {{"opus_in_ogg", "libopus -b:a 8k"}, {"flac_in_ogg", "flac"}};
    for (const auto& other : others) {
        const std::string command = std::string(
                                        "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                        "sine=frequency=440:sample_rate=8000:duration=0.05 -c:a ") +
                                    other.codec + " -f ogg " + scratch;
        if (std::system(command.c_str()) == 0)
            write_seed(dir, other.name, 0x01, read_file(scratch));
    }
    std::remove(scratch.c_str());
    return 0;
}
