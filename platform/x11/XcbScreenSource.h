#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ScreenSource.h"
#include "platform/posix/FdFrameRows.h"
#include "platform/x11/PixelConverter.h"
#include "platform/x11/PrimaryMonitor.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace grablet {

// Copies the primary display from an X server over a connection of its own. Pixels come
// through a MIT-SHM segment kept between grabs (re-made when the size changes), or through
// a plain GetImage when the server offers no shared memory to this client. Depth 24/32
// BGRX frames are handed on without conversion: where the server takes a file descriptor
// for the segment (MIT-SHM 1.2), as rows read from that file while the encoder goes, so that
// the frame is never mapped into this process; otherwise in a mapped System V segment.
class XcbScreenSource : public ScreenSource {
public:
    // `display` empty = $DISPLAY. Throws GrabletError when no connection can be made.
    explicit XcbScreenSource(const std::string& display = {});
    ~XcbScreenSource() override;
    XcbScreenSource(const XcbScreenSource&) = delete;
    XcbScreenSource& operator=(const XcbScreenSource&) = delete;

    [[nodiscard]] FrameView grab() override;
    void release() override;

    // Whether grabs currently go through shared memory (for tests and measurements).
    [[nodiscard]] bool usesSharedMemory() const { return shmAvailable_; }

private:
    struct Segment {
        xcb_shm_seg_t id = 0;
        std::uint8_t* addr = nullptr;  // a mapped System V segment
        int fd = -1;                   // or a memory file the server maps alone
        std::size_t size = 0;
    };

    void checkConnection() const;
    bool ensureSegment(std::size_t size);
    bool attachFile(std::size_t size);
    bool attachSystemV(std::size_t size);
    void freeSegment();
    void grabShared(const ScreenRect& r, std::size_t size);
    const std::uint8_t* grabPlain(const ScreenRect& r, std::size_t size);

    XcbConnection connection_;
    std::unique_ptr<PrimaryMonitor> primary_;
    std::unique_ptr<PixelConverter> converter_;
    int bitsPerPixel_ = 32;
    int scanlinePad_ = 32;
    bool shmAvailable_ = false;
    bool shmTakesFiles_ = false;
    Segment segment_;
    FdFrameRows segmentRows_;
    XcbReply<xcb_get_image_reply_t> plainImage_;
    std::vector<std::uint8_t> converted_;
};

}  // namespace grablet
