// Tests of MemoryStream and open_memory_stream: argument checks, clamped seeks, whole-element
// reads.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "assets/stream.h"

namespace tessora {
namespace {

// Checks a read-only stream over a caller's memory block: how it opens, seeks, reads and closes.
// Tests build a block here, wrap it with open() and compare the returned counts, the bytes and the
// stream's public position. The pattern i * 7 + 3, cut to 8 bits, gives neighbouring bytes
// different values (3, 10, 17, ...), so a copy from a wrong offset shows. Two end positions matter
// throughout: a seek stops at the last byte, while a read can move the position to the size
// itself.
std::vector<std::uint8_t> counting_block(std::int32_t length) {
    std::vector<std::uint8_t> block(static_cast<size_t>(length));
    for (std::int32_t i = 0; i < length; ++i) {
        block[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return block;
}

// The stream points into `block` without copying it, so the block must outlive the stream; the
// tests declare it first, which destroys it last. The downcast gives them access to data, size and
// position.
std::unique_ptr<MemoryStream> open(const std::vector<std::uint8_t>& block) {
    Stream* stream = open_memory_stream(block.data(), static_cast<std::int32_t>(block.size()));
    return std::unique_ptr<MemoryStream>(static_cast<MemoryStream*>(stream));
}

TEST(OpenMemoryStream, RefusesBadArguments) {
    const std::uint8_t byte = 1;
    EXPECT_EQ(open_memory_stream(nullptr, 10), nullptr);
    // The address is valid in these three calls, so only the length can be the cause of the
    // refusal.
    EXPECT_EQ(open_memory_stream(&byte, 0), nullptr);
    EXPECT_EQ(open_memory_stream(&byte, -1), nullptr);
    EXPECT_EQ(open_memory_stream(&byte, INT32_MIN), nullptr);
}

TEST(OpenMemoryStream, WrapsTheBlockWithoutCopying) {
    const auto block = counting_block(4021);
    auto stream = open(block);
    ASSERT_NE(stream, nullptr);
    // Comparing addresses, not contents, is what shows that no copy was made.
    EXPECT_EQ(stream->data, block.data());
    EXPECT_EQ(stream->size, 4021);
    EXPECT_EQ(stream->position, 0);
}

TEST(MemoryStreamRead, HeaderReadCopiesTheFirstBytesInOrder) {
    const auto block = counting_block(4021);
    auto stream = open(block);
    std::array<std::uint8_t, 128> header{};
    // Arguments follow fread: destination, element size, element count. The result counts
    // elements, which equals bytes here because the size is 1.
    EXPECT_EQ(stream->read(header.data(), 1, 128), 128u);
    EXPECT_EQ(stream->position, 128);
    for (size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(header[i], block[i]) << "byte " << i;
    }
}

struct SeekCase {
    std::int32_t size;
    std::int32_t from;  // position before the seek
    std::int32_t offset;
    // 0 counts from the start, 1 from the current position and 2 from the size; other values act
    // like 0.
    std::int32_t origin;
    std::int32_t expected;
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << "size " << c.size << ", from " << c.from << ": seek(" << c.offset << ", " << c.origin
        << ")";
}

class MemoryStreamSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(MemoryStreamSeek, ClampsToTheLastByte) {
    const SeekCase c = GetParam();
    const auto block = counting_block(c.size);
    auto stream = open(block);
    // Set directly because seek cannot produce every starting point: position 4021 in a block of
    // 4021 is reachable only by reading.
    stream->position = c.from;
    stream->seek(c.offset, c.origin);
    EXPECT_EQ(stream->position, c.expected);
}

// Origin 2 adds the offset to the size and then clamps: 4021 - 21 gives 4000, while 4021 + 0 is
// cut to 4020. For 4000 + INT32_MAX the sum does not fit in 32 bits, so it must be formed in a
// wider type or checked before clamping.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryStreamSeek,
    testing::Values(SeekCase{4021, 0, -10, 0, 0},      // before the start
                    SeekCase{4021, 0, 5000, 0, 4020},  // beyond the end: last byte, never size
                    SeekCase{4021, 0, 0, 2, 4020},     // "to the end" lands on the last byte
                    SeekCase{4021, 0, -1, 2, 4020}, SeekCase{4021, 0, -21, 2, 4000},
                    SeekCase{4021, 10, 3, 1, 13},  // relative
                    SeekCase{4021, 100, -200, 1, 0},
                    SeekCase{4021, 4021, 0, 1, 4020},  // from the end-of-data position
                    SeekCase{4021, 0, 7, 9, 7},        // unknown origins count from the start
                    SeekCase{4021, 500, 7, -1, 7},
                    SeekCase{4021, 4000, INT32_MAX, 1, 4020},  // sums beyond int32 still clamp
                    SeekCase{4021, 10, INT32_MIN, 1, 0}, SeekCase{4021, 0, INT32_MAX, 2, 4020},
                    SeekCase{4021, 0, INT32_MIN, 2, 0},
                    SeekCase{1, 0, 0, 0, 0},  // a one-byte block: every seek lands on 0
                    SeekCase{1, 0, 5, 0, 0}, SeekCase{1, 0, -5, 0, 0}, SeekCase{1, 1, 0, 1, 0},
                    SeekCase{1, 0, 0, 2, 0}, SeekCase{1, 0, 1, 2, 0}, SeekCase{1, 0, -1, 2, 0}));

TEST(MemoryStreamRead, CopiesOnlyWholeElements) {
    const auto block = counting_block(30);
    auto stream = open(block);
    stream->seek(20, 0);  // 10 bytes left
    std::array<std::uint8_t, 12> out;
    // The fill shows which bytes of the buffer the read touched.
    out.fill(0xAA);
    // Asks for 12 bytes with 10 left: 10 / 4 gives 2 whole elements, so 8 bytes are copied and the
    // position goes from 20 to 28.
    EXPECT_EQ(stream->read(out.data(), 4, 3), 2u);
    EXPECT_EQ(stream->position, 28);  // the last 2 bytes stay unread
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], block[20 + i]);
    }
    for (size_t i = 8; i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xAA) << "byte " << i << " written beyond the whole elements";
    }
    // A read that returns 0 must not move the position, or the next line would find fewer than 2
    // bytes.
    EXPECT_EQ(stream->read(out.data(), 4, 1), 0u);  // 2 bytes are not an element
    // With one-byte elements the remaining 2 can be read, though 5 were requested.
    EXPECT_EQ(stream->read(out.data(), 1, 5), 2u);
    EXPECT_EQ(stream->position, 30);
}

