#pragma once

namespace grablet {

// Why a file could not be written into the user's folder, as far as it tells the user what
// to do. Each platform sorts its own error codes into these, so that the same cause reads
// the same on every system (texts::FileProblemText); Other is a code that fits none of them,
// told in the system's own words.
enum class FileProblem {
    None,
    FolderMissing,
    NotAFolder,
    NoPermission,
    ReadOnly,
    DiskFull,
    FileTooLarge,
    PathTooLong,
    NotSupported,
    DeviceError,
    InUse,
    InvalidName,
    Other,
};

}  // namespace grablet
