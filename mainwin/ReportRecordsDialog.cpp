/*
 * Collects the records a report can include and lets the user tick them. ReportRecordChoices puts
 * the folder's files first and the store's records after them; ChooseReportRecords shows one row
 * for each choice in that order and, once confirmed, writes the ticks back by row number. Row i
 * must therefore stay choice i: sorting the list or inserting a row would put ticks on the wrong
 * records.
 */
#include "mainwin/ReportRecordsDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/Lang.h"
#include "recordswin/RecordOpen.h"

namespace velkor {

std::vector<TReportRecordChoice> ReportRecordChoices(const QString& folder,
                                                     const TRecordStore& store) {
    std::vector<TReportRecordChoice> choices;
    const QDir dir(folder);
    // An empty folder name is caught here because QDir takes it as the current directory, whose
    // files would then be offered.
    const QFileInfoList files = folder.isEmpty() ? QFileInfoList()
                                                 : dir.entryInfoList({QStringLiteral("*.r780")},
                                                                     QDir::Files | QDir::Readable,
                                                                     QDir::Name | QDir::IgnoreCase);
    // By name and date only: the report reads a ticked file on its worker.
    for (const QFileInfo& file : files) {
        TReportRecordChoice choice;
        // Dated as the instrument's records below it are, in any language.
        choice.Label = file.fileName() + u'\n' +
                       file.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        choice.Record = HandoverRecordFile(file.filePath());
        choices.push_back(std::move(choice));
    }
    // The instrument's records, their samples sorted out in one pass.
    std::vector<THandoverRecord> read(std::size_t(store.RecordCount()));
    for (std::size_t i = 0; i < read.size(); ++i) read[i].Header = store.Headers()[i];
    // Each sample goes to the record its index names, so a record's samples keep the store's
    // order. With three records, indices 0 to 2 are filed and -1 or 3 is passed over.
    for (const TZaznamData& sample : store.Samples())
        if (sample.RecordIndex >= 0 && sample.RecordIndex < store.RecordCount())
            read[std::size_t(sample.RecordIndex)].Samples.push_back(sample);
    // Read below by the same index as the headers, so it has to hold one summary for each record,
    // in the store's order.
    const std::vector<TRecordSummary> summaries = RecordSummaries(store);
    for (std::size_t i = 0; i < read.size(); ++i) {
        TReportRecordChoice choice;
        choice.Label = Translate("Read from the instrument") + u'\n' +
                       RecordLine(read[i].Header, summaries[i]);
        // A record without samples would make a page of empty figures.
        if (read[i].Samples.empty()) choice.Problem = Translate("The record holds no samples");
        // Moved only now, because the label and the test for samples above still read this record.
        choice.Record = std::move(read[i]);
        choices.push_back(std::move(choice));
    }
    return choices;
}

bool ChooseReportRecords(QWidget* parent, std::vector<TReportRecordChoice>& choices) {
    QDialog dialog(parent);
    dialog.setObjectName("ReportRecordsDialog");
    dialog.setWindowTitle(Translate("Commissioning report"));
    // The widgets made with new belong to the dialog, and the items to the list, so all of them go
    // when the dialog leaves scope.
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(Translate("Records to include in the report"), &dialog);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    list->setAccessibleName(label->text());
    const QFontMetrics metrics = list->fontMetrics();
    // Three lines a record, their facts in full, five records in sight.
    list->setMinimumSize(metrics.averageCharWidth() * 100, metrics.height() * 18);
    list->setAlternatingRowColors(true);
    for (const TReportRecordChoice& choice : choices) {
        auto* item = new QListWidgetItem(choice.Label, list);
        // The line break becomes a comma for screen readers: a label of two lines, "a" and "b", is
        // read as "a, b".
        item->setData(Qt::AccessibleTextRole,
                      QString(choice.Label).replace(u'\n', QStringLiteral(", ")));
        if (choice.Problem.isEmpty()) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(choice.Checked ? Qt::Checked : Qt::Unchecked);
        } else {
            // Without flags the row is greyed and can be neither selected nor ticked. It gets no
            // check state, so no box is drawn beside it.
            item->setFlags(Qt::NoItemFlags);
            item->setText(choice.Label + u'\n' + choice.Problem);
            item->setToolTip(choice.Problem);
        }
    }
    if (choices.empty()) {
        // This row has no choice behind it. The loop that reads the ticks counts choices, not
        // rows, so it never reaches it.
        auto* none = new QListWidgetItem(Translate("No records"), list);
        none->setFlags(Qt::NoItemFlags);
    }
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate("Cancel"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Enter or a double click on a line ticks it, as Space does.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, [](QListWidgetItem* item) {
        // Keeps a row that can't be ticked from getting a check state, which would make a box
        // appear.
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    // Cancel leaves before the choices are touched, so they keep the ticks they came with.
    if (dialog.exec() != QDialog::Accepted) return false;
    // A choice with a problem ends up unticked even if it came in ticked.
    for (std::size_t i = 0; i < choices.size(); ++i)
        choices[i].Checked =
            choices[i].Problem.isEmpty() && list->item(int(i))->checkState() == Qt::Checked;
    return true;
}

}  // namespace velkor
