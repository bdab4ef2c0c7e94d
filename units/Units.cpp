#include "Units.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "Lang.h"

namespace velkor {

namespace {

struct TUnitRow {
    const char* Name;
    const char* ListName;
    float Factor;
    int Decimals;
};

constexpr std::array<TUnitRow, PressureUnitCount> PressureUnits{{
    {"Pa", "Pa", 1.0f, 0},
    {"hPa", "hPa", 0.01f, 0},
    {"kPa", "kPa", 0.001f, 1},
    {"MPa", "MPa", 0.000001f, 4},
    {"mbar", "mbar", 0.01f, 0},
    {"bar", "bar", 0.00001f, 3},
    {"psi", "psi", 0.000145f, 2},
    {"at", "at", 0.0000102f, 3},
    {"mWs", "mWs", 0.000102f, 2},
    {"mmWs", "mmWs", 0.102f, 0},
    {"mmHg", "mmHg", 0.007501f, 0},
}};

// US gallons: 0.2641708 per litre, divided by 60 and 3600 for minutes and seconds.
constexpr std::array<TUnitRow, FlowUnitCount> FlowUnits{{
    {"m3/s", "m3/s", 0.0000002777778f, 1},
    {"m3/min", "m3/min", 0.000016666667f, 1},
    {"m3/h", "m3/h", 0.001f, 1},
    {"l/s", "l/s", 0.00027777778f, 3},
    {"l/min", "l/min", 0.016666668f, 1},
    {"l/h", "l/h", 1.0f, 1},
    {"gal/s", "gal/s", 0.000073380776f, 3},
    {"gal/m", "gal/min", 0.0044028466f, 2},
    {"gal/h", "gal/h", 0.2641708f, 1},
}};

constexpr TUnitRow UnknownUnit{"---", "---", 1.0f, 1};

template <std::size_t N>
const TUnitRow& Row(const std::array<TUnitRow, N>& table, int unit) {
    if (unit < 0 || unit >= static_cast<int>(N)) return UnknownUnit;
    return table[static_cast<std::size_t>(unit)];
}

template <std::size_t N>
QStringList ListNames(const std::array<TUnitRow, N>& table) {
    QStringList names;
    for (const auto& row : table) names.append(QString::fromLatin1(row.ListName));
    return names;
}

const QString InvalidText = QStringLiteral("-----");
constexpr int MaxSignificant = 10;
constexpr int MaxDecimals = 18;
// Below this nothing survives rounding to MaxDecimals places.
constexpr double NegligibleMagnitude = 1e-19;
// Enough digits to hold the exact expansion of any double in the range that
// can show a digit, so that halves are recognised exactly.
constexpr int ExactDigits = 140;

struct TDecimalDigits {
    std::string Digits;  // d0 d1 d2 ... of 0.d0d1d2... x 10^PointPosition
    int PointPosition = 0;
};

TDecimalDigits ExactDigitsOf(double magnitude) {
    std::array<char, ExactDigits + 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*e", ExactDigits - 1, magnitude);
    const std::string text(buffer.data());
    const auto ePos = text.find('e');
    TDecimalDigits result;
    result.Digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    result.PointPosition = std::stoi(text.substr(ePos + 1)) + 1;
    return result;
}

// Keeps the first `keep` digits, rounding half away from zero (on the magnitude
// "away" means up). Returns the kept digits; a carry adds a leading digit.
std::string RoundDigits(const TDecimalDigits& exact, int keep, int& pointPosition) {
    pointPosition = exact.PointPosition;
    if (keep < 0) return {};
    std::string kept = exact.Digits.substr(0, static_cast<std::size_t>(keep));
    const bool up = static_cast<std::size_t>(keep) < exact.Digits.size() &&
                    exact.Digits[static_cast<std::size_t>(keep)] >= '5';
    if (!up) return kept;
    int i = keep - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
        kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++kept[static_cast<std::size_t>(i)];
    } else {
        kept.insert(kept.begin(), '1');
        ++pointPosition;
    }
    return kept;
}

QString DecimalPoint() { return QLocale().decimalPoint(); }

QString FixedText(const std::string& digits, int pointPosition, int decimals) {
    // digits represent 0.digits x 10^pointPosition; pad so that every place from
    // the units digit down to the last decimal exists.
    std::string intPart;
    std::string fraction;
    const auto digitAt = [&](int index) {
        return index >= 0 && index < static_cast<int>(digits.size())
                   ? digits[static_cast<std::size_t>(index)]
                   : '0';
    };
    if (pointPosition <= 0) {
        intPart = "0";
    } else {
        for (int i = 0; i < pointPosition; ++i) intPart += digitAt(i);
    }
    for (int i = 0; i < decimals; ++i) fraction += digitAt(pointPosition + i);
    QString text = QString::fromLatin1(intPart);
    if (decimals > 0) text += DecimalPoint() + QString::fromLatin1(fraction);
    return text;
}

// Values with more integer digits than can be shown: d.ddddE+XX.
QString ScientificText(const TDecimalDigits& exact) {
    int pointPosition = 0;
    std::string digits = RoundDigits(exact, MaxSignificant, pointPosition);
    digits.resize(MaxSignificant);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    QString text = QString(QChar::fromLatin1(digits[0]));
    if (digits.size() > 1) text += DecimalPoint() + QString::fromLatin1(digits.substr(1));
    return text + QStringLiteral("E+%1").arg(pointPosition - 1, 2, 10, QLatin1Char('0'));
}

std::optional<float> TryParse(const QLocale& locale, const QString& text) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace

QString PressureUnitName(int unit) { return QString::fromLatin1(Row(PressureUnits, unit).Name); }
float PressureFactor(int unit) { return Row(PressureUnits, unit).Factor; }
int PressureDecimals(int unit) { return Row(PressureUnits, unit).Decimals; }
QString FlowUnitName(int unit) { return QString::fromLatin1(Row(FlowUnits, unit).Name); }
QString FlowUnitListName(int unit) { return QString::fromLatin1(Row(FlowUnits, unit).ListName); }
float FlowFactor(int unit) { return Row(FlowUnits, unit).Factor; }
int FlowDecimals(int unit) { return Row(FlowUnits, unit).Decimals; }
QStringList PressureUnitNames() { return ListNames(PressureUnits); }
QStringList FlowUnitListNames() { return ListNames(FlowUnits); }

bool IsValidPressure(double pascal) {
    return pascal == NoValue || (pascal >= MinPressure && pascal <= MaxPressure);
}

bool IsValidFlow(double litresPerHour) {
    return litresPerHour == NoValue || (litresPerHour >= MinFlow && litresPerHour <= MaxFlow);
}

QString FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return InvalidText;
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const double magnitude = std::fabs(value);
    if (magnitude < NegligibleMagnitude) return FixedText({}, 0, decimals);

