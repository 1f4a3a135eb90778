// Screen of Vorbis setup headers for zero-dimension codebooks; see vorbis_setup_check.h.
#include "audio/vorbis_setup_check.h"

#include <cstring>
#include <memory>
#include <vector>

#include <ogg/ogg.h>

#include "port/file_names.h"

namespace tessora {
namespace {

// LSB-first bit reader over a packet, as Vorbis packs its headers.
class Bits {
  public:
    Bits(const unsigned char* data, long bytes, long first_byte)
        : data_(data),
          total_(static_cast<std::uint64_t>(bytes) * 8),
          pos_(static_cast<std::uint64_t>(first_byte) * 8) {}

    // Reads n (0..32) bits; false when the packet ends first.
    bool read(int n, std::uint32_t& value) {
        if (total_ - pos_ < static_cast<std::uint64_t>(n) || pos_ > total_) return false;
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++pos_) {
            const std::uint32_t bit = (data_[pos_ >> 3] >> (pos_ & 7)) & 1u;
            v |= bit << i;
        }
        value = v;
        return true;
    }
    bool skip(std::uint64_t n) {
        if (pos_ > total_ || total_ - pos_ < n) return false;
        pos_ += n;
        return true;
    }

  private:
    const unsigned char* data_;
    std::uint64_t total_;  // bits in the packet
    std::uint64_t pos_;    // next bit
};

int ilog(std::uint32_t v) {
    int bits = 0;
    while (v != 0) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

// The greatest r with r^dimensions <= entries (the lookup-type-1 value count); dimensions >= 1.
std::uint64_t lookup1_values(std::uint32_t entries, std::uint32_t dimensions) {
    if (dimensions == 1) return entries;
    const auto fits = [&](std::uint64_t r) {
        std::uint64_t p = 1;
        for (std::uint32_t i = 0; i < dimensions; ++i) {
            p *= r;
            if (p > entries) return false;
            if (p == 1 && r == 1) return true;  // 1^d = 1
        }
        return true;
    };
    std::uint64_t r = 0;
    while (fits(r + 1)) ++r;  // at most 4096 steps: entries < 2^24 and dimensions >= 2
    return r;
}

// One codebook; false when it cannot be read whole, has zero dimensions, or its code lengths do
// not make a complete prefix code (libvorbis refuses such a book when it first sets up the decoder,
// but leaves the book zeroed behind for a second set-up, after a seek, to use: the division by its
// dimension then faults).
bool codebook_safe(Bits& bits) {
    std::uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
    if (!bits.read(24, sync) || sync != 0x564342u) return false;
    if (!bits.read(16, dimensions) || !bits.read(24, entries) || !bits.read(1, ordered))
        return false;
    if (dimensions == 0) return false;
    // Kraft sum of the code lengths in units of 2^-32: exactly 2^32 for a complete code.
    std::uint64_t kraft = 0;
    std::uint64_t used = 0;
    const auto add = [&](std::uint32_t length, std::uint64_t count) {
        if (length < 1 || length > 32) return false;
        used += count;
        kraft += count << (32 - length);
        return true;
    };
    if (ordered == 0) {
        std::uint32_t sparse = 0;
        if (!bits.read(1, sparse)) return false;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint32_t present = 1, length = 0;
            if (sparse != 0 && !bits.read(1, present)) return false;
            if (present == 0) continue;
            if (!bits.read(5, length) || !add(length + 1, 1)) return false;
        }
    } else {
        std::uint32_t length = 0;
        if (!bits.read(5, length)) return false;
        ++length;
        std::uint32_t current = 0;
        while (current < entries) {
            std::uint32_t number = 0;
            if (!bits.read(ilog(entries - current), number)) return false;
            if (number > entries - current) return false;
            if (number > 0 && !add(length, number)) return false;
            current += number;
            ++length;
        }
    }
    // One used entry is a code of its own (no bits); more must fill the code space exactly.
    if (used > 1 && kraft != (std::uint64_t{1} << 32)) return false;
    std::uint32_t lookup = 0;
    if (!bits.read(4, lookup)) return false;
    if (lookup == 0) return true;
    if (lookup > 2) return false;
    std::uint32_t minimum = 0, delta = 0, value_bits = 0, sequence = 0;
    if (!bits.read(32, minimum) || !bits.read(32, delta) || !bits.read(4, value_bits) ||
        !bits.read(1, sequence)) {
        return false;
    }
    const std::uint64_t values = lookup == 1 ? lookup1_values(entries, dimensions)
                                             : static_cast<std::uint64_t>(entries) * dimensions;
    return bits.skip(values * (value_bits + 1));
}

// Page-by-page assembly of the header packets of one logical stream.
struct StreamHeaders {
    explicit StreamHeaders(int serial) { ogg_stream_init(&state, serial); }
    ~StreamHeaders() { ogg_stream_clear(&state); }
    StreamHeaders(const StreamHeaders&) = delete;
    StreamHeaders& operator=(const StreamHeaders&) = delete;
    ogg_stream_state state{};
    int packets = 0;    // header packets taken so far
    bool done = false;  // not Vorbis, or its setup header screened
};

using Streams = std::vector<std::unique_ptr<StreamHeaders>>;

// The stream a page belongs to: the latest of its serial, or a new one when the page begins a
// stream, unless one of that serial is still taking its headers (libogg and libvorbisfile feed a
// page to the stream of its serial whatever its flags say). Null when the page's stream is of no
// interest (unknown, or its headers already looked at).
StreamHeaders* stream_of_page(Streams& streams, ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    StreamHeaders* stream = nullptr;
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        if ((*it)->state.serialno == serial) {
            stream = it->get();
            break;
        }
    }
    if (ogg_page_bos(&page) != 0 && (stream == nullptr || stream->done)) {
        streams.push_back(std::make_unique<StreamHeaders>(serial));
        stream = streams.back().get();
    }
    return stream == nullptr || stream->done ? nullptr : stream;
}

