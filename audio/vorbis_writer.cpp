// Ogg Vorbis encoder over libvorbisenc, writing pages straight to a file.
#include "audio/vorbis_writer.h"

#include <cstdio>

#include <vorbis/vorbisenc.h>

namespace tessora {
namespace {

// Encodes interleaved float samples to Ogg Vorbis and writes each page as soon as it is complete.
// The public entry point owns the output file and its cleanup, while encode runs the libvorbis
// steps in their required order: settings, analysis state, three header packets, sample chunks,
// end mark. After each chunk, drain moves packets from the analysis state through the Ogg stream
// to disk. A short write at any point ends the run with false.
bool write_page(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f) ==
               static_cast<std::size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f) ==
               static_cast<std::size_t>(page.body_len);
}

// Owns the libvorbis and libogg state, so every early return in encode releases what was set up.
// The two flags keep the destructor off state that was never initialised. The block and dsp go
// before info, because the dsp state refers to it.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state ogg{};
    bool dsp_ready = false;
    bool ogg_ready = false;
    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (ogg_ready) ogg_stream_clear(&ogg);
        if (dsp_ready) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// Moves every finished packet from the encoder into pages on disk.
bool drain(Encoder& e, std::FILE* f, bool last) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        // No packet is requested here: the bitrate layer takes the block and hands packets out
        // through vorbis_bitrate_flushpacket.
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
            ogg_stream_packetin(&e.ogg, &packet);
            // Yields a page only once enough data has gathered; the remainder stays in e.ogg for
            // the next call.
            while (ogg_stream_pageout(&e.ogg, &page) != 0) {
                if (!write_page(f, page)) return false;
            }
        }
    }
    while (last && ogg_stream_flush(&e.ogg, &page) != 0) {
        if (!write_page(f, page)) return false;
    }
    return true;
}

bool fail(const char* what, std::string* error) {
    if (error != nullptr) *error = what;
    return false;
}

bool encode(std::FILE* f, const float* samples, std::int64_t frames, const VorbisWriteOptions& o,
            std::string* error) {
    Encoder e;
    if (o.channels < 1 || o.channels > 255 || o.rate < 1)
        return fail("bad channel count or rate", error);
    if (vorbis_encode_init_vbr(&e.info, o.channels, o.rate, o.quality) != 0) {
        return fail("the encoder does not take these settings", error);
    }
    vorbis_comment_add_tag(&e.comment, "ENCODER", "tessora");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0) return fail("encoder start-up failed", error);
    vorbis_block_init(&e.dsp, &e.block);
    // Set only after both dsp and block exist, since the destructor clears the two together.
    e.dsp_ready = true;
    ogg_stream_init(&e.ogg, static_cast<int>(o.serial));
    e.ogg_ready = true;

    ogg_packet id, comment, code;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comment, &code);
    ogg_stream_packetin(&e.ogg, &id);
    ogg_stream_packetin(&e.ogg, &comment);
    ogg_stream_packetin(&e.ogg, &code);
    ogg_page page;
    // Flushing forces the headers out now, so that audio starts on a fresh page, as Vorbis in Ogg
    // requires.
    while (ogg_stream_flush(&e.ogg, &page) != 0) {
        if (!write_page(f, page)) return fail("write failed", error);
    }

    constexpr std::int64_t kChunk = 4096;
    for (std::int64_t start = 0; start < frames; start += kChunk) {
        // The last chunk may be short: 10000 frames go in as 4096, 4096 and 1808. n is never 0
        // here, which would signal the end of the stream.
        const int n = static_cast<int>(frames - start < kChunk ? frames - start : kChunk);
        float** buffer = vorbis_analysis_buffer(&e.dsp, n);
        const float* src = samples + start * o.channels;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < o.channels; ++c) buffer[c][i] = src[i * o.channels + c];
        }
        vorbis_analysis_wrote(&e.dsp, n);
        if (!drain(e, f, false)) return fail("write failed", error);
    }
    vorbis_analysis_wrote(&e.dsp, 0);  // end of stream
    if (!drain(e, f, true)) return fail("write failed", error);
    return true;
}

}  // namespace

bool write_ogg_vorbis(const std::string& path, const float* samples, std::int64_t frames,
                      const VorbisWriteOptions& options, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return fail("cannot create the file", error);
    bool ok = encode(f, samples, frames < 0 ? 0 : frames, options, error);
    // Closing writes out buffered data, so a full disk may show only here. An earlier error keeps
    // its own message.
    if (std::fclose(f) != 0 && ok) ok = fail("write failed", error);
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace tessora
