#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ScreenReadError.h"
#include "core/ScreenSource.h"

namespace grablet {

// Reads through a preferred source while the desktop serves it, and through a second one
// from the first read the desktop refuses on: a refusal (Refused) is a standing answer about
// this program, not a failed moment, so the refused read is repeated on the second source
// and every later read goes there too. `switched` hears the refusal's reason once, so that
// the program can say why it took the slower road. Any other failure of the first source is
// that read's failure and changes nothing.
//
// A refusal is only known when the first source's read is taken, so ready() takes it as
// soon as that source is ready: the caller still never waits, and readyFd() follows the
// source now reading.
class FallbackScreenSource : public ScreenSource {
public:
    // What a source throws when the desktop will never let this program read through it.
    class Refused : public ScreenReadError {
    public:
        // `reason`: said once on the switch, never shown as a failed read.
        explicit Refused(const std::string& reason) : ScreenReadError(reason, Verbatim{}) {}
    };
    using Switched = std::function<void(const std::string& reason)>;

    FallbackScreenSource(std::unique_ptr<ScreenSource> first, std::unique_ptr<ScreenSource> second,
                         Switched switched);

    void request() override;
    [[nodiscard]] bool ready() override;
    [[nodiscard]] int readyFd() const override;
    [[nodiscard]] FrameView grab() override;
    void release() override;

    // Whether reads go to the second source (for the route's own tests and measurements).
    [[nodiscard]] bool onSecond() const { return current_ == second_.get(); }

private:
    // Takes the first source's finished read; on a refusal moves to the second source and
    // starts the read again there (with `requested`) or takes it there at once (without).
    void takeFirst(bool requested);
    void switchOver(const Refused& refusal);

    std::unique_ptr<ScreenSource> first_;
    std::unique_ptr<ScreenSource> second_;
    Switched switched_;
    ScreenSource* current_;
    // The first source's read taken by ready(), for grab() to hand on.
    std::optional<FrameView> taken_;
    std::exception_ptr failed_;
};

}  // namespace grablet
