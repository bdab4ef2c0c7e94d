#pragma once
// What printing keeps in the settings file: the page margins of reports.

#include <QList>

#include "lang/IniText.h"

namespace velkor {

struct TPageMargins {
    int Left = 25;  // millimetres
    int Right = 25;
    int Top = 25;
    int Bottom = 25;
};

// Section "Print"; missing keys keep the defaults.
TPageMargins ReadPageMargins(const TIniTexts& ini);
QList<TIniValue> PageMarginValues(const TPageMargins& margins);

}  // namespace velkor
