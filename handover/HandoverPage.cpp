/*
 * Draws the pieces that the report's pages share. Callers give boxes in millimetres; Rect scales
 * them to device dots, and text is measured with metrics of the painter's own device, so that
 * widths and boxes compare in the same unit. Column heads take two steps: HeadPoints finds one
 * size for a whole row of heads, then HeadText draws each at that size, and both break lines
 * through HeadLines so that they agree. LookOf supplies the symbol, word and colours that Verdict
 * draws.
 */
#include "handover/HandoverPage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "handover/HandoverDates.h"
#include "handover/HandoverReport.h"
#include "lang/FillFormat.h"
#include "lang/Lang.h"
#include "project/Project.h"
#include "units/Units.h"

namespace velkor {

namespace {

double Points(TextSize size) {
    switch (size) {
        case TextSize::Title:
            return 20;
        case TextSize::Heading:
            return 12;
        case TextSize::Body:
            return 9.5;
        case TextSize::Small:
            return 7.5;
        case TextSize::Table:
            return 7;
    }
    return 9;
}

const QColor Grey(0x55, 0x55, 0x55);
// The floor for shrinking column heads. At this size HeadPoints stops looking, and a word still
// too wide is hyphenated by HeadLines.
constexpr double MinHeadPoints = 5.5;

// A head broken into lines at blanks, as many words a line as fit; a unit
// ("[l/h]") at its end goes on the last line alone. A word wider than the
// column is hyphenated where it overflows, so that nothing is cut off.
QStringList HeadLines(const QString& text, const QFontMetricsF& metrics, double width) {
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString unit;
    // Only a unit that follows other words is split off; a head that is nothing but "[l/h]" stays
    // an ordinary word.
    if (words.size() > 1 && words.back().startsWith(u'[')) unit = words.takeLast();
    QStringList lines;
    for (QString word : words) {
        // The last line may be the tail of a hyphenated word, so the next word can join it too.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + u' ' + word) <= width) {
            lines.back() += u' ' + word;
            continue;
        }
        // Each pass cuts off the longest start that fits together with its hyphen. At least one
        // letter goes each time, even where the column is narrower than that, so the loop ends.
        // What is left and fits becomes a line that later words may join.
        while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
            qsizetype fits = word.size() - 1;
            while (fits > 1 && metrics.horizontalAdvance(word.left(fits) + u'-') > width) --fits;
            lines.append(word.left(fits) + u'-');
            word = word.mid(fits);
        }
        lines.append(word);
    }
    if (!unit.isEmpty()) lines.append(unit);
    return lines;
}

// Testing each word alone first, the unit included, means that HeadLines has nothing to hyphenate
// in a head that passes. Only then does the height count: three lines at a spacing of 10 dots need
// a box at least 30 dots high.
bool HeadFits(const QString& text, const QFontMetricsF& metrics, const QRectF& box) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    const bool wordsFit = std::all_of(words.begin(), words.end(), [&](const QString& word) {
        return metrics.horizontalAdvance(word) <= box.width();
    });
    return wordsFit &&
           HeadLines(text, metrics, box.width()).size() * metrics.lineSpacing() <= box.height();
}

}  // namespace

// Over and Under share their red and differ by the direction of the triangle. Each verdict has a
// symbol of its own, so a print without colour still tells them apart. A value outside the
// enumeration gets an empty look.
TVerdictLook LookOf(FlowVerdict verdict) {
    const QString text = Translate(VerdictText(verdict));
    switch (verdict) {
        case FlowVerdict::Within:
            return {QStringLiteral("\u2713"), text, QColor(0x1b, 0x7a, 0x3a),
                    QColor(0xe3, 0xf2, 0xe6)};
        case FlowVerdict::Over:
            return {QStringLiteral("\u25b2"), text, QColor(0xb0, 0x24, 0x1c),
                    QColor(0xfb, 0xe4, 0xe2)};
        case FlowVerdict::Under:
            return {QStringLiteral("\u25bc"), text, QColor(0xb0, 0x24, 0x1c),
                    QColor(0xfb, 0xe4, 0xe2)};
        case FlowVerdict::NotMeasured:
            return {QStringLiteral("?"), text, QColor(0x9a, 0x5b, 0x00), QColor(0xfc, 0xf0, 0xd8)};
        case FlowVerdict::NoDesignFlow:
            return {QStringLiteral("\u2013"), text, Grey, QColor(0xee, 0xee, 0xee)};
        case FlowVerdict::InvalidValue:
            return {QStringLiteral("!"), text, QColor(0x6a, 0x1b, 0x9a), QColor(0xf3, 0xe5, 0xf5)};
    }
    return {};
}

