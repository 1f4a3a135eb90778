// tessora-track: composes the intro's music and writes it as tess.ogg, or reports how the intro will read a music file.
//
//   tessora-track [--out FILE] [--quality Q] [--no-analysis]   compose, encode, then analyse FILE
//   tessora-track --analyse FILE                                analyse an existing file only
// The default FILE is tess.ogg in the working directory; Q is the Vorbis quality (default 0.55).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/decoded_music.h"
#include "audio/vorbis_writer.h"
#include "score.h"
#include "track_analysis.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tessora-track [--out FILE] [--quality Q] [--no-analysis]\n"
                 "       tessora-track --analyse FILE\n");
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

}  // namespace

int main(int argc, char** argv) {
    std::string out = "tess.ogg";
    std::string analyse_only;
    float quality = 0.55f;
    bool analysis = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--quality" && i + 1 < argc) {
            quality = std::strtof(argv[++i], nullptr);
        } else if (arg == "--analyse" && i + 1 < argc) {
            analyse_only = argv[++i];
        } else if (arg == "--no-analysis") {
            analysis = false;
        } else {
            return usage();
        }
    }
    if (!analyse_only.empty()) return analyse(analyse_only);

    const tessora::track::Bus track = tessora::track::compose();
    tessora::VorbisWriteOptions options;
    options.channels = 2;
    options.rate = tessora::track::kRate;
    options.quality = quality;
    options.serial = 0x7E55;
    std::string error;
    if (!tessora::write_ogg_vorbis(out, track.data(), static_cast<std::int64_t>(track.size() / 2),
                                   options, &error)) {
        std::fprintf(stderr, "tessora-track: %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return analysis ? analyse(out) : 0;
}
