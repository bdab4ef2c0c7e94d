// velkorflash: writes the upgrade script it carries into a Velkor 10.

#include <QApplication>

#include "prompt/WidgetPrompt.h"
#include "upgrader/BundledScript.h"
#include "upgrader/MainF.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Firm Data Upgrade"));
    // Closing the window ends the program with status 1 (see TMainF).
    QApplication::setQuitOnLastWindowClosed(false);

    velkor::TWidgetPrompt prompt;
    const auto script = velkor::upgrade::OpenBundledScript();
    if (!script) {
        prompt.Inform(QStringLiteral("The upgrade script cannot be opened."),
                      QStringLiteral("Firm Data Upgrade"), velkor::PromptIcon::Error);
        return 1;
    }
    velkor::flash::TMainF window(*script, prompt);
    prompt.SetParent(&window);
    window.show();
    return QApplication::exec();
}
