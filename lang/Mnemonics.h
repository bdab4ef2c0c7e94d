#pragma once
// Keyboard mnemonics (Alt+letter) for translated captions. The catalogs hold
// plain texts, so the letters are chosen after each translation: the first
// letter of a caption not yet taken among its neighbours, word starts first;
// a caption left without one may take a letter from one that can move on.

#include <QString>
#include <QStringList>

class QMenuBar;
class QMenu;

namespace velkor {

// The captions with one "&" each where a free letter exists, unique among
// them; a literal "&" in a caption is doubled. Captions that are caption lines
// ("--- x ---") or empty get none. The hidden captions follow, marked with the
// letters the others left.
QStringList WithMnemonics(const QStringList& captions, const QStringList& hidden = {});

// The caption without its mnemonic marker.
QString WithoutMnemonic(const QString& caption);

// Gives the bar's menus, and the items of each menu, their mnemonics.
void AssignMnemonics(QMenuBar* bar);
void AssignMnemonics(QMenu* menu);

}  // namespace velkor
