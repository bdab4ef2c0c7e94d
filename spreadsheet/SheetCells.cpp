/*
 * Converts cell values to text and cell references to and from row and column numbers. ColumnName
 * and ParseCellReference are the two directions of the column lettering, and ShiftedFormula relies
 * on both through ShiftedReference. It cuts a formula into quoted parts, numbers, names and single
 * characters, and rewrites only names that parse as cell references; the rest is copied as it
 * stands.
 */
#include "spreadsheet/SheetCells.h"

#include <QLocale>

namespace velkor {

QString TCellValue::Shown() const {
    switch (Type) {
        case Kind::Empty:
            return {};
        case Kind::Text:
        case Kind::Error:
            return Text;
        case Kind::Boolean:
            return Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case Kind::Number: {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // Fifteen digits, as a spreadsheet turns a number into text.
            return locale.toString(Number, 'g', 15);
        }
    }
    return {};
}

QString ColumnName(int column) {
    if (column < 1 || column > SheetColumns) return {};
    QString name;
    // The letters act as digits 1 to 26 without a zero, so 1 is taken off at each step, last
    // letter first. For 28, 27 % 26 = 1 gives B, then 27 / 26 = 1 gives A: AB.
    for (; column > 0; column = (column - 1) / 26) name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

std::optional<TCellPosition> ParseCellReference(QStringView reference) {
    qsizetype i = 0;
    qint64 column = 0, row = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        // Letters outside A to Z pass isLetter and are refused here, as is a fourth letter, since
        // the last column, XFD, has three.
        if (c < u'A' || c > u'Z' || i >= 3) return std::nullopt;
        // For AB, A gives 1, then B gives 1 * 26 + 2 = 28.
        column = column * 26 + (c - u'A' + 1);
    }
    const qsizetype digits = i;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        // The largest row, 1048576, has seven digits. An eighth is refused even after leading
        // zeros, which also keeps row from overflowing.
        if (c < u'0' || c > u'9' || i - digits >= 7) return std::nullopt;
        row = row * 10 + (c - u'0');
    }
    // Both parts are required: AB has no digits and 12 has no letters. XFE1 parses as column
    // 16385, one past the last, and is refused.
    if (digits == 0 || i == digits || column > SheetColumns || row < 1 || row > SheetRows)
        return std::nullopt;
    return TCellPosition{int(row), int(column)};
}

namespace {

// Takes in whole names, so A1_total is one token and the A1 at its start is not mistaken for a
// reference.
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'$';
}

// "$A1", "B$2", "C3": the reference moved, or nothing when the token is no
// cell reference.
std::optional<QString> ShiftedReference(QStringView token, int rows, int columns) {
    qsizetype i = 0;
    const bool fixedColumn = i < token.size() && token[i] == u'$';
    if (fixedColumn) ++i;
    const qsizetype letters = i;
    while (i < token.size() && token[i].isLetter() && token[i].unicode() < 128) ++i;
    const QStringView column = token.mid(letters, i - letters);
    const bool fixedRow = i < token.size() && token[i] == u'$';
    if (fixedRow) ++i;
    const QStringView row = token.mid(i);
    // Checked without the dollar signs in their two allowed places. One elsewhere, as in A1$,
    // stays in the row part and makes the parse fail.
    const auto at = ParseCellReference(column.toString() + row.toString());
    if (column.isEmpty() || row.isEmpty() || !at) return std::nullopt;
    for (const QChar c : row)
        if (!c.isDigit()) return std::nullopt;
    // Summed in 64 bits, so a large shift cannot overflow before the range test. Moved by 2 rows
    // and 3 columns, $A1 becomes $A3 and B$2 becomes E$2.
    const qint64 newRow = qint64(at->Row) + (fixedRow ? 0 : rows);
    const qint64 newColumn = qint64(at->Column) + (fixedColumn ? 0 : columns);
    if (newRow < 1 || newRow > SheetRows || newColumn < 1 || newColumn > SheetColumns)
        return QStringLiteral("#REF!");
    return (fixedColumn ? QStringLiteral("$") : QString()) + ColumnName(int(newColumn)) +
           (fixedRow ? QStringLiteral("$") : QString()) + QString::number(newRow);
}

}  // namespace

QString ShiftedFormula(const QString& formula, int rows, int columns) {
    QString shifted;
    shifted.reserve(formula.size());
    for (qsizetype i = 0; i < formula.size();) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'') {
            // A text or a quoted sheet name, to its closing quote (doubled quotes inside).
            qsizetype end = i + 1;
            while (end < formula.size() && formula[end] != c) ++end;
            // A doubled quote ends one piece and at once starts the next, so the text still comes
            // through whole. With no closing quote, mid takes what is left.
            shifted += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (c.isDigit()) {
            // A number, with its exponent: "1E10" is no reference.
            qsizetype end = i;
            while (end < formula.size() && (formula[end].isDigit() || formula[end] == u'.')) ++end;
            // The exponent is taken along with its sign; left behind, the E10 of 1E10 would be
            // read as a cell and shifted.
            if (end < formula.size() && (formula[end] == u'E' || formula[end] == u'e')) {
                ++end;
                if (end < formula.size() && (formula[end] == u'+' || formula[end] == u'-')) ++end;
                while (end < formula.size() && formula[end].isDigit()) ++end;
            }
            shifted += formula.mid(i, end - i);
            i = end;
            continue;
        }
        if (!IsNameChar(c)) {
            shifted += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < formula.size() && IsNameChar(formula[end])) ++end;
        const QStringView token = QStringView(formula).mid(i, end - i);
        // A name directly before a bracket is a function: LOG10 would otherwise parse as column
        // LOG, row 10.
        const bool function = end < formula.size() && formula[end] == u'(';
        const auto moved = function ? std::nullopt : ShiftedReference(token, rows, columns);
        shifted += moved ? *moved : token.toString();
        i = end;
    }
    return shifted;
}

}  // namespace velkor
