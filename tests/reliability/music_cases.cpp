// The hostile music files of the reliability tests; see music_cases.h.
#include "music_cases.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "audio/vorbis_writer.h"
#include "audio_fixtures.h"

namespace tessora::testing {
namespace {

constexpr double kToneHz = 44100.0 * kToneBin / 2048.0;

// One Ogg page inside a file's bytes.
struct Page {
    std::size_t offset = 0;  // of "OggS"
    std::size_t length = 0;  // header, lacing values and body
    std::uint8_t flags = 0;  // 1: continues a packet, 2: first page, 4: last page
    std::int64_t granule = 0;
    bool ends_packet = true;  // the last lacing value is below 255
};

std::vector<Page> pages_of(const std::vector<unsigned char>& b) {
    std::vector<Page> pages;
    std::size_t at = 0;
    while (at + 27 <= b.size() && std::memcmp(b.data() + at, "OggS", 4) == 0) {
        Page p;
        p.offset = at;
        p.flags = b[at + 5];
        std::uint64_t g = 0;
        for (int i = 7; i >= 0; --i) g = (g << 8) | b[at + 6 + static_cast<std::size_t>(i)];
        p.granule = static_cast<std::int64_t>(g);
        const std::size_t segments = b[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        p.ends_packet = segments > 0 && b[at + 27 + segments - 1] < 255;
        p.length = 27 + segments + body;
        if (at + p.length > b.size()) break;
        pages.push_back(p);
        at += p.length;
    }
    return pages;
}

// Appends page `p` of `source` to `out` with a new flag byte, granule and sequence number.
void append_page(std::vector<unsigned char>& out, const std::vector<unsigned char>& source,
                 const Page& p, std::uint8_t flags, std::int64_t granule, std::uint32_t sequence) {
    const std::size_t at = out.size();
    out.insert(out.end(), source.begin() + static_cast<long>(p.offset),
               source.begin() + static_cast<long>(p.offset + p.length));
    out[at + 5] = flags;
    for (int i = 0; i < 8; ++i)
        out[at + 6 + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        out[at + 18 + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(sequence >> (8 * i));
    // libogg computes the page's checksum into its header.
    const long header = 27 + out[at + 26];
    ogg_page page{out.data() + at, header, out.data() + at + header,
                  static_cast<long>(p.length) - header};
    ogg_page_checksum_set(&page);
}

void write_tone(const std::string& path, int channels, int rate, double seconds) {
    write_fixture(path, sine_on_all_channels(channels, rate, seconds, kToneHz, 0.5), channels,
                  rate);
}

void make_nothing(const std::string&) {}
void make_empty(const std::string& path) {
    write_bytes(path, {});
}
// Cut at `fraction` of its bytes: a 12-second tone, so that half of it holds several whole pages.
void cut_tone(const std::string& path, double fraction) {
    write_tone(path, 2, 44100, 12.0);
    std::vector<unsigned char> b = read_bytes(path);
    b.resize(static_cast<std::size_t>(static_cast<double>(b.size()) * fraction));
    write_bytes(path, b);
}
void make_cut(const std::string& path) {
    cut_tone(path, 0.5);
}
// Just past the headers: the stream opens but holds no whole audio page.
void make_cut_early(const std::string& path) {
    write_tone(path, 2, 44100, 12.0);
    const std::vector<unsigned char> b = read_bytes(path);
    const std::vector<Page> pages = pages_of(b);
    ASSERT_GE(pages.size(), 4u);
    write_bytes(path,
                {b.begin(), b.begin() + static_cast<long>(pages[2].offset + pages[2].length / 2)});
}
// A setup header whose first codebook's code lengths no longer make a complete code (one bit
// flipped, the page's checksum made right again): libvorbis refuses the book, then decodes with it
// zeroed after a rewind and divides by zero.
void make_damaged_codebook(const std::string& path) {
    write_tone(path, 2, 44100, 3.0);
    std::vector<unsigned char> b = read_bytes(path);
    const std::vector<Page> pages = pages_of(b);
    ASSERT_GE(pages.size(), 3u);
    const Page& p = pages[1];  // comment and setup headers
    std::size_t setup = 0;
    for (std::size_t i = p.offset + 27; i + 7 <= p.offset + p.length; ++i) {
        if (b[i] == 5 && std::memcmp(b.data() + i + 1, "vorbis", 6) == 0) setup = i;
    }
    ASSERT_NE(setup, 0u);
    const auto bit = [&](std::size_t n) { return (b[setup + n / 8] >> (n % 8)) & 1; };
    const auto flip = [&](std::size_t n) {
        b[setup + n / 8] ^= static_cast<unsigned char>(1u << (n % 8));
    };
    // Bits from the packet's start: type and "vorbis" 56, book count 8, sync 24, dimensions 16,
    // entries 24, then the ordered flag (bit 128) and, unordered, the sparse flag (bit 129).
    if (bit(128) != 0) {
        flip(129);  // the first length of an ordered book
    } else if (bit(129) == 0 || bit(130) != 0) {
        flip(bit(129) == 0 ? 130 : 131);  // the first entry's length
    } else {
        flip(130);  // an unused first entry becomes used
    }
    std::vector<unsigned char> out(b.begin(), b.begin() + static_cast<long>(p.offset));
    append_page(out, b, p, p.flags, p.granule, 1);
    out.insert(out.end(), b.begin() + static_cast<long>(p.offset + p.length), b.end());
    write_bytes(path, out);
}
void make_not_ogg(const std::string& path) {
    // Made at full size, then the header written over its start: growing a short vector with
    // resize() draws a false -Warray-bounds from GCC 12 at -O3.
    static constexpr unsigned char kHeader[] = {'R', 'I', 'F', 'F', 0x24, 0x10, 0,   0,
                                                'W', 'A', 'V', 'E', 'f',  'm',  't', ' '};
    std::vector<unsigned char> b(8192, 0x55);
    std::copy(std::begin(kHeader), std::end(kHeader), b.begin());
    write_bytes(path, b);
}
// The tone at amplitude 0.5 (ffmpeg's sine is at 1/8), coded with `codec` into `container`.
void make_with_ffmpeg(const std::string& path, const char* codec, const char* container = "ogg",
                      int rate = 48000) {
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=495:sample_rate=" +
        std::to_string(rate) + ":duration=3,volume=4 -c:a " + codec + " -f " + container + " '" +
        path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
void make_opus(const std::string& path) {
    make_with_ffmpeg(path, "libopus");
}
void make_flac(const std::string& path) {
    make_with_ffmpeg(path, "flac");
}
void make_native_flac(const std::string& path) {
    make_with_ffmpeg(path, "flac", "flac", 96000);
}
void make_mp3(const std::string& path) {
    make_with_ffmpeg(path, "libmp3lame", "mp3", 44100);
}
void make_wav(const std::string& path) {
    make_with_ffmpeg(path, "pcm_s24le", "wav", 8000);
}
void make_mono(const std::string& path) {
    write_tone(path, 1, 44100, 3.0);
}
void make_8k(const std::string& path) {
    write_tone(path, 1, 8000, 3.0);
}
void make_96k(const std::string& path) {
    write_tone(path, 2, 96000, 3.0);
}
void make_six(const std::string& path) {
    write_tone(path, 6, 48000, 3.0);
}
void make_ten_hours(const std::string& path) {
    write_long_silence(path, std::int64_t{10} * 3600 * 8000);
}

}  // namespace

bool have_ffmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

const std::vector<MusicCase>& music_cases() {
    static const std::vector<MusicCase> cases = {
        {"missing", false, true, false, false, make_nothing},
        {"empty", false, true, false, false, make_empty},
        {"cut in the middle", true, true, true, false, make_cut},
        {"cut in its first audio page", false, true, false, false, make_cut_early},
        {"not ogg at all", false, true, false, false, make_not_ogg},
        {"damaged codebook", false, true, false, false, make_damaged_codebook},
        {"opus in ogg", true, false, true, true, make_opus},
        {"flac", true, false, true, true, make_native_flac},
        {"mp3", true, false, true, true, make_mp3},
        {"wav", true, false, true, true, make_wav},
        {"flac in ogg", false, true, false, true, make_flac},
        {"mono", true, false, true, false, make_mono},
        {"8 kHz", true, false, true, false, make_8k},
        {"96 kHz", true, false, true, false, make_96k},
        {"six channels", true, false, true, false, make_six},
        {"ten hours of silence", true, false, false, false, make_ten_hours},
    };
    return cases;
}

void write_long_silence(const std::string& path, std::int64_t frames) {
    constexpr int kRate = 8000;
    const std::vector<float> silence(static_cast<std::size_t>(60 * kRate), 0.0f);
    VorbisWriteOptions options;
    options.channels = 1;
    options.rate = kRate;
    options.quality = -0.1f;
    ASSERT_TRUE(
        write_ogg_vorbis(path, silence.data(), static_cast<std::int64_t>(silence.size()), options));
    const std::vector<unsigned char> short_file = read_bytes(path);
    const std::vector<Page> pages = pages_of(short_file);
    ASSERT_GE(pages.size(), 6u);  // two header pages, then steady pages of silent packets
    // A steady page from the middle: starts and ends on packet boundaries, like its neighbours.
    std::size_t steady = pages.size() / 2;
    while (steady + 1 < pages.size() &&
           ((pages[steady].flags & 1) != 0 || !pages[steady].ends_packet ||
            !pages[steady - 1].ends_packet)) {
        ++steady;
    }
    ASSERT_LT(steady + 1, pages.size());
    const std::int64_t step = pages[steady].granule - pages[steady - 1].granule;
    ASSERT_GT(step, 0);
    std::vector<unsigned char> out;
    std::uint32_t sequence = 0;
    std::int64_t granule = 0;
    for (std::size_t i = 0; i < steady; ++i) {
        granule = pages[i].granule;
        append_page(out, short_file, pages[i], pages[i].flags, granule, sequence++);
    }
    while (granule + step < frames) {
        granule += step;
        append_page(out, short_file, pages[steady], 0, granule, sequence++);
    }
    append_page(out, short_file, pages[steady], 4, frames,
                sequence++);  // the end: trims to `frames`
    write_bytes(path, out);
}

void claim_length(const std::string& path, std::int64_t granule) {
    const std::vector<unsigned char> b = read_bytes(path);
    const std::vector<Page> pages = pages_of(b);
    ASSERT_FALSE(pages.empty());
    std::vector<unsigned char> out(b.begin(), b.begin() + static_cast<long>(pages.back().offset));
    append_page(out, b, pages.back(), pages.back().flags, granule,
                static_cast<std::uint32_t>(pages.size() - 1));
    write_bytes(path, out);
}

}  // namespace tessora::testing
