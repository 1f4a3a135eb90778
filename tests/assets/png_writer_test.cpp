// Tests of the tools' PNG writer: chunk layout and checksums, pixel round trip, failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef TESSORA_TEST_ZLIB
#include <zlib.h>
#endif

#include "tools/images/png_writer.h"

namespace tessora {
namespace {

namespace fs = std::filesystem;

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t crc32_reference(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> body;
};

// Splits a PNG file into chunks, checking the signature and every CRC.
std::vector<Chunk> parse(const std::vector<uint8_t>& file) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(file.size() >= 8 && std::equal(signature, signature + 8, file.begin()));
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(&file[at]);
        EXPECT_LE(at + 12 + length, file.size());
        if (at + 12 + length > file.size()) {
            break;
        }
        const uint8_t* type = &file[at + 4];
        EXPECT_EQ(be32(&file[at + 8 + length]), crc32_reference(type, length + 4));
        chunks.push_back(
            {std::string(type, type + 4), std::vector<uint8_t>(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

class PngWriter : public testing::Test {
  protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("tessora_png_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::vector<uint8_t> slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path directory;
};

TEST_F(PngWriter, WritesHeaderAndPixelsOfBothFormats) {
    struct Case {
        PngFormat format;
        int channels;
        int colour_type;
    };
    for (const Case c : {Case{PngFormat::grey, 1, 0}, Case{PngFormat::rgb, 3, 2}}) {
        const int32_t width = 7, height = 5;
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * c.channels));
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        const fs::path path = directory / "image.png";
        ASSERT_TRUE(write_png(path.string(), pixels.data(), width, height, c.format));
        const auto chunks = parse(slurp(path));
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        const auto& ihdr = chunks[0].body;
        ASSERT_EQ(ihdr.size(), 13u);
        EXPECT_EQ(be32(&ihdr[0]), 7u);
        EXPECT_EQ(be32(&ihdr[4]), 5u);
        EXPECT_EQ(ihdr[8], 8);
        EXPECT_EQ(ihdr[9], c.colour_type);
        EXPECT_EQ(ihdr[10] | ihdr[11] | ihdr[12], 0);
#ifdef TESSORA_TEST_ZLIB
        const size_t row = static_cast<size_t>(width * c.channels) + 1;
        std::vector<uint8_t> raw(row * height + 16);
        uLongf raw_length = static_cast<uLongf>(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &raw_length, chunks[1].body.data(),
                             static_cast<uLong>(chunks[1].body.size())),
                  Z_OK);
        ASSERT_EQ(raw_length, row * height);
        for (int32_t y = 0; y < height; ++y) {
            EXPECT_EQ(raw[static_cast<size_t>(y) * row], 0) << "filter byte of row " << y;
            for (size_t x = 0; x + 1 < row; ++x) {
                EXPECT_EQ(raw[static_cast<size_t>(y) * row + 1 + x],
                          pixels[static_cast<size_t>(y) * (row - 1) + x]);
            }
        }
#endif
    }
}

TEST_F(PngWriter, RefusesBadArguments) {
    const uint8_t pixel = 0;
    const std::string path = (directory / "bad.png").string();
    EXPECT_FALSE(write_png(path, nullptr, 1, 1, PngFormat::grey));
    EXPECT_FALSE(write_png(path, &pixel, 0, 1, PngFormat::grey));
    EXPECT_FALSE(write_png(path, &pixel, 1, -1, PngFormat::rgb));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PngWriter, ReportsAnUnwritablePathAndLeavesNothingBehind) {
    const uint8_t pixel = 0;
    const fs::path path = directory / "missing" / "image.png";
    EXPECT_FALSE(write_png(path.string(), &pixel, 1, 1, PngFormat::grey));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(directory));
}

}  // namespace
}  // namespace tessora
