// The page's module reads Ogg Vorbis alone (the browser decodes other music itself): the
// open_format_decoder of that build (see format_decoder.h).
#include "audio/format_decoder.h"
#include "audio/vorbis_decoder.h"

namespace tessora {

std::unique_ptr<FormatDecoder> open_format_decoder(MusicFormat format, const std::string& path,
                                                   std::uint64_t begin, std::uint64_t end,
                                                   bool (*cancelled)()) {
    if (format != MusicFormat::vorbis) return nullptr;
    auto vorbis = std::make_unique<VorbisDecoder>();
    if (!vorbis->open(path.c_str(), begin, end - begin, cancelled)) return nullptr;
    return vorbis;
}

}  // namespace tessora
