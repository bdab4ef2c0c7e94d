#include "output/TableCells.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>

namespace velkor {

namespace {

const char* ExtensionOf(TableFormat format) {
    switch (format) {
        case TableFormat::Csv:
            return ".csv";
        case TableFormat::Html:
            return ".htm";
        case TableFormat::Xls:
            return ".xls";
        case TableFormat::Xlsx:
            return ".xlsx";
    }
    return "";
}

enum class TNumberShape { PlainDecimal, NoNumber, Other };

// The shape of a cell text under a locale with ASCII digits, signs and
// exponent and "." or "," as decimal point. With group separators refused, a
// number holds at most one "." or "," and no ASCII character beyond digits,
// signs, exponent and blanks: a text with more is no number under any try.
// "-12.5" and "12,5" are the same decimal for one try or another.
TNumberShape ClassifyNumber(QStringView text) {
    if (text.isEmpty()) return TNumberShape::NoNumber;
    qsizetype separators = 0;
    bool plain = true;
    bool digitBefore = false;
    bool digitAfter = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            (separators ? digitAfter : digitBefore) = true;
        } else if (c == u'.' || c == u',') {
            if (++separators > 1) return TNumberShape::NoNumber;
        } else if (c == u'-' && i == 0) {
        } else if (c < 0x80) {
            if (!std::strchr("+-eE \t\n\v\f\r", char(c)) || c == 0) return TNumberShape::NoNumber;
            plain = false;
        } else {
            return TNumberShape::Other;
        }
    }
    if (plain && digitBefore && (separators == 0 || digitAfter)) return TNumberShape::PlainDecimal;
    return TNumberShape::Other;
}

// The value of a plain decimal, "," taken as the decimal point; nothing
// beyond a double's range.
std::optional<double> PlainDecimal(QStringView text) {
    QByteArray ascii = text.toLatin1();
    ascii.replace(',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.cbegin(), ascii.cend(), value);
    if (error != std::errc() || end != ascii.cend() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

TTextTable GridRows(const TTextTable& table) {
    if (table.size() != 1) return table;
    TTextTable rows = table;
    rows.append(QStringList(table.front().size(), QString()));
    return rows;
}

QString ExportFileName(const QString& chosen, TableFormat format) {
    const QString extension = QString::fromLatin1(ExtensionOf(format));
    // Only the file's own name counts, not the folders above it.
    const QString name = QFileInfo(chosen).fileName();
    if (name.contains(extension) || name.contains(extension.toUpper())) return chosen;
    return chosen + extension;
}

std::optional<double> CellNumber(const QString& text) { return TCellNumberReader().Read(text); }

TCellNumberReader::TCellNumberReader() {
    // Group separators are refused, so that "1.5" under a comma locale is not
    // read as 15 but found by the exchanged tries.
    locale_.setNumberOptions(locale_.numberOptions() | QLocale::RejectGroupSeparator);
    const QString point = locale_.decimalPoint();
    plain_ = (point == u"." || point == u",") && locale_.zeroDigit() == u"0" &&
             locale_.negativeSign() == u"-" && locale_.positiveSign() == u"+" &&
             locale_.exponential().compare(u"e", Qt::CaseInsensitive) == 0;
}

std::optional<double> TCellNumberReader::Read(const QString& text) const {
    if (plain_) {
        switch (ClassifyNumber(text)) {
            case TNumberShape::PlainDecimal:
                return PlainDecimal(text);
            case TNumberShape::NoNumber:
                return std::nullopt;
            case TNumberShape::Other:
                break;
        }
    }
    return ReadByLocale(text);
}

std::optional<double> TCellNumberReader::ReadByLocale(const QString& text) const {
    const auto read = [this](const QString& candidate) -> std::optional<double> {
        bool ok = false;
        const double value = locale_.toDouble(candidate, &ok);
        if (ok && std::isfinite(value)) return value;
        return std::nullopt;
    };
    QString candidate = text;
    if (const auto value = read(candidate)) return value;
    candidate.replace(QLatin1Char('.'), QLatin1Char(','));
    if (const auto value = read(candidate)) return value;
    candidate.replace(QLatin1Char(','), QLatin1Char('.'));
    return read(candidate);
}

}  // namespace velkor
