#pragma once
// The main window's menus as one table (MenuTable.cpp): each menu, item,
// heading and separator of the menu bar and of the tree's popup is one row,
// in the order the menus show them. Building the menus, their captions in
// every language, the handlers and the enabling all read the rows.

#include <QKeySequence>

class QAction;
class QMenu;

namespace velkor {

class TMainF;

enum class MenuRowKind {
    Menu,       // a menu of the menu bar
    TreePopup,  // the tree's popup menu
    Submenu,    // a menu inside a menu, offered like an item; asked again when its menu opens
    Item,
    Heading,  // a caption line, never enabled
    Separator,
};

// When an item is turned off whatever its rule says.
enum MenuOff : unsigned {
    OffWhileEditing = 1u << 0,       // a page holds unconfirmed edits (a confirm panel shows)
    OffWhileBusy = 1u << 1,          // a device operation runs
    OffWhileProjectHeld = 1u << 2,   // replaces or edits the project an operation reads or writes
    OffWithoutInstrument = 1u << 3,  // no instrument is plugged in; the item says why
};

// An item's keys: the program's own first, then the desktop's.
struct TMenuKeys {
    QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
    bool EveryBinding = false;  // every key the desktop binds to Standard, not only its first
    QKeyCombination Own{};
    QKeyCombination Also{};  // a second key of the program's own
    Qt::ShortcutContext Context = Qt::WindowShortcut;
};

struct TMenuRow {
    MenuRowKind Kind = MenuRowKind::Item;
    // The object name: the name of the member the row fills.
    const char* Name = nullptr;
    // Item and Heading rows fill Action; Menu, TreePopup and Submenu rows fill Menu.
    QAction* TMainF::*Action = nullptr;
    QMenu* TMainF::*Menu = nullptr;
    // The menu the row belongs to; none for the menu bar's menus and the popup.
    QMenu* TMainF::*In = nullptr;
    // The caption before a language is applied; none: the catalog's caption from the start.
    const char* Design = nullptr;
    // The English catalog text; none: the design caption stays in every language.
    const char* Catalog = nullptr;
    bool Ellipsis = false;  // "..." after the translated caption
    void (TMainF::*Run)() = nullptr;
    // The enable rule; none: on unless an Off condition holds.
    bool (*Enabled)(const TMainF& window) = nullptr;
    unsigned Off = 0;  // MenuOff flags
    TMenuKeys Keys{};
    bool Hidden = false;
};

// The keys an item is given, in order.
QList<QKeySequence> MenuKeys(const TMenuKeys& keys);
// The row's caption in the current language, before the menu's letters are chosen.
QString MenuCaption(const TMenuRow& row);

}  // namespace velkor
