#include "lang/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <utility>
#include <vector>

namespace velkor {

namespace {

bool IsCaptionLine(const QString& caption) {
    return caption.isEmpty() || caption.trimmed().startsWith(u'-');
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

namespace {

// The letters a caption may be marked by, best first: word starts, then any
// letter or digit; each letter once, lower-cased.
std::vector<std::pair<char32_t, qsizetype>> Candidates(const QString& caption) {
    std::vector<std::pair<char32_t, qsizetype>> found;
    if (IsCaptionLine(caption)) return found;
    const auto add = [&](qsizetype i) {
        const char32_t letter = caption[i].toLower().unicode();
        for (const auto& [taken, at] : found)
            if (taken == letter) return;
        found.emplace_back(letter, i);
    };
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i].isLetterOrNumber() && (i == 0 || !caption[i - 1].isLetterOrNumber())) add(i);
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i].isLetterOrNumber()) add(i);
    return found;
}

// Letters for the captions: each takes its best free letter in turn; one
// left without takes a letter from a caption that can move to a free one
// (shortest chain of such moves), so a menu has as many marked items as its
// letters allow. taken holds letters already in use and gains the new ones.
std::vector<qsizetype> ChooseLetters(const QStringList& captions, std::map<char32_t, int>& taken) {
    const qsizetype n = captions.size();
    std::vector<std::vector<std::pair<char32_t, qsizetype>>> options(n);
    std::vector<qsizetype> chosen(n, -1);
    std::vector<char32_t> letterOf(n, 0);
    for (qsizetype i = 0; i < n; ++i) options[i] = Candidates(captions[i]);
    const auto take = [&](qsizetype item, std::size_t option) {
        const auto& [letter, at] = options[item][option];
        taken[letter] = int(item);
        chosen[item] = at;
        letterOf[item] = letter;
    };
    for (qsizetype i = 0; i < n; ++i)
        for (std::size_t o = 0; o < options[i].size(); ++o)
            if (!taken.count(options[i][o].first)) {
                take(i, o);
                break;
            }
    for (qsizetype start = 0; start < n; ++start) {
        if (chosen[start] >= 0 || options[start].empty()) continue;
        // Breadth first over the captions holding a wanted letter.
        std::map<qsizetype, std::pair<qsizetype, std::size_t>> cameFrom;  // item -> (from, option)
        std::vector<qsizetype> queue{start};
        cameFrom[start] = {-1, 0};
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const qsizetype item = queue[q];
            for (std::size_t o = 0; o < options[item].size(); ++o) {
                const auto holder = taken.find(options[item][o].first);
                if (holder == taken.end()) {
                    // Each caption on the chain takes the letter of the next one.
                    for (qsizetype at = item, option = qsizetype(o); at >= 0;) {
                        const auto [from, fromOption] = cameFrom[at];
                        take(at, std::size_t(option));
                        at = from;
                        option = qsizetype(fromOption);
                    }
                    queue.clear();
                    break;
                }
                if (holder->second >= 0 && !cameFrom.count(holder->second)) {
                    cameFrom[holder->second] = {item, o};
                    queue.push_back(holder->second);
                }
            }
        }
    }
    return chosen;
}

QString Marked(const QString& caption, qsizetype at) {
    QString text = caption;
    text.replace(u'&', QStringLiteral("&&"));
    // Each "&" before the letter was doubled.
    if (at >= 0) text.insert(at + caption.left(at).count(u'&'), u'&');
    return text;
}

}  // namespace

QStringList WithMnemonics(const QStringList& captions, const QStringList& hidden) {
    std::map<char32_t, int> taken;
    const std::vector<qsizetype> shown = ChooseLetters(captions, taken);
    // Hidden captions only take what the shown ones left; their letters
    // cannot move the shown ones.
    for (auto& entry : taken) entry.second = -1;
    const std::vector<qsizetype> rest = ChooseLetters(hidden, taken);
    QStringList marked;
    for (qsizetype i = 0; i < captions.size(); ++i) marked << Marked(captions[i], shown[i]);
    for (qsizetype i = 0; i < hidden.size(); ++i) marked << Marked(hidden[i], rest[i]);
    return marked;
}

void AssignMnemonics(QMenu* menu) {
    // Unique among the items the user sees; hidden ones get what is left.
    QList<QAction*> shown, hidden;
    QStringList shownCaptions, hiddenCaptions;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const bool visible = action->isVisible();
        (visible ? shown : hidden) << action;
        (visible ? shownCaptions : hiddenCaptions) << WithoutMnemonic(action->text());
    }
    const QStringList marked = WithMnemonics(shownCaptions, hiddenCaptions);
    const QList<QAction*> items = shown + hidden;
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
