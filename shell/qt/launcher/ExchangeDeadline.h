#pragma once

namespace grablet {

// The one bound on `grablet --capture`'s whole exchange: reaching the bus, authenticating,
// Hello and the call. libdbus bounds only the wait for a reply; a stopped bus daemon still
// accepts the connection (and once its backlog is full, connect() itself blocks), and
// Hello waits libdbus's own 25 s. At the bound SIGALRM ends the process with the line and
// exit code of whichever side was silent. The handler only writes and _exit()s, both safe
// in a signal handler, so no lock libdbus holds at that moment matters.
class ExchangeDeadline {
public:
    struct Silence {
        const char* line;  // written as it is, newline included
        int exitCode;
    };

    // Arms the alarm; until busReached() silence is the bus's.
    ExchangeDeadline(unsigned seconds, Silence bus, Silence program);
    ~ExchangeDeadline();
    ExchangeDeadline(const ExchangeDeadline&) = delete;
    ExchangeDeadline& operator=(const ExchangeDeadline&) = delete;

    // The bus has said Hello: from now on silence is the program's that owns the name.
    void busReached();
};

}  // namespace grablet
