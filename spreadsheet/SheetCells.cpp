#include "SheetCells.h"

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
    for (; column > 0; column = (column - 1) / 26) name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

std::optional<TCellPosition> ParseCellReference(QStringView reference) {
    qsizetype i = 0;
    qint64 column = 0, row = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z' || i >= 3) return std::nullopt;
        column = column * 26 + (c - u'A' + 1);
    }
    const qsizetype digits = i;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference[i].unicode();
        if (c < u'0' || c > u'9' || i - digits >= 7) return std::nullopt;
        row = row * 10 + (c - u'0');
    }
    if (digits == 0 || i == digits || column > SheetColumns || row < 1 || row > SheetRows)
        return std::nullopt;
    return TCellPosition{int(row), int(column)};
}

}  // namespace velkor
