#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/GrabletError.h"
#include "core/JpegEncoder.h"
#include "core/JpegJoinCheck.h"
#include "core/ScreenReadError.h"
#include "core/WorkerPool.h"
#include "support/CopiedFrameRows.h"
#include "support/JpegCheck.h"

namespace grablet {
namespace {

using test::JpegSegment;
using test::RgbImage;

// A BGRX frame with gradients, noise and flat areas; `pad` extra bytes end each row.
struct SyntheticFrame {
    std::vector<std::uint8_t> bgrx;
    RgbImage rgb;
    FrameView view;

    SyntheticFrame(int w, int h, std::size_t pad, unsigned seed) {
        const std::size_t stride = static_cast<std::size_t>(w) * 4 + pad;
        bgrx.assign(stride * static_cast<std::size_t>(h), 0xEE);
        rgb.width = w;
        rgb.height = h;
        rgb.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        std::mt19937 gen(seed);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool flat = (x / 16 + y / 16) % 3 == 0;
                const auto r =
                    static_cast<std::uint8_t>(flat ? 200 : (x * 7 + static_cast<int>(gen() % 32)));
                const auto g =
                    static_cast<std::uint8_t>(flat ? 30 : (y * 5 + static_cast<int>(gen() % 32)));
                const auto b =
                    static_cast<std::uint8_t>(flat ? 90 : ((x ^ y) + static_cast<int>(gen() % 16)));
                std::uint8_t* p = bgrx.data() + static_cast<std::size_t>(y) * stride +
                                  static_cast<std::size_t>(x) * 4;
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = static_cast<std::uint8_t>(gen());  // must be ignored
                std::uint8_t* q =
                    rgb.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x)) *
                                         3;
                q[0] = r;
                q[1] = g;
                q[2] = b;
            }
        }
        view = {bgrx.data(), w, h, stride};
    }
};

std::vector<std::uint8_t> Encode(JpegEncoder& encoder, const FrameView& frame) {
    const auto bytes = encoder.encode(frame);
    return {bytes.begin(), bytes.end()};
}

struct Size {
    const char* name;
    int w;
    int h;
    std::size_t pad;
    friend void PrintTo(const Size& s, std::ostream* os) {
        *os << s.w << 'x' << s.h << " pad " << s.pad;
    }
};

class JpegEncoderSizes : public ::testing::TestWithParam<Size> {};

TEST_P(JpegEncoderSizes, BgrxInputGivesTheSameStreamAsRgbRows) {
    const Size s = GetParam();
    SyntheticFrame frame(s.w, s.h, s.pad, 7);
    JpegEncoder encoder;
    EXPECT_EQ(Encode(encoder, frame.view), test::EncodeRgbReference(frame.rgb));
}

