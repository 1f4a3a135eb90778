// Tests of decode_pcx: run and literal rules, clipping at the last value, bad sizes, short streams,
// and the exact sequence of stream calls.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "assets/pcx.h"
#include "assets/stream.h"

namespace tessora {
namespace {

constexpr std::uint32_t untouched = 0xDEADBEEFu;
constexpr size_t guard = 8;  // values behind the image that must never be written

// A stream that forwards to a MemoryStream over its own copy of the bytes and records every call.
class SpyStream final : public Stream {
  public:
    explicit SpyStream(std::vector<std::uint8_t> bytes)
        : block(std::move(bytes)),
          owner(open_memory_stream(block.data(), static_cast<std::int32_t>(block.size()))),
          inner(*static_cast<MemoryStream*>(owner.get())) {}

    void seek(std::int32_t offset, std::int32_t origin) override {
        log += "seek(" + std::to_string(offset) + "," + std::to_string(origin) + ") ";
        inner.seek(offset, origin);
    }
    std::uint32_t read(void* destination, std::uint32_t element_size,
                       std::uint32_t count) override {
        if (element_size != 1 || count != 1) {
            log += "read(" + std::to_string(element_size) + "," + std::to_string(count) + ") ";
        } else {
            ++byte_reads;
        }
        return inner.read(destination, element_size, count);
    }
    std::int32_t close() override {
        ++closes;
        log += "close ";
        return inner.close();
    }

    const std::vector<std::uint8_t> block;
    const std::unique_ptr<Stream> owner;
    MemoryStream& inner;
    std::string log;     // every call except single-byte reads, in order
    int byte_reads = 0;  // read(_, 1, 1) calls
    int closes = 0;
};

// A PCX body: a header of bytes that would be runs if they were decoded, then the pixel data.
std::vector<std::uint8_t> pcx(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(128 + data.size(), 0xC5);
    for (size_t i = 0; i < data.size(); ++i) {
        bytes[128 + i] = data[i];
    }
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> data;  // pixel data behind the header
    std::int32_t width, height;
    // the first values of the output; the rest must stay untouched
    std::vector<std::uint32_t> expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name << " (" << c.width << " x " << c.height << ")";
}

class DecodePcx : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePcx, ProducesExactlyTheExpectedValues) {
    const DecodeCase& c = GetParam();
    SpyStream stream(pcx(c.data));
    std::vector<std::uint32_t> out(c.expected.size() + guard, untouched);
    decode_pcx(&stream, c.width, c.height, out.data());
    for (size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t want = i < c.expected.size() ? c.expected[i] : untouched;
        EXPECT_EQ(out[i], want) << c.name << ": value " << i;
    }
    EXPECT_EQ(stream.closes, 1) << c.name;
}

const std::vector<std::uint32_t> sixty_three_sevens(63, 7);

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodePcx,
    testing::Values(
        DecodeCase{"literal", {0x00, 0x7F, 0xBF}, 3, 1, {0, 127, 191}},
        DecodeCase{"run of zero stores nothing", {0xC0, 0x55, 0x07}, 1, 1, {7}},
        DecodeCase{"run of one high value", {0xC1, 0xFF}, 1, 1, {255}},
        DecodeCase{"longest run", {0xFF, 0x07}, 63, 1, sixty_three_sevens},
        DecodeCase{"run crosses a line end", {0xC5, 0x09, 0x01}, 3, 2, {9, 9, 9, 9, 9, 1}},
        DecodeCase{"run stops at the last value", {0xC9, 0x04, 0x11, 0x12}, 2, 2, {4, 4, 4, 4}},
        DecodeCase{"data after the image is not read", {0x01, 0x02, 0xFF, 0x33}, 2, 1, {1, 2}},
        DecodeCase{"stream runs dry: the rest stays",
                   {0x05, 0xC2, 0x06},
                   4,
                   2,
                   {5, 6, 6, untouched, untouched, untouched, untouched, untouched}},
        DecodeCase{
            "run byte with no value at the end", {0x05, 0xC3}, 3, 1, {5, untouched, untouched}},
        DecodeCase{"no pixel data at all", {}, 2, 1, {untouched, untouched}},
        // Bad sizes: nothing is written (the guard covers where a faulty decoder would write).
        DecodeCase{"width 0", {0x01, 0x02}, 0, 5, {}},
        DecodeCase{"height 0", {0x01, 0x02}, 5, 0, {}},
        DecodeCase{"negative product", {0x01, 0x02}, -2, 3, {}},
        DecodeCase{"product wraps to 0 in 32 bits", {0x01, 0x02}, 65536, 65536, {}},
        DecodeCase{"product beyond int32", {0xFF, 0x01}, 46341, 46341, {}},
        DecodeCase{"product wraps to a small positive", {0xFF, 0x01}, 65537, 65537, {}},
        // The product of two negative sizes is positive: it is decoded like any other size.
        DecodeCase{"two negative sizes", {0xC3, 0x08, 0x02}, -2, -2, {8, 8, 8, 2}}));

