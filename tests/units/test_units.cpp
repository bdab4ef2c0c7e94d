/*
 * Checks how pressures and flows turn into text and back. Values are held in pascals and litres
 * per hour, the units whose factor is 1; formatting multiplies by the factor of the chosen unit
 * and rounds to its decimals, and parsing divides by the same factor. The locale-dependent cases
 * share a fixture that sets the locale for the length of one test, and write their expectations
 * with a point that is swapped for the local separator. The remaining tests pin the unit tables,
 * the captions, the valid ranges and the object that carries the currently selected units.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/units/LocaleScope.h"
#include "tests/units/QStringPrinter.h"
#include "units/Units.h"

namespace velkor {
namespace {

using namespace Qt::Literals::StringLiterals;

// Every formatting and parsing case runs under a point and a comma locale.
class UnitsInLocale : public ::testing::TestWithParam<QLocale::Language> {
  protected:
    // Built from the test parameter before the test body starts and destroyed after it ends, so
    // the body runs wholly under the chosen locale.
    test::LocaleScope locale_{QLocale(GetParam())};

    // Writes the expected text with the locale's decimal separator.
    static QString Localised(const char* text) {
        // QLocale() is the default locale at the moment of the call. Every point is replaced, so
        // an expected text may hold a point only as its decimal separator: "1.00E-23" becomes
        // "1,00E-23" in German, while "-----" stays as it is.
        return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale().decimalPoint());
    }
};

INSTANTIATE_TEST_SUITE_P(Locales, UnitsInLocale,
                         ::testing::Values(QLocale::English, QLocale::German),
                         [](const auto& info) {
                             // Gives the suffixes "en" and "de". GoogleTest needs names that are
                             // unique and made of plain letters and digits.
                             return QLocale::languageToCode(info.param).toStdString();
                         });

// Selects the formatting function and with it the unit table: index 2 is kPa for a pressure but
// m3/h for a flow.
enum class TQuantity { Pressure, Flow };

struct TFormatCase {
    TQuantity Quantity;
    // Index into the table chosen by Quantity; it may lie outside the table to reach the
    // placeholder unit.
    int Unit;
    // In the internal unit, not in the unit of the expected text: 150000 with pressure unit 5
    // means 150000 Pa and shows as 1.500 bar.
    double Value;
    const char* Expected;
};

TEST_P(UnitsInLocale, FormatsInTheUnitWithItsDecimals) {
    using enum TQuantity;
    // A value is scaled, checked for vanishing and then rounded. 99960 Pa is 99.96 kPa and carries
    // to "100.0"; 49.9 Pa is 0.0499 kPa, which one decimal would show as zero, so it gets three
    // significant digits instead. 1e-20 l/h is 1e-23 m3/h; three digits of that would take 25
    // decimals, hence the exponent.
    const std::vector<TFormatCase> cases{
        // Single-precision factors: 1.4999999665 hPa, 0.1449999982 psi.
        {Pressure, 1, 150, "1"},
        {Pressure, 6, 1000, "0.14"},
        {Pressure, 6, MaxPressure, "290.00"},
        {Pressure, 2, MaxPressure, "2000.0"},
        {Pressure, 2, MinPressure, "-200.0"},
        {Pressure, 10, MinPressure, "-1500"},
        {Pressure, 3, 123456, "0.1235"},
        {Pressure, 5, 150000, "1.500"},
        {Pressure, 7, MaxPressure, "20.400"},
        {Pressure, 9, 10000, "1020"},
        // Halves go away from zero.
        {Pressure, 0, 2.5, "3"},
        {Pressure, 0, -2.5, "-3"},
        {Pressure, 0, 0.5, "1"},
        {Pressure, 0, 9.5, "10"},
        {Pressure, 2, 99960, "100.0"},
        // Not zero, but zero in the unit's decimals: three significant digits.
        {Pressure, 0, -0.4, "-0.400"},
        {Pressure, 2, 0.04, "0.0000400"},
        {Pressure, 2, 49.9, "0.0499"},
        {Pressure, 2, 50, "0.1"},  // rounds to 0.1: shown as usual
        {Flow, 1, 25, "0.000417"},
        {Flow, 1, 417, "0.00695"},
        {Flow, 1, 2999, "0.0500"},  // 0.04998...: the third digit rounds up
        {Flow, 0, 0.1, "0.0000000278"},
        {Flow, 5, 0.04, "0.0400"},
        {Flow, 5, 0.0499999, "0.0500"},
        {Flow, 2, 1e-20, "1.00E-23"},  // beyond 18 decimals
        {Flow, 3, 1, "0.000278"},
        {Flow, 5, 0, "0.0"},
        {Pressure, 0, 0, "0"},
        // Unknown unit: factor 1, one decimal.
        {Pressure, 11, 1234, "1234.0"},
        {Pressure, -1, 1234, "1234.0"},
        {Flow, 1, MaxFlow, "166.7"},
        {Flow, 3, 0, "0.000"},
        {Flow, 5, MaxFlow, "10000000.0"},
        {Flow, 5, 1234567.25, "1234567.3"},  // no group separators
        {Flow, 8, MaxFlow, "2641708.0"},
        {Flow, 7, MaxFlow, "44028.47"},
        {Flow, 6, 100, "0.007"},
        {Flow, 0, 3600000, "1.0"},
        {Flow, 9, 12.25, "12.3"},
        // Out of range: never a number.
        {Pressure, 2, MaxPressure + 1, "-----"},
        {Pressure, 2, MinPressure - 1, "-----"},
        {Flow, 5, -0.01, "-----"},
        {Flow, 5, MaxFlow + 0.5, "-----"},
        {Flow, 5, std::nan(""), "-----"},
    };
    for (const auto& c : cases) {
        const QString text =
            c.Quantity == Pressure ? FormatPressure(c.Value, c.Unit) : FormatFlow(c.Value, c.Unit);
        EXPECT_EQ(text, Localised(c.Expected)) << c.Value << " in unit " << c.Unit;
    }
}

TEST_P(UnitsInLocale, NoValueIsEmptyAndOutOfRangeIsDashedInEveryUnit) {
    // Starts one below the first index and ends one past the last, so the placeholder unit on both
    // sides has to follow the same rule as the real ones.
    for (int unit = -1; unit <= PressureUnitCount; ++unit) {
        // QString compares a null and an empty string as equal, so this accepts either.
        EXPECT_EQ(FormatPressure(NoValue, unit), QString()) << unit;
        EXPECT_EQ(FormatPressure(2000001, unit), u"-----"_s) << unit;
    }
    for (int unit = -1; unit <= FlowUnitCount; ++unit) {
        EXPECT_EQ(FormatFlow(NoValue, unit), QString()) << unit;
        EXPECT_EQ(FormatFlow(10000001, unit), u"-----"_s) << unit;
    }
}

TEST_P(UnitsInLocale, FormatsPresettings) {
    struct TCase {
        double Value;
        const char* Expected;
    };
    // Halves go away from zero on the stored binary value, so 0.125, which is exact, becomes 0.13
    // while 9.995 does not reach 10.00. Precision stops at ten significant digits: 123456789.123
    // is cut to 123456789.1 and then padded to two decimals.
    const std::vector<TCase> cases{
        {NoPresetting, ""},
        {PresettingNone, "None"},
        {2.5, "2.50"},
        {0, "0.00"},
        {0.125, "0.13"},  // exact half
        {-0.125, "-0.13"},
        {0.625, "0.63"},
        {9.995, "9.99"},  // 9.99499999... in binary       {1.005, "1.00"},                  // just
                          // below the half in binary
        {-3.999, "-4.00"},
        {123456789.123, "123456789.10"},  // ten significant digits
        {1e12, "1E+12"},
        {-2.5e15, "-2.5E+15"},
        {std::nan(""), "-----"},
        {INFINITY, "-----"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPresetting(c.Value), Localised(c.Expected)) << c.Value;
}

TEST_P(UnitsInLocale, ParsesEitherSeparatorIntoSinglePrecision) {
    struct TCase {
        const char* Text;
        float Expected;
    };
    // Both separators mean a decimal point in both locales, so "1,234" is 1.234 and never one
    // thousand two hundred thirty-four. Two separators in one text make it a failure. 3.4e38 still
    // fits a float, whereas 1e39 does not.
    const std::vector<TCase> cases{
        {"1,5", 1.5f},
        {"1.5", 1.5f},
        {"-2.25", -2.25f},
        {"-2,25", -2.25f},
        {"42", 42.0f},
        {" 7 ", 7.0f},
        {"1e3", 1000.0f},
        {"0.3", 0.3f},
        {"1,234", 1.234f},
        {"1.234", 1.234f},
        {"3.4e38", 3.4e38f},
        // Failures read as 0.
        {"abc", 0.0f},
        {"", 0.0f},
        {"1.234.5", 0.0f},
        {"1,234.5", 0.0f},
        {"1e39", 0.0f},
        {"-1e39", 0.0f},
        {"1000000000000000000000000000000000000000", 0.0f},  // 1e39 written out
        {"inf", 0.0f},
        {"nan", 0.0f},
        {"12abc", 0.0f},
    };
    for (const auto& c : cases) {
        const float value = ParseNumber(QString::fromUtf8(c.Text));
        // Exact comparison is right here because the result must be the nearest float itself. It
        // also catches a NaN slipping through for "nan", since NaN equals nothing.
        EXPECT_EQ(value, c.Expected) << c.Text;
    }
}

TEST_P(UnitsInLocale, ParsedValuesAreConvertedToInternalUnits) {
    // Unit 5 has factor 1, so the result is the parsed number itself: 0.3 rounded to a float and
    // then widened. A parser working in double throughout would give 0.3 and fail.
    EXPECT_EQ(ParseFlow(u"0.3"_s, 5), 0.30000001192092896);
    // The divisor is the float factor widened to double, so 1.5 kPa becomes about 1499.99993 Pa
    // rather than exactly 1500.
    EXPECT_DOUBLE_EQ(ParsePressure(u"1,5"_s, 2), 1.5 / static_cast<double>(0.001f));
    EXPECT_DOUBLE_EQ(ParseFlow(u"abc"_s, 1), 0.0);
    // Empty input means that no value was entered, which is kept apart from unreadable text such
    // as "abc", which counts as 0. The unit plays no part, not even an unknown one.
    for (int unit = -1; unit <= PressureUnitCount; ++unit)
        EXPECT_EQ(ParsePressure(QString(), unit), NoValue) << unit;
    for (int unit = -1; unit <= FlowUnitCount; ++unit)
        EXPECT_EQ(ParseFlow(QString(), unit), NoValue) << unit;
}

// A value typed and shown again in the same unit keeps its digits.
TEST_P(UnitsInLocale, TypedValuesShowAgainUnchanged) {
    // Small enough to be valid in every unit.
    const std::vector<double> typed{0, 0.05, 0.25, 1, 1.5, -0.1};
    // Dividing and multiplying by the same factor must cancel within the shown decimals: "0.25"
    // psi is stored as about 1724 Pa and comes back as "0.25". The tightest unit is MPa, where 1.5
    // is 1500000 Pa against a limit of 2000000; a larger typed value could turn into dashes.
    for (int unit = 0; unit < PressureUnitCount; ++unit) {
        for (const double v : typed) {
            const QString text = FormatFixed(v, PressureDecimals(unit));
            EXPECT_EQ(FormatPressure(ParsePressure(text, unit), unit), text)
                << text.toStdString() << " " << PressureUnitName(unit).toStdString();
        }
    }
    for (int unit = 0; unit < FlowUnitCount; ++unit) {
        for (const double v : typed) {
            // Flows start at 0, so a negative one would be shown as dashes and could not match.
            if (v < 0) continue;
            const QString text = FormatFixed(v, FlowDecimals(unit));
            EXPECT_EQ(FormatFlow(ParseFlow(text, unit), unit), text)
                << text.toStdString() << " " << FlowUnitName(unit).toStdString();
        }
    }
}

TEST(Units, TablesHoldTheNearestFloatOfEachFactor) {
    struct TRow {
        const char* Name;
        // Kept as text so that strtof rounds the decimal digits straight to the nearest float,
        // without a double in between.
        const char* Factor;
        int Decimals;
    };
    const std::vector<TRow> pressure{
        {"Pa", "1", 0},         {"hPa", "0.01", 0},      {"kPa", "0.001", 1},
        {"MPa", "0.000001", 4}, {"mbar", "0.01", 0},     {"bar", "0.00001", 3},
        {"psi", "0.000145", 2}, {"at", "0.0000102", 3},  {"mWs", "0.000102", 2},
        {"mmWs", "0.102", 0},   {"mmHg", "0.007501", 0},
    };
    const std::vector<TRow> flow{
        {"m3/s", "0.0000002777778", 1}, {"m3/min", "0.000016666667", 1}, {"m3/h", "0.001", 1},
        {"l/s", "0.00027777778", 3},    {"l/min", "0.016666668", 1},     {"l/h", "1", 1},
        {"gal/s", "0.000073380776", 3}, {"gal/m", "0.0044028466", 2},    {"gal/h", "0.2641708", 1},
    };
    // The loops below index the rows by the program's unit counts, so a mismatch has to end the
    // test before it reads past a vector.
    ASSERT_EQ(static_cast<int>(pressure.size()), PressureUnitCount);
    ASSERT_EQ(static_cast<int>(flow.size()), FlowUnitCount);
    for (int i = 0; i < PressureUnitCount; ++i) {
        const auto& row = pressure[static_cast<std::size_t>(i)];
        EXPECT_EQ(PressureUnitName(i), QString::fromLatin1(row.Name));
        EXPECT_EQ(PressureFactor(i), std::strtof(row.Factor, nullptr)) << row.Name;
        EXPECT_EQ(PressureDecimals(i), row.Decimals) << row.Name;
    }
    for (int i = 0; i < FlowUnitCount; ++i) {
        const auto& row = flow[static_cast<std::size_t>(i)];
        EXPECT_EQ(FlowUnitName(i), QString::fromLatin1(row.Name));
        EXPECT_EQ(FlowFactor(i), std::strtof(row.Factor, nullptr)) << row.Name;
        EXPECT_EQ(FlowDecimals(i), row.Decimals) << row.Name;
    }
    // The gallon factors derive from one litre = 0.2641708 US gallons.
    EXPECT_FLOAT_EQ(FlowFactor(7), static_cast<float>(0.2641708 / 60));
    // Compared within four units in the last place, because the table's rounded digits need not
    // give the very float that the division gives.
    EXPECT_FLOAT_EQ(FlowFactor(6), static_cast<float>(0.2641708 / 3600));
    // The program holds the factors in single precision and applies them in double.
    EXPECT_EQ(static_cast<double>(PressureFactor(1)), 0.009999999776482582);
    EXPECT_EQ(static_cast<double>(FlowFactor(2)), 0.0010000000474974513);
}

TEST(Units, UnknownIndexesHaveAPlaceholderUnit) {
    // Valid pressure indexes run from 0 to 10, so -1 and 11 are the nearest ones outside. Factor 1
    // makes an unknown unit show the internal value unscaled.
    for (const int unit : {-1, 11, 100}) {
        EXPECT_EQ(PressureUnitName(unit), u"---"_s);
        EXPECT_EQ(PressureFactor(unit), 1.0f);
        EXPECT_EQ(PressureDecimals(unit), 1);
    }
    for (const int unit : {-1, 9, 100}) {
        EXPECT_EQ(FlowUnitName(unit), u"---"_s);
        EXPECT_EQ(FlowUnitListName(unit), u"---"_s);
        EXPECT_EQ(FlowFactor(unit), 1.0f);
        EXPECT_EQ(FlowDecimals(unit), 1);
    }
}

TEST(Units, LabelsAndListNameGallonsPerMinuteDifferently) {
    EXPECT_EQ(FlowUnitName(7), u"gal/m"_s);
    EXPECT_EQ(FlowUnitListNames().at(7), u"gal/min"_s);
    EXPECT_EQ(FlowUnitListNames().size(), FlowUnitCount);
    EXPECT_EQ(PressureUnitNames().size(), PressureUnitCount);
    for (int i = 0; i < FlowUnitCount; ++i)
        if (i != 7) {
            // Index 7 is the one unit whose list entry is spelt differently from its label.
            EXPECT_EQ(FlowUnitListNames().at(i), FlowUnitName(i));
        }
}

TEST(Units, CaptionsCarryTheUnit) {
    struct TCase {
        QString Text;
        QString Expected;
    };
    // An empty text falls back to the word "Pressure" or "Flow"; an unknown index still gives a
    // caption, with the placeholder in the brackets.
    const std::vector<TCase> cases{
        {PressureCaption(u"Initial pressure"_s, 2), u"Initial pressure [kPa]"_s},
        {PressureCaption({}, 10), u"Pressure [mmHg]"_s},
        {PressureCaption({}, 11), u"Pressure [---]"_s},
        {FlowCaption(u"Requested flow"_s, 7), u"Requested flow [gal/m]"_s},
        {FlowCaption({}, 1), u"Flow [m3/min]"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Text, c.Expected);
}

TEST(Units, CurrentUnitsDriveFormattingAndInput) {
    // The texts below are written with a point and are not localised, so the test fixes the locale
    // itself.
    const test::LocaleScope english{QLocale(QLocale::English)};
    TUnits units;
    EXPECT_EQ(units.PressureUnitName(), u"kPa"_s);  // defaults
    EXPECT_EQ(units.FlowUnitName(), u"m3/min"_s);

    // The fields are read at each call, so assigning them is enough to switch every later caption,
    // format and parse.
    units.FlowUnit = 7;
    units.PressureUnit = 0;
    EXPECT_EQ(units.FlowCaption(u"Requested flow"_s), u"Requested flow [gal/m]"_s);
    EXPECT_EQ(units.PressureCaption({}), u"Pressure [Pa]"_s);
    EXPECT_EQ(units.FormatPressure(1500), u"1500"_s);
    EXPECT_DOUBLE_EQ(units.ParsePressure(u"1500"_s), 1500.0);
    // One gal/m is about 227.13 l/h, the reciprocal of the factor 0.0044028466.
    EXPECT_DOUBLE_EQ(units.ParseFlow(u"1"_s), 1.0 / static_cast<double>(FlowFactor(7)));
    EXPECT_EQ(units.FormatFlow(units.ParseFlow(u"12.34"_s)), u"12.34"_s);
}

TEST(Units, ValidityRangesIncludeBoundsAndNoValue) {
    struct TCase {
        double Value;
        bool Pressure;
        bool Flow;
    };
    // Limits are inclusive and tested on the unrounded value: 2000000 is a valid pressure and
    // 2000000.5 is not. NoValue passes both checks although NaN fails them, so code that needs a
    // real number must test for NoValue separately.
    const std::vector<TCase> cases{
        {NoValue, true, true},   {0, true, true},
        {-200000, true, false},  {-200000.001, false, false},
        {2000000, true, true},   {2000000.5, false, true},
        {10000000, false, true}, {10000000.001, false, false},
        {-0.001, true, false},   {std::nan(""), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidPressure(c.Value), c.Pressure) << c.Value;
        EXPECT_EQ(IsValidFlow(c.Value), c.Flow) << c.Value;
    }
}

}  // namespace
}  // namespace velkor
