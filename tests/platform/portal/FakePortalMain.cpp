// fake_screenshot_portal ANSWER FILE WIDTH HEIGHT: serves org.freedesktop.portal.Desktop on
// the session bus ($DBUS_SESSION_BUS_ADDRESS) and prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <map>
#include <string>

#include "FakeScreenshotPortal.h"

int main(int argc, char** argv) {
    using Answer = grablet::test::FakeScreenshotPortal::Answer;
    const std::map<std::string, Answer> answers{
        {"picture", Answer::Picture},   {"cancel", Answer::Cancel},
        {"fail", Answer::Fail},         {"never", Answer::Never},
        {"existing", Answer::Existing}, {"not-a-picture", Answer::NotAPicture},
        {"slow", Answer::Slow},         {"forged-first", Answer::ForgedFirst}};
    if (argc != 5 || answers.count(argv[1]) == 0) {
        std::fprintf(stderr,
                     "usage: %s picture|cancel|fail|never|existing|not-a-picture|slow|forged-first "
                     "FILE W H\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    grablet::test::FakeScreenshotPortal portal(bus, answers.at(argv[1]),
                                               QString::fromLocal8Bit(argv[2]), std::stoi(argv[3]),
                                               std::stoi(argv[4]));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: cannot serve on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
