/*
 * Paints the verdict marks and words the figures that go with them. A verdict picks a glyph, a
 * colour and whether the disc is hollow; IconOf has Draw paint that mark at four sizes and gathers
 * them in one icon. The geometry is in fractions of the size, so the mark keeps its proportions at
 * each. The two text functions get their figures from helpers and add the percent signs and the
 * joining word.
 */
#include "mainwin/VerdictIcons.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "lang/Lang.h"

namespace velkor {

namespace {

enum class Glyph { Tick, Up, Down, Question, Dash, Bang, Cross, Dots };

struct TMark {
    Glyph Shape;
    QColor Fill;
    bool Hollow = false;
};

// Drawn at each size a tree or page asks for: sharp at any screen scale.
QPixmap Draw(const TMark& mark, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so the corners around the disc must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The margin leaves room for the hollow outline: its pen is 0.1 wide and centred on the edge,
    // so it reaches 0.05 outward and stays 0.01 inside the pixmap.
    const QRectF disc(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    if (mark.Hollow) {
        p.setPen(QPen(mark.Fill, s * 0.1));
        p.setBrush(Qt::white);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(mark.Fill);
    }
    p.drawEllipse(disc);
    // White on a filled disc; on a hollow one, which is white inside, the mark's own colour.
    const QColor ink = mark.Hollow ? mark.Fill : QColor(Qt::white);
    QPen pen(ink, s * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (mark.Shape) {
        case Glyph::Tick:
            p.drawPolyline(
                QPolygonF{{s * 0.28, s * 0.52}, {s * 0.44, s * 0.68}, {s * 0.72, s * 0.34}});
            break;
        case Glyph::Up:
        case Glyph::Down: {
            // The y axis points down. Up has its tip at 0.24, its shaft running to 0.76 and its
            // head's ends at 0.56; Down mirrors these about the middle.
            const double tip = mark.Shape == Glyph::Up ? 0.24 : 0.76;
            const double base = mark.Shape == Glyph::Up ? 0.56 : 0.44;
            p.drawLine(QPointF(s * 0.5, s * tip), QPointF(s * 0.5, s * (1 - tip)));
            p.drawPolyline(QPolygonF{{s * 0.3, s * base}, {s * 0.5, s * tip}, {s * 0.7, s * base}});
            break;
        }
        case Glyph::Question: {
            QPainterPath hook;
            hook.moveTo(s * 0.34, s * 0.38);
            hook.cubicTo(s * 0.34, s * 0.18, s * 0.68, s * 0.18, s * 0.66, s * 0.38);
            hook.cubicTo(s * 0.64, s * 0.5, s * 0.5, s * 0.48, s * 0.5, s * 0.6);
            p.drawPath(hook);
            // With the round cap a point comes out as a dot as wide as the pen, 0.13 of the size.
            p.drawPoint(QPointF(s * 0.5, s * 0.76));
            break;
        }
        case Glyph::Dash:
            p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
            break;
        case Glyph::Bang:
            p.drawLine(QPointF(s * 0.5, s * 0.24), QPointF(s * 0.5, s * 0.56));
            p.drawPoint(QPointF(s * 0.5, s * 0.76));
            break;
        case Glyph::Cross:
            p.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
            p.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
            break;
        case Glyph::Dots:
            for (const double x : {0.3, 0.5, 0.7}) p.drawPoint(QPointF(s * x, s * 0.52));
            break;
    }
    return pixmap;
}

QIcon IconOf(const TMark& mark) {
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) icon.addPixmap(Draw(mark, size));
    return icon;
}

// Red serves both Over and NotBalanced, and Amber both NotMeasured and Incomplete, so there the
// shape has to tell the verdicts apart.
const QColor Green(0x2e, 0x7d, 0x32);
const QColor Red(0xc6, 0x28, 0x28);
const QColor Orange(0xe6, 0x51, 0x00);
const QColor Amber(0xb2, 0x6a, 0x00);
const QColor Grey(0x75, 0x75, 0x75);
const QColor Purple(0x6a, 0x1b, 0x9a);

}  // namespace

QIcon VerdictIcon(FlowVerdict verdict) {
    switch (verdict) {
        case FlowVerdict::Within:
            return IconOf({Glyph::Tick, Green});
        case FlowVerdict::Over:
            return IconOf({Glyph::Up, Red});
        case FlowVerdict::Under:
            return IconOf({Glyph::Down, Orange});
        case FlowVerdict::NotMeasured:
            return IconOf({Glyph::Question, Amber, true});
        case FlowVerdict::NoDesignFlow:
            return IconOf({Glyph::Dash, Grey, true});
        case FlowVerdict::InvalidValue:
            return IconOf({Glyph::Cross, Purple});
    }
    // Reached only by a value outside the cases above, which gets an empty icon. Without a default
    // case, a compiler can warn about a verdict left out.
    return {};
}

QIcon ProjectVerdictIcon(ProjectVerdict verdict) {
    switch (verdict) {
        case ProjectVerdict::Balanced:
            return VerdictIcon(FlowVerdict::Within);
        case ProjectVerdict::NotBalanced:
            return IconOf({Glyph::Bang, Red});
        case ProjectVerdict::Incomplete:
            return IconOf({Glyph::Dots, Amber});
    }
    return {};
}

QString RatioText(const TBranchCheck& check) {
    // Tested first, so that a missing ratio does not leave a percent sign on its own.
    if (!check.RatioPercent) return {};
    return RatioFigure(check) + QStringLiteral(" %");
}

QString BandText(const TToleranceBand& band) {
    // No spaces are added around the word here: they have to come from TranslateSpaced.
    return BandEdgeFigure(band.LowerPercent) + QStringLiteral(" %") + TranslateSpaced("to") +
           BandEdgeFigure(band.UpperPercent) + QStringLiteral(" %");
}

}  // namespace velkor