// Takes the stream's header packets that its pages so far hold; false when its setup header is
// not safe. `setup_seen` is set once a third packet has been taken.
bool take_headers(StreamHeaders& stream, bool& setup_seen) {
    ogg_packet packet;
    int out = 0;
    while (!stream.done && (out = ogg_stream_packetout(&stream.state, &packet)) != 0) {
        if (out < 0) continue;  // a gap: the packet is lost; what follows still counts
        const int index = stream.packets++;
        if (index == 0) {
            const bool vorbis = packet.bytes >= 7 && packet.packet[0] == 1 &&
                                std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
            if (!vorbis) stream.done = true;
        } else if (index == 2) {
            stream.done = true;
            setup_seen = true;
            // A third packet that is no setup header: libvorbis refuses the stream itself.
            if (packet.bytes >= 7 && packet.packet[0] == 5 &&
                std::memcmp(packet.packet + 1, "vorbis", 6) == 0) {
                return vorbis_setup_packet_safe(packet.packet, packet.bytes);
            }
        }
    }
    return true;
}

}  // namespace

bool vorbis_setup_packet_safe(const unsigned char* packet, long bytes) {
    if (packet == nullptr || bytes < 8 || packet[0] != 5 ||
        std::memcmp(packet + 1, "vorbis", 6) != 0)
        return false;
    Bits bits(packet, bytes, 7);
    std::uint32_t count = 0;
    if (!bits.read(8, count)) return false;
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (!codebook_safe(bits)) return false;
    }
    return true;
}

bool vorbis_setup_headers_safe(std::FILE* file, std::uint64_t begin, std::uint64_t end,
                               bool whole_file) {
    if (file == nullptr || end <= begin) return true;
    if (!platform::seek_file(file, begin))
        return true;  // unreadable: it does not open
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    Streams streams;
    bool safe = true;
    bool finished = false;
    std::uint64_t left = end - begin;
    while (safe && !finished) {
        ogg_page page;
        const int got = ogg_sync_pageout(&sync, &page);
        if (got < 0) continue;  // skipped bytes that were no page
        if (got == 0) {
            if (left == 0) break;
            const long chunk = static_cast<long>(left < 65536 ? left : 65536);
            char* buffer = ogg_sync_buffer(&sync, chunk);
            const std::size_t read =
                buffer != nullptr ? std::fread(buffer, 1, static_cast<std::size_t>(chunk), file)
                                  : 0;
            if (read == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(read));
            left -= read;
            continue;
        }
        StreamHeaders* stream = stream_of_page(streams, page);
        if (stream == nullptr) continue;
        if (ogg_stream_pagein(&stream->state, &page) != 0) continue;
        bool setup_seen = false;
        safe = take_headers(*stream, setup_seen);
        if (setup_seen && !whole_file) finished = true;
    }
    streams.clear();
    ogg_sync_clear(&sync);
    return safe;
}

}  // namespace tessora
