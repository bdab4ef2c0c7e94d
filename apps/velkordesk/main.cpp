// Velkordesk: creates the program-wide objects, the windows, and runs the
// message loop.

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <exception>

#include "device/DeviceConfig.h"
#include "device/DeviceText.h"
#include "device/InstrumentIndicator.h"
#include "device/ValveDatabase.h"
#include "fileio/AppFolders.h"
#include "fileio/TempNames.h"
#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "mainwin/MainF.h"
#include "prompt/WidgetPrompt.h"
#include "units/Units.h"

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

    const velkor::TAppFolders folders = velkor::AppFolders();
    velkor::RemoveStaleProgramTemporaries();  // what a killed run left in the temporary folder
    const QStringList arguments = QCoreApplication::arguments();
    const QString startFile = arguments.size() > 1 ? arguments.at(1) : QString();

    velkor::TLanguages languages(folders.LanguageFolder);
    const velkor::TCatalogScope catalog(languages);
    velkor::TDeviceTextCodec codec;
    velkor::TUnits units;
    velkor::TValveDatabase valves(codec);
    velkor::DeviceConfig config;
    velkor::TWidgetPrompt prompt;
    velkor::TDeviceSession session([](const QString& text) { return velkor::Translate(text); });
    velkor::TSettings settings;
    velkor::TProgramEvents events;

    velkor::TMainF mainWindow(velkor::TMainContext{languages, codec, units, valves, config, prompt,
                                                   session, settings, events, folders.SettingsFile,
                                                   folders.CacheFolder});
    prompt.SetParent(&mainWindow);
    // The records window, record dialog and print preview join here as they come.
    QObject::connect(&mainWindow, &velkor::TMainF::Terminated, &app,
                     [](int code) { QCoreApplication::exit(code); });
    // Whether the instrument is plugged in, shown live without a frame sent.
    velkor::TInstrumentIndicator indicator;
    mainWindow.WatchInstrument(indicator);
    // The file named on the command line (what a desktop's "Open with" passes),
    // opened after the start sequence as a drop would be.
    if (!startFile.isEmpty())
        QObject::connect(&mainWindow, &velkor::TMainF::Started, &mainWindow, [&] {
            if (!mainWindow.OpenPath(QFileInfo(startFile).absoluteFilePath()) &&
                !velkor::TMainF::Openable(startFile))
                prompt.Inform(
                    velkor::TranslateFormat(
                        "%s is not a project file, a record file or a calculator workbook",
                        startFile),
                    velkor::Translate("Error"), velkor::PromptIcon::Error);
        });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
    mainWindow.show();
    mainWindow.StartLater();
    return app.exec();
}
