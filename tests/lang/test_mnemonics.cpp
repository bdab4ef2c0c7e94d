/*
 * Checks how menu captions get their keyboard letters, marked by an ampersand, and how the marks
 * are taken off again. Each row of the table gives plain captions and the exact marked result. The
 * same row then serves to check that letters do not repeat and that unmarking leads back to the
 * plain captions. A second test covers items that are hidden and therefore come last.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "lang/Mnemonics.h"

namespace velkor {
namespace {

TEST(Mnemonics, EachCaptionGetsAFreeLetterWordStartsFirst) {
    // In the chain row, "Open project" could take O or P at a word start. The last "Open..." has
    // only O, P, E and N, and three of those belong to the captions before, so it gets P and "Open
    // project" moves on to R. With "Ab", "Ba" and "ab" both letters are gone and the third stays
    // unmarked.
    const struct {
        const char* Name;
        QStringList Captions;
        QStringList Marked;
    } cases[] = {
        {"menu bar",
         {"File", "Edit", "Print", "Options"},
         {"&File", "&Edit", "&Print", "&Options"}},
        {"second word", {"Save", "Save as..."}, {"&Save", "Save &as..."}},
        {"inside a word", {"Open", "Oz"}, {"&Open", "O&z"}},
        // A caption without a free letter takes one from a caption that can move.
        {"one moves over", {"Open", "Oz", "OOO"}, {"O&pen", "O&z", "&OOO"}},
        {"chain of moves",
         {"New", "Open...", "Export", "Open project", "Open..."},
         {"&New", "&Open...", "&Export", "Open p&roject", "O&pen..."}},
        {"no letter left", {"Ab", "Ba", "ab"}, {"&Ab", "&Ba", "ab"}},
        {"caption lines",
         {"------ PC Projects ------", "New"},
         {"------ PC Projects ------", "&New"}},
        {"ampersand", {"A & B", "Bold"}, {"&A && B", "&Bold"}},
        {"ampersand before", {"& more", "Mine"}, {"&& &more", "M&ine"}},
        {"other scripts",
         {"Soubor", "Úpravy", "Файл", "Правка"},
         {"&Soubor", "&Úpravy", "&Файл", "&Правка"}},
        {"case blind", {"New", "next"}, {"&New", "n&ext"}},
        {"empty", {""}, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithMnemonics(c.Captions).join('|').toStdString(),
                  c.Marked.join('|').toStdString())
            << c.Name;
        std::set<QChar> letters;
        for (const QString& marked : c.Marked) {
            const qsizetype at = marked.indexOf(QRegularExpression("&[^&]"));
            if (at >= 0) {
                EXPECT_TRUE(letters.insert(marked[at + 1].toLower()).second) << c.Name;
            }
        }
        // Unmarking must also turn a doubled ampersand back into one: "&A && B" becomes "A & B".
        for (qsizetype i = 0; i < c.Marked.size(); ++i)
            EXPECT_EQ(WithoutMnemonic(c.Marked[i]), c.Captions[i]) << c.Name;
    }
}

// Hidden items never take a letter from a shown one; they get what is left.
TEST(Mnemonics, HiddenCaptionsTakeOnlyTheLettersLeft) {
    // P belongs to the shown caption and S to the first hidden one, so "Setup page..." falls back
    // to its E.
    EXPECT_EQ(WithMnemonics({"Print..."}, {"Setup printer...", "Setup page..."}),
              QStringList({"&Print...", "&Setup printer...", "S&etup page..."}));
    // "Pa" could move to A and free the P, but a shown caption does not give way to a hidden one.
    EXPECT_EQ(WithMnemonics({"Pa"}, {"P"}), QStringList({"&Pa", "P"}));
}

}  // namespace
}  // namespace velkor
