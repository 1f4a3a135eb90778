// tessora-track: composes the intro's music and writes it as tess.ogg, or reports how the intro
// will read a music file.
//
//   tessora-track [--out FILE] [--quality Q] [--no-analysis]   compose, encode, then analyse FILE
//   tessora-track --analyse FILE                                analyse an existing file only
//   tessora-track --check FILE                                  the flash rule, the ceiling, the
//   bands
// The default FILE is tess.ogg in the working directory; Q is the Vorbis quality, 0.55 to 1.0
// (default 1.0: below it the encoder's noise next to the carved bands fires passes of its own;
// below 0.55 it drops the faint band the flash trigger needs). --check exits 1 when the
// file breaks the flash rule or the ceiling or misses a band of its spectrum, and prints its
// loudness (track_check.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/decoded_music.h"
#include "audio/vorbis_writer.h"
#include "levels.h"
#include "score.h"
#include "track_analysis.h"
#include "track_check.h"

namespace {

constexpr float kMinQuality = 0.55f;  // the faint band does not survive lower qualities

int usage() {
    std::fprintf(stderr,
                 "usage: tessora-track [--out FILE] [--quality Q] [--no-analysis]\n"
                 "       tessora-track --analyse FILE\n"
                 "       tessora-track --check FILE\n");
    return 2;
}

int analyse(const std::string& path) {
    tessora::DecodedMusic music;
    if (!music.load(path.c_str(), tessora::track::kRate)) {
        std::fprintf(stderr, "tessora-track: cannot decode %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %.2f s, %d channel(s), analysed at %d Hz, 60 frames per second\n",
                path.c_str(), music.seconds(), music.channels(), music.rate());
    tessora::track::print_analysis(music, 60, stdout);
    return 0;
}

// Encodes the track; when the decoded file's true peak is over the ceiling (the encoder's
// rounding can add a few tenths of a dB), scales the track down by the excess and encodes again.
bool encode(tessora::track::Bus track, const std::string& out, float quality) {
    using namespace tessora::track;
    tessora::VorbisWriteOptions options;
    options.channels = 2;
    options.rate = kRate;
    options.quality = quality;
    options.serial = 0x7E55;
    const double ceiling = std::pow(10.0, kCeilingDbfs / 20.0);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string error;
        if (!tessora::write_ogg_vorbis(
                out, track.data(), static_cast<std::int64_t>(track.size() / 2), options, &error)) {
            std::fprintf(stderr, "tessora-track: %s: %s\n", out.c_str(), error.c_str());
            return false;
        }
        tessora::DecodedMusic decoded;
        if (!decoded.load(out.c_str())) {
            std::fprintf(stderr, "tessora-track: cannot decode %s again\n", out.c_str());
            return false;
        }
        const Levels levels = measure_levels(decoded.stereo());
        std::printf("wrote %s: decoded true peak %.2f dBFS\n", out.c_str(),
                    to_dbfs(levels.true_peak));
        if (levels.true_peak <= ceiling) return true;
        const auto scale = static_cast<float>(0.995 * ceiling / levels.true_peak);
        for (float& v : track) v *= scale;
    }
    std::fprintf(stderr, "tessora-track: %s stays over %.1f dBFS\n", out.c_str(), kCeilingDbfs);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "tess.ogg";
    std::string analyse_only;
    std::string check;
    float quality = 1.0f;
    bool analysis = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--quality" && i + 1 < argc) {
            quality = std::strtof(argv[++i], nullptr);
        } else if (arg == "--analyse" && i + 1 < argc) {
            analyse_only = argv[++i];
        } else if (arg == "--check" && i + 1 < argc) {
            check = argv[++i];
        } else if (arg == "--no-analysis") {
            analysis = false;
        } else {
            return usage();
        }
    }
    if (!check.empty()) return tessora::track::check_music_file(check, stdout).exit_status();
    if (!analyse_only.empty()) return analyse(analyse_only);
    if (!(quality >= kMinQuality && quality <= 1.0f)) {
        std::fprintf(stderr, "tessora-track: quality %.2f: must be %.2f to 1.0\n",
                     static_cast<double>(quality), static_cast<double>(kMinQuality));
        return 2;
    }

    if (!encode(tessora::track::compose(), out, quality)) return 1;
    if (!analysis) return 0;
    const int analysed = analyse(out);
    if (analysed != 0) return analysed;
    std::printf("\n");
    return tessora::track::check_music_file(out, stdout).exit_status();
}