TEST_P(JpegEncoderSizes, DecodesBackCloseToTheInput) {
    const Size s = GetParam();
    SyntheticFrame frame(s.w, s.h, s.pad, 3);
    JpegEncoder encoder;
    const RgbImage back = test::DecodeJpeg(Encode(encoder, frame.view));
    ASSERT_EQ(back.width, s.w);
    ASSERT_EQ(back.height, s.h);
    // Noise and hard edges in every channel: far below photo quality, far above a frame
    // with swapped or shifted channels (under 10 dB).
    EXPECT_GT(test::Psnr(back, frame.rgb), 18.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, JpegEncoderSizes,
                         ::testing::Values(Size{"OnePixel", 1, 1, 0}, Size{"OddSize", 37, 23, 0},
                                           Size{"PaddedRows", 64, 48, 12},
                                           Size{"OddSizePaddedRows", 641, 479, 4},
                                           Size{"FullHd", 1920, 1080, 0}),
                         [](const ::testing::TestParamInfo<Size>& row) {
                             return std::string(row.param.name);
                         });

std::uint16_t Be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

TEST(JpegEncoder, SegmentsComeInTheFixedOrderWithTheFixedContent) {
    SyntheticFrame frame(300, 200, 0, 1);
    JpegEncoder encoder;
    const auto jpeg = Encode(encoder, frame.view);
    const std::vector<JpegSegment> segs = test::ParseJpegSegments(jpeg);

    struct Expected {
        std::uint8_t marker;
        std::size_t length;
    };
    const std::vector<Expected> expected{{0xD8, 0},   {0xE0, 16}, {0xDB, 67},  {0xDB, 67},
                                         {0xC0, 17},  {0xC4, 31}, {0xC4, 181}, {0xC4, 31},
                                         {0xC4, 181}, {0xDA, 12}, {0x00, 0},   {0xD9, 0}};
    ASSERT_EQ(segs.size(), expected.size());
    for (std::size_t i = 0; i < segs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segs[i].marker, expected[i].marker);
        if (expected[i].marker != 0) {
            EXPECT_EQ(segs[i].length, expected[i].length);
        }
    }
    EXPECT_GT(segs[10].length, 0u);
    EXPECT_EQ(segs[11].offset + 2, jpeg.size()) << "nothing may follow EOI";

    // APP0: "JFIF\0", version 1.01, units 0, density 1/1, no thumbnail.
    const std::size_t app0 = segs[1].offset + 4;
    const std::vector<std::uint8_t> jfif(jpeg.begin() + static_cast<long>(app0),
                                         jpeg.begin() + static_cast<long>(app0 + 14));
    EXPECT_EQ(jfif, (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));

    // DQT: 8-bit tables 0 and 1; first entries are the Annex K bases 16 and 17 at quality 75.
    EXPECT_EQ(jpeg[segs[2].offset + 4], 0x00);
    EXPECT_EQ(jpeg[segs[2].offset + 5], 8);
    EXPECT_EQ(jpeg[segs[3].offset + 4], 0x01);
    EXPECT_EQ(jpeg[segs[3].offset + 5], 9);

    // SOF0: precision 8, height, width, components 1:2x2 q0, 2:1x1 q1, 3:1x1 q1.
    const std::size_t sof = segs[4].offset + 4;
    EXPECT_EQ(jpeg[sof], 8);
    EXPECT_EQ(Be16(jpeg, sof + 1), 200);
    EXPECT_EQ(Be16(jpeg, sof + 3), 300);
    const std::vector<std::uint8_t> comps(jpeg.begin() + static_cast<long>(sof + 5),
                                          jpeg.begin() + static_cast<long>(sof + 15));
    EXPECT_EQ(comps, (std::vector<std::uint8_t>{3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

    // DHT classes/ids: DC0, AC0, DC1, AC1.
    const std::vector<std::uint8_t> dht{jpeg[segs[5].offset + 4], jpeg[segs[6].offset + 4],
                                        jpeg[segs[7].offset + 4], jpeg[segs[8].offset + 4]};
    EXPECT_EQ(dht, (std::vector<std::uint8_t>{0x00, 0x10, 0x01, 0x11}));

    // SOS: 3 components (1: tables 0/0, 2 and 3: 1/1), Ss 0, Se 63, Ah/Al 0.
    const std::size_t sos = segs[9].offset + 4;
    const std::vector<std::uint8_t> scan(jpeg.begin() + static_cast<long>(sos),
                                         jpeg.begin() + static_cast<long>(sos + 10));
    EXPECT_EQ(scan, (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
}

TEST(JpegEncoder, ReusedEncoderGivesTheSameBytesAsAFreshOne) {
    SyntheticFrame big(800, 600, 0, 11);
    SyntheticFrame small(50, 40, 8, 12);
    JpegEncoder reused;
    (void)Encode(reused, big.view);
    const auto afterBig = Encode(reused, small.view);
    JpegEncoder fresh;
    EXPECT_EQ(afterBig, Encode(fresh, small.view));
    EXPECT_EQ(Encode(reused, big.view), test::EncodeRgbReference(big.rgb));
}

TEST(JpegEncoder, RejectedFrameThrowsInsteadOfExiting) {
    // libjpeg refuses images wider than 65500 pixels.
    std::vector<std::uint8_t> wide(std::size_t{70000} * 4, 0);
    JpegEncoder encoder;
    EXPECT_THROW((void)encoder.encode(FrameView{wide.data(), 70000, 1, std::size_t{70000} * 4}),
                 GrabletError);
    EXPECT_THROW((void)encoder.encode(FrameView{}), GrabletError);
    // The encoder stays usable after a failure.
    SyntheticFrame ok(16, 16, 0, 5);
    EXPECT_EQ(Encode(encoder, ok.view), test::EncodeRgbReference(ok.rgb));
}

// Contents that give the join its hard cases: long runs of equal codes (flat), 0xFF bytes
// and 1-bits everywhere (noise), slowly changing DC values (gradient), large DC steps from
// one MCU to the next (stripes), and a last coefficient set in every luma and chroma block,
// so that bands end in 1-bits of a code rather than of the padding (checker).
enum class Content { Flat, Noise, Gradient, Stripes, Checker };

std::vector<std::uint8_t> Paint(int w, int h, std::size_t stride, Content content) {
    std::vector<std::uint8_t> bgrx(stride * static_cast<std::size_t>(h), 0x5A);
    std::mt19937 gen(static_cast<unsigned>(w * 131 + h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bgrx.data() + static_cast<std::size_t>(y) * stride +
                              static_cast<std::size_t>(x) * 4;
            int b = 0;
            int g = 0;
            int r = 0;
            switch (content) {
                case Content::Flat:
                    b = 250;
                    g = 252;
                    r = 255;
                    break;
                case Content::Noise:
                    b = static_cast<int>(gen() & 0xFF);
                    g = static_cast<int>(gen() & 0xFF);
                    r = static_cast<int>(gen() & 0xFF);
                    break;
                case Content::Gradient:
                    b = x * 255 / w;
                    g = y * 255 / h;
                    r = (x + y) * 255 / (w + h);
                    break;
                case Content::Stripes: {
                    const bool dark = (x / 5 + y / 3) % 2 == 0;
                    b = dark ? 0 : 255;
                    g = (y / 9) % 2 == 0 ? 255 : 10;
                    r = dark ? 30 : 220;
                    break;
                }
                case Content::Checker: {
                    const bool light = (x + y) % 2 == 0;
                    const bool warm = (x / 2 + y / 2) % 2 == 0;
                    b = warm ? (light ? 40 : 0) : (light ? 255 : 200);
                    g = light ? 230 : 20;
                    r = warm ? (light ? 255 : 210) : (light ? 50 : 0);
                    break;
                }
            }
            p[0] = static_cast<std::uint8_t>(b);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(r);
            p[3] = static_cast<std::uint8_t>(gen());  // must be ignored
        }
    }
    return bgrx;
}

struct BandedFrame {
    const char* name;
    int w;
    int h;
    std::size_t pad;
    Content content;
    friend void PrintTo(const BandedFrame& f, std::ostream* os) { *os << f.name; }
};

class JpegEncoderBands : public ::testing::TestWithParam<BandedFrame> {};

// Every band count a frame is cut into gives the very bytes of one compressor.
TEST_P(JpegEncoderBands, JoinedBandsAreTheSingleThreadFile) {
    const BandedFrame f = GetParam();
    const std::size_t stride = static_cast<std::size_t>(f.w) * 4 + f.pad;
    const std::vector<std::uint8_t> pixels = Paint(f.w, f.h, stride, f.content);
    const FrameView view{pixels.data(), f.w, f.h, stride};
    JpegEncoder single;
    const std::vector<std::uint8_t> expected = Encode(single, view);
    WorkerPool pool(2);
    const JpegJoinCheck check;
    for (const std::size_t bands : {2, 3, 4, 8, 64}) {
        SCOPED_TRACE(bands);
        JpegEncoder banded(pool, bands, check);
        ASSERT_EQ(banded.bands(), bands) << banded.refusal();
        const auto joined = banded.encode(view);
        ASSERT_EQ(joined.size(), expected.size());
        EXPECT_EQ(std::memcmp(joined.data(), expected.data(), expected.size()), 0);
        EXPECT_EQ(banded.wholeAgain(), 0U);
    }
    // A frame handed out row by row (a shared-memory file) gives the same bytes too.
    const test::CopiedFrameRows rows(view);
    EXPECT_EQ(Encode(single, rows.view()), expected);
    JpegEncoder banded(pool, 4, check);
    EXPECT_EQ(Encode(banded, rows.view()), expected);
}

std::vector<BandedFrame> BandedFrames() {
    struct FrameSize {
        const char* name;
        int w;
        int h;
        std::size_t pad;
        bool every;
    };
    // The large sizes get the contents that differ most; the small ones all of them.
    const std::vector<FrameSize> sizes{{"1x1", 1, 1, 0, true},
                                       {"17x33", 17, 33, 12, true},
                                       {"7x3000", 7, 3000, 4, true},
                                       {"3000x7", 3000, 7, 0, true},
                                       {"1366x768", 1366, 768, 0, true},
                                       {"1920x1080", 1920, 1080, 0, true},
                                       {"1920x1200", 1920, 1200, 0, false},
                                       {"2560x1440", 2560, 1440, 0, false},
                                       {"3840x2160", 3840, 2160, 0, false}};
    const std::vector<std::pair<const char*, Content>> contents{{"Flat", Content::Flat},
                                                                {"Noise", Content::Noise},
                                                                {"Gradient", Content::Gradient},
                                                                {"Stripes", Content::Stripes},
                                                                {"Checker", Content::Checker}};
    std::vector<BandedFrame> frames;
    static std::vector<std::string> names;
    names.reserve(sizes.size() * contents.size());
    for (const FrameSize& size : sizes) {
        for (const auto& [label, content] : contents) {
            if (!size.every && content != Content::Noise && content != Content::Checker &&
                content != Content::Gradient) {
                continue;
            }
            names.push_back(std::string(label) + "_" + size.name);
            frames.push_back({names.back().c_str(), size.w, size.h, size.pad, content});
        }
    }
    return frames;
}

INSTANTIATE_TEST_SUITE_P(Frames, JpegEncoderBands, ::testing::ValuesIn(BandedFrames()),
                         [](const ::testing::TestParamInfo<BandedFrame>& row) {
                             return std::string(row.param.name);
                         });

TEST(JpegEncoder, BandsAreTwoForEachPoolThreadAndTheCaller) {
    const JpegJoinCheck check;
    WorkerPool none(0);
    EXPECT_EQ(JpegEncoder(none, check).bands(), 1U);
    WorkerPool one(1);
    EXPECT_EQ(JpegEncoder(one, check).bands(), 4U);
    WorkerPool three(3);
    EXPECT_EQ(JpegEncoder(three, check).bands(), 8U);
}

TEST(JpegEncoder, ReusedBandedEncoderGivesTheSameBytesAsAFreshOne) {
    SyntheticFrame big(800, 600, 0, 11);
    SyntheticFrame small(50, 40, 8, 12);
    WorkerPool pool(2);
    const JpegJoinCheck check;
    JpegEncoder reused(pool, 4, check);
    (void)Encode(reused, big.view);
    EXPECT_EQ(Encode(reused, small.view), test::EncodeRgbReference(small.rgb));
    EXPECT_EQ(Encode(reused, big.view), test::EncodeRgbReference(big.rgb));
    reused.release();
    EXPECT_EQ(Encode(reused, big.view), test::EncodeRgbReference(big.rgb));
    EXPECT_EQ(reused.wholeAgain(), 0U);
}

TEST(JpegEncoder, BandedEncoderThrowsOnARejectedFrameAndStaysUsable) {
    std::vector<std::uint8_t> wide(std::size_t{70000} * 4 * 40, 0);
    WorkerPool pool(2);
    const JpegJoinCheck check;
    JpegEncoder encoder(pool, 4, check);
    EXPECT_THROW((void)encoder.encode(FrameView{wide.data(), 70000, 40, std::size_t{70000} * 4}),
                 GrabletError);
    SyntheticFrame ok(64, 64, 0, 5);
    EXPECT_EQ(Encode(encoder, ok.view), test::EncodeRgbReference(ok.rgb));
}

// Rows that cannot be read fail the capture as an unreadable screen, on one compressor and on
// bands, and the next frame encodes as if nothing had happened.
TEST(JpegEncoder, UnreadableRowsAreAScreenReadErrorAndTheEncoderStaysUsable) {
    SyntheticFrame frame(300, 200, 0, 9);
    WorkerPool pool(2);
    const JpegJoinCheck check;
    JpegEncoder single;
    JpegEncoder banded(pool, 4, check);
    for (JpegEncoder* encoder : {&single, &banded}) {
        for (const int failFrom : {0, 150, 199}) {
            SCOPED_TRACE(failFrom);
            const test::CopiedFrameRows broken(frame.view, failFrom);
            EXPECT_THROW((void)encoder->encode(broken.view()), ScreenReadError);
            const test::CopiedFrameRows whole(frame.view);
            EXPECT_EQ(Encode(*encoder, whole.view()), test::EncodeRgbReference(frame.rgb));
        }
    }
}

}  // namespace
}  // namespace grablet
