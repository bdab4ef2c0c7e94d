// The menus made from their table (MenuTable.cpp): building them with their
// keys and handlers, their captions before and after a language is applied,
// and which items are offered.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include "device/InstrumentIndicator.h"
#include "lang/Lang.h"
#include "lang/Mnemonics.h"
#include "mainwin/MainF.h"

namespace velkor {

QList<QKeySequence> MenuKeys(const TMenuKeys& keys) {
    QList<QKeySequence> list;
    for (const QKeyCombination own : {keys.Own, keys.Also})
        if (own != QKeyCombination()) list << QKeySequence(own);
    if (keys.Standard == QKeySequence::UnknownKey) return list;
    const QList<QKeySequence> desktop = keys.EveryBinding
                                            ? QKeySequence::keyBindings(keys.Standard)
                                            : QList<QKeySequence>{QKeySequence(keys.Standard)};
    for (const QKeySequence& key : desktop)
        if (!list.contains(key)) list << key;
    return list;
}

QString MenuCaption(const TMenuRow& row) {
    if (!row.Catalog) return QString::fromUtf8(row.Design);
    return row.Ellipsis ? TranslateEllipsis(row.Catalog) : Translate(row.Catalog);
}

void TMainF::BuildMenus() {
    for (const TMenuRow& row : MenuTable()) {
        QMenu* in = row.In ? this->*row.In : nullptr;
        const bool topLevel = row.Kind == MenuRowKind::Menu || row.Kind == MenuRowKind::TreePopup;
        // A row placed in no menu shows nowhere; the menu table test names it.
        if (!topLevel && !in) continue;
        QMenu* made = nullptr;
        switch (row.Kind) {
            case MenuRowKind::Menu:
                made = menuBar()->addMenu(QString());
                break;
            case MenuRowKind::TreePopup:
                made = new QMenu(PrjTree);
                PrjTree->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(PrjTree, &QWidget::customContextMenuRequested, this,
                        [this, popup = made](const QPoint& at) {
                            popup->popup(PrjTree->viewport()->mapToGlobal(at));
                        });
                break;
            case MenuRowKind::Submenu:
                made = in->addMenu(QString());
                // Its rule reads lists that change without a command (a recent file gone).
                connect(in, &QMenu::aboutToShow, this, [this, &row, made] {
                    made->menuAction()->setEnabled(MenuItemOffered(row));
                });
                break;
            case MenuRowKind::Separator:
                in->addSeparator();
                break;
            case MenuRowKind::Heading:
            case MenuRowKind::Item:
                AddMenuItem(row, in);
                break;
        }
        if (made) {
            made->setObjectName(row.Name);
            this->*row.Menu = made;
        }
    }
}

void TMainF::AddMenuItem(const TMenuRow& row, QMenu* menu) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(row.Name);
    this->*row.Action = item;
    if (row.Kind == MenuRowKind::Heading) {
        item->setEnabled(false);
        return;
    }
    if (row.Hidden) item->setVisible(false);
    const QList<QKeySequence> keys = MenuKeys(row.Keys);
    if (!keys.isEmpty()) item->setShortcuts(keys);
    if (row.Keys.Context != Qt::WindowShortcut) item->setShortcutContext(row.Keys.Context);
    // Keys of a widget's own act where the widget that owns the menu has the focus.
    if (row.Keys.Context == Qt::WidgetShortcut) menu->parentWidget()->addAction(item);
    // A key or a stale item never runs a command its row does not offer now.
    if (row.Run)
        connect(item, &QAction::triggered, this, [this, &row] {
            if (MenuItemOffered(row)) (this->*row.Run)();
        });
}

// design: the captions the menus have before a language is applied (the
// catalog's where a row has none); otherwise the translated ones.
void TMainF::SetMenuCaptions(bool design) {
    for (const TMenuRow& row : MenuTable()) {
        if (!row.Catalog && !(design && row.Design)) continue;
        const QString caption =
            design && row.Design ? QString::fromUtf8(row.Design) : MenuCaption(row);
        if (row.Action)
            (this->*row.Action)->setText(caption);
        else
            (this->*row.Menu)->setTitle(caption);
    }
}

bool TMainF::InstrumentAbsent() const { return indicator_ && !indicator_->Present(); }

bool TMainF::MenuItemOffered(const TMenuRow& row) const {
    const bool busy = desk_->Busy();
    if ((row.Off & OffWhileEditing) && (ProjectConfirmPending || BranchConfirmPending))
        return false;
    if ((row.Off & OffWhileBusy) && busy) return false;
    if ((row.Off & OffWhileProjectHeld) && busy && desk_->ProjectHeld()) return false;
    if ((row.Off & OffWithoutInstrument) && InstrumentAbsent()) return false;
    return !row.Enabled || row.Enabled(*this);
}

QAction* TMainF::CommandItem(const TMenuRow& row) const {
    if (row.Kind == MenuRowKind::Item) return this->*row.Action;
    if (row.Kind == MenuRowKind::Submenu) return (this->*row.Menu)->menuAction();
    return nullptr;
}

void TMainF::UpdateMenuItems() {
    for (const TMenuRow& row : MenuTable())
        if (QAction* item = CommandItem(row)) item->setEnabled(MenuItemOffered(row));
}

void TMainF::EnableMenus(bool enable) {
    if (enable) {
        UpdateCommands();
        return;
    }
    for (const TMenuRow& row : MenuTable())
        if (QAction* item = CommandItem(row); item && (row.Off & OffWhileEditing))
            item->setEnabled(false);
    ApplyOperationLock();
}

const TMenuRow& TMainF::RowOf(QAction* TMainF::*item) {
    for (const TMenuRow& row : MenuTable())
        if (row.Action == item) return row;
    Q_UNREACHABLE();
}

bool TMainF::Offered(QAction* TMainF::*item) {
    const TMenuRow& row = RowOf(item);
    if (MenuItemOffered(row)) return true;
    // Says why, where a file dropped or named on the command line would vanish unseen.
    if ((row.Off & OffWhileEditing) && (ProjectConfirmPending || BranchConfirmPending))
        SetStatus(Translate("Confirm or cancel the changes on the page first"));
    else if (desk_->Busy())
        SetStatus(Translate("Wait until the running operation has ended"));
    return false;
}

bool TMainF::HasRecent(RecentKind kind) const { return recent_ && !recent_->Files(kind).isEmpty(); }

void TMainF::ApplyPresence() {
    const bool absent = InstrumentAbsent();
    // The reason an item is not offered shows on it.
    const QString why = absent ? indicator_->StatusText() : QString();
    for (const TMenuRow& row : MenuTable()) {
        if (!(row.Off & OffWithoutInstrument)) continue;
        QAction* item = this->*row.Action;
        if (absent) item->setEnabled(false);
        item->setToolTip(why);
    }
}

}  // namespace velkor
