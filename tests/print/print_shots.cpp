// Pictures of the print preview for people to look at: the project report of
// a project file (valve names from the cache files in the working folder)
// and the table report of a record file, and the printer set-up, written as
// PNG files into a folder.
//   print_shots FILE.proj FILE.r780 OUTDIR

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTextBlock>

#include "device/ValveDatabase.h"
#include "output/PrintPreview.h"
#include "output/ProjectReport.h"
#include "project/ProjectFile.h"
#include "records/RecordFile.h"
#include "records/RecordsReport.h"
#include "units/Units.h"

using namespace velkor;

namespace {

void Save(TTiskF& preview, const QString& file) {
    preview.CmAkt();
    preview.show();
    preview.ShowReport();
    const int breakLine = int(preview.Report().Lines().indexOf("\f"));
    if (breakLine > 0) {  // the page break in view
        QTextCursor at(preview.R_Out->document()->findBlockByNumber(breakLine + 8));
        preview.R_Out->setTextCursor(at);
        preview.R_Out->ensureCursorVisible();
    }
    QCoreApplication::processEvents();
    preview.grab().save(file);
    preview.hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    const QString out = QString(argv[3]) + "/";
    TDeviceTextCodec codec;
    codec.ApplyInterfaceLanguage(0);
    TValveDatabase valves(codec);
    valves.LoadValveCache(".");
    TTiskF preview;

    auto project = std::make_unique<TProject>();
    if (ReadProjectFile(*project, argv[1], codec).Failed()) return 1;
    BuildProjectReport(preview.Report(), {*project, codec, valves, 5});
    Save(preview, out + "preview_project.png");

    TRecordStore store;
    if (ReadRecordFile(store, argv[2]).Failed()) return 1;
    BuildRecordsReport(preview.Report(), store.CurrentHeader,
                       RecordTableRows(store, DefaultPressureUnit, 5));
    Save(preview, out + "preview_record.png");

    QPrintDialog dialog(&preview.Printer());  // what the printer set-up shows
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(out + "printer_setup.png");
    return 0;
}
