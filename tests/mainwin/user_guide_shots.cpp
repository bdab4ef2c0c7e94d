// Pictures of the user guide for people to look at: the guide of each
// language given (an index of the language list) shown on each of its chapters.
//
//     user_guide_shots LANGUAGE_FOLDER OUT_FOLDER INDEX...

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTimer>

#include "lang/Lang.h"
#include "mainwin/UserGuide.h"

using namespace velkor;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    TLanguages languages(args[1]);
    languages.LoadLanguageList();
    const TCatalogScope scope(languages);
    TUserGuideF guide;
    guide.show();
    for (const QString& index : args.mid(3)) {
        languages.SetCurrentLanguage(index.toInt());
        languages.LoadCatalog();
        guide.ApplyLanguage();
        for (int row = 0; row < guide.Contents->count(); ++row) {
            guide.Contents->setCurrentRow(row);
            QCoreApplication::processEvents();
            guide.grab().save(
                QDir(args[2]).filePath(QString("guide_%1_%2.png").arg(index).arg(row)));
        }
    }
    return 0;
}
