#pragma once
// Printing a report: every line in the fixed-pitch font of the preview, 75
// lines to the printable height between the top and bottom margins, a new
// page at each form-feed line. Draws on any paged device (QtGui only), so the
// command-line tool prints to PDF without widgets.

#include <QPageLayout>
#include <QStringList>
#include <functional>

#include "fileio/FileError.h"
#include "output/PrintSettings.h"

class QPagedPaintDevice;

namespace velkor {

inline constexpr int ReportLinesPerPage = 75;
inline constexpr int PdfResolution = 600;  // dots per inch of the PDF files written

// Where the lines go, in device dots and font points.
struct TReportGeometry {
    int Step = 0;        // from one line to the next
    int FontPoints = 0;  // the font size
    int X = 0;           // left of every line: half the left margin
    int Y0 = 0;          // top of a page's first line: the top margin
};

// The printed layout for a device of the given resolution (dots per inch)
// and printable height (dots). The top margin is converted with the
// horizontal resolution and the left one with the vertical, as the
// instrument's printouts always were; on a square-dot device it is the same.
TReportGeometry ReportGeometry(int dpiX, int dpiY, int pageHeight, const TPageMargins& margins);

// The font of the preview: bold, fixed pitch.
QFont ReportFont();

// Draws the lines, portrait; false when the device cannot be painted on or
// the job fails (the caller says "Print error").
bool PrintReport(const QStringList& lines, QPagedPaintDevice& device, const TPageMargins& margins);

// An A4 page without margins of its own: the report's margins place the text.
QPageLayout DefaultPdfLayout();

// Pages drawn by `draw` (false: it failed) as a PDF file, through a temporary
// beside it: a failure leaves no half file behind and any earlier file as it
// was. Empty when written.
TFailure DrawPdf(const QString& path, const QPageLayout& layout, int resolution,
                 const std::function<bool(QPagedPaintDevice&)>& draw);

// The lines as a PDF file, through DrawPdf.
TFailure PrintReportToPdf(const QStringList& lines, const QString& path,
                          const TPageMargins& margins,
                          const QPageLayout& layout = DefaultPdfLayout(),
                          int resolution = PdfResolution);

}  // namespace velkor
