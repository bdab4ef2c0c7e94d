// Velkordesk: creates the program-wide objects, the windows, and runs the
// message loop.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "DeviceConfig.h"
#include "DeviceText.h"
#include "Lang.h"
#include "MainF.h"
#include "ProgramEvents.h"
#include "Units.h"
#include "ValveDatabase.h"
#include "WidgetPrompt.h"

namespace {

// An error that escapes a handler is shown in a standard box and the loop goes on.
class TVelkordeskApp : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::critical(activeWindow(), applicationName(), error.what());
        } catch (...) {
            QMessageBox::critical(activeWindow(), applicationName(), "Unknown error");
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    TVelkordeskApp app(argc, argv);
    QApplication::setApplicationName(velkor::ProgramTitle);

    velkor::TLanguages languages;
    const velkor::TCatalogScope catalog(languages);
    velkor::TDeviceTextCodec codec;
    velkor::TUnits units;
    velkor::TValveDatabase valves(codec);
    velkor::DeviceConfig config;
    velkor::TWidgetPrompt prompt;
    velkor::TDeviceSession session([](const QString& text) { return velkor::Translate(text); });
    velkor::TSettings settings;
    velkor::TProgramEvents events;

    velkor::TMainF mainWindow(velkor::TMainContext{
        languages, codec, units, valves, config, prompt, session, settings, events, {}, {}});
    prompt.SetParent(&mainWindow);
    // The records window, record dialog and print preview join here as they come.
    QObject::connect(&mainWindow, &velkor::TMainF::Terminated, &app,
                     [](int code) { QCoreApplication::exit(code); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
    mainWindow.show();
    mainWindow.TimerStart->start();
    return app.exec();
}
