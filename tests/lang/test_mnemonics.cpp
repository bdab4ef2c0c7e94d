#include <gtest/gtest.h>

#include "Mnemonics.h"

namespace velkor {
namespace {

TEST(Mnemonics, EachCaptionGetsAFreeLetterWordStartsFirst) {
    const struct {
        const char* Name;
        QStringList Captions;
        QStringList Marked;
    } cases[] = {
        {"menu bar",
         {"File", "Edit", "Print", "Options"},
         {"&File", "&Edit", "&Print", "&Options"}},
        {"second word", {"Save", "Save as..."}, {"&Save", "Save &as..."}},
        {"inside a word", {"Open", "Oz", "OOO"}, {"&Open", "O&z", "OOO"}},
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
        EXPECT_EQ(WithMnemonics(c.Captions), c.Marked) << c.Name;
        for (qsizetype i = 0; i < c.Marked.size(); ++i)
            EXPECT_EQ(WithoutMnemonic(c.Marked[i]), c.Captions[i]) << c.Name;
    }
}

}  // namespace
}  // namespace velkor
