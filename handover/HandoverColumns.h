#pragma once
// The widths of a report table's columns: every column at least as wide as
// what it must show whole (numbers, verdicts, the words of its head), the
// rest of the width shared by weight. Internal to the report.

#include <QString>
#include <QStringList>
#include <vector>

#include "handover/HandoverPage.h"

namespace velkor {

struct TColumnNeed {
    double Weight = 1;  // share of the width the column gets when all fit
    double Need = 0;    // millimetres it must have
};

// Widths in millimetres that add up to width: each at least its need where
// the needs fit at all, columns wider than their need giving way in
// proportion to what they have beyond it. Needs that together exceed the
// width are all scaled down alike.
std::vector<double> FitColumns(const std::vector<TColumnNeed>& columns, double width);

// Millimetres the widest of the texts takes in the page's font.
double WidestText(THandoverPainter& page, const QStringList& texts, TextSize size,
                  bool bold = false);
// Millimetres the widest verdict takes as Verdict draws it, symbol and word.
double WidestVerdict(THandoverPainter& page, TextSize size, bool bold = false);
// Millimetres the longest word of a column head takes at the smallest size
// the heads are drawn at, so that no word of a head is ever broken.
double WidestHeadWord(THandoverPainter& page, const QString& head);

}  // namespace velkor
