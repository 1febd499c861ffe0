#include "core/FallbackScreenSource.h"

#include <utility>

namespace grablet {

FallbackScreenSource::FallbackScreenSource(std::unique_ptr<ScreenSource> first,
                                           std::unique_ptr<ScreenSource> second, Switched switched)
    : first_(std::move(first)),
      second_(std::move(second)),
      switched_(std::move(switched)),
      current_(first_.get()) {}

void FallbackScreenSource::request() {
    taken_.reset();
    failed_ = nullptr;
    current_->request();
}

bool FallbackScreenSource::ready() {
    if (taken_ || failed_) return true;
    if (current_ == first_.get()) {
        if (!first_->ready()) return false;
        takeFirst(true);
        if (taken_ || failed_) return true;
    }
    return current_->ready();
}

int FallbackScreenSource::readyFd() const { return current_->readyFd(); }

FrameView FallbackScreenSource::grab() {
    if (taken_) {
        const FrameView frame = *taken_;
        taken_.reset();
        return frame;
    }
    if (failed_) {
        const std::exception_ptr failure = std::exchange(failed_, nullptr);
        std::rethrow_exception(failure);
    }
    if (current_ == first_.get()) {
        takeFirst(false);
        if (taken_ || failed_) return grab();
    }
    return second_->grab();
}

void FallbackScreenSource::release() {
    taken_.reset();
    failed_ = nullptr;
    first_->release();
    second_->release();
}

void FallbackScreenSource::takeFirst(bool requested) {
    try {
        taken_ = first_->grab();
    } catch (const Refused& refusal) {
        switchOver(refusal);
        if (requested) second_->request();
    } catch (...) {
        failed_ = std::current_exception();
    }
}

void FallbackScreenSource::switchOver(const Refused& refusal) {
    current_ = second_.get();
    if (switched_) switched_(refusal.what());
}

}  // namespace grablet
