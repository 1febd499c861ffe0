#include "core/ExceptionPolicy.h"

namespace grablet {

namespace {

// The diagnostic lines keep the wording of the runtime these programs grew up with; users'
// bug reports and the end-to-end tests search for it.
constexpr char kPrefix[] = "TApplication.HandleException ";
constexpr char kSecond[] =
    "TApplication.HandleException: there was another exception during showing the first "
    "exception";
constexpr char kNoException[] = "Strange Exception ";
constexpr char kUncaughtHeading[] = "grablet: uncaught exception";

}  // namespace

ExceptionPolicy::Decision ExceptionPolicy::exceptionLeftHandler(
    const std::optional<std::string>& message) {
    Decision decision;
    if (handling_) {
        // Also whatever still happens while the program ends after Cancel, silently.
        if (!messagesOff_) decision.diagnostics.emplace_back(kSecond);
        decision.next = Next::EndAtOnce;
        return decision;
    }
    handling_ = true;
    if (!messagesOff_) decision.diagnostics.push_back(kPrefix + message.value_or(kNoException));
    if (message && !messagesOff_ && !terminated_ && initialised_) {
        decision.next = Next::ShowDialog;
        decision.message = *message;
        return decision;
    }
    handling_ = false;
    return decision;
}

ExceptionPolicy::Next ExceptionPolicy::dialogAnswered(bool ok) {
    if (ok && !terminated_) {
        handling_ = false;
        return Next::GoOn;
    }
    messagesOff_ = true;
    halting_ = true;
    return Next::EndAtOnce;
}

ExceptionPolicy::Decision ExceptionPolicy::uncaught(const std::optional<std::string>& message) {
    // Entered again while it runs, or after Cancel or a second exception.
    if (halting_) return Decision{Next::EndAtOnce, {}, {}};
    halting_ = true;
    Decision decision = exceptionLeftHandler(message);
    decision.diagnostics.insert(decision.diagnostics.begin(),
                                message ? kUncaughtHeading + (": " + *message) : kUncaughtHeading);
    return decision;
}

}  // namespace grablet
