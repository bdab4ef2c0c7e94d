/*
 * Converts pressures and flows between their base units, pascal and litres per hour, and the units
 * the user chose, and turns numbers into text and back. Two tables hold a name, a factor and a
 * number of decimals per unit; formatting multiplies by the factor, parsing divides by it.
 * Formatting goes through TNumberText, which checks the limits in the base unit, converts, rounds
 * halves away from zero and puts in the locale's decimal point. A missing value is NoValue as a
 * number and empty as text, in both directions. The TUnits methods pass their own unit indices to
 * the free functions.
 */
#include "units/Units.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "lang/IniText.h"
#include "lang/Lang.h"

namespace velkor {

namespace {

struct TUnitRow {
    const char* Name;
    const char* ListName;
    float Factor;
    int Decimals;
};

// The position of a row is the unit number that TUnits holds and the settings store, so reordering
// rows would change the meaning of saved settings.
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
// Flows are held in litres per hour, so that row must convert by exactly 1; a row moved without
// its constant stops the build here.
static_assert(FlowUnits[LitresPerHourUnit].Factor == 1.0f);

// Stands in for a unit number outside a table. Its factor of 1 leaves values in the base unit and
// gives the parsers a divisor other than zero.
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
// Fixed switches to scientific notation for values with more integer digits than this, and fills
// decimals beyond it with zeros.
constexpr int MaxSignificant = 10;
constexpr int MaxDecimals = 18;

enum class Notation { Scientific, Fixed };

// The digits printf gives for "%.*e" or "%.*f", by std::to_chars, which
// writes the same digits several times faster (a table of 21,000 samples).
std::string Printed(Notation notation, int precision, double magnitude) {
    std::array<char, 64> buffer{};
    const bool scientific = notation == Notation::Scientific;
    const auto [end, error] = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), magnitude,
        scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
    // to_chars fails only when the buffer is too small. snprintf then returns the length it would
    // have needed, so the count is cut to the 63 characters that fit beside the terminator, or to
    // 0 after an error.
    if (error == std::errc()) return std::string(buffer.data(), end);
    const int length = std::snprintf(buffer.data(), buffer.size(), scientific ? "%.*e" : "%.*f",
                                     precision, magnitude);
    const int kept = std::clamp(length, 0, static_cast<int>(buffer.size()) - 1);
    return std::string(buffer.data(), static_cast<std::size_t>(kept));
}

// Power of ten of the first significant digit.
int DecimalExponent(double magnitude) {
    // With 17 significant digits a double just below 1000 still prints as 9.99...e+02 and gives 2;
    // fewer digits could round it up to the next power.
    const std::string text = Printed(Notation::Scientific, 16, magnitude);
    return std::stoi(text.substr(text.find('e') + 1));
}

// Exactly halfway between two values of `places` decimals: then magnitude x
// 2^(places+1) is an odd integer (the factor 5^(places+1) is odd and keeps it so).
bool IsHalfway(double magnitude, int places) {
    // Scaling by a power of two adds no rounding error. For 0.125 and 2 places the result is 0.125
    // x 8 = 1, odd, so it is a half; 0.25 gives 2, even, and is not.
    const double scaled = std::ldexp(magnitude, places + 1);
    return scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
}

// Adds one unit in the last place of a digit text such as "12.99".
void IncrementLastDigit(std::string& text) {
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it == '.') continue;
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Reached only when every digit was a 9 and the carry is left over: "9.99" has become "0.00"
    // and now turns into "10.00".
    text.insert(text.begin(), '1');
}

// The magnitude with `places` decimals, halves rounded up (away from zero);
// printf itself rounds halves to even.
std::string RoundedDigits(double magnitude, int places) {
    if (!IsHalfway(magnitude, places)) return Printed(Notation::Fixed, places, magnitude);
    // For 0.125 and 2 places: "0.125" loses its 5, and "0.12" is raised to "0.13", where printf
    // would give 0.12. With 0 places, 2.5 leaves "2.", whose point has to go before the increment
    // gives "3".
    std::string text = Printed(Notation::Fixed, places + 1, magnitude);  // exact, ends in 5
    text.pop_back();
    if (text.back() == '.') text.pop_back();
    IncrementLastDigit(text);
    return text;
}

// Values with more integer digits than can be shown: d.ddddE+XX.
QString ScientificText(double magnitude, QChar decimalPoint) {
    // Fixed calls this only for exponents of 10 and more, which is why the sign after the E can be
    // a fixed plus. 12345678901 gives 1.234567890e+10 and, without its trailing zero,
    // 1.23456789E+10.
    std::string text = Printed(Notation::Scientific, MaxSignificant - 1, magnitude);
    const auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const int exponent = std::stoi(text.substr(ePos + 1));
    return QString::fromLatin1(mantissa).replace(QLatin1Char('.'), decimalPoint) +
           QStringLiteral("E+%1").arg(exponent, 2, 10, QLatin1Char('0'));
}

