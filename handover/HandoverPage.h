#pragma once
// The pieces the pages of the handover report share: the page geometry in
// millimetres, the fonts, text drawn into a box (elided to it), the
// translated captions and the look of each verdict. Internal to the report.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

#include "project/Commissioning.h"

class QPainter;

namespace velkor {

struct THandoverInput;

// Page geometry, in millimetres from the page's top left corner.
struct THandoverGeometry {
    double Width = 210, Height = 297;
    static constexpr double MarginLeft = 20, MarginRight = 15, MarginTop = 14, MarginBottom = 14;
    // Every page but the first has a running head above its content.
    static constexpr double RunningHead = 10;
    static constexpr double Footer = 9;

    double Left() const { return MarginLeft; }
    double Right() const { return Width - MarginRight; }
    double ContentWidth() const { return Right() - Left(); }
    double ContentTop(bool firstPage) const { return MarginTop + (firstPage ? 0 : RunningHead); }
    double ContentBottom() const { return Height - MarginBottom - Footer; }
};

// Font sizes in points.
enum class TextSize { Title, Heading, Body, Small, Table };

// How a verdict reads without colour (a symbol and its word) and with it.
struct TVerdictLook {
    QString Symbol;
    QString Text;  // translated
    QColor Colour;
    QColor Tint;  // background, lighter
};
TVerdictLook LookOf(FlowVerdict verdict);
TVerdictLook LookOf(ProjectVerdict verdict);

// Draws on one page in device dots, positions given in millimetres.
class THandoverPainter {
  public:
    THandoverPainter(QPainter& painter, const THandoverGeometry& geometry, double dotsPerMm);

    QPainter& Painter() { return p_; }
    const THandoverGeometry& Geometry() const { return g_; }
    void SetGeometry(const THandoverGeometry& geometry) { g_ = geometry; }
    double DotsPerMm() const { return dpm_; }
    QRectF Rect(double x, double y, double width, double height) const;
    QFont Font(TextSize size, bool bold = false) const;

    // The text on one line in the box, elided at its right end when it is
    // longer than the box.
    void Text(const QRectF& boxMm, const QString& text, TextSize size, int align, bool bold = false,
              const QColor& colour = Qt::black);
    // Column heads share one font size: the largest, from `size` down, at
    // which every head fits its box, broken at blanks only, a unit in
    // brackets at its end on a line of its own. Boxes in millimetres.
    double HeadPoints(const std::vector<std::pair<QRectF, QString>>& heads, TextSize size) const;
    void HeadText(const QRectF& boxMm, const QString& text, double points, int align);
    void Line(double x1, double y1, double x2, double y2, double widthMm,
              const QColor& colour = Qt::black);
    void Fill(const QRectF& boxMm, const QColor& colour);
    void Frame(const QRectF& boxMm, double widthMm, const QColor& colour = Qt::black);

    // A verdict as symbol and word, the symbol in its colour; the symbol
    // takes this many millimetres before the word.
    static double VerdictSymbolWidth(TextSize size);
    void Verdict(const QRectF& boxMm, const TVerdictLook& look, TextSize size, bool bold = false);

    // The running head (pages after the first) and the footer of every page.
    void PageFrame(const THandoverInput& input, int page, int pages);

  private:
    QPainter& p_;
    THandoverGeometry g_;
    double dpm_;
    QFont base_;
};

}  // namespace velkor
