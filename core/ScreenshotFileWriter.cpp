#include "core/ScreenshotFileWriter.h"

#include "core/FileCreateError.h"
#include "core/ImageWriteError.h"

namespace grablet {

namespace {

[[noreturn]] void Fail(FileSink::Status status, const std::string& path) {
    if (status == FileSink::Status::WriteFailed)
        throw ImageWriteError("Error while saving bitmap.");
    throw FileCreateError("Unable to create file \"" + path + "\"");
}

// Drops the temporary on every way out that did not publish it.
class DiscardUnlessPublished {
public:
    explicit DiscardUnlessPublished(FileSink& sink) : sink_(sink) {}
    ~DiscardUnlessPublished() {
        if (!published_) sink_.discard();
    }
    DiscardUnlessPublished(const DiscardUnlessPublished&) = delete;
    DiscardUnlessPublished& operator=(const DiscardUnlessPublished&) = delete;
    void published() { published_ = true; }

private:
    FileSink& sink_;
    bool published_ = false;
};

}  // namespace

std::string ScreenshotFileWriter::FileName(const std::string& stem, int suffix) {
    return suffix == 1 ? stem + ".jpg" : stem + "-" + std::to_string(suffix) + ".jpg";
}

std::string ScreenshotFileWriter::write(const std::string& directory, const std::string& stem,
                                        std::span<const std::uint8_t> bytes) {
    // The folder text stays as the user chose it, also with a separator at its end.
    const std::string base = directory + sink_.separator();
    DiscardUnlessPublished guard(sink_);
    const FileSink::Status staged = sink_.stage(directory, bytes);
    if (staged != FileSink::Status::Done) Fail(staged, base + FileName(stem, 1));
    for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const std::string name = FileName(stem, suffix);
        const FileSink::Status status = sink_.publish(name);
        if (status == FileSink::Status::Done) {
            guard.published();
            return base + name;
        }
        if (status != FileSink::Status::NameTaken) Fail(status, base + name);
    }
    Fail(FileSink::Status::CreateFailed, base + FileName(stem, 1));
}

}  // namespace grablet
