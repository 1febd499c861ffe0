/*
 * Reads the primary monitor's pixels from the X server and describes them in a FrameView. The
 * constructor works out the pixel layout and which kinds of shared memory to try. Each grab() then
 * finds the monitor's rectangle, has the server fill a fitting segment or send a plain image, and
 * converts the pixels unless they are BGRX already. The view refers to memory or rows held by this
 * object, so it must not be used after the next grab() or release().
 */
#include "platform/x11/XcbScreenSource.h"

#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "core/GrabletError.h"
#include "core/ScreenReadError.h"

namespace grablet {

namespace {

// Descriptors travel only over a local socket; over TCP sending one would end the connection.
bool CanPassFiles(xcb_connection_t* c) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address),
                         &length) == 0 &&
           address.ss_family == AF_UNIX;
}

std::string ErrorText(const xcb_generic_error_t& e) {
    return "the X server answered with error " + std::to_string(e.error_code) + " to request " +
           std::to_string(e.major_code) + "." + std::to_string(e.minor_code);
}

}  // namespace

XcbScreenSource::XcbScreenSource(const std::string& display) : connection_(display) {
    if (connection_.hasError()) {
        throw GrabletError("Unable to connect to the X display \"" + connection_.name() + "\"");
    }
    const xcb_screen_t* screen = connection_.screen();
    if (screen == nullptr) {
        throw GrabletError("Unable to connect to the X display: no such screen");
    }
    xcb_connection_t* c = connection_.get();
    const xcb_setup_t* setup = xcb_get_setup(c);

    // Depth is not storage size: a root of depth 24 is commonly stored in 32 bits per pixel, so
    // both that and the row padding come from the server's format list.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem != 0; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            bitsPerPixel_ = f.data->bits_per_pixel;
            scanlinePad_ = f.data->scanline_pad;
        }
    }
    std::uint32_t masks[3] = {0, 0, 0};
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem != 0; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem != 0; xcb_visualtype_next(&v)) {
            // Only these visual classes describe a pixel by colour masks; with any other, the
            // converter gets zeros.
            if (v.data->visual_id == screen->root_visual &&
                (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                 v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)) {
                masks[0] = v.data->red_mask;
                masks[1] = v.data->green_mask;
                masks[2] = v.data->blue_mask;
            }
        }
    }
    converter_ =
        std::make_unique<PixelConverter>(bitsPerPixel_, masks[0], masks[1], masks[2],
                                         setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);

    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm != nullptr && shm->present != 0) {
        XcbReply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        // A server on another machine may offer the extension too; whether it works shows only
        // when a segment is attached.
        shmAvailable_ = version != nullptr;
        // Passing a descriptor needs version 1.2: 1.1 fails this test, 1.2 and 2.0 pass.
        shmTakesFiles_ = version != nullptr &&
                         (version->major_version > 1 ||
                          (version->major_version == 1 && version->minor_version >= 2)) &&
                         CanPassFiles(c);
    }
    primary_ = std::make_unique<PrimaryMonitor>(c, screen->root);
}

// Runs before the members are destroyed, while the connection can still carry the detach request.
XcbScreenSource::~XcbScreenSource() { release(); }

void XcbScreenSource::checkConnection() const {
    if (connection_.hasError()) {
        throw ScreenReadError("the connection to the X server was lost");
    }
}

FrameView XcbScreenSource::grab() {
    checkConnection();
    if (!converter_->supported()) {
        throw ScreenReadError("unsupported pixel format (depth " +
                              std::to_string(connection_.screen()->root_depth) + ")");
    }
    const ScreenRect r = primary_->find();
    const std::size_t bits =
        static_cast<std::size_t>(r.width) * static_cast<std::size_t>(bitsPerPixel_);
    const std::size_t pad = static_cast<std::size_t>(scanlinePad_);
    // Rows are padded to whole scanline units: 1366 pixels of 24 bits are 32784 bits, which a pad
    // of 32 rounds up to 32800, or 4100 bytes.
    const std::size_t stride = (bits + pad - 1) / pad * pad / 8;
    const std::size_t size = stride * r.height;

    const std::uint8_t* data = nullptr;
    if (shmAvailable_ && ensureSegment(size)) {
        grabShared(r, size);
        // A segment with a descriptor is made for BGRX frames only, so its rows need no conversion
        // and the data pointer stays null.
        if (segment_.fd >= 0) {
            segmentRows_ = FdFrameRows(segment_.fd, stride, r.width);
            return {nullptr, r.width, r.height, static_cast<std::size_t>(r.width) * 4,
                    &segmentRows_};
        }
        data = segment_.addr;
    } else {
        // A server on another machine, or no segment to be had: use the plain request.
        shmAvailable_ = false;
        data = grabPlain(r, size);
    }

    if (converter_->isBgrx()) return {data, r.width, r.height, stride};
    converted_.resize(static_cast<std::size_t>(r.width) * 4 * r.height);
    converter_->convert(data, stride, r.width, r.height, converted_.data());
    return {converted_.data(), r.width, r.height, static_cast<std::size_t>(r.width) * 4};
}

