// Every format's decoder, for the desktop programs (see format_decoder.h).
#include "audio/format_decoders.h"
#include "audio/vorbis_decoder.h"

namespace tessora {

// Picks the decoder that belongs to the given format and opens it on the byte range, returning
// null for an unknown format or a failed open. Only the Vorbis and Opus openers take `cancelled`;
// those for FLAC, MP3 and WAV have no such parameter.
std::unique_ptr<FormatDecoder> open_format_decoder(MusicFormat format, const std::string& path,
                                                   std::uint64_t begin, std::uint64_t end,
                                                   bool (*cancelled)()) {
    switch (format) {
        case MusicFormat::vorbis: {
            auto vorbis = std::make_unique<VorbisDecoder>();
            // This open takes a length rather than an end position.
            if (!vorbis->open(path.c_str(), begin, end - begin, cancelled)) return nullptr;
            return vorbis;
        }
        case MusicFormat::opus: return open_opus(path, begin, end, cancelled);
        case MusicFormat::flac: return open_flac(path, begin, end);
        case MusicFormat::mp3: return open_mp3(path, begin, end);
        case MusicFormat::wav: return open_wav(path, begin, end);
        case MusicFormat::unknown: break;
    }
    return nullptr;
}

}  // namespace tessora
