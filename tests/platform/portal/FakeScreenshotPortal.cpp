#include "FakeScreenshotPortal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <utility>

#include "FakePortalRequest.h"
#include "PortalPattern.h"

namespace grablet::test {

FakeScreenshotPortal::FakeScreenshotPortal(QDBusConnection bus, Answer answer, QString file,
                                           int width, int height, QString log)
    : bus_(std::move(bus)),
      answer_(answer),
      file_(std::move(file)),
      width_(width),
      height_(height),
      log_(std::move(log)) {}

void FakeScreenshotPortal::note(const QString& line) const {
    if (log_.isEmpty()) return;
    QFile file(log_);
    if (file.open(QIODevice::Append)) file.write((line + u'\n').toUtf8());
}

QDBusObjectPath FakeScreenshotPortal::Screenshot(const QString& parentWindow,
                                                 const QVariantMap& options,
                                                 const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // A dialog or a request the real portals would not take is a failure here.
    const QVariant interactive = options.value(QStringLiteral("interactive"));
    const bool asExpected = parentWindow.isEmpty() && !token.isEmpty() && interactive.isValid() &&
                            !interactive.toBool();
    const bool holds = asExpected && answer_ != Answer::Silent && answer_ != Answer::EndUnanswered;
    if (holds) {
        // Request.Close, where the caller sends it, leaves its line in the log (no file: the
        // folder is the picture's, whose emptiness the tests check).
        bus_.registerObject(
            path,
            new FakePortalRequest([this, path] { note(QStringLiteral("Close ") + path); }, this),
            QDBusConnection::ExportAllSlots);
    }
    // Only once the request object is there: a test that has read this line may close it.
    note(QStringLiteral("Screenshot ") + message.service());
    if (answer_ == Answer::Silent) {
        message.setDelayedReply(true);
        return {};
    }
    if (answer_ == Answer::EndUnanswered) {
        message.setDelayedReply(true);
        end();
    }
    if (!asExpected) {
        respond(path, 2, {});
        return QDBusObjectPath(path);
    }
    const QVariantMap named{{QStringLiteral("uri"), QUrl::fromLocalFile(file_).toString()}};
    switch (answer_) {
        case Answer::Picture:
            paint();
            respond(path, 0, named);
            break;
        case Answer::Slow:
            paint();
            respond(path, 0, named, kSlowAnswer);
            break;
        case Answer::ForgedFirst: {
            const QString forged = QFileInfo(file_).dir().filePath(QStringLiteral("forged.png"));
            QImage white(width_, height_, QImage::Format_RGB32);
            white.fill(Qt::white);
            white.save(forged, "PNG");
            QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                   QStringLiteral("forger"));
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << 0U
                   << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(forged).toString()}};
            forger.send(signal);
            paint();
            respond(path, 0, named, kForgedLead);
            break;
        }
        case Answer::Cancel:
            respond(path, 1, {});
            break;
        case Answer::Fail:
            respond(path, 2, {});
            break;
        case Answer::Never:
            paint();
            break;
        case Answer::Silent:
        case Answer::EndUnanswered:
            break;
        case Answer::AnswerAndEnd:
            message.setDelayedReply(true);
            bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
            end();
            break;
        case Answer::EndWhileAsking:
            paint();
            QTimer::singleShot(kEndWhileAsking, this, [this] { end(); });
            break;
        case Answer::PictureTwice:
            paint();
            respond(path, 0, named);
            respond(path, 0, named);
            break;
        case Answer::Existing:
            respond(path, 0, named);
            break;
        case Answer::NotAPicture: {
            QFile text(file_);
            if (text.open(QIODevice::WriteOnly)) text.write("not a picture\n");
            text.close();
            respond(path, 0, named);
            break;
        }
    }
    return QDBusObjectPath(path);
}

void FakeScreenshotPortal::paint() {
    QImage picture(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) picture.setPixel(x, y, PortalPattern(x, y));
    }
    picture.save(file_, "PNG");
}

void FakeScreenshotPortal::end() {
    // Answered in turn after everything sent before it: then all that is on the bus.
    (void)bus_.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    std::_Exit(0);
}

void FakeScreenshotPortal::respond(const QString& path, uint code, const QVariantMap& results,
                                   int delay) {
    // After the method's reply, as the real portals do.
    QTimer::singleShot(delay, this, [this, path, code, results] {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << code << results;
        bus_.send(signal);
    });
}

}  // namespace grablet::test