// A text without digits, such as InvalidText, also counts as zero here; Measured therefore rules
// out values that are not finite first.
bool ShowsZero(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.isDigit() && c != u'0'; });
}

// A small value with `digits` significant digits: 0.00695; beyond the
// decimals that can be shown, 6.95E-20.
QString SignificantText(double value, int digits, QChar decimalPoint) {
    const double magnitude = std::fabs(value);
    const std::string scientific = Printed(Notation::Scientific, digits - 1, magnitude);
    // The exponent is taken after rounding. With 3 digits 0.0009996 becomes 1.00e-03, so 5 places
    // give 0.00100; the unrounded exponent of -4 would show one digit too many.
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int places = digits - 1 - exponent;
    if (places > MaxDecimals)
        return sign +
               QString::fromLatin1(scientific.substr(0, scientific.find('e')))
                   .replace(QLatin1Char('.'), decimalPoint) +
               QStringLiteral("E%1").arg(exponent);
    return sign + QString::fromLatin1(RoundedDigits(magnitude, places))
                      .replace(QLatin1Char('.'), decimalPoint);
}

std::optional<float> TryParse(const QLocale& locale, const QString& text) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // A double beyond the range of float must not reach the cast below, whose result would be
    // undefined.
    if (!ok || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(value);
}

// A plain decimal as the instrument and the record files write it: ASCII
// digits, a leading "-" at most, and one "." or "," between digits at most.
// Under a locale whose decimal separator is "." or ",", the tries of
// ReadNumber read it as that decimal whichever of the two it holds; read here
// without the locale's parser. Nothing when the text is not plain.
std::optional<double> PlainDecimal(const QString& text) {
    std::array<char, 48> chars{};
    const qsizetype length = text.size();
    if (length == 0 || length > qsizetype(chars.size())) return std::nullopt;
    bool separator = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        // A separator needs a digit before it and a character after it, which the next round
        // accepts only if it is a digit. So "5." and ".5" are not plain and go on to the locale's
        // parser.
        const bool between = i > 0 && i + 1 < length && text[i - 1].isDigit();
        if (digit || (c == u'-' && i == 0 && length > 1)) {
            chars[std::size_t(i)] = char(c);
        } else if ((c == u'.' || c == u',') && !separator && between) {
            separator = true;
            chars[std::size_t(i)] = '.';
        } else {
            return std::nullopt;
        }
    }
    double value = 0;
    // from_chars ignores the locale and expects a point, which is why a comma was stored as one
    // above.
    const auto [end, error] = std::from_chars(chars.data(), chars.data() + length, value);
    if (error != std::errc() || end != chars.data() + length) return std::nullopt;
    return value;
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
    // NoValue passes as valid. NaN fails every comparison and is therefore invalid.
    return pascal == NoValue || (pascal >= MinPressure && pascal <= MaxPressure);
}

bool IsValidFlow(double litresPerHour) {
    return litresPerHour == NoValue || (litresPerHour >= MinFlow && litresPerHour <= MaxFlow);
}

// Sets up a TNumberText, locale included, for one call; code that formats many values does better
// to keep one object.
QString FormatFixed(double value, int decimals) { return TNumberText().Fixed(value, decimals); }

QString FormatPressure(double pascal, int unit) { return TNumberText().Pressure(pascal, unit); }

QString FormatFlow(double litresPerHour, int unit) {
    return TNumberText().Flow(litresPerHour, unit);
}

// Each initialiser reads the member before it, so the class must declare locale_, decimalPoint_
// and plainDecimals_ in this order.
TNumberText::TNumberText()
    : decimalPoint_(locale_.decimalPoint().front()),
      plainDecimals_(decimalPoint_ == u'.' || decimalPoint_ == u',') {
    // Group separators are refused, so that "1.5" under a comma locale is not
    // read as 15 but found by the exchanged tries.
    locale_.setNumberOptions(locale_.numberOptions() | QLocale::RejectGroupSeparator);
}

QString TNumberText::Fixed(double value, int decimals) const {
    // Infinity and NaN must leave here: their printed text has no exponent, and std::stoi in
    // DecimalExponent would throw on it.
    if (!std::isfinite(value)) return InvalidText;
    decimals = std::clamp(decimals, 0, MaxDecimals);
    const double magnitude = std::fabs(value);
    const int exponent = magnitude == 0 ? 0 : DecimalExponent(magnitude);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= MaxSignificant) return sign + ScientificText(magnitude, decimalPoint_);

    // Decimals beyond the tenth significant digit are shown as zeros.
    const int places = std::clamp(MaxSignificant - 1 - exponent, 0, decimals);
    // 1234567.891 with 5 decimals has exponent 6, so 3 places are rounded and two zeros follow.
    // 1234567890 with 2 decimals has 0 places left, so the point is added along with the zeros.
    std::string digits = RoundedDigits(magnitude, places);
    // A value rounded to zero loses its sign: -0.04 with one decimal is shown as 0.0.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (decimals > places) digits += (places == 0 ? "." : "") + std::string(decimals - places, '0');
    QString text = QString::fromLatin1(digits).replace(QLatin1Char('.'), decimalPoint_);
    return zero ? text : sign + text;
}

