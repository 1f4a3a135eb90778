// Why a music file cannot be used (see music_check.h).
#include "audio/music_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ogg/ogg.h>
#include <system_error>

#include "audio/vorbis_decoder.h"
#include "platform/file_names.h"

namespace tessora {
namespace {

// The codec a stream's first packet announces.
std::string codec_of(const unsigned char* packet, long size) {
    // The length test comes first, so memcmp does not read past a short packet.
    const auto starts = [&](const char* magic, long length) {
        return size >= length && std::memcmp(packet, magic, static_cast<std::size_t>(length)) == 0;
    };
    if (starts("\x01vorbis", 7)) return "Vorbis";
    if (starts("OpusHead", 8)) return "Opus";
    // Split in two because F is a hex digit and would otherwise be read as part of the \x7f
    // escape.
    if (starts("\x7f"
               "FLAC",
               5))
        return "FLAC";
    if (starts("Speex   ", 8)) return "Speex";
    if (starts("\x80theora", 7)) return "Theora";
    return "";
}

}  // namespace

OggCheck check_ogg_file(const std::string& path) {
    OggCheck check;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr) {
        // The defaults stand, so readable is false and bytes is 0.
        return check;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool first_page = true;
    bool at_end = false;
    bool failed = false;
    while (!failed) {
        ogg_page page;
        // A positive result is the size of a whole page, a negative one the number of bytes
        // skipped to find the next page, and 0 a request for more data. Both non-zero cases loop
        // back, so buffered pages are used up before the file is read again.
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            check.is_ogg = true;
            if (first_page) {
                first_page = false;
                // The first page of a stream holds its first packet from the start of the body.
                check.first_codec = codec_of(page.body, page.body_len);
            }
            // Overwritten by each page, so the last whole page decides.
            check.ends_with_eos = ogg_page_eos(&page) != 0;
            continue;
        }
        if (result < 0) {
            check.skipped_bytes += -result;
            continue;
        }
        // No more data will come, so what is still buffered cannot become a page.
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
        // An empty read does not leave the loop by itself; pageseek gets one more turn and the
        // at_end test above then ends it.
        at_end = got == 0;
    }
    // Bytes libogg holds but has not returned. They must be counted before ogg_sync_clear, which
    // resets both fields.
    check.unfinished_bytes = sync.fill - sync.returned;
    check.readable = !failed;
    ogg_sync_clear(&sync);
    std::fclose(file);
    return check;
}std::string music_file_problem(const std::string& path) {
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(path), failure);
    // Tested before `failure`, since a missing file may set that as well and would then be
    // reported as one that cannot be opened.
    if (status.type() == std::filesystem::file_type::not_found) {
        return "does not exist";
    }
    if (failure) {
        return "cannot be opened (" + failure.message() + ")";
    }
    // Comes before the regular-file test, which a directory would also fail, with a less fitting
    // message.
    if (std::filesystem::is_directory(status)) {
        return "is a directory";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "is not a regular file (a pipe or a device cannot be decoded)";
    }
    return "";
}

std::string undecodable_music_reason(const OggCheck& check) {
    // The order of these tests matters: a file that could not be opened also has bytes == 0, an
    // empty one also has is_ogg false, and one without pages also has no codec name.
    if (!check.readable) {
        return "cannot be read";
    }
    if (check.bytes == 0) {
        return "is empty";
    }
    if (!check.is_ogg) {
        return "is not an Ogg Vorbis file";
    }
    if (check.first_codec.empty()) {
        return "holds an Ogg stream of an unknown kind, not Vorbis";
    }
    if (check.first_codec != "Vorbis") {
        return "holds " + check.first_codec + ", not Vorbis (re-encode it as Ogg Vorbis)";
    }
    // Reached only when the first packet did announce Vorbis, so the fault lies further on in the
    // stream.
    return "holds no Vorbis audio that decodes (damaged headers?)";
}

std::string why_music_gives_nothing(const std::string& path) {
    // The file is read only when this finds no problem, so a pipe or device is never opened by
    // check_ogg_file here.
    if (std::string problem = music_file_problem(path); !problem.empty()) {
        return problem;
    }
    return undecodable_music_reason(check_ogg_file(path));
}

}  // namespace tessora
