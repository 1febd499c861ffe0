#pragma once

#include <memory>
#include <string>

#include "core/GrabletError.h"
#include "core/OutputLayoutSource.h"
#include "core/ScreenSource.h"

namespace grablet {

// A screen route's answer when asked whether it serves this session: a source to read the
// screen with, or why it cannot serve. Every route folder has one `Offer` that gives this.
struct ScreenOffer {
    // The monitor layout the source reads at each capture, where it needs one: kept by the
    // owner for as long as the source, so it comes first and goes last.
    std::unique_ptr<OutputLayoutSource> outputs;
    std::unique_ptr<ScreenSource> source;
    // Why there is no source.
    std::string whyNot{};
};

// The offer `make` builds, or, where making it throws GrabletError (no display to connect
// to, a compositor without the protocol), that error's text as the reason.
template <typename Make>
ScreenOffer OfferOrWhyNot(Make make) {
    try {
        return make();
    } catch (const GrabletError& e) {
        ScreenOffer refused;
        refused.whyNot = e.what();
        return refused;
    }
}

}  // namespace grablet
