#pragma once

#include <optional>
#include <string>
#include <vector>

namespace grablet {

// What the program does with an exception that leaves an event handler or escapes start-up
// and teardown: every decision of the one exception handler, for every shell. A shell
// carries the decisions out: it writes the diagnostic lines to its debug output, shows the
// error dialog and reports the button, and ends the process when told to.
//
// The rules: the first exception shows the error dialog; OK goes on; Cancel, Escape, the
// close box, or a terminate request while the dialog is open end the program at once with
// code 0; a second exception while the dialog is open ends it at once with no second
// dialog; after a terminate request nothing is shown. A thrown object that is no exception
// gets a diagnostic line and no dialog.
class ExceptionPolicy {
public:
    enum class Next {
        GoOn,        // the handler returns; the program carries on
        ShowDialog,  // show the error dialog for `message`, then call dialogAnswered()
        EndAtOnce,   // end the process now with kEndAtOnceExitCode, after the teardown
    };

    struct Decision {
        Next next = Next::GoOn;
        // Lines for the debug output, without line ends.
        std::vector<std::string> diagnostics;
        // The exception's message, for the dialog.
        std::string message;
    };

    // Exit code after the dialog's Cancel and after a second exception.
    static constexpr int kEndAtOnceExitCode = 0;
    // Exit code after an exception that nothing caught (outside the message loop). Users'
    // scripts tell a crash at start-up from a normal end by it.
    static constexpr int kUncaughtExitCode = 217;

    // The application object exists: from now on the error dialog can be shown.
    void initialised() { initialised_ = true; }
    // The terminate request ("Выйти", closing the main window). An open dialog is then
    // closed by the shell, which reports it as not OK.
    void terminateRequested() { terminated_ = true; }
    [[nodiscard]] bool terminated() const { return terminated_; }

    // An exception left an event handler. `message` is nothing for a thrown object that is
    // no exception.
    [[nodiscard]] Decision exceptionLeftHandler(const std::optional<std::string>& message);

    // The dialog of the last ShowDialog closed; `ok` is whether the user chose OK.
    [[nodiscard]] Next dialogAnswered(bool ok);

    // An exception that nothing caught, outside the message loop. Unless the decision ends
    // the program at once, the shell ends it with kUncaughtExitCode once the decision (and a
    // dialog's OK) is carried out.
    [[nodiscard]] Decision uncaught(const std::optional<std::string>& message);

private:
    bool initialised_ = false;
    bool terminated_ = false;
    bool handling_ = false;
    bool messagesOff_ = false;
    bool halting_ = false;
};

}  // namespace grablet
