// Ogg Vorbis file decoder over libvorbisfile with a byte-range file view and stereo down-mix.
#include "audio/vorbis_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "audio/channel_mix.h"
#include "audio/vorbis_setup_check.h"
#include "port/file_names.h"

namespace tessora {
namespace {

std::size_t view_read(void* ptr, std::size_t size, std::size_t count, void* source) {
    if (size == 0) return 0;
    auto* v = static_cast<FileView*>(source);
    return v->read(ptr, size * count) / size;
}

int view_seek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<FileView*>(source)->seek(offset, whence) ? 0 : -1;
}

long view_tell(void* source) {
    return static_cast<long>(static_cast<FileView*>(source)->pos);
}

int view_close(void*) {
    return 0;
}  // the decoder closes the file itself

// The file holds the decoder's data; "damage" is a run of unreadable packets.
constexpr int kMaxConsecutiveHoles = 64;

// The largest an Ogg page can be: a 27-byte header, 255 lacing values, 255 segments of 255 bytes.
constexpr std::uint64_t kLargestPageBytes = 27 + 255 + 255 * 255;

}  // namespace

OggScan scan_ogg(std::FILE* file, std::uint64_t begin, std::uint64_t end, bool (*cancelled)()) {
    OggScan scan;
    if (!platform::seek_file(file, begin)) return scan;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::uint64_t consumed = 0;    // bytes the sync layer has judged (pages and skips)
    std::uint64_t read = 0;        // bytes read
    std::uint64_t since_page = 0;  // bytes skipped since the last whole page
    for (;;) {
        ogg_page page;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            scan.is_ogg = true;
            consumed += static_cast<std::uint64_t>(result);
            scan.data_end = consumed;
            scan.ends_with_eos = ogg_page_eos(&page) != 0;
            scan.skipped_bytes += static_cast<std::int64_t>(since_page);
            since_page = 0;
            continue;
        }
        if (result < 0) {
            consumed += static_cast<std::uint64_t>(-result);
            since_page += static_cast<std::uint64_t>(-result);
            continue;
        }
        if (since_page >= kOggPageSearchBytes || read == end - begin) break;
        if (cancelled != nullptr && cancelled()) {
            scan.cancelled = true;
            break;
        }
        constexpr long kChunk = 65536;
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - begin - read, kChunk));
        char* buffer = ogg_sync_buffer(&sync, kChunk);
        const std::size_t got = buffer != nullptr ? std::fread(buffer, 1, want, file) : 0;
        if (got == 0) break;
        ogg_sync_wrote(&sync, static_cast<long>(got));
        read += got;
        scan.bytes_read = read;
    }
    const std::uint64_t pending = read - consumed;  // bytes the sync layer holds, unjudged
    if (read == end - begin && since_page < kOggPageSearchBytes) {
        // The end of the file was reached: a partial page there is the stream cut short.
        scan.unfinished_bytes = static_cast<std::int64_t>(pending);
        scan.skipped_bytes += static_cast<std::int64_t>(since_page);
        scan.data_end = end - begin;
    } else {
        scan.skipped_bytes += static_cast<std::int64_t>(end - begin - scan.data_end);
    }
    ogg_sync_clear(&sync);
    return scan;
}

bool shows_ogg_page(std::FILE* file, std::uint64_t begin, std::uint64_t end,
                    std::vector<unsigned char>* first_body) {
    if (!platform::seek_file(file, begin)) return false;
    std::uint64_t left =
        std::min<std::uint64_t>(end - begin, kOggPageSearchBytes + kLargestPageBytes);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool found = false;
    std::uint64_t searched = 0;  // bytes known to hold no page start
    while (!found && searched < kOggPageSearchBytes) {
        ogg_page page;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            found = true;
            if (first_body != nullptr) first_body->assign(page.body, page.body + page.body_len);
        } else if (result < 0) {
            searched += static_cast<std::uint64_t>(-result);
        } else {
            constexpr long kChunk = 65536;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
            char* buffer = want > 0 ? ogg_sync_buffer(&sync, kChunk) : nullptr;
            const std::size_t got = buffer != nullptr ? std::fread(buffer, 1, want, file) : 0;
            if (got == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(got));
            left -= got;
        }
    }
    ogg_sync_clear(&sync);
    return found;
}

