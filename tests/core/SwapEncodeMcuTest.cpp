#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SwapEncodeMcu.h"

namespace grablet {
namespace {

struct Known {
    const char* library;
    EntropyTable table;
};

class JpegEntropyTableOf : public ::testing::TestWithParam<Known> {};

// The layout is chosen by the running library's copyright message: 2.x's and 3.x's tables
// differ, and a library not proven leaves the table alone.
TEST_P(JpegEntropyTableOf, KnowsTheProvenLibrariesOnly) {
    EXPECT_EQ(EntropyTableOf(GetParam().library), GetParam().table) << GetParam().library;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, JpegEntropyTableOf,
    ::testing::Values(Known{"Copyright (C) 1991-2023 The libjpeg-turbo Project and many others",
                            EntropyTable::Turbo2},
                      Known{"Copyright (C) 1991-2025 The libjpeg-turbo Project and many others",
                            EntropyTable::Turbo3},
                      Known{"Copyright (C) 1991-2030 The libjpeg-turbo Project and many others",
                            EntropyTable::Unknown},
                      Known{"Copyright (C) 2022, Thomas G. Lane, Guido Vollbeding",
                            EntropyTable::Unknown},
                      Known{"", EntropyTable::Unknown}));

// What the counting call needs: the coder's own call and how many MCUs went through.
struct Counted {
    EncodeMcu own = nullptr;
    int mcus = 0;

    static boolean Count(j_compress_ptr cinfo, JBLOCKROW* blocks) {
        auto* counted = static_cast<Counted*>(cinfo->client_data);
        ++counted->mcus;
        return counted->own(cinfo, blocks);
    }
};

// Encodes a 40x36 picture (3x3 MCUs of 16x16) in memory, with `swap` between the start and
// the rows.
template <typename Swap>
std::vector<std::uint8_t> Encode(Swap swap) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 40;
    cinfo.image_height = 36;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    swap(cinfo);
    std::vector<JSAMPLE> row(std::size_t{40} * 3);
    for (JDIMENSION y = 0; y < cinfo.image_height; ++y) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            row[x] = static_cast<JSAMPLE>(x * 11 + std::size_t{y} * 7);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);  // NOLINT(*-no-malloc): jpeg_mem_dest's buffer
    return bytes;
}

// With the running library's layout the call put in the coder's place takes every MCU, and
// the file is the one the coder writes alone.
TEST(JpegEntropyTable, TheRunningLibrarysCoderTakesTheSwappedCall) {
    const EntropyTable table = EntropyTableOf(LinkedJpegLibrary());
    ASSERT_NE(table, EntropyTable::Unknown) << LinkedJpegLibrary();
    Counted counted;
    const std::vector<std::uint8_t> swapped = Encode([&](jpeg_compress_struct& cinfo) {
        cinfo.client_data = &counted;
        counted.own = SwapEncodeMcu(cinfo, table, &Counted::Count);
        ASSERT_NE(counted.own, nullptr);
    });
    EXPECT_EQ(counted.mcus, 9);
    EXPECT_EQ(swapped, Encode([](jpeg_compress_struct& /*cinfo*/) {}));
}

// A library not proven is never touched.
TEST(JpegEntropyTable, AnUnknownTableIsLeftAlone) {
    Counted counted;
    const std::vector<std::uint8_t> bytes = Encode([&](jpeg_compress_struct& cinfo) {
        EXPECT_EQ(SwapEncodeMcu(cinfo, EntropyTable::Unknown, &Counted::Count), nullptr);
    });
    EXPECT_EQ(counted.mcus, 0);
    EXPECT_EQ(bytes, Encode([](jpeg_compress_struct& /*cinfo*/) {}));
}

}  // namespace
}  // namespace grablet
