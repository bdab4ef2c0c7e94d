/*
 * Shows a store's records in a modal list and makes the chosen one current. ChooseRecord fills the
 * dialog, runs it and hands ChosenIndex to the store; the list must be filled before it is shown,
 * because showEvent selects its first row. Selection changes, a double click and Ok keep
 * ChosenIndex in step with the list, where a row number is also the record's index in the store.
 */
#include "recordswin/RecordOpen.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <vector>

#include "lang/Lang.h"
#include "prompt/WindowPlace.h"
#include "records/Records.h"

namespace velkor {

namespace {

// Wide enough for a record's line: its name and valve, then its first sample,
// duration and number of samples, so that records read alike tell apart.
constexpr QSize ClientSize(620, 329);
constexpr int ListHeight = 273;
constexpr int IconSide = 32;
constexpr QSize ButtonSize(75, 25);
constexpr int Margin = 6;
constexpr int LabelTop = 277;
constexpr int LabelHeight = 16;
// A light sky blue behind the label.
constexpr char LabelStyle[] = "background-color: #A6CAF0;";

QFont DialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

}  // namespace

TRecordOpenF::TRecordOpenF(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ClientSize);
    setFont(DialogFont());

    RecordListView = new QListWidget(this);
    RecordListView->setGeometry(0, 0, ClientSize.width(), ListHeight);
    RecordListView->setViewMode(QListView::ListMode);
    RecordListView->setIconSize(QSize(IconSide, IconSide));
    RecordListView->setMovement(QListView::Static);
    RecordListView->setResizeMode(QListView::Adjust);
    RecordListView->setUniformItemSizes(true);
    RecordListView->setSelectionMode(QAbstractItemView::SingleSelection);

    diaLabel = new QLabel(this);
    diaLabel->setGeometry(0, LabelTop, ClientSize.width(), LabelHeight);
    diaLabel->setAlignment(Qt::AlignCenter);
    diaLabel->setStyleSheet(QString::fromLatin1(LabelStyle));

    // With the sizes above the buttons start at 329 - 6 - 25 = 298, just under the label, which
    // ends at 293. Ok stands at x = 620 - 6 - 75 = 539 and Cancel, placed from it, at 458.
    const int buttonTop = ClientSize.height() - Margin - ButtonSize.height();
    diaOk = new QPushButton(this);
    diaOk->setGeometry(ClientSize.width() - Margin - ButtonSize.width(), buttonTop,
                       ButtonSize.width(), ButtonSize.height());
    diaOk->setDefault(true);
    diaCancel = new QPushButton(this);
    diaCancel->setGeometry(diaOk->x() - Margin - ButtonSize.width(), buttonTop, ButtonSize.width(),
                           ButtonSize.height());

    connect(RecordListView, &QListWidget::itemSelectionChanged, this, &TRecordOpenF::CmSelectItem);
    // Emitted only for a double click on an item, never on the empty space.
    connect(RecordListView, &QListWidget::itemDoubleClicked, this, &TRecordOpenF::CmDblClick);
    connect(diaOk, &QPushButton::clicked, this, &TRecordOpenF::diaOkClick);
    connect(diaCancel, &QPushButton::clicked, this, &QDialog::reject);
    CmShow();
}

QString RecordLine(const TZaznam& header, const TRecordSummary& summary) {
    // Trimming drops the joining blank when the maker or the type is missing; with both missing
    // the dash is left out too.
    const QString valve = (header.Valve_Manufacturer + u' ' + header.Valve_Type).trimmed();
    QString first = header.Description;
    if (!valve.isEmpty()) first += QStringLiteral("  \u2014  ") + valve;
    QStringList facts;
    // A record without samples has no start to show, but its count of 0 is still given, so the
    // second line is not empty.
    if (summary.Samples > 0) facts << (summary.FirstDate + u' ' + summary.FirstTime).trimmed();
    if (summary.DurationSeconds)
        facts << Translate("Duration") + QStringLiteral(": ") +
                     DurationText(summary.DurationSeconds);
    facts << Translate("Number of samples") + QStringLiteral(": ") +
                 QString::number(summary.Samples);
    return first + u'\n' + facts.join(QStringLiteral("  \u00b7  "));
}

void TRecordOpenF::FillRecords(const TRecordStore& store) {
    RecordListView->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    // Headers and summaries are read by the same index, so there must be a summary for each
    // header, in the same order.
    const std::vector<TRecordSummary> summaries = RecordSummaries(store);
    for (std::size_t i = 0; i < store.Headers().size(); ++i) {
        auto* item =
            new QListWidgetItem(icon, RecordLine(store.Headers()[i], summaries[i]), RecordListView);
        item->setData(Qt::AccessibleTextRole, item->text().replace(u'\n', QStringLiteral(", ")));
    }
    CmShow();
}

void TRecordOpenF::showEvent(QShowEvent* event) {
    // The reset comes before the first row is selected. Selecting it signals CmSelectItem, which
    // sets ChosenIndex to 0 and enables Ok; the other way round CmShow would wipe that choice.
    CmShow();
    // The row that shows as current is the one chosen: Enter takes it at once.
    if (RecordListView->count() > 0) {
        RecordListView->setCurrentRow(0);
        RecordListView->setFocus();
    }
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TRecordOpenF::CmShow() {
    setWindowTitle(Translate("Open record from device"));
    diaLabel->setText(Translate("Select record to open"));
    RecordListView->setAccessibleName(diaLabel->text());
    diaOk->setText(Translate("Ok"));
    diaCancel->setText(Translate("Cancel"));
    // When no row was selected, as in the constructor, clearing signals nothing, so the choice and
    // the Ok button are reset here directly.
    RecordListView->clearSelection();
    ChosenIndex = -1;
    diaOk->setEnabled(false);
}

void TRecordOpenF::CmSelectItem() {
    ChosenIndex = SelectedIndex();
    diaOk->setEnabled(ChosenIndex >= 0);
}

void TRecordOpenF::CmDblClick(QListWidgetItem* item) {
    // ChosenIndex is taken from the clicked item itself, and an item that is not selected does not
    // close the dialog.
    if (!item || !item->isSelected()) return;
    ChosenIndex = RecordListView->row(item);
    accept();
}

void TRecordOpenF::diaOkClick() {
    ChosenIndex = SelectedIndex();
    if (ChosenIndex >= 0) accept();
}

int TRecordOpenF::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = RecordListView->selectedItems();
    return selected.isEmpty() ? -1 : RecordListView->row(selected.front());
}

bool ChooseRecord(QWidget* owner, TRecordStore& store) {
    // Read from the records window, the dialog belongs to it.
    QWidget* const parent = DialogOwner(owner);
    TRecordOpenF dialog(parent);
    if (!parent) dialog.setWindowModality(Qt::ApplicationModal);
    dialog.FillRecords(store);
    // Both ways to accept set an index of 0 or more first. With an empty store Ok stays disabled,
    // so the dialog can then only be cancelled.
    if (dialog.exec() != QDialog::Accepted) return false;
    return store.SelectRecord(dialog.ChosenIndex);
}

}  // namespace velkor
