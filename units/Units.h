#pragma once
// Display units for flows and pressures. Everything inside the program is held
// in litres per hour and pascal; values are converted only when shown or typed.
// The free functions take an explicit unit index; TUnits carries the program's
// current choice and forwards to them.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

#include "units/SentinelValues.h"

namespace velkor {

class TIniTexts;

inline constexpr int PressureUnitCount = 11;
inline constexpr int FlowUnitCount = 9;
inline constexpr int DefaultPressureUnit = 2;  // kPa
inline constexpr int DefaultFlowUnit = 1;      // m3/min
inline constexpr int LitresPerHourUnit = 5;    // the unit flows are kept in

// Validity ranges in internal units, bounds included; NoValue is valid too.
inline constexpr double MinPressure = -200000.0;
inline constexpr double MaxPressure = 2000000.0;
inline constexpr double MinFlow = 0.0;
inline constexpr double MaxFlow = 10000000.0;

// Unit tables. An index outside a list gives "---", factor 1 and 1 decimal.
// Factors are single-precision constants, as the instrument's tables hold them.
QString PressureUnitName(int unit);
float PressureFactor(int unit);
int PressureDecimals(int unit);
QString FlowUnitName(int unit);      // as in labels: index 7 is "gal/m"
QString FlowUnitListName(int unit);  // as in the unit list: index 7 is "gal/min"
float FlowFactor(int unit);
int FlowDecimals(int unit);
QStringList PressureUnitNames();
QStringList FlowUnitListNames();

bool IsValidPressure(double pascal);
bool IsValidFlow(double litresPerHour);

// Fixed-point text with the default locale's decimal separator and no grouping,
// rounded half away from zero, at most 10 significant digits.
QString FormatFixed(double value, int decimals);

// NoValue gives an empty text, an invalid value "-----". A value that is not
// zero but would show as zero in the unit's decimals shows SmallValueDigits
// significant digits instead: 25 l/h in m3/min is 0.000417, never 0.0.
inline constexpr int SmallValueDigits = 3;
QString FormatPressure(double pascal, int unit);
QString FormatFlow(double litresPerHour, int unit);
// "caption [unit]"; an empty caption becomes the translated "Pressure" / "Flow".
QString PressureCaption(const QString& caption, int unit);
QString FlowCaption(const QString& caption, int unit);
// NoPresetting gives an empty text, PresettingNone the translated "None".
QString FormatPresetting(double value);

// Tolerant number input: the default locale's format (no group separators),
// then with "." made ",", then with "," made "."; 0 when all fail. The result
// has single precision.
float ParseNumber(const QString& text);
// The same tries; nothing when the text is no number at all.
std::optional<float> ReadNumber(const QString& text);
// An empty text gives NoValue.
double ParsePressure(const QString& text, int unit);
double ParseFlow(const QString& text, int unit);

// The same reading and formatting for many values at once: the default locale
// is taken once, when the object is made, instead of for every value.
class TNumberText {
  public:
    TNumberText();
    std::optional<float> Read(const QString& text) const;
    float Parse(const QString& text) const { return Read(text).value_or(0.0f); }
    QString Fixed(double value, int decimals) const;
    QString Pressure(double pascal, int unit) const;
    QString Flow(double litresPerHour, int unit) const;

  private:
    // Fixed with the decimals, or the significant digits of a small value.
    QString Measured(double value, int decimals) const;

    QLocale locale_;
    QChar decimalPoint_;
    bool plainDecimals_;  // a decimal point of "." or ","
};

// The program's current display units, created by the entry point.
class TUnits {
  public:
    int FlowUnit = DefaultFlowUnit;
    int PressureUnit = DefaultPressureUnit;

    QString FormatPressure(double pascal) const;
    QString FormatFlow(double litresPerHour) const;
    QString PressureCaption(const QString& caption) const;
    QString FlowCaption(const QString& caption) const;
    double ParsePressure(const QString& text) const;
    double ParseFlow(const QString& text) const;
    QString PressureUnitName() const;
    QString FlowUnitName() const;
};

// The units of a settings file's [Units] section (Flow, Pressure), each
// limited to its list; a key that is absent or no number keeps its fallback.
TUnits ReadUnits(const TIniTexts& ini, const TUnits& fallback);

}  // namespace velkor
