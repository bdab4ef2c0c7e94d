#include "output/PageSetup.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrinter>

namespace velkor {

bool ChoosePageMargins(QWidget* owner, TPageMargins& margins) {
    QPrinter printer;
    // The dialog works in hundredths of a millimetre on an A4 page; whole
    // millimetres come back, cut toward zero.
    const QMarginsF start(margins.Left, margins.Top, margins.Right, margins.Bottom);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, start,
                                      QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    const auto whole = [](double mm) { return int(mm * 100.0 + 0.5) / 100; };
    margins.Left = whole(chosen.left());
    margins.Top = whole(chosen.top());
    margins.Right = whole(chosen.right());
    margins.Bottom = whole(chosen.bottom());
    return true;
}

}  // namespace velkor
