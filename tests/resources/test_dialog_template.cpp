// Tests of the dialog template reader against the committed launcher template and damaged copies.
#include "resources/dialog_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace tessora {
namespace {

// An unopened or missing file yields an empty vector rather than an error, so a caller asserts
// that the bytes are not empty before it relies on them. Binary mode keeps Windows from
// translating line ends inside the data.
std::vector<std::uint8_t> load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DialogTemplate, LauncherHasExactlyTheDesignedFields) {
    const auto bytes = load(TESSORA_LAUNCHER_TEMPLATE);
    ASSERT_FALSE(bytes.empty());
    DialogTemplate t;
    ASSERT_TRUE(parse_dialog_template(bytes.data(), bytes.size(), t));
    EXPECT_EQ(t.help_id, 0u);
    EXPECT_EQ(t.ex_style, 0u);
    EXPECT_EQ(t.style, 0x80C008C5u);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 140);
    EXPECT_EQ(t.cy, 16);
    // An absent menu or window class reads as an empty string, not as an ordinal.
    EXPECT_FALSE(t.menu.is_ordinal);
    EXPECT_EQ(t.menu.text, "");
    EXPECT_FALSE(t.window_class.is_ordinal);
    EXPECT_EQ(t.window_class.text, "");
    EXPECT_EQ(t.title, "");
    ASSERT_TRUE(t.has_font);
    EXPECT_EQ(t.point_size, 7);
    EXPECT_EQ(t.weight, 0);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    EXPECT_EQ(t.typeface, "Small Fonts");
    // Must stop the test on failure, because items[0] is read next.
    ASSERT_EQ(t.items.size(), 1u);
    const DialogItem& b = t.items[0];
    EXPECT_EQ(b.help_id, 0u);
    EXPECT_EQ(b.ex_style, 0x00020000u);
    EXPECT_EQ(b.style, 0x50000000u);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.cx, 140);
    EXPECT_EQ(b.cy, 15);
    EXPECT_EQ(b.id, 1u);
    EXPECT_TRUE(b.window_class.is_ordinal);
    EXPECT_EQ(b.window_class.ordinal, kDialogClassButton);
    EXPECT_EQ(b.text.text, "tessora");
    EXPECT_EQ(b.extra_size, 0);
}

// Tries each prefix from 0 bytes to one byte short of the whole, so the parser must need even the
// last byte of the file. Each prefix gets its own vector, so no valid remainder lies behind the
// given length.
TEST(DialogTemplate, EveryTruncationIsRejected) {
    const auto bytes = load(TESSORA_LAUNCHER_TEMPLATE);
    ASSERT_FALSE(bytes.empty());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(n));
        DialogTemplate t;
        EXPECT_FALSE(parse_dialog_template(cut.data(), cut.size(), t)) << "length " << n;
    }
}

TEST(DialogTemplate, RejectsWrongSignatureNullDataAndHugeCounts) {
    auto bytes = load(TESSORA_LAUNCHER_TEMPLATE);
    DialogTemplate t;
    // The length is not zero, so the null pointer itself has to be refused.
    EXPECT_FALSE(parse_dialog_template(nullptr, 10, t));
    auto bad = bytes;
    bad[2] = 0xFE;  // signature
    EXPECT_FALSE(parse_dialog_template(bad.data(), bad.size(), t));
    // Starts again from the intact bytes, so that each rejection has a single cause.
    bad = bytes;
    bad[0] = 2;  // version
    EXPECT_FALSE(parse_dialog_template(bad.data(), bad.size(), t));
    bad = bytes;
    // Both bytes of the 16-bit count are set, claiming 65535 items where the file has data for
    // one.
    bad[16] = 0xFF;  // item count 0xFFFF
    bad[17] = 0xFF;
    EXPECT_FALSE(parse_dialog_template(bad.data(), bad.size(), t));
}

TEST(DialogTemplate, IconIsOne32By32SixteenColourImage) {
    const auto ico = load(TESSORA_ICON);
    // Directory (6 + 16), bitmap header, 16 palette entries of 4 bytes, 32 * 32 pixels at half a
    // byte, and a one-bit mask: 766 bytes in all. Asserted first because the lines below index
    // into the data.
    ASSERT_GE(ico.size(), 22u + 40u + 64u + 512u + 128u);
    EXPECT_EQ(ico[2], 1);   // icon resource type
    EXPECT_EQ(ico[4], 1);   // one image
    EXPECT_EQ(ico[6], 32);  // width
    EXPECT_EQ(ico[7], 32);  // height
    EXPECT_EQ(ico[8], 16);  // colours
    EXPECT_EQ(ico[12], 4);  // bits per pixel
}

}  // namespace
}  // namespace tessora