// At 32 bits per pixel a 1920x1080 segment has 8294400 bytes. A 1600x900 frame needs 5760000, more
// than half, and keeps it; a 1280x720 one needs 3686400 and gets a new segment.
bool XcbScreenSource::ensureSegment(std::size_t size) {
    // Kept while it fits and is not wastefully large; a resolution change re-makes it.
    if (segment_.size != 0 && size <= segment_.size && size * 2 > segment_.size) return true;
    // Freed first, so that two frames' worth of shared memory never exist at once and a failed
    // attach leaves no segment.
    freeSegment();
    // A file is read in pieces, which only BGRX rows can be; other depths are converted
    // from a mapped frame.
    return (shmTakesFiles_ && converter_->isBgrx() && attachFile(size)) || attachSystemV(size);
}

bool XcbScreenSource::attachFile(std::size_t size) {
    // Without MFD_ALLOW_SEALING the seals below would be refused. The size has to be set before
    // them, since F_SEAL_GROW forbids growing the file afterwards.
    const int fd = ::memfd_create("grablet-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return false;
    // Sealed at its size, so that the server cannot shrink it under a read.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return false;
    }
    // xcb closes the descriptor it sends; the server gets a copy of its own.
    const int sent = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (sent < 0) {
        ::close(fd);
        return false;
    }
    const xcb_shm_seg_t id = xcb_generate_id(connection_.get());
    // The last argument, 0, asks for a writable attach, as it is the server that fills the memory.
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection_.get(), xcb_shm_attach_fd_checked(connection_.get(), id, sent, 0)));
    // A null error alone does not prove success: a broken connection returns none either.
    if (error || connection_.hasError()) {
        ::close(fd);
        return false;
    }
    segment_ = {id, nullptr, fd, size};
    return true;
}

bool XcbScreenSource::attachSystemV(std::size_t size) {
    const int shmid = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmid < 0) return false;
    void* addr = ::shmat(shmid, nullptr, 0);
    // shmat reports failure as (void*)-1.
    if (addr == reinterpret_cast<void*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        ::shmctl(shmid, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t id = xcb_generate_id(connection_.get());
    XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection_.get(),
        xcb_shm_attach_checked(connection_.get(), id, static_cast<std::uint32_t>(shmid), 0)));
    // Both sides are attached (or the server refused); from now on the segment disappears
    // with the last detach, even if this process dies.
    ::shmctl(shmid, IPC_RMID, nullptr);
    if (error) {
        ::shmdt(addr);
        return false;
    }
    segment_ = {id, static_cast<std::uint8_t*>(addr), -1, size};
    return true;
}

void XcbScreenSource::freeSegment() {
    // Size 0 marks that there is no segment, which makes a second call harmless.
    if (segment_.size == 0) return;
    if (!connection_.hasError()) {
        xcb_shm_detach(connection_.get(), segment_.id);
        // Without the flush the detach could wait in xcb's buffer, and the server would keep the
        // memory until the next request.
        xcb_flush(connection_.get());
    }
    if (segment_.addr != nullptr) ::shmdt(segment_.addr);
    if (segment_.fd >= 0) ::close(segment_.fd);
    segment_ = {};
    // These rows were built on the descriptor just closed.
    segmentRows_ = {};
}

void XcbScreenSource::grabShared(const ScreenRect& r, std::size_t size) {
    xcb_generic_error_t* rawError = nullptr;
    // The reply comes only after the server has written the pixels, so the segment is complete
    // once this returns.
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        connection_.get(),
        xcb_shm_get_image(connection_.get(), connection_.screen()->root, r.x, r.y, r.width,
                          r.height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_.id, 0),
        &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (error) throw ScreenReadError(ErrorText(*error));
    // A lost connection yields neither reply nor error; checking it first keeps that apart from a
    // missing image.
    checkConnection();
    if (!reply || reply->size < size) {
        throw ScreenReadError("the X server sent no image");
    }
}

const std::uint8_t* XcbScreenSource::grabPlain(const ScreenRect& r, std::size_t size) {
    // Drops the previous image before asking for the next, so that two are not held together.
    plainImage_.reset();
    xcb_generic_error_t* rawError = nullptr;
    plainImage_.reset(xcb_get_image_reply(
        connection_.get(),
        xcb_get_image(connection_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.screen()->root, r.x,
                      r.y, r.width, r.height, ~0u),
        &rawError));
    XcbReply<xcb_generic_error_t> error(rawError);
    if (error) throw ScreenReadError(ErrorText(*error));
    checkConnection();
    if (!plainImage_ ||
        static_cast<std::size_t>(xcb_get_image_data_length(plainImage_.get())) < size) {
        plainImage_.reset();
        throw ScreenReadError("the X server sent no image");
    }
    // Points into plainImage_, which therefore has to outlive the use of the frame.
    return xcb_get_image_data(plainImage_.get());
}

// The connection stays open, and the next grab() makes its buffers anew.
void XcbScreenSource::release() {
    freeSegment();
    plainImage_.reset();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(converted_);
}

}  // namespace grablet
