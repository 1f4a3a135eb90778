// The page's music decoded as it arrives; see web_music_stream.h.
#include "platform/web/web_music_stream.h"

#include <limits>

#include <emscripten.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "audio/channel_mix.h"
#include "audio/vorbis_setup_check.h"

namespace tessora {

struct StreamedMusic::Codec {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool stream_open = false;
    bool ended = false;  // the stream's last packet was decoded
    vorbis_info info{};
    vorbis_comment comment{};
    int headers = 0;  // Vorbis headers read, 0..3
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool dsp_open = false;
    ChannelMix mix{0};
    std::vector<float> scratch;  // one block's stereo frames

    Codec() {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Codec() {
        if (dsp_open) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        if (stream_open) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
};

StreamedMusic::StreamedMusic() : codec_(std::make_unique<Codec>()) {}

StreamedMusic::~StreamedMusic() = default;

char* StreamedMusic::buffer(int bytes) {
    if (refused_ || finished_ || bytes <= 0) return nullptr;
    return ogg_sync_buffer(&codec_->sync, bytes);
}

bool StreamedMusic::wrote(int bytes) {
    if (refused_ || finished_) return false;
    Codec& c = *codec_;
    if (ogg_sync_wrote(&c.sync, bytes) != 0) {
        refused_ = true;
        return false;
    }
    ogg_page page;
    for (;;) {
        const int got = ogg_sync_pageout(&c.sync, &page);
        if (got == 0) break;
        if (got < 0 || c.ended) continue;  // bytes skipped to the next page; or past the end
        if (!c.stream_open) {
            if (ogg_page_bos(&page) == 0) continue;
            ogg_stream_init(&c.stream, ogg_page_serialno(&page));
            c.stream_open = true;
        }
        if (ogg_page_serialno(&page) != c.stream.serialno) continue;  // another logical stream
        ogg_stream_pagein(&c.stream, &page);
        ogg_packet packet;
        for (;;) {
            const int ready = ogg_stream_packetout(&c.stream, &packet);
            if (ready == 0) break;
            if (ready < 0) continue;  // a hole: go on with what follows, as libvorbisfile does
            if (c.headers < 3) {
                const bool safe =
                    c.headers != 2 || vorbis_setup_packet_safe(packet.packet, packet.bytes);
                if (!safe || vorbis_synthesis_headerin(&c.info, &c.comment, &packet) != 0) {
                    refused_ = true;
                    return false;
                }
                if (++c.headers < 3) continue;
                if (c.info.channels < 1 || c.info.rate < 1 ||
                    c.info.rate > std::numeric_limits<int>::max() ||
                    vorbis_synthesis_init(&c.dsp, &c.info) != 0) {
                    refused_ = true;
                    return false;
                }
                vorbis_block_init(&c.dsp, &c.block);
                c.dsp_open = true;
                c.mix = ChannelMix(c.info.channels);
                rate_ = static_cast<int>(c.info.rate);
                continue;
            }
            if (vorbis_synthesis(&c.block, &packet) == 0)
                vorbis_synthesis_blockin(&c.dsp, &c.block);
            float** pcm = nullptr;
            int made = 0;
            while ((made = vorbis_synthesis_pcmout(&c.dsp, &pcm)) > 0) {
                c.scratch.resize(static_cast<std::size_t>(2 * made));
                c.mix.to_stereo(pcm, made, c.scratch.data());
                for (int i = 0; i < made; ++i) {
                    const float l = c.scratch[2 * i];
                    const float r = c.scratch[2 * i + 1];
                    left_.push_back(l);
                    right_.push_back(r);
                    mono_.push_back(0.5f * (l + r));
                }
                vorbis_synthesis_read(&c.dsp, made);
            }
            if (packet.e_o_s != 0) {
                c.ended = true;
                break;
            }
        }
    }
    return true;
}

void StreamedMusic::own(std::int64_t frames, int rate) {
    codec_ = std::make_unique<Codec>();
    codec_->ended = true;
    refused_ = false;
    finished_ = true;
    failed_ = false;
    own_ = true;
    rate_ = rate;
    const auto count = static_cast<std::size_t>(frames);
    left_.assign(count, 0.0f);
    right_.assign(count, 0.0f);
    mono_.assign(count, 0.0f);
}

void StreamedMusic::own_written() {
    for (std::size_t i = 0; i < mono_.size(); ++i) mono_[i] = 0.5f * (left_[i] + right_[i]);
}

bool StreamedMusic::ended() const {
    return codec_->ended;
}

void StreamedMusic::finish(bool failed) {
    if (finished_) return;
    finished_ = true;
    failed_ = failed;
}

void StreamedMusic::spectrum_ending_at(std::int64_t end, float* out) {
    analyser_.analyse_ending_at(mono_.data(), static_cast<std::int64_t>(mono_.size()), end, out);
}

StreamedMusic& page_music() {
    static StreamedMusic music;
    return music;
}

}  // namespace tessora

// What the page's script calls as the music arrives (platform/web/library_tessora.js), in between
// the module's passes.
extern "C" {

// Where the next `bytes` bytes go; 0 once the music was refused or ended.
EMSCRIPTEN_KEEPALIVE char* tessora_page_music_buffer(int bytes) {
    return tessora::page_music().buffer(bytes);
}

// Decodes them. Returns the frames decoded so far, or -1 once the music is refused.
EMSCRIPTEN_KEEPALIVE double tessora_page_music_wrote(int bytes) {
    tessora::StreamedMusic& music = tessora::page_music();
    if (!music.wrote(bytes)) return -1.0;
    return static_cast<double>(music.frames());
}

// Whether the stream's last packet was decoded (1), or the file ended before it (0).
EMSCRIPTEN_KEEPALIVE int tessora_page_music_ended() {
    return tessora::page_music().ended() ? 1 : 0;
}

// No more bytes: `failed` when the fetch broke off.
EMSCRIPTEN_KEEPALIVE void tessora_page_music_finish(int failed) {
    tessora::page_music().finish(failed != 0);
}

// The visitor's own music, decoded by the browser: room for `frames` frames at `rate` Hz, whose
// channels the page writes (tessora_page_music_channel), then tessora_page_music_own_written.
EMSCRIPTEN_KEEPALIVE void tessora_page_music_own(double frames, int rate) {
    tessora::page_music().own(static_cast<std::int64_t>(frames), rate);
}
EMSCRIPTEN_KEEPALIVE void tessora_page_music_own_written() {
    tessora::page_music().own_written();
}

// The spectrum (kSpectrumBins floats) of the music's 2048 mono samples that end at frame `end`,
// as a pass reads it: for the page's tests.
EMSCRIPTEN_KEEPALIVE const float* tessora_page_music_spectrum(double end) {
    static float spectrum[tessora::kSpectrumBins];
    tessora::page_music().spectrum_ending_at(static_cast<std::int64_t>(end), spectrum);
    return spectrum;
}

// The music's rate (Hz, 0 before its headers) and its samples: channel 0 (left) or 1 (right).
EMSCRIPTEN_KEEPALIVE int tessora_page_music_rate() {
    return tessora::page_music().rate();
}
EMSCRIPTEN_KEEPALIVE const float* tessora_page_music_channel(int channel) {
    return channel == 0 ? tessora::page_music().left() : tessora::page_music().right();
}
}
