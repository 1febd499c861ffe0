#include "support/RootPainter.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

namespace grablet::test {

namespace {

std::uint32_t Pack(const std::uint8_t* rgb, const xcb_visualtype_t& v) {
    const std::uint32_t masks[3] = {v.red_mask, v.green_mask, v.blue_mask};
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int shift = std::countr_zero(masks[i]);
        const int bits = std::popcount(masks[i]);
        out |= (static_cast<std::uint32_t>(rgb[i]) >> (8 - bits)) << shift;
    }
    return out;
}

}  // namespace

void PaintRoot(const std::string& display, int x, int y, const RgbImage& image) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        throw std::runtime_error("cannot connect to " + display);
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    int bpp = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem != 0; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) bpp = f.data->bits_per_pixel;
    }
    xcb_visualtype_t visual{};
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem != 0; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) visual = *v.data;
        }
    }
    if ((bpp != 32 && bpp != 16) || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        xcb_disconnect(c);
        throw std::runtime_error("unsupported root format");
    }
    const std::size_t bytes = static_cast<std::size_t>(bpp / 8);
    const std::size_t stride = (static_cast<std::size_t>(image.width) * bytes + 3) / 4 * 4;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, screen->root, 0, nullptr);
    const int band = std::max(1, static_cast<int>(200000 / stride));
    std::vector<std::uint8_t> data;
    for (int top = 0; top < image.height; top += band) {
        const int rows = std::min(band, image.height - top);
        data.assign(stride * static_cast<std::size_t>(rows), 0);
        for (int r = 0; r < rows; ++r) {
            for (int col = 0; col < image.width; ++col) {
                const std::uint32_t p = Pack(image.at(col, top + r), visual);
                std::uint8_t* d = data.data() + static_cast<std::size_t>(r) * stride +
                                  static_cast<std::size_t>(col) * bytes;
                for (std::size_t b = 0; b < bytes; ++b)
                    d[b] = static_cast<std::uint8_t>(p >> (8 * b));
            }
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, gc,
                      static_cast<std::uint16_t>(image.width), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + top), 0,
                      screen->root_depth, static_cast<std::uint32_t>(data.size()), data.data());
    }
    xcb_free_gc(c, gc);
    // A round trip makes sure the server has drawn everything before the caller grabs.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed) throw std::runtime_error("drawing on the root window failed");
}

RgbImage DesktopPicture(int width, int height, unsigned seed) {
    RgbImage img;
    img.width = width;
    img.height = height;
    img.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::mt19937 gen(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = const_cast<std::uint8_t*>(img.at(x, y));
            const bool panel = (x / 160 + y / 120) % 4 == 1;
            const bool text = panel && (y % 12 < 8) && ((x * 7 + y * 3) % 11 < 4);
            if (text) {
                p[0] = p[1] = p[2] = 20;
            } else if (panel) {
                p[0] = 236;
                p[1] = 236;
                p[2] = 240;
            } else {
                const int noise = static_cast<int>(gen() % 9) - 4;
                p[0] = static_cast<std::uint8_t>(std::clamp(40 + x * 180 / width + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(60 + y * 150 / height + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(std::clamp(160 - x * 60 / width + noise, 0, 255));
            }
        }
    }
    // A flat corner block, so that JPEG's 2x2 chroma averaging keeps the corner colour.
    for (int y = 0; y < std::min(height, 16); ++y) {
        for (int x = 0; x < std::min(width, 16); ++x) {
            auto* p = const_cast<std::uint8_t*>(img.at(x, y));
            p[0] = 255;
            p[1] = 128;
            p[2] = 0;
        }
    }
    return img;
}

}  // namespace grablet::test
