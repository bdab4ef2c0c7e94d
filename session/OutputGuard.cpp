/*
 * Stops an output from replacing a file it is made from: the output path is compared with the
 * inputs, and a match is reported to the user and returned to the caller.
 */
#include "session/OutputGuard.h"

#include <QDir>
#include <QFileInfo>

#include "fileio/FileIdentity.h"
#include "lang/Lang.h"
#include "prompt/Prompt.h"

namespace velkor {

// True means the caller must not write; the user has already been told why.
bool RefuseOverwritingInput(TPrompt& prompt, const QString& title, const QString& output,
                            const QStringList& inputs) {
    // Inputs without a file come as empty strings and are dropped before the comparison.
    QStringList named = inputs;
    named.removeAll(QString());
    const QString input = InputOverwrittenBy(output, named);
    if (input.isEmpty()) return false;
    QString text = TranslateFormat("%s is a file this output is made from. Choose another name.",
                                   QDir::toNativeSeparators(output));
    // Another name of the file (a link) is named too.
    if (QDir::cleanPath(QFileInfo(output).absoluteFilePath()) !=
        QDir::cleanPath(QFileInfo(input).absoluteFilePath()))
        text += QStringLiteral(" (") + QDir::toNativeSeparators(input) + u')';
    prompt.Inform(text, title, PromptIcon::Warning);
    return true;
}

}  // namespace velkor
