#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/WorkerPool.h"

namespace grablet {
namespace {

std::vector<std::uint8_t> EncodeAlone(const FrameView& frame) {
    JpegEncoder encoder;
    const auto bytes = encoder.encode(frame);
    return {bytes.begin(), bytes.end()};
}

const char* const kProvenLibrary =
    "Copyright (C) 1991-2023 The libjpeg-turbo Project and many others";

TEST(JpegJoinCheck, TheLinkedLibraryPassesAndBandsAreUsed) {
    WorkerPool pool(1);
    const JpegJoinCheck check;
    const JpegEncoder encoder(pool, check);
    EXPECT_EQ(encoder.bands(), 4U);
    EXPECT_EQ(encoder.refusal(), "");
}

struct Refused {
    const char* name;
    const char* library;
    bool otherBytes;
    const char* says;
};

class JpegJoinCheckRefusals : public ::testing::TestWithParam<Refused> {};

// A library the join is not proven on, or one whose single-thread bytes the banded encoder
// does not give, leaves the encoder on one compressor with a reason to tell, and its files
// are the single-thread ones.
TEST_P(JpegJoinCheckRefusals, LeaveTheEncoderOnOneCompressor) {
    const Refused row = GetParam();
    const JpegJoinCheck check(row.library, [&](const FrameView& frame) {
        std::vector<std::uint8_t> bytes = EncodeAlone(frame);
        if (row.otherBytes) {
            bytes[bytes.size() / 2] ^= 1;
        }
        return bytes;
    });
    WorkerPool pool(2);
    JpegEncoder encoder(pool, check);
    EXPECT_EQ(encoder.bands(), 1U);
    EXPECT_NE(encoder.refusal().find(row.says), std::string::npos) << encoder.refusal();

    std::vector<std::uint8_t> pixels(std::size_t{64} * 48 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    const FrameView frame{pixels.data(), 64, 48, std::size_t{64} * 4};
    const auto bytes = encoder.encode(frame);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), EncodeAlone(frame));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegJoinCheckRefusals,
    ::testing::Values(Refused{"SelfCheckGivesOtherBytes", kProvenLibrary, true, "self-check"},
                      Refused{"UnprovenLibrary",
                              "Copyright (C) 1991-2030 The libjpeg-turbo Project", false,
                              "not one the multi-core encoder was proven on"}),
    [](const ::testing::TestParamInfo<Refused>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace grablet
