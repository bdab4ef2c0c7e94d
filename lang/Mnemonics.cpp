#include "Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>

namespace velkor {

namespace {

bool IsCaptionLine(const QString& caption) {
    return caption.isEmpty() || caption.trimmed().startsWith(u'-');
}

// The position of the letter to mark, or -1: word starts first, then any
// letter or digit.
qsizetype FreeLetter(const QString& caption, const std::set<char32_t>& taken) {
    const auto free = [&](qsizetype i) {
        const QChar c = caption[i];
        return c.isLetterOrNumber() && !taken.count(c.toLower().unicode());
    };
    for (qsizetype i = 0; i < caption.size(); ++i)
        if ((i == 0 || !caption[i - 1].isLetterOrNumber()) && free(i)) return i;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (free(i)) return i;
    return -1;
}

}  // namespace

QString WithoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // "&&" stands for "&"; a single "&" only marks the next letter.
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                plain += u'&';
                ++i;
            }
            continue;
        }
        plain += caption[i];
    }
    return plain;
}

QStringList WithMnemonics(const QStringList& captions) {
    std::set<char32_t> taken;
    QStringList marked;
    for (const QString& caption : captions) {
        QString text = caption;
        text.replace(u'&', QStringLiteral("&&"));
        const qsizetype at = IsCaptionLine(caption) ? -1 : FreeLetter(caption, taken);
        if (at >= 0) {
            taken.insert(caption[at].toLower().unicode());
            // Each "&" before the letter was doubled.
            text.insert(at + caption.left(at).count(u'&'), u'&');
        }
        marked << text;
    }
    return marked;
}

void AssignMnemonics(QMenu* menu) {
    QList<QAction*> items;
    QStringList captions;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        items << action;
        captions << WithoutMnemonic(action->text());
    }
    const QStringList marked = WithMnemonics(captions);
    for (qsizetype i = 0; i < items.size(); ++i) items[i]->setText(marked[i]);
    for (QAction* action : items)
        if (action->menu()) AssignMnemonics(action->menu());
}

void AssignMnemonics(QMenuBar* bar) {
    QList<QMenu*> menus;
    QStringList titles;
    for (QAction* action : bar->actions()) {
        if (!action->menu()) continue;
        menus << action->menu();
        titles << WithoutMnemonic(action->menu()->title());
    }
    const QStringList marked = WithMnemonics(titles);
    for (qsizetype i = 0; i < menus.size(); ++i) {
        menus[i]->setTitle(marked[i]);
        AssignMnemonics(menus[i]);
    }
}

}  // namespace velkor