TEST(MemoryStreamRead, AtTheEndReadsNothingAndTouchesNothing) {
    const auto block = counting_block(16);
    auto stream = open(block);
    std::array<std::uint8_t, 16> out{};
    // ASSERT rather than EXPECT: the checks below mean something only if the stream really is at
    // its end.
    ASSERT_EQ(stream->read(out.data(), 1, 16), 16u);
    out.fill(0x55);
    EXPECT_EQ(stream->read(out.data(), 1, 1), 0u);
    // Tried with a small and a large element, since neither may copy a byte once the position
    // equals the size.
    EXPECT_EQ(stream->read(out.data(), 16, 1), 0u);
    EXPECT_EQ(stream->position, 16);
    for (std::uint8_t b : out) {
        EXPECT_EQ(b, 0x55);
    }
}

TEST(MemoryStreamRead, WantedSizeWrapsLikeUnsignedArithmetic) {
    // 0x80000000 x 2 wraps to 0 bytes: nothing may be copied, whatever the product "means".
    const auto block = counting_block(64);
    auto stream = open(block);
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(stream->read(out.data(), 0x80000000u, 2), 0u);
    EXPECT_EQ(stream->position, 0);
    // 0x40000001 x 4 wraps to 4 bytes, fewer than one element: nothing copied either.
    EXPECT_EQ(stream->read(out.data(), 0x40000001u, 4), 0u);
    // The block still has 64 bytes, more than the wrapped 4, so the 0 comes from the element size
    // and not from a lack of data.
    EXPECT_EQ(stream->position, 0);
}

TEST(MemoryStreamRead, ZeroElementSizeCopiesNothing) {
    const auto block = counting_block(8);
    auto stream = open(block);
    std::uint8_t out = 0;
    // The whole-element count is a division by the element size, so 0 needs its own handling; the
    // result is 0 elements although 5 were requested.
    EXPECT_EQ(stream->read(&out, 0, 5), 0u);
    EXPECT_EQ(stream->position, 0);
}

TEST(MemoryStreamClose, ReturnsZeroAndKeepsTheStreamAsItWas) {
    const auto block = counting_block(40);
    auto stream = open(block);
    // Moves off position 0 first, so that a close which rewound the stream would be noticed.
    stream->seek(17, 0);
    EXPECT_EQ(stream->close(), 0);
    EXPECT_EQ(stream->position, 17);
    // The block belongs to the caller, so close must neither release it nor drop the pointer.
    EXPECT_EQ(stream->data, block.data());
    EXPECT_EQ(stream->size, 40);
}

}  // namespace
}  // namespace tessora