TEST(DecodePcxCalls, SeeksToTheStartReadsTheHeaderThenSingleBytesAndClosesOnce) {
    SpyStream stream(pcx({0x01, 0xC3, 0x02, 0xC0, 0x09, 0x03, 0x77}));
    stream.inner.seek(60, 0);  // the decoder must not trust where the stream stands
    std::vector<std::uint32_t> out(5, untouched);
    decode_pcx(&stream, 5, 1, out.data());
    EXPECT_EQ(stream.log, "seek(0,0) read(1,128) close ");
    EXPECT_EQ(stream.byte_reads, 7 - 1);  // every byte up to the fifth value, none beyond
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1, 2, 2, 2, 3}));
}

TEST(DecodePcxCalls, ClosesOnceWhenNothingIsDecoded) {
    for (const auto& [w, h] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {-1, 4}, {INT32_MAX, 2}}) {
        SpyStream stream(pcx({0x01}));
        std::uint32_t out = untouched;
        decode_pcx(&stream, w, h, &out);
        EXPECT_EQ(stream.log, "seek(0,0) read(1,128) close ") << w << "x" << h;
        EXPECT_EQ(stream.byte_reads, 0);
        EXPECT_EQ(stream.inner.position, 128);  // the header was read
        EXPECT_EQ(out, untouched);
    }
}

TEST(DecodePcxCalls, ShortHeaderEndsAtOnce) {
    const std::vector<std::uint8_t> bytes(40, 0xC5);  // shorter than a header
    SpyStream stream(bytes);
    std::vector<std::uint32_t> out(4, untouched);
    decode_pcx(&stream, 2, 2, out.data());
    EXPECT_EQ(stream.closes, 1);
    EXPECT_EQ(out, std::vector<std::uint32_t>(4, untouched));
}

TEST(DecodePcxSigned, FillsSignedStorageWithTheSameValues) {
    const auto bytes = pcx({0xC2, 0xFF, 0x00, 0xBF, 0xC1, 0xF7});
    std::unique_ptr<Stream> unsigned_stream(
        open_memory_stream(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    std::unique_ptr<Stream> signed_stream(
        open_memory_stream(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    std::vector<std::uint32_t> as_unsigned(5);
    std::vector<std::int32_t> as_signed(5, -1);
    decode_pcx(unsigned_stream.get(), 5, 1, as_unsigned.data());
    decode_pcx(signed_stream.get(), 5, 1, as_signed.data());
    EXPECT_EQ(as_signed, (std::vector<std::int32_t>{255, 255, 0, 191, 247}));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<std::uint32_t>(as_signed[i]), as_unsigned[i]);
    }
}

TEST(DecodePcx, NullStreamIsIgnored) {
    std::uint32_t out = untouched;
    decode_pcx(static_cast<Stream*>(nullptr), 1, 1, &out);
    EXPECT_EQ(out, untouched);
}

}  // namespace
}  // namespace tessora
