#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

struct wl_registry;
struct wl_shm;

namespace grablet {

class WaylandConnection;
class WaylandOutputs;

// A client's registry and what every Wayland client here binds from it: the outputs (handed
// to WaylandOutputs, as are their removals) and, for the copies, wl_shm. Any other global
// goes to the owner's bind, which keeps its own protocol's as Owned. What is bound here is
// destroyed with it, so a client whose construction is refused leaves none of these proxies
// behind.
class WaylandGlobals {
public:
    // The owner's share of the globals: it binds `interface` where it wants it, else leaves it.
    using Bind = std::function<void(wl_registry* registry, std::uint32_t name,
                                    const char* interface, std::uint32_t version)>;
    // A proxy the owner bound, let go of by its protocol's destroy (set with the member).
    template <typename T>
    using Owned = std::unique_ptr<T, void (*)(T*)>;
    // Whether wl_shm is bound: only a client that has the compositor copy into its memory.
    enum class Memory { None, Shared };

    WaylandGlobals(WaylandConnection& connection, WaylandOutputs& outputs,
                   Memory memory = Memory::None, Bind bind = {});
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    // Asks for the registry and waits until the globals have come and the objects bound on
    // the way have described themselves (WaylandConnection::awaitGlobals). Throws
    // GrabletError where the display did not open or the compositor does not answer.
    void await(std::chrono::milliseconds timeout);
    // Throws GrabletError where the compositor offers no wl_shm.
    void requireShm() const;
    [[nodiscard]] wl_shm* shm() const { return shm_; }

private:
    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

    WaylandConnection& connection_;
    WaylandOutputs& outputs_;
    Memory memory_;
    Bind bind_;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
};

}  // namespace grablet
