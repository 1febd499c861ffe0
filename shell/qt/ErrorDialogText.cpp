#include "shell/qt/ErrorDialogText.h"

namespace grablet {

namespace {

// The message as UTF-8, read in the locale's 8-bit charset when it is no valid UTF-8.
QByteArray ReadableUtf8(std::string_view message) {
    const auto size = static_cast<qsizetype>(message.size());
    if (LeadBytesComplete(message)) return QByteArray(message.data(), size);
    return QString::fromLocal8Bit(message.data(), size).toUtf8();
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString DisplayedMessage(std::string_view message) {
    const QByteArray utf8 = ReadableUtf8(message);
    return FromUtf8(WithFullStop(std::string_view(utf8.constData(), utf8.size())));
}

QString ErrorDialogText(std::string_view message) {
    const QByteArray utf8 = ReadableUtf8(message);
    return FromUtf8(ErrorDialogBody(std::string_view(utf8.constData(), utf8.size()), "\n"));
}

}  // namespace grablet
