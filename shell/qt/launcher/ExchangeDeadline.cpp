#include "shell/qt/launcher/ExchangeDeadline.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace grablet {

namespace {

// A signal handler sees only what is static. Set before the alarm is armed, read only by
// the handler; one ExchangeDeadline a process.
ExchangeDeadline::Silence silences[2];
volatile std::sig_atomic_t programsTurn = 0;

void SayWhoWasSilent(int /*signal*/) {
    const ExchangeDeadline::Silence& silence = silences[programsTurn != 0 ? 1 : 0];
    const ssize_t ignored = write(STDERR_FILENO, silence.line, std::strlen(silence.line));
    static_cast<void>(ignored);
    _exit(silence.exitCode);
}

}  // namespace

ExchangeDeadline::ExchangeDeadline(unsigned seconds, Silence bus, Silence program) {
    silences[0] = bus;
    silences[1] = program;
    programsTurn = 0;
    struct sigaction action {};
    action.sa_handler = SayWhoWasSilent;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

ExchangeDeadline::~ExchangeDeadline() {
    alarm(0);
    signal(SIGALRM, SIG_DFL);
}

void ExchangeDeadline::busReached() { programsTurn = 1; }

}  // namespace grablet
