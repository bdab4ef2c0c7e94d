// Not a test by itself: prints what the instrument indicator says, for
// usb_testbed.py, which plugs and unplugs an emulated instrument around it.
// "present" or "absent" at start and at each change, until stdin closes.
//
//     presence_watch [--poll]
//
// --poll watches the device list once a second instead of hot-plug events.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "device/InstrumentIndicator.h"
#include "link/UsbPresence.h"

namespace {

void Say(bool present) {
    std::printf("%s\n", present ? "present" : "absent");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const bool poll = app.arguments().contains("--poll");
    std::unique_ptr<velkor::TInstrumentIndicator> indicator;
    std::unique_ptr<velkor::TUsbPresence> watch;
    if (poll) {
        watch = velkor::TUsbPresence::Start(
            [](bool present) {
                QMetaObject::invokeMethod(
                    qApp, [present] { Say(present); }, Qt::QueuedConnection);
            },
            1000, false);
        if (!watch) return 2;
        Say(watch->Present());
    } else {
        indicator = std::make_unique<velkor::TInstrumentIndicator>();
        QObject::connect(indicator.get(), &velkor::TInstrumentIndicator::PresenceChanged, &Say);
        Say(indicator->Present());
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}
