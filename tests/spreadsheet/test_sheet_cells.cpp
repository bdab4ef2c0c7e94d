// Cell references, shown values and the password verifiers of sheet protection.

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetProtection.h"

namespace velkor {
namespace {

// Checks with tables of cases how references are parsed and formulas shifted, how cell values
// become text, and how a typed password is compared with stored sheet protection. Each loop puts
// its case into SCOPED_TRACE, so a failure names the input. Parsing is also checked backwards, by
// turning the column number into letters again. The password test first pins the short hash to
// known results, then builds a salted hash that its cases reuse. The tests share no fixture, but
// the number test changes the process-wide default locale.
TEST(SheetCells, ReferencesWithinTheSheetAreParsed) {
    struct Case {
        const char* reference;
        int row, column;  // 0: not a reference of the sheet
    };
    // The limits are row 1048576 and column XFD: 24*676 + 6*26 + 4 = 16384. XFE1 and A1048577 each
    // lie one step beyond, and AA follows Z as 26 + 1 = 27.
    const Case cases[] = {
        {"A1", 1, 1},
        {"B12", 12, 2},
        {"Z3", 3, 26},
        {"AA3", 3, 27},
        {"XFD1048576", 1048576, 16384},
        {"XFE1", 0, 0},
        {"A1048577", 0, 0},
        {"A0", 0, 0},
        {"12", 0, 0},
        {"B", 0, 0},
        {"B-1", 0, 0},
        {"AAAA1", 0, 0},
        {"", 0, 0},
        {"b7", 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto position = ParseCellReference(QString::fromLatin1(c.reference));
        EXPECT_EQ(position.has_value(), c.row != 0);
        // A refused reference has no position to read, and its column 0 has no name to compare.
        if (!position) continue;
        EXPECT_EQ(position->Row, c.row);
        EXPECT_EQ(position->Column, c.column);
        // The digits are removed and the letters raised to upper case, so "b7" must give back "B".
        EXPECT_EQ(ColumnName(c.column),
                  QString::fromLatin1(c.reference).toUpper().remove(QRegularExpression("[0-9]")));
    }
}

// A shared formula written out into the cells that took it: five rows down
// and two columns right of its master.
TEST(SheetCells, FormulasMoveAsASpreadsheetCopiesThem) {
    struct Case {
        const char* formula;
        const char* moved;
    };
    // With five rows down and two columns right, Q10 becomes S15: column 17 + 2 = 19, row 10 + 5 =
    // 15. XFD1 leaves the sheet by its column (16386), A1048575 by its row (1048580).
    const Case cases[] = {
        {"Q10*2", "S15*2"},
        {"$Q$10+Q$10+$Q10", "$Q$10+S$10+$Q15"},  // absolute parts stay
        {"SUM(A1:B2)", "SUM(C6:D7)"},            // a function is no reference
        {"LOG10(A1)", "LOG10(C6)"},              // though its name looks like one
        {"Intro!B1+'My Sheet'!C3", "Intro!D6+'My Sheet'!E8"},
        {"\"A1\"&A1", "\"A1\"&C6"},        // a text stays as written
        {"1E10+A1*2.5", "1E10+C6*2.5"},    // a number's exponent is no column
        {"Rate*A1", "Rate*C6"},            // a defined name stays
        {"XFD1+A1048575", "#REF!+#REF!"},  // moved off the sheet
        {"'it''s'!A1", "'it''s'!C6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(ShiftedFormula(QString::fromLatin1(c.formula), 5, 2),
                  QString::fromLatin1(c.moved));
    }
    // Negative offsets move up and left; C6 lands exactly on the first cell, and the constant 1 is
    // kept.
    EXPECT_EQ(ShiftedFormula("C6-1", -5, -2), "A1-1");
}

TEST(SheetCells, NumbersAreShownInTheLocale) {
    struct Case {
        const char* locale;
        double number;
        const char* shown;
    };
    // German output must carry no group separators. In doubles 0.1 + 0.2 is slightly more than
    // 0.3, and that tail must not be shown.
    const Case cases[] = {
        {"C", 120.5, "120.5"}, {"cs_CZ", 120.5, "120,5"}, {"de_DE", 1234567, "1234567"},
        {"C", 15, "15"},       {"C", 0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Shown() takes no locale, so the case's locale is set as the default before the call.
        QLocale::setDefault(QLocale(c.locale));
        EXPECT_EQ((TCellValue{TCellValue::Kind::Number, {}, c.number}).Shown(), c.shown);
    }
    // Leaves the C locale behind, so that later tests in this process do not format numbers as
    // German or Czech.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ((TCellValue{TCellValue::Kind::Boolean, {}, 1}).Shown(), "TRUE");
}

TEST(SheetProtection, PasswordsAreCheckedInBothForms) {
    // The calculator's verifier as spreadsheet programs write it.
    EXPECT_EQ(LegacyPasswordHash("PelmoKrantD"), "A1E2");
    EXPECT_EQ(LegacyPasswordHash(""), "CE4B");
    const QByteArray salt("0123456789abcdef");
    // The salted cases check that CheckSheetPassword agrees with SaltedPasswordHash on password,
    // salt and spin count. The hash takes the raw salt, while the protection record holds it in
    // Base64.
    const QString hash =
        QString::fromLatin1(SaltedPasswordHash("secret", "SHA-512", salt, 1000).toBase64());
    struct Case {
        TSheetProtection protection;
        const char* password;
        ProtectionCheck check;
    };
    // Refused means the verifier could be evaluated and did not fit; Unreadable means it could not
    // be evaluated. One spin fewer, 999 for 1000, is enough to be refused, while the hex digits of
    // the short hash match in either case.
    const Case cases[] = {
        {{.LegacyHash = "A1E2"}, "PelmoKrantD", ProtectionCheck::Matches},
        {{.LegacyHash = "a1e2"}, "PelmoKrantD", ProtectionCheck::Matches},
        {{.LegacyHash = "A1E2"}, "PelmoKrantd", ProtectionCheck::Refused},
        {{.LegacyHash = "XYZ"}, "PelmoKrantD", ProtectionCheck::Unreadable},
        {{}, "anything", ProtectionCheck::Matches},  // protected without a password
        {{.AlgorithmName = "SHA-512",
          .HashValue = hash,
          .SaltValue = salt.toBase64(),
          .SpinCount = 1000},
         "secret",
         ProtectionCheck::Matches},
        {{.AlgorithmName = "SHA-512",
          .HashValue = hash,
          .SaltValue = salt.toBase64(),
          .SpinCount = 999},
         "secret",
         ProtectionCheck::Refused},
        {{.AlgorithmName = "SHA-512",
          .HashValue = hash,
          .SaltValue = salt.toBase64(),
          .SpinCount = 1000},
         "Secret",
         ProtectionCheck::Refused},
        {{.AlgorithmName = "MD4",
          .HashValue = hash,
          .SaltValue = salt.toBase64(),
          .SpinCount = 1000},
         "secret",
         ProtectionCheck::Unreadable},
        {{.AlgorithmName = "SHA-512",
          .HashValue = hash,
          .SaltValue = salt.toBase64(),
          .SpinCount = 2000000000},
         "secret",
         ProtectionCheck::Unreadable},  // would take minutes: not computed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // The last argument bounds the spin count: 1000 is computed, 2000000000 exceeds 10000000
        // and gives Unreadable.
        EXPECT_EQ(CheckSheetPassword(c.protection, c.password, 10'000'000), c.check);
    }
}

}  // namespace
}  // namespace velkor