QString TNumberText::Measured(double value, int decimals) const {
    QString text = Fixed(value, decimals);
    // Keeps a small measurement from looking like none: 5 Pa in bar would be 0.000 with three
    // decimals, so it is shown by its significant digits instead.
    if (value == 0 || !std::isfinite(value) || !ShowsZero(text)) return text;
    return SignificantText(value, SmallValueDigits, decimalPoint_);
}

QString TNumberText::Pressure(double pascal, int unit) const {
    // Tested first because IsValidPressure accepts the marker too, which would then be converted
    // and shown as a number.
    if (pascal == NoValue) return {};
    if (!IsValidPressure(pascal)) return InvalidText;
    return Measured(pascal * static_cast<double>(PressureFactor(unit)), PressureDecimals(unit));
}

QString TNumberText::Flow(double litresPerHour, int unit) const {
    if (litresPerHour == NoValue) return {};
    // The limits are in litres per hour, so the check comes before the conversion.
    if (!IsValidFlow(litresPerHour)) return InvalidText;
    return Measured(litresPerHour * static_cast<double>(FlowFactor(unit)), FlowDecimals(unit));
}

QString PressureCaption(const QString& caption, int unit) {
    const QString text = caption.isEmpty() ? Translate(QStringLiteral("Pressure")) : caption;
    return text + QStringLiteral(" [") + PressureUnitName(unit) + QStringLiteral("]");
}

QString FlowCaption(const QString& caption, int unit) {
    const QString text = caption.isEmpty() ? Translate(QStringLiteral("Flow")) : caption;
    // Captions take the short name: unit 7 reads gal/m here and gal/min in the selection list.
    return text + QStringLiteral(" [") + FlowUnitName(unit) + QStringLiteral("]");
}

QString FormatPresetting(double value) {
    // Both markers are whole numbers that a float holds exactly, so comparing with == also finds
    // them in values read as singles from a record stream. Tested later, they would appear as
    // -1000.00 and -1.00.
    if (value == NoPresetting) return {};
    if (value == PresettingNone) return Translate(QStringLiteral("None"));
    return FormatFixed(value, 2);
}

std::optional<float> ReadNumber(const QString& text) { return TNumberText().Read(text); }

std::optional<float> TNumberText::Read(const QString& text) const {
    if (plainDecimals_) {
        if (const std::optional<double> value = PlainDecimal(text)) {
            // A plain number too large for a float is refused at once, without the tries below.
            if (!std::isfinite(*value) || std::fabs(*value) > FLT_MAX) return std::nullopt;
            return static_cast<float>(*value);
        }
    }
    QString candidate = text;
    if (const auto value = TryParse(locale_, candidate)) return *value;
    // The replacements build on each other: first every point becomes a comma, then every comma a
    // point. Under a comma locale "1.5e3" is not plain and fails as typed, but "1,5e3" reads as
    // 1500.
    candidate.replace(QLatin1Char('.'), QLatin1Char(','));
    if (const auto value = TryParse(locale_, candidate)) return *value;
    candidate.replace(QLatin1Char(','), QLatin1Char('.'));
    return TryParse(locale_, candidate);
}

// Unreadable text counts as 0 and cannot be told from a typed 0; ReadNumber keeps the two apart.
float ParseNumber(const QString& text) { return ReadNumber(text).value_or(0.0f); }

double ParsePressure(const QString& text, int unit) {
    if (text.isEmpty()) return NoValue;
    // "1.5" in bar gives about 150000 Pa. The limits are not checked here; IsValidPressure does
    // that.
    return static_cast<double>(ParseNumber(text)) / static_cast<double>(PressureFactor(unit));
}

double ParseFlow(const QString& text, int unit) {
    if (text.isEmpty()) return NoValue;
    return static_cast<double>(ParseNumber(text)) / static_cast<double>(FlowFactor(unit));
}

QString TUnits::FormatPressure(double pascal) const {
    // The qualified name is needed: inside the class the plain name finds the member, which takes
    // no unit.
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

TUnits ReadUnits(const TIniTexts& ini, const TUnits& fallback) {
    TUnits units;
    // The fallback is clamped as well, so the result lies within the table whatever the settings
    // or the caller hold; a number past the end becomes the last unit.
    units.FlowUnit = std::clamp(ini.Int("Units", "Flow", fallback.FlowUnit), 0, FlowUnitCount - 1);
    units.PressureUnit =
        std::clamp(ini.Int("Units", "Pressure", fallback.PressureUnit), 0, PressureUnitCount - 1);
    return units;
}

}  // namespace velkor
