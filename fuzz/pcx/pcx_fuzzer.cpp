// libFuzzer target: arbitrary bytes and image sizes through open_memory_stream and decode_pcx.
//
// Input layout: byte 0 holds flags (bit 0: sizes are two little-endian int32 instead of two int16;
// bit 1: decode into int32_t storage instead of uint32_t), then width and height, then the bytes
// the stream is opened over (header and pixel data). The output buffer is exactly width x height
// values (capped at 2^16 values; larger valid sizes are skipped), so AddressSanitizer sees any
// write beyond it; for sizes that must decode nothing the buffer is a single canary value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/pcx.h"
#include "assets/stream.h"

namespace {

constexpr std::int64_t kMaxValues = std::int64_t{1} << 16;
constexpr std::uint32_t canary = 0xC0FFEE11u;

// Forwards to the stream under test and counts close calls and checks the position invariant.
class CheckedStream final : public tessora::Stream {
  public:
    explicit CheckedStream(tessora::Stream* inner) : inner_(inner) {}
    void seek(std::int32_t offset, std::int32_t origin) override {
        inner_->seek(offset, origin);
        check();
    }
    std::uint32_t read(void* destination, std::uint32_t element_size,
                       std::uint32_t count) override {
        const std::uint32_t elements = inner_->read(destination, element_size, count);
        if (elements > count) {
            __builtin_trap();
        }
        check();
        return elements;
    }
    std::int32_t close() override {
        ++closes;
        return inner_->close();
    }
    int closes = 0;

  private:
    void check() const {
        const auto* memory = static_cast<const tessora::MemoryStream*>(inner_);
        if (memory->position < 0 || memory->position > memory->size) {
            __builtin_trap();
        }
    }
    tessora::Stream* inner_;
};

template <typename T>
T take(const std::uint8_t*& data, size_t& size) {
    T value{};
    std::memcpy(&value, data, sizeof(T));
    data += sizeof(T);
    size -= sizeof(T);
    return value;
}

template <typename Pixel>
void run(tessora::Stream* stream, std::int32_t width, std::int32_t height) {
    const std::int64_t product = static_cast<std::int64_t>(width) * height;
    const bool decodes_nothing = product <= 0 || product > INT32_MAX;
    if (!decodes_nothing && product > kMaxValues) {
        return;
    }
    CheckedStream checked(stream);
    std::vector<Pixel> out(decodes_nothing ? 1 : static_cast<size_t>(product),
                           static_cast<Pixel>(canary));
    tessora::decode_pcx(&checked, width, height, out.data());
    if (checked.closes != 1) {
        __builtin_trap();
    }
    if (decodes_nothing && out[0] != static_cast<Pixel>(canary)) {
        __builtin_trap();
    }
    for (const Pixel value : out) {
        if (value != static_cast<Pixel>(canary) && static_cast<std::uint32_t>(value) > 255u) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = take<std::uint8_t>(data, size);
    std::int32_t width = 0, height = 0;
    if (flags & 1u) {
        if (size < 8) {
            return 0;
        }
        width = take<std::int32_t>(data, size);
        height = take<std::int32_t>(data, size);
    } else {
        if (size < 4) {
            return 0;
        }
        width = take<std::int16_t>(data, size);
        height = take<std::int16_t>(data, size);
    }
    // Copy the rest into a buffer of its own size, so reads past it are caught.
    std::vector<std::uint8_t> block(data, data + size);
    tessora::Stream* stream = tessora::open_memory_stream(block.empty() ? nullptr : block.data(),
                                                          static_cast<std::int32_t>(block.size()));
    if (block.empty() != (stream == nullptr)) {
        __builtin_trap();
    }
    if (stream == nullptr) {
        return 0;
    }
    if (flags & 2u) {
        run<std::int32_t>(stream, width, height);
    } else {
        run<std::uint32_t>(stream, width, height);
    }
    delete stream;
    return 0;
}
