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
#include "platform/file_names.h"

namespace tessora {
namespace {

// A read-only window [begin, end) onto an open file, given to libvorbisfile as its data source.
struct FileView {
    std::FILE* file = nullptr;
    std::uint64_t begin = 0;  // first byte of the view, in the file
    std::uint64_t end = 0;    // one past the last byte of the view, in the file
    std::uint64_t pos = 0;    // current position, relative to begin
};

std::size_t view_read(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* v = static_cast<FileView*>(source);
    if (size == 0) return 0;
    const std::uint64_t left = v->end - v->begin - v->pos;
    std::uint64_t want = static_cast<std::uint64_t>(size) * count;
    if (want > left) want = left;
    if (fseeko(v->file, static_cast<off_t>(v->begin + v->pos), SEEK_SET) != 0) {
        errno = EIO;
        return 0;
    }
    const std::size_t got = std::fread(ptr, 1, static_cast<std::size_t>(want), v->file);
    v->pos += got;
    if (got < want && std::ferror(v->file)) errno = EIO;
    return got / size;
}

int view_seek(void* source, ogg_int64_t offset, int whence) {
    auto* v = static_cast<FileView*>(source);
    const auto size = static_cast<std::int64_t>(v->end - v->begin);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<std::int64_t>(v->pos);
    else if (whence == SEEK_END)
        base = size;
    else if (whence != SEEK_SET)
        return -1;
    const std::int64_t target = base + offset;
    if (target < 0 || target > size) return -1;
    v->pos = static_cast<std::uint64_t>(target);
    return 0;
}

long view_tell(void* source) {
    return static_cast<long>(static_cast<FileView*>(source)->pos);
}

int view_close(void*) {
    return 0;
}  // the decoder closes the file itself

// Whether bytes [begin, end) of the file end with a whole Ogg page marked as the end of its stream.
// Looks only at the last 64 KiB (more than the largest page, 65307 bytes).
bool ends_with_last_page(std::FILE* file, std::uint64_t begin, std::uint64_t end) {
    const std::uint64_t size = end - begin;
    const std::uint64_t tail = size < 65536 ? size : 65536;
    std::vector<unsigned char> b(static_cast<std::size_t>(tail));
    if (fseeko(file, static_cast<off_t>(end - tail), SEEK_SET) != 0 ||
        std::fread(b.data(), 1, b.size(), file) != b.size()) {
        return false;
    }
    for (std::size_t p = b.size() >= 4 ? b.size() - 4 + 1 : 0; p-- > 0;) {
        if (std::memcmp(b.data() + p, "OggS", 4) != 0) continue;
        if (p + 27 > b.size()) return false;  // a page header cut off
        const std::size_t segments = b[p + 26];
        if (p + 27 + segments > b.size()) return false;
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) length += b[p + 27 + i];
        if (p + length > b.size()) return false;  // the page's body cut off
        if (p + length < b.size()) continue;      // "OggS" inside a body: look further back
        // The page ends exactly at the end: is it a real page (its checksum holds) and the last?
        std::vector<unsigned char> header(b.begin() + static_cast<long>(p),
                                          b.begin() + static_cast<long>(p + 27 + segments));
        ogg_page page;
        page.header = header.data();
        page.header_len = static_cast<long>(header.size());
        page.body = b.data() + p + 27 + segments;
        page.body_len = static_cast<long>(length - 27 - segments);
        ogg_page_checksum_set(&page);
        if (std::memcmp(header.data() + 22, b.data() + p + 22, 4) != 0) continue;
        return (b[p + 5] & 4) != 0;
    }
    return false;
}

// The file holds the decoder's data; "damage" is a run of unreadable packets.
constexpr int kMaxConsecutiveHoles = 64;

// The largest an Ogg page can be: a 27-byte header, 255 lacing values, 255 segments of 255 bytes.
constexpr std::uint64_t kLargestPageBytes = 27 + 255 + 255 * 255;

}  // namespace

bool shows_ogg_page(std::FILE* file, std::uint64_t begin, std::uint64_t end) {
    if (fseeko(file, static_cast<off_t>(begin), SEEK_SET) != 0) return false;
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
    int link = -1;           // bitstream link of the last read, -1 before the first
    ChannelMix mix{0};       // down-mix of the current link's layout
    bool cut_short = false;  // the data ends without the stream's last page
    ~State() {
        if (vf_open) ov_clear(&vf);
        if (view.file != nullptr) std::fclose(view.file);
    }
};

VorbisDecoder::VorbisDecoder() = default;
VorbisDecoder::~VorbisDecoder() = default;

bool VorbisDecoder::open(const char* path, std::uint64_t offset, std::uint64_t length) {
    close();
    if (path == nullptr) return false;
    auto s = std::make_unique<State>();
    s->view.file = platform::open_file(path, "rb");  // a UTF-8 name, on Windows too
    if (s->view.file == nullptr) return false;
    if (fseeko(s->view.file, 0, SEEK_END) != 0) return false;
    const off_t file_size = ftello(s->view.file);
    if (file_size < 0 || offset >= static_cast<std::uint64_t>(file_size)) return false;
    const std::uint64_t available = static_cast<std::uint64_t>(file_size) - offset;
    s->view.begin = offset;
    s->view.end = offset + ((length == 0 || length > available) ? available : length);
    if (s->view.end - s->view.begin >
        static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
        return false;  // beyond what the decoder's position type can tell
    }
    if (!shows_ogg_page(s->view.file, s->view.begin, s->view.end)) return false;
    const ov_callbacks callbacks = {view_read, view_seek, view_close, view_tell};
    if (ov_open_callbacks(&s->view, &s->vf, nullptr, 0, callbacks) != 0) return false;
    s->vf_open = true;
    // Refuse setup headers that would crash libvorbis once audio is decoded (vorbis_setup_check.h).
    // One link: its headers are at the start; a chained file: every link's.
    const bool every_link = ov_seekable(&s->vf) == 0 || ov_streams(&s->vf) > 1;
    if (!vorbis_setup_headers_safe(s->view.file, s->view.begin, s->view.end, every_link))
        return false;
    s->cut_short = !ends_with_last_page(s->view.file, s->view.begin, s->view.end);
    // libvorbisfile 1.3.7 leaves a chained file positioned past its first link's audio: go back
    // to the start explicitly (a failure leaves it where it is: the later links still play).
    if (ov_seekable(&s->vf) != 0 && ov_streams(&s->vf) > 1) ov_pcm_seek(&s->vf, 0);
    const vorbis_info* info = ov_info(&s->vf, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 ||
        info->rate > std::numeric_limits<int>::max()) {
        return false;
    }
    state_ = std::move(s);
    return true;
}

void VorbisDecoder::close() {
    state_.reset();
}

int VorbisDecoder::channels() const {
    if (!state_) return 0;
    return ov_info(&state_->vf, 0)->channels;
}

int VorbisDecoder::rate() const {
    if (!state_) return 0;
    return static_cast<int>(ov_info(&state_->vf, 0)->rate);
}

std::int64_t VorbisDecoder::total_frames() const {
    if (!state_) return -1;
    const ogg_int64_t total = ov_pcm_total(&state_->vf, -1);
    return total < 0 ? -1 : total;
}

bool VorbisDecoder::cut_short() const {
    return state_ && state_->cut_short;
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
