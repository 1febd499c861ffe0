#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace grablet::test {

// org.freedesktop.portal.Screenshot as the tests need it: answers every request in one
// chosen way, on the request path the caller's handle_token names.
class FakeScreenshotPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    enum class Answer {
        Picture,         // paints PortalPattern into `file` and names it
        Cancel,          // response 1
        Fail,            // response 2
        Never,           // paints `file` at once, but sends no response at all
        Existing,        // names `file` as it is (old or missing)
        NotAPicture,     // writes text into `file` and names it
        Slow,            // paints `file` at once, names it kSlowAnswer later
        ForgedFirst,     // another connection first names `file`'s sibling forged.png (white),
                         // then the portal answers as Picture kForgedLead later
        Silent,          // the call itself is never answered (no request object)
        AnswerAndEnd,    // answers the call with the request object, then ends at once
        EndUnanswered,   // ends as the call reaches it, answering nothing
        EndWhileAsking,  // answers the call, paints `file`, ends kEndWhileAsking later
        PictureTwice     // as Picture, with the same Response sent twice
    };
    static constexpr int kSlowAnswer = 2000;     // ms
    static constexpr int kForgedLead = 300;      // ms
    static constexpr int kEndWhileAsking = 200;  // ms

    // `log`, where not empty: each call's line ("Screenshot <sender>", "Close <request
    // path>") is appended there.
    FakeScreenshotPortal(QDBusConnection bus, Answer answer, QString file, int width, int height,
                         QString log = {});
    // Appends `line` to the log.
    void note(const QString& line) const;

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options,
                               const QDBusMessage& message);

private:
    void respond(const QString& path, uint code, const QVariantMap& results, int delay = 0);
    void paint();
    // As a portal that crashes: whatever it sent is on the bus, and nothing more comes.
    [[noreturn]] void end();

    QDBusConnection bus_;
    Answer answer_;
    QString file_;
    int width_;
    int height_;
    QString log_;
};

}  // namespace grablet::test
