// The KWin route as the program will hold it, for scripts/test-kwin-screenshot.sh and
// bench/kwin-screenshot.py on a real KWin: ScreenShot2 first, the Screenshot portal once
// KWin refuses, each read in two halves as the program makes it.
//
//   kwin_grab_probe kwin N     N reads through KWin (falling back to the portal)
//   kwin_grab_probe portal N   N reads through the portal alone
//
// Each read prints "ROUTE WIDTH HEIGHT MS MEAN" (ROUTE kwin or portal, MS request to frame,
// MEAN the frame's mean byte, to tell a picture from a black one); a refusal prints the
// program's line on stderr.
#include <poll.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "core/FallbackScreenSource.h"
#include "platform/kwin/KWinScreenSource.h"
#include "platform/portal/PortalScreenSource.h"
#include "platform/x11/RandrOutputLayout.h"

namespace {

constexpr std::chrono::milliseconds kKWinTimeout{1000};
constexpr std::chrono::seconds kPortalTimeout{10};

double Mean(const grablet::FrameView& frame) {
    double sum = 0;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.stride;
        for (int x = 0; x < frame.width * 4; ++x) {
            if (x % 4 != 3) sum += row[x];
        }
    }
    return sum / (3.0 * frame.width * frame.height);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s kwin|portal N\n", argv[0]);
        return 2;
    }
    try {
        const bool kwin = std::string(argv[1]) == "kwin";
        grablet::RandrOutputLayout layout;
        auto portal = std::make_unique<grablet::PortalScreenSource>(layout, kPortalTimeout);
        grablet::FallbackScreenSource* fallback = nullptr;
        std::unique_ptr<grablet::ScreenSource> source;
        if (kwin) {
            auto both = std::make_unique<grablet::FallbackScreenSource>(
                std::make_unique<grablet::KWinScreenSource>(layout, kKWinTimeout),
                std::move(portal), [](const std::string& reason) {
                    std::fprintf(stderr, "grablet: %s; using the desktop's screenshot portal\n",
                                 reason.c_str());
                });
            fallback = both.get();
            source = std::move(both);
        } else {
            source = std::move(portal);
        }
        const int n = std::atoi(argv[2]);
        for (int i = 0; i < n; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            source->request();
            while (!source->ready()) {
                pollfd fd{source->readyFd(), POLLIN, 0};
                (void)::poll(&fd, 1, 100);
            }
            const grablet::FrameView frame = source->grab();
            const auto t1 = std::chrono::steady_clock::now();
            const bool onKWin = fallback != nullptr && !fallback->onSecond();
            std::printf("%s %d %d %.3f %.1f\n", onKWin ? "kwin" : "portal", frame.width,
                        frame.height, std::chrono::duration<double, std::milli>(t1 - t0).count(),
                        Mean(frame));
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
