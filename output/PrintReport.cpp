/*
 * Turns report lines into positioned text on a paged device or in a PDF file. The geometry is
 * worked out once per job, and the drawing loop then moves down by a fixed step. For PDF the pages
 * are drawn into memory first, and the save opens only after the drawing succeeded.
 */
#include "output/PrintReport.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "fileio/SafeSave.h"
#include "output/Report.h"

namespace velkor {

namespace {

// Inches per centimetre, 1 / 2.54: a resolution times this gives dots per centimetre, so 600 dpi
// gives about 236.2.
constexpr double CmPerInch = 0.3937007874;

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

TReportGeometry ReportGeometry(int dpiX, int dpiY, int pageHeight, const TPageMargins& margins) {
    // Dots per centimetre, held in single precision.
    const float pxcmX = static_cast<float>(dpiX * CmPerInch);
    const float pxcmY = static_cast<float>(dpiY * CmPerInch);
    TReportGeometry g;
    // Truncation keeps 75 steps within the height left between the margins. At 600 dpi, 7016 dots
    // and margins of 25, (7016 - 1181.1) / 75 gives 77; the font is then 9 points, X 295 and Y0
    // 590.
    g.Step = Trunc((pageHeight - (margins.Top + margins.Bottom) * double(pxcmX) * 0.1) /
                   ReportLinesPerPage);
    g.FontPoints = pxcmY > 0 ? Trunc(g.Step * 27.8 / double(pxcmY)) : 0;
    g.X = Trunc(margins.Left * double(pxcmY) * 0.05);
    g.Y0 = Trunc(margins.Top * double(pxcmX) * 0.1);
    return g;
}

QFont ReportFont() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPixelSize(10);
    return font;
}

bool PrintReport(const QStringList& lines, QPagedPaintDevice& device, const TPageMargins& margins) {
    // Set before the geometry is taken, as the device's height depends on the orientation.
    device.setPageOrientation(QPageLayout::Portrait);
    const TReportGeometry g =
        ReportGeometry(device.logicalDpiX(), device.logicalDpiY(), device.height(), margins);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    QFont font = ReportFont();
    font.setPointSize(std::max(1, g.FontPoints));
    painter.setFont(font);
    const int ascent = painter.fontMetrics().ascent();
    bool drawn = true;
    int y = g.Y0;
    for (const QString& line : lines) {
        if (IsPageBreak(line)) {
            y = g.Y0;
            drawn = drawn && device.newPage();
            continue;
        }
        // drawText places the baseline, hence the ascent. An empty line draws nothing but still
        // takes its step.
        if (!line.isEmpty()) painter.drawText(g.X, y + ascent, line);
        y += g.Step;
    }
    return painter.end() && drawn;
}

QPageLayout DefaultPdfLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

TFailure DrawPdf(const QString& path, const QPageLayout& layout, int resolution,
                 const std::function<bool(QPagedPaintDevice&)>& draw) {
    QByteArray pdf;
    {
        // The inner block ends the writer and the buffer before the bytes are saved.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        if (!draw(writer))
            return FileFailure(FileErrorCode::WriteFailed, path,
                               QStringLiteral("the pages cannot be drawn"));
    }
    TSafeSave save(path);
    if (save.Open() && save.Write(pdf) && save.Commit()) return {};
    return save.Error();
}

TFailure PrintReportToPdf(const QStringList& lines, const QString& path,
                          const TPageMargins& margins, const QPageLayout& layout, int resolution) {
    return DrawPdf(path, layout, resolution,
                   [&](QPagedPaintDevice& device) { return PrintReport(lines, device, margins); });
}

}  // namespace velkor
