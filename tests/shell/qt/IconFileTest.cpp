#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct IconCase {
    const char* file;
    int size;
    std::size_t bytes;
    friend void PrintTo(const IconCase& c, std::ostream* out) { *out << c.file; }
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | b[at + static_cast<std::size_t>(i)];
    return value;
}

class IconFileTest : public testing::TestWithParam<IconCase> {};

TEST_P(IconFileTest, LayoutAndColours) {
    const IconCase& c = GetParam();
    const auto b = ReadFile(std::string(GRABLET_RESOURCES_DIR) + "/" + c.file);
    ASSERT_EQ(b.size(), c.bytes);
    const auto n = static_cast<std::size_t>(c.size);
    const std::size_t pictureBytes = n * n * 3;
    const std::size_t maskBytes = n * 4;
    // Directory: reserved 0, type 1, one image of n x n, no palette, 1 plane, 24 bits.
    const std::vector<std::pair<std::size_t, std::uint32_t>> fields = {
        {0, 0}, {2, 1}, {4, 1}, {10, 1}, {12, 24}};
    for (const auto& [at, value] : fields) EXPECT_EQ(Le(b, at, 2), value) << "offset " << at;
    EXPECT_EQ(b[6], n);
    EXPECT_EQ(b[7], n);
    EXPECT_EQ(b[8], 0);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(Le(b, 14, 4), 40 + pictureBytes + maskBytes);
    EXPECT_EQ(Le(b, 18, 4), 22U);
    // Bitmap header: 40 bytes, n wide, 2n high, 1 plane, 24 bits, no compression, rest 0.
    EXPECT_EQ(Le(b, 22, 4), 40U);
    EXPECT_EQ(Le(b, 26, 4), n);
    EXPECT_EQ(Le(b, 30, 4), 2 * n);
    EXPECT_EQ(Le(b, 34, 2), 1U);
    EXPECT_EQ(Le(b, 36, 2), 24U);
    for (std::size_t at = 38; at < 62; ++at) EXPECT_EQ(b[at], 0) << "header byte " << at;
    // Two colours only, both present; the mask makes every pixel opaque.
    std::set<std::tuple<int, int, int>> colours;
    for (std::size_t at = 62; at < 62 + pictureBytes; at += 3)
        colours.insert({b[at + 2], b[at + 1], b[at]});
    EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{95, 71, 194}, {255, 255, 255}}));
    for (std::size_t at = 62 + pictureBytes; at < b.size(); ++at) EXPECT_EQ(b[at], 0);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconFileTest,
                         testing::Values(IconCase{"MAINICON.ico", 32, 3262},
                                         IconCase{"tray.ico", 16, 894}),
                         [](const auto& param) { return std::to_string(param.param.size); });

TEST(TrayIconPicture, WhiteMarkStaysInsideItsArea) {
    const auto b = ReadFile(std::string(GRABLET_RESOURCES_DIR) + "/tray.ico");
    ASSERT_EQ(b.size(), 894U);
    for (int row = 0; row < 16; ++row) {  // counted from the top
        for (int column = 0; column < 16; ++column) {
            const std::size_t at = 62 + static_cast<std::size_t>((15 - row) * 16 + column) * 3;
            const bool white = b[at] == 255 && b[at + 1] == 255 && b[at + 2] == 255;
            const bool inside = column >= 2 && column <= 13 && row >= 4 && row <= 11;
            EXPECT_FALSE(white && !inside) << "row " << row << " column " << column;
        }
    }
}

}  // namespace
