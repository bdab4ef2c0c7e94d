#pragma once
// An output never replaces a file it is made from: every save dialog of the
// windows asks here before it writes.

#include <QString>
#include <QStringList>

namespace velkor {

class TPrompt;

// Says so, naming both files, and gives true when output is one of inputs
// (through any link); empty inputs are skipped.
bool RefuseOverwritingInput(TPrompt& prompt, const QString& title, const QString& output,
                            const QStringList& inputs);

}  // namespace velkor
