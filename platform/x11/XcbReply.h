#pragma once

#include <cstdlib>
#include <memory>

namespace grablet {

// xcb allocates replies, errors, events and the keycode lists of xcb_key_symbols with
// malloc and leaves them to the caller to free.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};

// Also for arrays: XcbReply<xcb_keycode_t[]>.
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

}  // namespace grablet
