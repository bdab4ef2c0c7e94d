// Velkordesk: creates the program-wide objects, the windows, and runs the
// message loop.

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <exception>
#include <optional>
#include <utility>

#include "AppFolders.h"
#include "DeviceConfig.h"
#include "DeviceText.h"
#include "Lang.h"
#include "MainF.h"
#include "ProgramEvents.h"
#include "TempNames.h"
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

// The file named on the command line (what a desktop's "Open with" passes):
// answers the first open-file dialog with it, so that it is opened exactly as
// File > Open would, with the same message when it cannot be read.
class TStartFilePrompt : public velkor::TPrompt {
  public:
    TStartFilePrompt(velkor::TPrompt& prompt, QString file)
        : prompt_(prompt), file_(std::move(file)) {}
    velkor::PromptButton Message(const QString& text, const QString& title, velkor::PromptIcon icon,
                                 const QList<velkor::PromptButton>& buttons) override {
        return prompt_.Message(text, title, icon, buttons);
    }
    std::optional<QString> OpenFileName(const QString& title, const QString& folder,
                                        const QString& filter) override {
        if (file_) return std::exchange(file_, std::nullopt);
        return prompt_.OpenFileName(title, folder, filter);
    }
    std::optional<QString> SaveFileName(const QString& title, const QString& suggested,
                                        const QString& filter) override {
        return prompt_.SaveFileName(title, suggested, filter);
    }
    std::optional<QString> InputText(const QString& title, const QString& label,
                                     const QString& initial) override {
        return prompt_.InputText(title, label, initial);
    }
    bool SetupPrinter(QPrinter& printer, const QString& title) override {
        return prompt_.SetupPrinter(printer, title);
    }

  private:
    velkor::TPrompt& prompt_;
    std::optional<QString> file_;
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
    TStartFilePrompt startPrompt(prompt, startFile);
    velkor::TDeviceSession session([](const QString& text) { return velkor::Translate(text); });
    velkor::TSettings settings;
    velkor::TProgramEvents events;

    velkor::TMainF mainWindow(velkor::TMainContext{
        languages, codec, units, valves, config,
        startFile.isEmpty() ? static_cast<velkor::TPrompt&>(prompt) : startPrompt, session,
        settings, events, folders.SettingsFile, folders.CacheFolder});
    prompt.SetParent(&mainWindow);
    // The records window, record dialog and print preview join here as they come.
    QObject::connect(&mainWindow, &velkor::TMainF::Terminated, &app,
                     [](int code) { QCoreApplication::exit(code); });
    // After the start sequence.
    if (!startFile.isEmpty())
        QObject::connect(&mainWindow, &velkor::TMainF::Started, &mainWindow, [&] {
            if (QFileInfo(startFile).suffix().compare("r780", Qt::CaseInsensitive) == 0)
                mainWindow.actOpenRecordFileExecute();
            else
                mainWindow.actOpenPrjFileExecute();
        });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
    mainWindow.show();
    mainWindow.StartLater();
    return app.exec();
}
