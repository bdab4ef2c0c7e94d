#pragma once
// Keyboard mnemonics (Alt+letter) for translated captions. The catalogs hold
// plain texts, so the letters are chosen after each translation: the first
// letter of a caption not yet taken among its neighbours, word starts first.

#include <QString>
#include <QStringList>

class QMenuBar;
class QMenu;

namespace velkor {

// The captions with one "&" each where a free letter exists; a literal "&"
// in a caption is doubled. Captions that are caption lines ("--- x ---") or
// empty get none.
QStringList WithMnemonics(const QStringList& captions);

// The caption without its mnemonic marker.
QString WithoutMnemonic(const QString& caption);

// Gives the bar's menus, and the items of each menu, their mnemonics.
void AssignMnemonics(QMenuBar* bar);
void AssignMnemonics(QMenu* menu);

}  // namespace velkor