// The green, red and amber are those of the branch verdicts Within, Over or Under, and
// NotMeasured. A change of colour there belongs here as well.
TVerdictLook LookOf(ProjectVerdict verdict) {
    const QString text = Translate(ProjectVerdictText(verdict));
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return {QStringLiteral("\u2713"), text, QColor(0x1b, 0x7a, 0x3a),
                    QColor(0xe3, 0xf2, 0xe6)};
        case ProjectVerdict::NotBalanced:
            return {QStringLiteral("\u2717"), text, QColor(0xb0, 0x24, 0x1c),
                    QColor(0xfb, 0xe4, 0xe2)};
        case ProjectVerdict::Incomplete:
            return {QStringLiteral("\u2026"), text, QColor(0x9a, 0x5b, 0x00),
                    QColor(0xfc, 0xf0, 0xd8)};
    }
    return {};
}

// The painter is kept by reference and must outlive this object. The geometry is copied, so a
// later change to the caller's own takes effect only through SetGeometry.
THandoverPainter::THandoverPainter(QPainter& painter, const THandoverGeometry& geometry,
                                   double dotsPerMm)
    : p_(painter), g_(geometry), dpm_(dotsPerMm), base_(QStringLiteral("DejaVu Sans")) {
    base_.setStyleHint(QFont::SansSerif);
    // No ligatures: "fl" and "ffi" stay letters that a reader can search and
    // copy from the PDF.
    base_.setStyleStrategy(QFont::PreferNoShaping);
}

// At 4 dots per millimetre the box (20, 14, 175, 5) becomes (80, 56, 700, 20).
QRectF THandoverPainter::Rect(double x, double y, double width, double height) const {
    return {x * dpm_, y * dpm_, width * dpm_, height * dpm_};
}

// Sizes are in points, which the device turns into dots by its own resolution, while boxes use
// dpm_. The two must describe the same device, or text and boxes drift apart in scale.
QFont THandoverPainter::Font(TextSize size, bool bold) const {
    QFont font(base_);
    font.setPointSizeF(Points(size));
    font.setBold(bold);
    return font;
}

void THandoverPainter::Text(const QRectF& boxMm, const QString& text, TextSize size, int align,
                            bool bold, const QColor& colour) {
    // An empty text leaves the painter's font and pen as they were.
    if (text.isEmpty()) return;
    const QFont font = Font(size, bold);
    const QRectF box = Rect(boxMm.x(), boxMm.y(), boxMm.width(), boxMm.height());
    p_.setFont(font);
    p_.setPen(colour);
    const QFontMetricsF metrics(font, p_.device());
    p_.drawText(box, align | Qt::TextSingleLine,
                metrics.elidedText(text, Qt::ElideRight, box.width()));
}

double THandoverPainter::HeadPoints(const std::vector<std::pair<QRectF, QString>>& heads,
                                    TextSize size) const {
    QFont font = Font(size, true);
    // In quarter points, counted whole, so the steps never drift.
    const int smallest = int(std::lround(MinHeadPoints * 4));
    int quarters = int(std::lround(Points(size) * 4));
    for (; quarters > smallest; --quarters) {
        font.setPointSizeF(quarters / 4.0);
        const QFontMetricsF metrics(font, p_.device());
        const bool fits = std::all_of(heads.begin(), heads.end(), [&](const auto& head) {
            const QRectF& mm = head.first;
            return HeadFits(head.second, metrics, Rect(mm.x(), mm.y(), mm.width(), mm.height()));
        });
        if (fits) break;
    }
    return quarters / 4.0;
}

