// Tests of the tools' PNG writer: what libpng reads back, the temporary name, failures.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/png_writer.h"

namespace tessora {
namespace {

namespace fs = std::filesystem;

// Writes small images with write_png, reads them back through libpng's simplified API and compares
// size, format and bytes. PngWriter gives each test a directory of its own, so the failure tests
// can demand that it is still empty afterwards, which catches leftovers under any name. read_back
// returns early with ok still false when a file cannot be opened as a PNG, so tests assert ok
// before they look at the other fields.
struct Decoded {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;  // PNG_FORMAT_* as stored in the file
    std::vector<std::uint8_t> pixels;
};

// Reads a PNG file back in its own format.
Decoded read_back(const fs::path& path) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) return d;
    d.width = image.width;
    d.height = image.height;
    // Left as libpng reports it, not set to a wanted format, so no conversion hides what was
    // stored.
    d.format = image.format;
    // PNG_IMAGE_SIZE depends on the size and format filled in by the begin call. The stride of 0
    // below means rows packed without padding.
    d.pixels.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return d;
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

    fs::path directory;
};

TEST_F(PngWriter, EveryFormatReadsBackPixelForPixel) {
    struct Case {
        PngFormat format;
        int channels;
        std::uint32_t png_format;
    };
    for (const Case c :
         {Case{PngFormat::grey, 1, PNG_FORMAT_GRAY}, Case{PngFormat::rgb, 3, PNG_FORMAT_RGB},
          Case{PngFormat::rgba, 4, PNG_FORMAT_RGBA}}) {
        SCOPED_TRACE(c.channels);
        // Unequal sides expose swapped dimensions, and rows of 7 or 21 bytes expose padding to a
        // multiple of four.
        const std::int32_t width = 7, height = 5;
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * c.channels));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Wraps modulo 256: i = 6 gives 233, i = 7 gives 270 - 256 = 14. Neighbouring bytes
            // always differ, so swapped channels or shifted rows show up.
            pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        const fs::path path = directory / "image.png";
        ASSERT_TRUE(write_png(path.string(), pixels.data(), width, height, c.format));
        const Decoded d = read_back(path);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 7u);
        EXPECT_EQ(d.height, 5u);
        EXPECT_EQ(d.format, c.png_format);
        EXPECT_EQ(d.pixels, pixels);
        // After a success the temporary name must be gone. All three passes share one path, so the
        // later ones also overwrite.
        EXPECT_FALSE(fs::exists(png_partial_path(path.string())));
    }
}

TEST_F(PngWriter, ReplacesAnOlderFile) {
    const fs::path path = directory / "image.png";
    const std::uint8_t black = 0, white = 255;
    ASSERT_TRUE(write_png(path.string(), &black, 1, 1, PngFormat::grey));
    ASSERT_TRUE(write_png(path.string(), &white, 1, 1, PngFormat::grey));
    const Decoded d = read_back(path);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, std::vector<std::uint8_t>{255});
}

TEST_F(PngWriter, RefusesBadArguments) {
    const std::uint8_t pixel = 0;
    const std::string path = (directory / "bad.png").string();
    EXPECT_FALSE(write_png(path, nullptr, 1, 1, PngFormat::grey));
    EXPECT_FALSE(write_png(path, &pixel, 0, 1, PngFormat::grey));
    EXPECT_FALSE(write_png(path, &pixel, 1, -1, PngFormat::rgb));
    // Neither the target nor a temporary file may appear for refused arguments.
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(PngWriter, ReportsAnUnwritablePathAndLeavesNothingBehind) {
    const std::uint8_t pixel = 0;
    // The parent directory is never created, so the file cannot be opened; the writer must not
    // create that parent either.
    const fs::path path = directory / "missing" / "image.png";
    EXPECT_FALSE(write_png(path.string(), &pixel, 1, 1, PngFormat::grey));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(directory));
}

}  // namespace
}  // namespace tessora