    const TDecimalDigits exact = ExactDigitsOf(magnitude);
    if (exact.PointPosition > MaxSignificant)
        return (value < 0 ? QStringLiteral("-") : QString()) + ScientificText(exact);

    const int keep = std::min(exact.PointPosition + decimals, MaxSignificant);
    int pointPosition = 0;
    const std::string digits = RoundDigits(exact, keep, pointPosition);
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    const QString text = FixedText(digits, pointPosition, decimals);
    return value < 0 && !zero ? QStringLiteral("-") + text : text;
}

QString FormatPressure(double pascal, int unit) {
    if (pascal == NoValue) return {};
    if (!IsValidPressure(pascal)) return InvalidText;
    return FormatFixed(pascal * static_cast<double>(PressureFactor(unit)), PressureDecimals(unit));
}

QString FormatFlow(double litresPerHour, int unit) {
    if (litresPerHour == NoValue) return {};
    if (!IsValidFlow(litresPerHour)) return InvalidText;
    return FormatFixed(litresPerHour * static_cast<double>(FlowFactor(unit)), FlowDecimals(unit));
}

QString PressureCaption(const QString& caption, int unit) {
    const QString text = caption.isEmpty() ? Translate(QStringLiteral("Pressure")) : caption;
    return text + QStringLiteral(" [") + PressureUnitName(unit) + QStringLiteral("]");
}

QString FlowCaption(const QString& caption, int unit) {
    const QString text = caption.isEmpty() ? Translate(QStringLiteral("Flow")) : caption;
    return text + QStringLiteral(" [") + FlowUnitName(unit) + QStringLiteral("]");
}

QString FormatPresetting(double value) {
    if (value == NoPresetting) return {};
    if (value == PresettingNone) return Translate(QStringLiteral("None"));
    return FormatFixed(value, 2);
}

float ParseNumber(const QString& text) {
    // Group separators are refused, so that "1.5" under a comma locale is not
    // read as 15 but found by the exchanged tries.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    QString candidate = text;
    if (const auto value = TryParse(locale, candidate)) return *value;
    candidate.replace(QLatin1Char('.'), QLatin1Char(','));
    if (const auto value = TryParse(locale, candidate)) return *value;
    candidate.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const auto value = TryParse(locale, candidate)) return *value;
    return 0.0f;
}

double ParsePressure(const QString& text, int unit) {
    if (text.isEmpty()) return NoValue;
    return static_cast<double>(ParseNumber(text)) / static_cast<double>(PressureFactor(unit));
}

double ParseFlow(const QString& text, int unit) {
    if (text.isEmpty()) return NoValue;
    return static_cast<double>(ParseNumber(text)) / static_cast<double>(FlowFactor(unit));
}

QString TUnits::FormatPressure(double pascal) const {
    return velkor::FormatPressure(pascal, PressureUnit);
}
QString TUnits::FormatFlow(double litresPerHour) const {
    return velkor::FormatFlow(litresPerHour, FlowUnit);
}
QString TUnits::PressureCaption(const QString& caption) const {
    return velkor::PressureCaption(caption, PressureUnit);
}
QString TUnits::FlowCaption(const QString& caption) const {
    return velkor::FlowCaption(caption, FlowUnit);
}
double TUnits::ParsePressure(const QString& text) const {
    return velkor::ParsePressure(text, PressureUnit);
}
double TUnits::ParseFlow(const QString& text) const { return velkor::ParseFlow(text, FlowUnit); }
QString TUnits::PressureUnitName() const { return velkor::PressureUnitName(PressureUnit); }
QString TUnits::FlowUnitName() const { return velkor::FlowUnitName(FlowUnit); }

}  // namespace velkor
