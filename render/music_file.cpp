// The renderer's music and the diagnosis of a music file (see music_file.h).
#include "render/music_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ogg/ogg.h>
#include <filesystem>
#include <system_error>

#include "audio/vorbis_decoder.h"
#include "platform/file_names.h"
#include "platform/interrupt_flag.h"
#include "render/ffmpeg_command.h"

namespace tessora {
namespace {

// The codec a stream's first packet announces.
std::string codec_of(const unsigned char* packet, long size) {
    const auto starts = [&](const char* magic, long length) {
        return size >= length && std::memcmp(packet, magic, static_cast<std::size_t>(length)) == 0;
    };
    if (starts("\x01vorbis", 7)) return "Vorbis";
    if (starts("OpusHead", 8)) return "Opus";
    if (starts("\x7f"
               "FLAC",
               5))
        return "FLAC";
    if (starts("Speex   ", 8)) return "Speex";
    if (starts("\x80theora", 7)) return "Theora";
    return "";
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

OggCheck check_ogg_file(const std::string& path) {
    OggCheck check;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr) {
        return check;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool first_page = true;
    bool at_end = false;
    bool failed = false;
    while (!failed) {
        ogg_page page;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            check.is_ogg = true;
            if (first_page) {
                first_page = false;
                // The first page of a stream holds its first packet from the start of the body.
                check.first_codec = codec_of(page.body, page.body_len);
            }
            check.ends_with_eos = ogg_page_eos(&page) != 0;
            continue;
        }
        if (result < 0) {
            check.skipped_bytes += -result;
            continue;
        }
        if (at_end) {
            break;
        }
        // Not Ogg, however long it is (the decoder gives up at the same point).
        if (!check.is_ogg &&
            check.skipped_bytes >= static_cast<std::int64_t>(kOggPageSearchBytes)) {
            break;
        }
        constexpr long chunk = 65536;
        char* buffer = ogg_sync_buffer(&sync, chunk);
        const std::size_t got = buffer != nullptr ? std::fread(buffer, 1, chunk, file) : 0;
        if (buffer == nullptr || std::ferror(file)) {
            failed = true;
            break;
        }
        ogg_sync_wrote(&sync, static_cast<long>(got));
        check.bytes += static_cast<std::int64_t>(got);
        at_end = got == 0;
    }
    check.unfinished_bytes = sync.fill - sync.returned;
    check.readable = !failed;
    ogg_sync_clear(&sync);
    std::fclose(file);
    return check;
}

std::string load_music(const std::string& path, DecodedMusic& music, std::int64_t max_frames) {
    const std::string name = "music file '" + path + "'";
    const std::string none = ": rendering without music";
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(path), failure);
    if (failure || !std::filesystem::exists(status)) {
        const std::string why = failure ? failure.message() : std::strerror(ENOENT);
        return "cannot open " + name + " (" + why + ")" + none;
    }
    if (std::filesystem::is_directory(status)) {
        return name + " is a directory" + none;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return name + " is not a regular file (a pipe or a device cannot be decoded)" + none;
    }
    const bool loaded = music.load(path.c_str(), kCaptureAudioRate, max_frames,
                                   [] { return interrupt_requested(); });
    if (interrupt_requested()) {
        return "";  // the caller reports the interrupt itself
    }
    const OggCheck check = check_ogg_file(path);
    if (!check.readable) {
        return "cannot read " + name + none;
    }
    if (!loaded || music.frames() == 0) {
        if (check.bytes == 0) {
            return name + " is empty" + none;
        }
        if (!check.is_ogg) {
            return name + " is not an Ogg Vorbis file" + none;
        }
        if (check.first_codec.empty()) {
            return name + " holds an Ogg stream of an unknown kind, not Vorbis" + none;
        }
        if (check.first_codec != "Vorbis") {
            return name + " holds " + check.first_codec +
                   ", not Vorbis (re-encode it as Ogg Vorbis)" + none;
        }
        return name + " holds no Vorbis audio that decodes (damaged headers?)" + none;
    }
    const std::string decoded = seconds_text(music.seconds());
    if (check.unfinished_bytes > 0 || !check.ends_with_eos) {
        return name + " is cut short: rendering the " + decoded + " that decode, silence after";
    }
    if (check.skipped_bytes > 0) {
        return name + " is damaged (" + std::to_string(check.skipped_bytes) +
               " bytes unreadable): rendering the " + decoded + " that decode";
    }
    return "";
}

}  // namespace tessora
