#pragma once

#include <cstdint>
#include <string>

namespace grablet {

// A file of the user's runtime folder named as sway names its IPC socket, with what the
// folder and /proc say of it: enough to tell the socket of a running sway of this user from
// one left behind by a sway that crashed, or one of another user.
struct SwaySocketCandidate {
    // The file's name in the folder, "sway-ipc.<uid>.<pid>.sock".
    std::string name;
    unsigned ownerUid = 0;
    bool isSocket = false;
    // The process the name's pid gives exists, and its /proc/<pid>/comm says "sway".
    bool processAlive = false;
    bool processIsSway = false;
    // When the file was made (its modification time, in nanoseconds): the newest is the
    // latest sway started.
    std::int64_t madeNs = 0;
};

}  // namespace grablet
