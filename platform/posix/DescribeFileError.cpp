#include "platform/posix/DescribeFileError.h"

#include <cerrno>
#include <cstring>

#include "core/FileProblem.h"
#include "core/Texts.h"

namespace grablet {

namespace {

FileProblem ProblemOf(int error) {
    switch (error) {
        case 0:
            return FileProblem::None;
        case ENOENT:
            return FileProblem::FolderMissing;
        case ENOTDIR:
            return FileProblem::NotAFolder;
        case EACCES:
        case EPERM:
            return FileProblem::NoPermission;
        case EROFS:
            return FileProblem::ReadOnly;
        case ENOSPC:
        case EDQUOT:
            return FileProblem::DiskFull;
        case EFBIG:
            return FileProblem::FileTooLarge;
        case ENAMETOOLONG:
            return FileProblem::PathTooLong;
        case EOPNOTSUPP:
            return FileProblem::NotSupported;
        case EIO:
            return FileProblem::DeviceError;
        default:
            return FileProblem::Other;
    }
}

}  // namespace

std::string DescribeFileError(int error) {
    const FileProblem problem = ProblemOf(error);
    // Only the thread that writes the files asks, so strerror's buffer is its own.
    if (problem == FileProblem::Other)
        return std::strerror(error);  // NOLINT(concurrency-mt-unsafe)
    return texts::FileProblemText(problem);
}

}  // namespace grablet