// Uses the same bold font as HeadPoints, with only the point size replaced, so the lines break
// here as they did when measured.
void THandoverPainter::HeadText(const QRectF& boxMm, const QString& text, double points,
                                int align) {
    QFont font = Font(TextSize::Table, true);
    font.setPointSizeF(points);
    const QFontMetricsF metrics(font, p_.device());
    const QRectF box = Rect(boxMm.x(), boxMm.y(), boxMm.width(), boxMm.height());
    const QStringList lines = HeadLines(text, metrics, box.width());
    p_.setFont(font);
    p_.setPen(Grey);
    // Heads stand on the bottom of their box, so one of one line and one of three end level above
    // the table. With the bottom at 100 and two lines of 10 dots, the first starts at 80. More
    // lines than the box holds run out at its top.
    double top = box.bottom() - lines.size() * metrics.lineSpacing();
    for (const QString& line : lines) {
        p_.drawText(QRectF(box.left(), top, box.width(), metrics.lineSpacing()),
                    align | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
}

void THandoverPainter::Line(double x1, double y1, double x2, double y2, double widthMm,
                            const QColor& colour) {
    // The width is scaled as well, so a rule of 0.2 mm looks alike at any resolution.
    p_.setPen(QPen(colour, widthMm * dpm_));
    p_.drawLine(QPointF(x1 * dpm_, y1 * dpm_), QPointF(x2 * dpm_, y2 * dpm_));
}

void THandoverPainter::Fill(const QRectF& boxMm, const QColor& colour) {
    p_.fillRect(Rect(boxMm.x(), boxMm.y(), boxMm.width(), boxMm.height()), colour);
}

void THandoverPainter::Frame(const QRectF& boxMm, double widthMm, const QColor& colour) {
    p_.setPen(QPen(colour, widthMm * dpm_));
    // A brush left set on the painter would fill the frame and cover what is already drawn inside
    // it.
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(Rect(boxMm.x(), boxMm.y(), boxMm.width(), boxMm.height()));
}

// The symbol is bold and coloured whatever the caller asks; `bold` affects only the word, which
// stays black.
void THandoverPainter::Verdict(const QRectF& boxMm, const TVerdictLook& look, TextSize size,
                               bool bold) {
    const double symbolWidth = VerdictSymbolWidth(size);
    Text(QRectF(boxMm.x(), boxMm.y(), symbolWidth, boxMm.height()), look.Symbol, size,
         Qt::AlignLeft | Qt::AlignVCenter, true, look.Colour);
    Text(QRectF(boxMm.x() + symbolWidth, boxMm.y(), boxMm.width() - symbolWidth, boxMm.height()),
         look.Text, size, Qt::AlignLeft | Qt::AlignVCenter, bold);
}

// Grows with the text: Body at 9.5 points gives 5.225 mm. Layouts that need a verdict's full width
// add this to the width of its word.
double THandoverPainter::VerdictSymbolWidth(TextSize size) {
    return Points(size) * 0.55;  // mm: about one wide glyph
}

void THandoverPainter::PageFrame(const THandoverInput& input, int page, int pages) {
    const double left = g_.Left(), width = g_.ContentWidth();
    if (page > 1) {
        const double top = g_.MarginTop;
        const QString title = Translate("Commissioning report") + QStringLiteral(" \u2013 ") +
                              ProjectName(input.Project, input.Codec);
        Text(QRectF(left, top, width * 0.65, 5), title, TextSize::Small,
             Qt::AlignLeft | Qt::AlignVCenter, true, Grey);
        Text(QRectF(left + width * 0.65, top, width * 0.35, 5), input.Company, TextSize::Small,
             Qt::AlignRight | Qt::AlignVCenter, false, Grey);
        // The head ends 6 mm below the margin, within the 10 mm that ContentTop keeps free for it
        // on later pages.
        Line(left, top + 6, left + width, top + 6, 0.2, Grey);
    }
    // The footer just fills its 9 mm. On a page 297 mm high the content ends at 274, the rule lies
    // at 277 and the text runs from 278 to 283, where the bottom margin begins.
    const double rule = g_.ContentBottom() + 3;
    Line(left, rule, left + width, rule, 0.2, Grey);
    const QString date = ReportDate(input.ReportTime.date());
    Text(QRectF(left, rule + 1, width * 0.6, 5), TranslateColon("Date of the report") + date,
         TextSize::Small, Qt::AlignLeft | Qt::AlignVCenter, false, Grey);
    const QString pageText = FillFormat(
        FillFormat(Translate("Page %s of %s"), QString::number(page)), QString::number(pages));
    Text(QRectF(left + width * 0.6, rule + 1, width * 0.4, 5), pageText, TextSize::Small,
         Qt::AlignRight | Qt::AlignVCenter, false, Grey);
}

}  // namespace velkor
