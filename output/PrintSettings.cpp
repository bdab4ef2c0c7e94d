/*
 * Converts the report's page margins from and to settings entries; both directions must spell the
 * keys alike, or a saved margin is not found again.
 */
#include "output/PrintSettings.h"

namespace velkor {

TPageMargins ReadPageMargins(const TIniTexts& ini) {
    TPageMargins m;
    // The field's initial value goes in as the default.
    m.Left = ini.Int("Print", "Left", m.Left);
    m.Right = ini.Int("Print", "Right", m.Right);
    m.Top = ini.Int("Print", "Top", m.Top);
    m.Bottom = ini.Int("Print", "Bottom", m.Bottom);
    return m;
}

QList<TIniValue> PageMarginValues(const TPageMargins& margins) {
    const auto number = [](int value) { return QString::number(value); };
    return {{"Print", "Left", number(margins.Left)},
            {"Print", "Right", number(margins.Right)},
            {"Print", "Top", number(margins.Top)},
            {"Print", "Bottom", number(margins.Bottom)}};
}

}  // namespace velkor