struct VorbisDecoder::State {
    FileView view;
    OggVorbis_File vf{};
    bool vf_open = false;
    int link = -1;             // bitstream link of the last read, -1 before the first
    ChannelMix mix{0};         // down-mix of the current link's layout
    DecoderFindings findings;  // cut short, damage
    ~State() {
        if (vf_open) ov_clear(&vf);
    }
};

VorbisDecoder::VorbisDecoder() = default;
VorbisDecoder::~VorbisDecoder() = default;

bool VorbisDecoder::open(const char* path, std::uint64_t offset, std::uint64_t length,
                         bool (*cancelled)()) {
    close();
    if (path == nullptr) return false;
    auto s = std::make_unique<State>();
    if (!s->view.open(path, offset, length)) return false;
    if (s->view.size() > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        return false;  // beyond what the decoder's position type can tell
    }
    if (!shows_ogg_page(s->view.file, s->view.begin, s->view.end)) return false;
    const OggScan scan = scan_ogg(s->view.file, s->view.begin, s->view.end, cancelled);
    if (scan.cancelled || !scan.is_ogg) return false;
    s->view.end = s->view.begin + scan.data_end;
    s->findings.cut_short = scan.unfinished_bytes > 0 || !scan.ends_with_eos;
    s->findings.skipped_bytes = scan.skipped_bytes;
    s->view.cancelled = cancelled;
    const ov_callbacks callbacks = {view_read, view_seek, view_close, view_tell};
    if (ov_open_callbacks(&s->view, &s->vf, nullptr, 0, callbacks) != 0) return false;
    s->vf_open = true;
    // Refuse setup headers that would crash libvorbis once audio is decoded (vorbis_setup_check.h).
    // One link: its headers are at the start; a chained file: every link's.
    const bool every_link = ov_seekable(&s->vf) == 0 || ov_streams(&s->vf) > 1;
    if (!vorbis_setup_headers_safe(s->view.file, s->view.begin, s->view.end, every_link))
        return false;
    // libvorbisfile 1.3.7 leaves a chained file positioned past its first link's audio: go back
    // to the start explicitly (a failure leaves it where it is: the later links still play).
    if (ov_seekable(&s->vf) != 0 && ov_streams(&s->vf) > 1) ov_pcm_seek(&s->vf, 0);
    const vorbis_info* info = ov_info(&s->vf, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 ||
        info->rate > std::numeric_limits<int>::max()) {
        return false;
    }
    if (cancelled != nullptr && cancelled()) return false;
    s->view.cancelled = nullptr;  // playback reads to the end, whatever happens meanwhile
    const vorbis_info* first = ov_info(&s->vf, 0);
    channels_ = first->channels;
    rate_ = static_cast<int>(first->rate);
    state_ = std::move(s);
    return true;
}

void VorbisDecoder::close() {
    state_.reset();
    channels_ = 0;
    rate_ = 0;
}

std::int64_t VorbisDecoder::total_frames() const {
    if (!state_) return -1;
    const ogg_int64_t total = ov_pcm_total(&state_->vf, -1);
    return total < 0 ? -1 : total;
}

bool VorbisDecoder::cut_short() const {
    return state_ && state_->findings.cut_short;
}

DecoderFindings VorbisDecoder::findings() const {
    return state_ ? state_->findings : DecoderFindings{};
}

bool VorbisDecoder::rewind() {
    if (!state_) return false;
    if (ov_pcm_seek(&state_->vf, 0) != 0) return false;
    state_->link = -1;
    return true;
}

int VorbisDecoder::read_stereo(float* out, int max_frames, int* rate) {
    if (!state_ || max_frames <= 0) return 0;
    State& s = *state_;
    for (int holes = 0; holes < kMaxConsecutiveHoles; ++holes) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&s.vf, &pcm, max_frames, &link);
        if (got == OV_HOLE) continue;  // lost or damaged data: skip to what follows
        if (got <= 0) return 0;        // the end, or damage the decoder cannot pass
        const vorbis_info* info = ov_info(&s.vf, link);
        if (info == nullptr || info->rate < 1 || info->rate > std::numeric_limits<int>::max())
            return 0;
        if (link != s.link || s.mix.channels() != info->channels) {
            s.link = link;
            s.mix = ChannelMix(info->channels);
        }
        s.mix.to_stereo(pcm, static_cast<int>(got), out);
        *rate = static_cast<int>(info->rate);
        return static_cast<int>(got);
    }
    return 0;
}

}  // namespace tessora
