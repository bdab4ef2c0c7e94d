/*
 * Paints a dial with a needle and two lines of text at fixed pixel positions; only the text boxes
 * follow the widget's width. No background is filled, so the white lettering needs a dark parent.
 */
#include "mainwin/Logo.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace velkor {

TLogo::TLogo(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 54); }

void TLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A dial: the instrument reads differential pressure at a valve.
    const QRectF dial(6, 6, 42, 42);
    p.setPen(QPen(QColor(0x5d, 0xb8, 0xe8), 3));
    // Angles are in sixteenths of a degree: from 210 degrees at the lower left, 240 clockwise to
    // the lower right, open at the bottom.
    p.drawArc(dial, 210 * 16, -240 * 16);
    const QPointF centre = dial.center();
    const double angle = M_PI * 40.0 / 180.0;
    p.setPen(QPen(QColor(0xff, 0xb0, 0x3b), 3, Qt::SolidLine, Qt::RoundCap));
    // The sine is negated because y grows downwards; the tip lies about 12 right of and 10 above
    // the centre.
    p.drawLine(centre, centre + QPointF(16 * std::cos(angle), -16 * std::sin(angle)));
    p.setBrush(QColor(0xff, 0xb0, 0x3b));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 3.5, 3.5);

    QFont big = font();
    big.setPixelSize(26);
    big.setBold(true);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(58, 4, width() - 58, 32), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VELKOR"));
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(0x5d, 0xb8, 0xe8));
    p.drawText(QRectF(60, 34, width() - 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("10  balancing instrument"));
}

}  // namespace velkor
