// fake_screenshot_portal ANSWER FILE WIDTH HEIGHT [REGISTRY LOG]: serves
// org.freedesktop.portal.Desktop on the session bus ($DBUS_SESSION_BUS_ADDRESS) and prints
// "ready" once it owns the name. REGISTRY: how org.freedesktop.host.portal.Registry answers
// (none: the portal has none, as 1.16); LOG: a file each call is noted in, in order.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>
#include <cstdio>
#include <map>
#include <string>

#include "FakePortalRegistry.h"
#include "FakeScreenshotPortal.h"

int main(int argc, char** argv) {
    using Answer = grablet::test::FakeScreenshotPortal::Answer;
    const std::map<std::string, Answer> answers{{"picture", Answer::Picture},
                                                {"cancel", Answer::Cancel},
                                                {"fail", Answer::Fail},
                                                {"never", Answer::Never},
                                                {"existing", Answer::Existing},
                                                {"not-a-picture", Answer::NotAPicture},
                                                {"slow", Answer::Slow},
                                                {"forged-first", Answer::ForgedFirst},
                                                {"silent", Answer::Silent},
                                                {"answer-and-end", Answer::AnswerAndEnd},
                                                {"end-unanswered", Answer::EndUnanswered},
                                                {"end-while-asking", Answer::EndWhileAsking},
                                                {"picture-twice", Answer::PictureTwice}};
    // The registry's refusals in xdg-desktop-portal 1.22's words; empty: registered.
    const std::map<std::string, QString> registries{
        {"names", QString()},
        {"no-desktop-file",
         QStringLiteral("Could not register app ID: App info not found for '%1'")},
        {"named-already",
         QStringLiteral("Could not register app ID: Connection already associated with an "
                        "application ID")},
        {"refuses", QStringLiteral("Could not register app ID: no")}};
    const bool withRegistry = argc == 7 && std::string(argv[5]) != "none";
    if ((argc != 5 && argc != 7) || answers.count(argv[1]) == 0 ||
        (withRegistry && registries.count(argv[5]) == 0)) {
        std::fprintf(stderr,
                     "usage: %s picture|cancel|fail|never|existing|not-a-picture|slow|forged-first"
                     "|silent|answer-and-end|end-unanswered|end-while-asking|picture-twice FILE W "
                     "H [none|names|no-desktop-file|named-already|refuses LOG]\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    grablet::test::FakeScreenshotPortal portal(
        bus, answers.at(argv[1]), QString::fromLocal8Bit(argv[2]), std::stoi(argv[3]),
        std::stoi(argv[4]), argc == 7 ? QString::fromLocal8Bit(argv[6]) : QString());
    if (withRegistry) {
        const QString refusal = registries.at(argv[5]);
        new grablet::test::FakePortalRegistry(
            &portal, bus, [&portal, refusal](const QString& appId, const QString& sender) {
                portal.note(QStringLiteral("Register %1 %2").arg(appId, sender));
                return refusal.contains(QLatin1String("%1")) ? refusal.arg(appId) : refusal;
            });
    }
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: cannot serve on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
