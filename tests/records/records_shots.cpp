// Pictures of the records window for people to look at: a record like the
// demo's in English, Czech and Russian, each page. Writes PNG files into the
// folder given as the argument; run it with QT_SCALE_FACTOR=2 for the large
// look.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <cmath>

#include "lang/Lang.h"
#include "lang/ProgramEvents.h"
#include "records/Records.h"
#include "recordswin/RecordOpen.h"
#include "recordswin/RecordsWindow.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "units/Units.h"

using namespace velkor;

namespace {

void FillStore(TRecordStore& store, const QString& description) {
    TZaznam header{description, "Maker 3", "Valve DN20", "3.60", 2, 30, 55};
    store.AddHeader(header);
    const int record = store.RecordCount() - 1;
    for (int s = 0; s < 36; ++s) {
        const double wave = std::sin(s * 0.45);
        const int seconds = 10 * 3600 + 10 * s;
        store.AddSample({record, "09.12.2026",
                         QString("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QChar('0'))
                             .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                             .arg(seconds % 60, 2, 10, QChar('0')),
                         QString::number(8200 * (1 + 0.03 * wave), 'f', 6),
                         QString::number(265 * (1 + 0.015 * wave), 'f', 6)});
    }
    store.SelectRecord(store.RecordCount() - 1);
}

// The shipped language folder, copied so that to-do files land there.
QString LanguageCopy(const test::TempDir& dir) {
    const QString target = QString::fromStdString((dir.Path() / "language").string()) + "/";
    QDir().mkpath(target);
    const QDir source(VELKOR_LANGUAGE_SOURCE);
    for (const QString& name : source.entryList({"messages*"}, QDir::Files))
        QFile::copy(source.filePath(name), target + name);
    return target;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString(argv[1]) + "/" : QString("./");
    test::TempDir dir;
    TLanguages languages(LanguageCopy(dir));
    languages.LoadLanguageList();
    const TCatalogScope catalog(languages);
    TUnits units;
    units.FlowUnit = 5;
    TScriptedPrompt prompt;
    TProgramEvents events;
    TRecordStore store;
    TRecordsF win({store, units, prompt, events});
    win.show();
    for (const auto& [language, name, description] :
         {std::tuple{0, "en", "Floor 2  east"}, std::tuple{1, "cz", "Staré čerpadlo"},
          std::tuple{5, "ru", "Стояк Б"}}) {
        languages.SetCurrentLanguage(language);
        languages.LoadCatalog();
        emit events.LanguageChanged();
        FillStore(store, QString::fromUtf8(description));
        win.ShowRecord();
        for (int page = 0; page < win.PageControl1->count(); ++page) {
            win.PageControl1->setCurrentIndex(page);
            QCoreApplication::processEvents();
            win.grab().save(out + QString("records_%1_%2.png").arg(name).arg(page));
        }
        // The record chooser over the records read so far.
        TRecordOpenF chooser;
        chooser.FillRecords(store);
        chooser.show();
        QCoreApplication::processEvents();
        chooser.grab().save(out + QString("chooser_%1.png").arg(name));
    }
    return 0;
}
