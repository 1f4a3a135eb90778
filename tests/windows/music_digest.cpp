// Digests of what the audio libraries make of a music file, to compare two builds of them (the
// Linux one over Debian's libvorbis and kissfft, the Windows one over tools/build-deps.sh's strict
// builds); run by run_windows_tests.sh and the page's tests. Prints one line each for the decoded
// samples (at 44.1 kHz, as the intro plays them), for the spectrum at every millisecond, and for
// the samples converted to 48 kHz (libsamplerate, which the intro uses for music at other rates),
// as FNV-1a 64-bit digests of their exact bytes.
// Usage: tessora_music_digest FILE
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "audio/audio_library.h"
#include "audio/decoded_music.h"

namespace {

struct Fnv1a {
    std::uint64_t state = 0xcbf29ce484222325ull;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            state = (state ^ bytes[i]) * 0x100000001b3ull;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessora_music_digest FILE\n");
        return 2;
    }
    tessora::DecodedMusic music;
    if (!music.load(argv[1], 44100)) {
        std::fprintf(stderr, "tessora_music_digest: cannot decode %s\n", argv[1]);
        return 1;
    }
    Fnv1a samples;
    samples.add(music.stereo().data(), music.stereo().size() * sizeof(float));
    std::printf("samples %" PRId64 " frames: %016" PRIx64 "\n", music.frames(), samples.state);

    Fnv1a spectra;
    std::vector<float> spectrum(tessora::kSpectrumBins);
    const std::int64_t milliseconds = music.frames() * 1000 / music.rate();
    for (std::int64_t ms = 0; ms <= milliseconds; ++ms) {
        music.spectrum_at(ms, spectrum.data());
        spectra.add(spectrum.data(), spectrum.size() * sizeof(float));
    }
    std::printf("spectra %" PRId64 " ms: %016" PRIx64 "\n", milliseconds + 1, spectra.state);

    // The rate converter's arithmetic, the same bytes on every target too.
    tessora::DecodedMusic converted;
    if (!converted.load(argv[1], 48000)) {
        std::fprintf(stderr, "tessora_music_digest: cannot convert %s to 48 kHz\n", argv[1]);
        return 1;
    }
    Fnv1a at48;
    at48.add(converted.stereo().data(), converted.stereo().size() * sizeof(float));
    std::printf("at 48 kHz %" PRId64 " frames: %016" PRIx64 "\n", converted.frames(), at48.state);
    return 0;
}
