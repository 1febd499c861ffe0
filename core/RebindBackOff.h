#pragma once

#include <chrono>
#include <optional>

namespace grablet {

// When to ask the desktop again for a session it ended (a shortcuts session the portal
// closed, or lost with a portal that restarted): at once the first few times, then after a
// pause that doubles while the losses keep coming, up to a limit. It never gives up: once a
// session has stayed up for a quiet spell, or has brought a press, the next loss starts
// afresh. A portal that crash-loops is asked a few times a minute, not hundreds of times; one
// that recovers, after a minute at most.
class RebindBackOff {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Losses in a row answered at once (a portal restarting with the session, or a desktop
    // that reloads its shortcut settings).
    static constexpr int kAtOnce = 3;
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::milliseconds kLongestPause{60'000};
    // A session that lasted this long was working: its loss is new trouble.
    static constexpr std::chrono::milliseconds kQuietSpell{60'000};

    // The session was lost at `now`: how long to wait before binding again (zero: at once).
    [[nodiscard]] std::chrono::milliseconds lost(TimePoint now);
    // The session brought a press: it works.
    void worked();

private:
    int inARow_ = 0;
    // When the last lost session was asked for again: its life is counted from there.
    std::optional<TimePoint> rebound_;
};

}  // namespace grablet
